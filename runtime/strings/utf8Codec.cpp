// The runtime's own UTF-8 codec. It follows the bit layout with the shortest
// form only: an overlong form (such as C0 AF for "/") is invalid, so no
// character reaches a caller's check in a disguise. Surrogate values pass,
// and four-byte sequences reach 0x1FFFFF, as stored texts may carry them.

#include <cstdint>

#include "conversionReport.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"

namespace nString {

namespace {

// Payload bits of a lead byte and the count of continuation bytes it
// announces; false for a byte that cannot start a sequence.
bool readLead(unsigned char lead, uint32_t& bits, size_t& more) {
  if (lead < 0x80) {
    bits = lead;
    more = 0;
  } else if ((lead & 0xE0) == 0xC0) {
    bits = lead & 0x1Fu;
    more = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    bits = lead & 0x0Fu;
    more = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    bits = lead & 0x07u;
    more = 3;
  } else {
    return false;
  }
  return true;
}

// The smallest value a sequence with this many continuation bytes may carry.
constexpr uint32_t kShortestOf[4] = {0, 0x80, 0x800, 0x10000};

// Bytes of the UTF-8 form of c, 0 when c is beyond 0x1FFFFF.
size_t encodedLength(uint32_t c) {
  if (c <= 0x7F) return 1;
  if (c <= 0x7FF) return 2;
  if (c <= 0xFFFF) return 3;
  if (c <= 0x1FFFFF) return 4;
  return 0;
}

}  // namespace

size_t utf8ToWideChecked(const char* input, size_t length, wchar_t* output, size_t capacity, tFixedStatus& status,
                         tConversionMode mode) noexcept {
  if (status.isError()) return 0;
  tOutputWindow<wchar_t> out{output, capacity};
  const auto* p = reinterpret_cast<const unsigned char*>(input);
  const unsigned char* end = input != nullptr ? p + length : p;
  int32_t code = 0;
  while (p < end && code == 0) {
    if (*p == 0 && mode == kTerminated) break;
    uint32_t c = 0;
    size_t more = 0;
    if (!readLead(*p, c, more) || static_cast<size_t>(end - p) <= more) {
      code = qxrt::kTextNotConvertible;
      break;
    }
    for (size_t i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) code = qxrt::kTextNotConvertible;
      c = (c << 6) | (p[i] & 0x3Fu);
    }
    if (code != 0) break;
    if (c < kShortestOf[more]) {
      code = qxrt::kTextNotConvertible;
      break;
    }
    if (!out.put(static_cast<wchar_t>(c))) {
      code = qxrt::kBufferTooShort;
      break;
    }
    p += 1 + more;
  }
  if (mode == kTerminated && !out.terminate() && code == 0) code = qxrt::kBufferTooShort;
  if (code != 0) reportConversion(status, code, 82);
  return out.written;
}

size_t wideToUtf8Buffer(const wchar_t* input, size_t length, char* output, size_t capacity, tFixedStatus& status,
                        tConversionMode mode) noexcept {
  if (status.isError()) return 0;
  tOutputWindow<char> out{output, capacity};
  const wchar_t* end = input != nullptr ? input + length : input;
  int32_t code = 0;
  for (const wchar_t* p = input; p < end; ++p) {
    if (*p == L'\0' && mode == kTerminated) break;
    // Negative wide values are beyond every encodable code point.
    auto c = static_cast<uint32_t>(*p);
    size_t n = encodedLength(c);
    if (n == 0) {
      code = qxrt::kTextNotConvertible;
      break;
    }
    // A character is written whole or not at all.
    if (!out.hasRoom(n)) {
      code = qxrt::kBufferTooShort;
      break;
    }
    if (n == 1) {
      out.put(static_cast<char>(c));
      continue;
    }
    static constexpr unsigned char kLeadMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    out.put(static_cast<char>(kLeadMarks[n] | (c >> (6 * (n - 1)))));
    for (size_t i = n - 1; i-- > 0;) out.put(static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F)));
  }
  if (mode == kTerminated && !out.terminate() && code == 0) code = qxrt::kBufferTooShort;
  if (code != 0) reportConversion(status, code, 115);
  return out.written;
}

}  // namespace nString
