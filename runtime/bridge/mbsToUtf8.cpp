#include "qxrt/mbsToUtf8.h"

#include <cstring>
#include <cwchar>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"

namespace {

constexpr char kUnit[] = "mbsToUtf8";
constexpr char kErrorConstant[] = "err";

// Frees a memAllocate block when it goes.
template <class T>
struct tScratch {
  explicit tScratch(size_t count) noexcept : data(static_cast<T*>(memAllocate(count * sizeof(T)))) {}
  ~tScratch() { memFree(data); }
  tScratch(const tScratch&) = delete;
  tScratch& operator=(const tScratch&) = delete;
  T* data;
};

size_t utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

char* encodeUtf8(uint32_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | c >> 6);
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | c >> 12);
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | c >> 18);
    *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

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
  size_t count = std::mbsrtowcs(nullptr, &source, 0, &state);
  if (count == static_cast<size_t>(-1)) return qxrt::kInvalidMultibyte;
  tScratch<wchar_t> wide(count + 1);
  if (wide.data == nullptr) return qxrt::kMemoryFull;
  state = std::mbstate_t{};
  source = text;
  std::mbsrtowcs(wide.data, &source, count + 1, &state);

  size_t bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    auto c = static_cast<uint32_t>(wide.data[i]);
    // No locale yields more, and UTF-8 has no form for it.
    if (c > 0x10FFFF) return qxrt::kInvalidMultibyte;
    bytes += utf8Length(c);
  }
  tScratch<char> utf8(bytes);
  if (utf8.data == nullptr) return qxrt::kMemoryFull;
  char* end = utf8.data;
  for (size_t i = 0; i < count; ++i) end = encodeUtf8(static_cast<uint32_t>(wide.data[i]), end);
  return out.text.append(utf8.data, end, out.status) ? 0 : qxrt::kMemoryFull;
}

void mbsToUtf8WithStatus(const char* text, bool asciiOnly, qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  int32_t code = mbsToUtf8(text, asciiOnly, {out, status});
  if (code != 0) status.setError(code, {kUnit, __LINE__, qxrt::kComponent, kErrorConstant}, nullptr);
}
