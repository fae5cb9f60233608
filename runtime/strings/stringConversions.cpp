// Conversions into the standard strings: measure, size the output, convert
// into it.

#include <cstdint>

#include "conversionReport.h"
#include "qxrt/codes.h"
#include "qxrt/memory.h"
#include "qxrt/nString.h"

namespace nString {

namespace {

// One signature for the buffer converters, so that convertIntoString can call the same one twice:
// a null output only counts units, a real one receives at most the given capacity.
template <class InT, class OutT>
using tBufferConverter = size_t (*)(const InT*, size_t, OutT*, size_t, tFixedStatus&, tConversionMode) noexcept;

// Runs convert once to count and once to fill output, resized in between to exactly what is
// needed. For "ab", a NUL and "cd" with length 5, kTerminated counts 2, resizes to 3 and strips
// back to 2, while kCounted keeps all 5 units. Text that cannot be converted fails in the counting
// pass, before output is touched.
template <class InT, class OutT>
bool convertIntoString(tBufferConverter<InT, OutT> convert, const InT* input, size_t length,
                       qxstd::basic_string<OutT>& output, tFixedStatus& status, tConversionMode mode) {
  if (status.isError()) return false;
  if (length == 0) {
    output.clear();
    return true;
  }
  size_t count = convert(input, length, nullptr, 0, status, mode);
  if (status.isError()) return false;
  // The count leaves the terminator out, yet the converter writes it within the capacity; without
  // the extra unit the second pass would end in kBufferTooShort.
  size_t size = count + (mode == kTerminated ? 1 : 0);
  if (!output.resize(size)) {
    reportConversion(status, qxrt::kStatus2MemoryFull, 30);
    return false;
  }
  convert(input, length, output.data(), size, status, mode);
  if (mode == kTerminated) stripTrailingNul(output, status);
  return !status.isError();
}

// Drops at most one NUL, so a text ending in two keeps the first. A string in its failed state is
// reported as kStatus2MemoryFull and left as it is.
template <class CharT>
void stripOne(qxstd::basic_string<CharT>& text, tFixedStatus& status) {
  if (status.isError()) return;
  if (text.failed()) {
    reportConversion(status, qxrt::kStatus2MemoryFull, 42);
    return;
  }
  if (!text.empty() && text[text.size() - 1] == CharT()) text.resize(text.size() - 1);
}

// Wide characters of a locale text on their way to UTF-8: inside the object up
// to 1024, else on the heap.
class tWideScratch {
 public:
  tWideScratch() noexcept = default;
  tWideScratch(const tWideScratch&) = delete;
  tWideScratch& operator=(const tWideScratch&) = delete;
  ~tWideScratch() { memFree(_heap); }

  // The storage belongs to this object and lasts as long as it does. Call this once per object, as
  // _heap holds a single block.
  wchar_t* reserve(size_t count, tFixedStatus& status) noexcept {
    if (count <= kInline) return _inline;
    // Keeps the byte size from wrapping: with a 4-byte wchar_t and a 64-bit size_t, 2^62
    // characters would come out as 0 bytes.
    if (count > SIZE_MAX / sizeof(wchar_t)) {
      reportConversion(status, qxrt::kMemoryFull, 60);
      return nullptr;
    }
    _heap = static_cast<wchar_t*>(allocateWithStatus(count * sizeof(wchar_t), status));
    return _heap;
  }

 private:
  static constexpr size_t kInline = 1024;
  wchar_t _inline[kInline];
  wchar_t* _heap = nullptr;
};

}  // namespace

void stripTrailingNul(qxstd::string& text, tFixedStatus& status) noexcept { stripOne(text, status); }

void stripTrailingNul(qxstd::wstring& text, tFixedStatus& status) noexcept { stripOne(text, status); }

bool utf8ToWideString(const char* input, size_t length, qxstd::wstring& output, tFixedStatus& status,
                      tConversionMode mode) noexcept {
  return convertIntoString<char, wchar_t>(&utf8ToWideChecked, input, length, output, status, mode);
}

bool narrowToWideString(const char* input, size_t length, qxstd::wstring& output, tFixedStatus& status,
                        tConversionMode mode) noexcept {
  return convertIntoString<char, wchar_t>(&narrowToWideBuffer, input, length, output, status, mode);
}

bool narrowToWide(const qxstd::string& input, qxstd::wstring& output, tFixedStatus& status) noexcept {
  return narrowToWideString(input.data(), input.size(), output, status, kCounted);
}

bool localeToWideChecked(const qxstd::string& input, qxstd::wstring& output, int /*codePage*/,
                         tFixedStatus& status) noexcept {
  return convertIntoString<char, wchar_t>(&localeToWideBuffer, input.data(), input.size(), output, status, kCounted);
}

bool localeToWide(const qxstd::string& input, qxstd::wstring& output, tFixedStatus& status) noexcept {
  return localeToWideChecked(input, output, 0, status);
}

// The locale attempt reports into a status of its own, so text it cannot convert leaves the
// caller's status clear for the UTF-8 attempt. Other failures, such as a lack of memory, are
// merged and end the call.
bool localeOrUtf8ToWide(const qxstd::string& input, qxstd::wstring& output, tFixedStatus& status) noexcept {
  if (status.isError()) return false;
  tFixedStatus locale = tFixedStatus::make();
  if (localeToWide(input, output, locale)) return true;
  if (locale.code != qxrt::kTextNotConvertible) {
    status.merge(locale);
    return false;
  }
  return utf8ToWideString(input.data(), input.size(), output, status, kCounted);
}

bool wideToNarrowChecked(const qxstd::wstring& input, qxstd::string& output, int /*codePage*/,
                         tFixedStatus& status) noexcept {
  return convertIntoString<wchar_t, char>(&wideToLocaleBuffer, input.data(), input.size(), output, status, kCounted);
}

// True does not tell the caller whether output holds locale bytes or UTF-8.
bool wideToNarrowOrUtf8(const qxstd::wstring& input, qxstd::string& output, int codePage,
                        tFixedStatus& status) noexcept {
  if (status.isError()) return false;
  tFixedStatus locale = tFixedStatus::make();
  if (wideToNarrowChecked(input, output, codePage, locale)) return true;
  if (locale.code != qxrt::kTextNotConvertible) {
    status.merge(locale);
    return false;
  }
  return convertIntoString<wchar_t, char>(&wideToUtf8Buffer, input.data(), input.size(), output, status, kCounted);
}

// Goes through wide characters held in the scratch area. The input is no longer read once output
// is resized, so both may be the same string.
bool localeToUtf8(const qxstd::string& input, qxstd::string& output, tFixedStatus& status) noexcept {
  if (status.isError()) return false;
  if (input.empty()) {
    output.clear();
    return true;
  }
  size_t count = localeToWideBuffer(input.data(), input.size(), nullptr, 0, status, kCounted);
  if (status.isError()) return false;
  tWideScratch scratch;
  wchar_t* wide = scratch.reserve(count, status);
  if (wide == nullptr) return false;
  // An error here needs no test of its own: convertIntoString returns false at once when status
  // already holds one.
  localeToWideBuffer(input.data(), input.size(), wide, count, status, kCounted);
  return convertIntoString<wchar_t, char>(&wideToUtf8Buffer, wide, count, output, status, kCounted);
}

}  // namespace nString
