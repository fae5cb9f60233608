// Readers of outside text: the code printed into a message-file text, the
// locale's multibyte text to UTF-8, and the strings of the system
// configuration API. Byte 0 picks the reader (and its flags); the rest is the
// text. Each reader's answer is checked against an independent reading.
//
//   mode 0: bytes 1-4 the code (big-endian), then the message text, one
//           character per byte with bytes from 0x80 read as U+0080-U+00FF
//   mode 1: the multibyte text; bit 2 of byte 0 asks for ASCII only
//   mode 2: the API string, four bytes (little-endian) per character
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "messageFormat.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxrt/mbsToUtf8.h"
#include "qxrt/sysApiString.h"

namespace {

[[noreturn]] void fail(int line, const char* condition) {
  std::fprintf(stderr, "text readers fuzz: line %d: %s\n", line, condition);
  std::abort();
}

#define CHECK(...) ((__VA_ARGS__) ? void() : fail(__LINE__, #__VA_ARGS__))

void checkPrintCode(const uint8_t* data, size_t size) {
  if (size < 4) return;
  const auto code = static_cast<int32_t>(uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 |
                                         uint32_t{data[2]} << 8 | uint32_t{data[3]});
  // A message file's text ends at its first NUL.
  std::wstring text;
  for (size_t i = 4; i < size && data[i] != 0; ++i) text += static_cast<wchar_t>(data[i]);
  qxstd::wstring format;
  CHECK(format.append(text.c_str(), text.size()));
  qxstd::wstring out;
  CHECK(qxmsg::printCode(format, code, out));
  const std::wstring printed(out.c_str(), out.size());
  // A number never takes more than the capacity and its sign.
  CHECK(printed.size() <= text.size() + 2 + qxmsg::kMessageTextCapacity);
  // Without any conversion the text is kept and the decimal code appended.
  if (text.find(L'%') == std::wstring::npos) {
    const std::string number = std::to_string(code);
    std::wstring expected = text;
    if (!text.empty()) expected += L' ';
    expected += std::wstring(number.begin(), number.end());
    CHECK(printed == expected);
  }
}

void checkMbsToUtf8(const uint8_t* data, size_t size, bool asciiOnly) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string cut = text.substr(0, text.find('\0'));
  qxerr::Status status;
  qxhtl::String out("kept:", status);
  CHECK(status.code == 0);
  const int32_t code = mbsToUtf8(cut.c_str(), asciiOnly, {out, status});
  bool ascii = true;
  for (unsigned char c : cut) ascii = ascii && c < 0x80;
  // Independent reading: the C library's conversion of the same locale.
  // UTF-8 has no form beyond 0x10FFFF, which the locale's old long forms reach.
  std::vector<wchar_t> wide(cut.size() + 1);
  const size_t count = std::mbstowcs(wide.data(), cut.c_str(), wide.size());
  bool valid = count != static_cast<size_t>(-1);
  for (size_t i = 0; valid && i < count; ++i) valid = static_cast<uint32_t>(wide[i]) <= 0x10FFFF;
  if (ascii) {
    CHECK(code == 0);
  } else if (asciiOnly) {
    CHECK(code == qxrt::kNotAscii);
  } else {
    CHECK(code == (valid ? 0 : qxrt::kInvalidMultibyte));
  }
  // The locale is UTF-8: what converts comes out as it came in.
  CHECK(std::string(out.c_str()) == (code == 0 ? "kept:" + cut : std::string("kept:")));
}

void checkComString(const uint8_t* data, size_t size) {
  std::vector<wchar_t> text;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    text.push_back(static_cast<wchar_t>(uint32_t{data[i]} | uint32_t{data[i + 1]} << 8 |
                                        uint32_t{data[i + 2]} << 16 | uint32_t{data[i + 3]} << 24));
  }
  text.push_back(L'\0');
  const std::wstring wide(text.data());

  qxerr::Status status;
  qxhtl::String narrow("kept", status);
  comStringToNarrow(text.data(), narrow, status);
  std::mbstate_t state{};
  const wchar_t* source = text.data();
  const bool representable = std::wcsrtombs(nullptr, &source, 0, &state) != static_cast<size_t>(-1);
  if (!representable) {
    CHECK(status.code == qxrt::kSoftwareFault && std::string(narrow.c_str()) == "kept");
    return;
  }
  CHECK(status.code == 0);
  // Converted back, the narrow text is the wide text again.
  std::vector<wchar_t> back(std::strlen(narrow.c_str()) + 1);
  CHECK(std::mbstowcs(back.data(), narrow.c_str(), back.size()) == wide.size());
  CHECK(std::wstring(back.data()) == wide);

  qxerr::Status integerStatus;
  uint32_t value = 0xA5A5A5A5u;
  comStringToInteger(text.data(), value, integerStatus);
  unsigned int expected = 0;
  if (std::sscanf(narrow.c_str(), "%x", &expected) == 1) {
    CHECK(integerStatus.code == 0 && value == expected);
  } else {
    CHECK(integerStatus.code == qxrt::kSoftwareFault && value == 0xA5A5A5A5u);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool localeSet = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  CHECK(localeSet);
  if (size == 0) return 0;
  switch (data[0] % 3) {
    case 0:
      checkPrintCode(data + 1, size - 1);
      break;
    case 1:
      checkMbsToUtf8(data + 1, size - 1, (data[0] & 4) != 0);
      break;
    default:
      checkComString(data + 1, size - 1);
      break;
  }
  return 0;
}
