// Conversions under the current locale. The system functions stop at a NUL,
// so counted mode converts the text between NULs piece by piece and writes
// each NUL itself. Counting runs through a scratch area of the same calls.

#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "conversionReport.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"

namespace nString {

namespace {

constexpr size_t kWideScratch = 1024;
constexpr size_t kByteScratch = 4096;

// The code when the output is full before `p`: a character that cannot be
// converted wins over the short output, as in the UTF-8 codec.
int32_t fullBefore(const char* p, const char* stop, mbstate_t state) {
  wchar_t c;
  size_t n = mbrtowc(&c, p, static_cast<size_t>(stop - p), &state);
  return n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) ? qxrt::kTextNotConvertible
                                                                      : qxrt::kBufferTooShort;
}

int32_t fullBefore(const wchar_t* p, mbstate_t state) {
  char bytes[MB_LEN_MAX];
  return wcrtomb(bytes, *p, &state) == static_cast<size_t>(-1) ? qxrt::kTextNotConvertible : qxrt::kBufferTooShort;
}

// Converts [p, stop), which holds no NUL, and appends to `out`. A sequence cut
// short by the end of the piece cannot be converted either.
int32_t multibytePiece(const char* p, const char* stop, tOutputWindow<wchar_t>& out) {
  wchar_t scratch[kWideScratch];
  mbstate_t state{};
  while (p < stop) {
    if (out.full()) return fullBefore(p, stop, state);
    wchar_t* to = out.counting() ? scratch : out.output + out.written;
    size_t room = out.counting() ? kWideScratch : out.capacity - out.written;
    const char* from = p;
    mbstate_t advanced = state;
    size_t n = mbsnrtowcs(to, &from, static_cast<size_t>(stop - p), room, &advanced);
    if (n == static_cast<size_t>(-1)) {
      // `from` stops at the offending sequence; what precedes it counts.
      if (from != nullptr && from > p) {
        size_t valid = mbsnrtowcs(to, &p, static_cast<size_t>(from - p), room, &state);
        if (valid != static_cast<size_t>(-1)) out.written += valid;
      }
      return qxrt::kTextNotConvertible;
    }
    if (from == nullptr || from == p) return qxrt::kTextNotConvertible;
    state = advanced;
    out.written += n;
    p = from;
  }
  return mbsinit(&state) != 0 ? 0 : qxrt::kTextNotConvertible;
}

int32_t widePiece(const wchar_t* p, const wchar_t* stop, tOutputWindow<char>& out) {
  char scratch[kByteScratch];
  mbstate_t state{};
  while (p < stop) {
    if (out.full()) return fullBefore(p, state);
    char* to = out.counting() ? scratch : out.output + out.written;
    size_t room = out.counting() ? kByteScratch : out.capacity - out.written;
    const wchar_t* from = p;
    mbstate_t advanced = state;
    size_t n = wcsnrtombs(to, &from, static_cast<size_t>(stop - p), room, &advanced);
    if (n == static_cast<size_t>(-1)) {
      if (from != nullptr && from > p) {
        size_t valid = wcsnrtombs(to, &p, static_cast<size_t>(from - p), room, &state);
        if (valid != static_cast<size_t>(-1)) out.written += valid;
      }
      return qxrt::kTextNotConvertible;
    }
    if (from == nullptr) return qxrt::kTextNotConvertible;
    state = advanced;
    out.written += n;
    // The next character's bytes did not fit into what is left.
    if (from == p) return fullBefore(p, state);
    p = from;
  }
  return 0;
}

const char* findNul(const char* p, const char* end) {
  if (p == end) return nullptr;
  return static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
}

const wchar_t* findNul(const wchar_t* p, const wchar_t* end) {
  if (p == end) return nullptr;
  return std::wmemchr(p, L'\0', static_cast<size_t>(end - p));
}

int32_t convertPiece(const char* p, const char* stop, tOutputWindow<wchar_t>& out) {
  return multibytePiece(p, stop, out);
}

int32_t convertPiece(const wchar_t* p, const wchar_t* stop, tOutputWindow<char>& out) {
  return widePiece(p, stop, out);
}

template <class InT, class OutT>
size_t convert(const InT* input, size_t length, OutT* output, size_t capacity, tFixedStatus& status,
               tConversionMode mode) {
  if (status.isError()) return 0;
  tOutputWindow<OutT> out{output, capacity};
  const InT* p = input;
  const InT* end = input != nullptr ? input + length : input;
  int32_t code = 0;
  for (;;) {
    const InT* nul = findNul(p, end);
    code = convertPiece(p, nul != nullptr ? nul : end, out);
    if (code != 0 || nul == nullptr || mode == kTerminated) break;
    if (!out.put(OutT())) {
      code = qxrt::kBufferTooShort;
      break;
    }
    p = nul + 1;
  }
  if (mode == kTerminated && !out.terminate() && code == 0) code = qxrt::kBufferTooShort;
  if (code != 0) reportConversion(status, code, 127);
  return out.written;
}

}  // namespace

size_t localeToWideBuffer(const char* input, size_t length, wchar_t* output, size_t capacity, tFixedStatus& status,
                          tConversionMode mode) noexcept {
  return convert(input, length, output, capacity, status, mode);
}

size_t wideToLocaleBuffer(const wchar_t* input, size_t length, char* output, size_t capacity, tFixedStatus& status,
                          tConversionMode mode) noexcept {
  return convert(input, length, output, capacity, status, mode);
}

}  // namespace nString
