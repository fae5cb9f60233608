#include "messageFormat.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace qxmsg {

namespace {

// One integer conversion of a message text, checked field by field: flags,
// width, length modifier and one of d, i, u, x.
struct tIntegerConversion {
  size_t begin = 0;
  size_t end = 0;
  char spec[16] = "";  // the conversion rebuilt for the narrow printer, without its width
  unsigned width = 0;
  bool isSigned = false;
  int lengthBits = 32;  // 8 (hh), 16 (h) or 32
};

bool parseConversion(const wchar_t* text, size_t at, tIntegerConversion& conversion) {
  size_t i = at + 1;
  size_t n = 0;
  conversion.spec[n++] = '%';
  char flags[8];
  size_t flagCount = 0;
  while (text[i] != L'\0' && std::wcschr(L"-+ #0", text[i]) != nullptr) {
    if (flagCount == sizeof flags) return false;
    flags[flagCount++] = static_cast<char>(text[i++]);
  }
  while (text[i] >= L'0' && text[i] <= L'9') {
    conversion.width = conversion.width * 10 + static_cast<unsigned>(text[i++] - L'0');
    if (conversion.width > kMessageTextCapacity) conversion.width = kMessageTextCapacity;
  }
  if (text[i] == L'h') {
    conversion.lengthBits = text[i + 1] == L'h' ? 8 : 16;
    i += conversion.lengthBits == 8 ? 2 : 1;
  } else if (text[i] == L'l') {
    i += text[i + 1] == L'l' ? 2 : 1;
  } else if (text[i] == L'j' || text[i] == L'z' || text[i] == L't') {
    ++i;
  }
  wchar_t type = text[i];
  if (type != L'd' && type != L'i' && type != L'u' && type != L'x') return false;
  conversion.isSigned = type == L'd' || type == L'i';
  // '#' means something to the printer only with x.
  for (size_t k = 0; k < flagCount; ++k) {
    if (flags[k] != '#' || type == L'x') conversion.spec[n++] = flags[k];
  }
  conversion.spec[n++] = '*';
  conversion.spec[n++] = 'l';
  conversion.spec[n++] = 'l';
  conversion.spec[n++] = static_cast<char>(type);
  conversion.spec[n] = '\0';
  conversion.begin = at;
  conversion.end = i + 1;
  return true;
}

// True when the text holds exactly one integer conversion besides "%%".
bool findSingleConversion(const qxstd::wstring& format, tIntegerConversion& found) {
  const wchar_t* text = format.c_str();
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (text[i] != L'%') continue;
    if (text[i + 1] == L'%') {
      ++i;
      continue;
    }
    if (++conversions > 1 || !parseConversion(text, i, found)) return false;
    i = found.end - 1;
  }
  return conversions == 1;
}

bool appendUnescaped(const wchar_t* first, const wchar_t* last, qxstd::wstring& out) {
  for (; first != last; ++first) {
    if (*first == L'%' && first + 1 != last && first[1] == L'%') ++first;
    if (!out.push_back(*first)) return false;
  }
  return true;
}

bool appendNarrow(const char* text, qxstd::wstring& out) {
  for (; *text != '\0'; ++text) {
    if (!out.push_back(static_cast<wchar_t>(*text))) return false;
  }
  return true;
}

}  // namespace

// A message text is never handed to a printer as a format: a text with one
// integer conversion gets the code printed in its place, any other text is
// kept as it is with the code appended.
bool printCode(const qxstd::wstring& format, int32_t code, qxstd::wstring& out) noexcept {
  out.clear();
  tIntegerConversion conversion;
  char number[kMessageTextCapacity + 32];
  if (!findSingleConversion(format, conversion)) {
    std::snprintf(number, sizeof number, "%d", code);
    if (!out.append(format.c_str(), format.size())) return false;
    if (!format.empty() && !out.push_back(L' ')) return false;
    return appendNarrow(number, out);
  }
  long long value = 0;
  auto bits = static_cast<uint32_t>(code);
  if (conversion.lengthBits == 8) {
    value = conversion.isSigned ? static_cast<int8_t>(bits) : static_cast<uint8_t>(bits);
  } else if (conversion.lengthBits == 16) {
    value = conversion.isSigned ? static_cast<int16_t>(bits) : static_cast<uint16_t>(bits);
  } else {
    value = conversion.isSigned ? static_cast<long long>(code) : static_cast<long long>(bits);
  }
  std::snprintf(number, sizeof number, conversion.spec, static_cast<int>(conversion.width), value);
  const wchar_t* text = format.c_str();
  return appendUnescaped(text, text + conversion.begin, out) && appendNarrow(number, out) &&
         appendUnescaped(text + conversion.end, text + format.size(), out);
}

}  // namespace qxmsg
