/*
 * Appends text in the C locale's multibyte encoding to a string as UTF-8. ASCII text is appended
 * as it stands; other text is refused when asciiOnly is set, and otherwise converted to wide
 * characters and from there to UTF-8. mbsToUtf8 returns the resulting code, and
 * mbsToUtf8WithStatus records a non-zero one in the status. Both leave the string alone when the
 * status already holds an error.
 */
#include "qxrt/mbsToUtf8.h"

#include <cstring>
#include <cwchar>

#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxrt/nString.h"

namespace {

constexpr char kUnit[] = "mbsToUtf8";
constexpr char kErrorConstant[] = "err";
constexpr uint32_t kErrorLine = 90;

bool isAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace

int32_t mbsToUtf8(const char* text, bool asciiOnly, tStringWithStatus out) noexcept {
  if (out.status.isError()) return out.status.code;
  if (text == nullptr || text[0] == '\0') return 0;
  size_t length = std::strlen(text);
  if (isAscii(text, length)) return out.text.append(text, text + length, out.status) ? 0 : qxrt::kMemoryFull;
  if (asciiOnly) return qxrt::kNotAscii;

  std::mbstate_t state{};
  const char* source = text;
  // With a null target this counts the wide characters, without the terminator, and validates the
  // text before anything is allocated or appended.
  size_t count = std::mbsrtowcs(nullptr, &source, 0, &state);
  if (count == static_cast<size_t>(-1)) return qxrt::kInvalidMultibyte;
  tMemScratch<wchar_t> wide(count + 1);
  if (wide.data == nullptr) return qxrt::kMemoryFull;
  // The filling pass must start from the same state and the same first byte as the counting pass,
  // or count would not fit.
  state = std::mbstate_t{};
  source = text;
  std::mbsrtowcs(wide.data, &source, count + 1, &state);

  for (size_t i = 0; i < count; ++i) {
    // No locale yields more, and UTF-8 has no form for it.
    if (static_cast<uint32_t>(wide.data[i]) > 0x10FFFF) return qxrt::kInvalidMultibyte;
  }
  // Within 0x10FFFF the runtime's codec cannot fail.
  tFixedStatus encoding = tFixedStatus::make();
  // This call measures and the one below fills, so both must get the same characters and count.
  size_t bytes = nString::wideToUtf8Buffer(wide.data, count, nullptr, 0, encoding, nString::kCounted);
  tMemScratch<char> utf8(bytes);
  if (utf8.data == nullptr) return qxrt::kMemoryFull;
  nString::wideToUtf8Buffer(wide.data, count, utf8.data, bytes, encoding, nString::kCounted);
  return out.text.append(utf8.data, utf8.data + bytes, out.status) ? 0 : qxrt::kMemoryFull;
}

void mbsToUtf8WithStatus(const char* text, bool asciiOnly, qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  int32_t code = mbsToUtf8(text, asciiOnly, {out, status});
  if (code != 0) status.setError(code, {kUnit, kErrorLine, qxrt::kComponent, kErrorConstant}, nullptr);
}
