// The text codecs and the caseless compares on arbitrary bytes. The first byte
// picks where the rest splits into the two texts of the compares. Every buffer
// has its exact size, so the sanitizer catches any read or write outside it.

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qxerr/tFixedStatus.h"
#include "qxrt/caselessCompare.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"

namespace {

using nString::kCounted;
using nString::kTerminated;

// Reports the line and the text of the failed condition, then aborts, which the fuzzer records as
// a crash with the input that caused it.
[[noreturn]] void fail(int line, const char* condition) {
  std::fprintf(stderr, "conversions fuzz: line %d: %s\n", line, condition);
  std::abort();
}

// Variadic because a condition may hold commas outside parentheses, as in run<char, wchar_t>(...),
// which the preprocessor would otherwise split into several arguments.
#define CHECK(...) ((__VA_ARGS__) ? void() : fail(__LINE__, #__VA_ARGS__))

// The heap block ends right after element n - 1, with no terminator or spare capacity. For n == 0
// the pointer is still non-null, and memcpy is skipped because an empty vector's data() may be
// null.
template <class T>
std::unique_ptr<T[]> exactCopy(const T* data, size_t n) {
  std::unique_ptr<T[]> copy(new T[n]);
  if (n != 0) std::memcpy(copy.get(), data, n * sizeof(T));
  return copy;
}

// The signature shared by the four buffer conversions under test, so that run and checkCapacities
// can drive them all.
template <class InT, class OutT>
using tConverter = size_t (*)(const InT*, size_t, OutT*, size_t, tFixedStatus&, nString::tConversionMode) noexcept;

// After a run with a buffer, units holds the whole capacity, and the part past count (and past the
// NUL in terminated mode) is not meaningful. After a counting run it is empty.
template <class OutT>
struct tResult {
  std::vector<OutT> units;
  size_t count;
  int64_t code;
};

// Makes one conversion on fresh exact copies. With countOnly the output pointer is null and only
// count and code come back.
template <class InT, class OutT>
tResult<OutT> run(tConverter<InT, OutT> convert, const std::vector<InT>& input, size_t capacity, bool countOnly,
                  nString::tConversionMode mode) {
  auto in = exactCopy(input.data(), input.size());
  std::unique_ptr<OutT[]> out(countOnly ? nullptr : new OutT[capacity]);
  tFixedStatus status = tFixedStatus::make();
  size_t count = convert(in.get(), input.size(), out.get(), capacity, status, mode);
  tResult<OutT> result{{}, count, status.code};
  if (out) result.units.assign(out.get(), out.get() + capacity);
  return result;
}

// Capacities against the count of a counted conversion: everything below the
// count stops on the short output first, with the same leading units.
template <class InT, class OutT>
tResult<OutT> checkCapacities(tConverter<InT, OutT> convert, const std::vector<InT>& input) {
  // A null output gives the expected count n. Text that does not convert is accepted here: n then
  // covers the units before the bad place, and the later runs must report the same code.
  tResult<OutT> counted = run(convert, input, 0, true, kCounted);
  CHECK(counted.code == 0 || counted.code == qxrt::kTextNotConvertible);
  size_t n = counted.count;
  tResult<OutT> full = run(convert, input, n, false, kCounted);
  CHECK(full.code == counted.code && full.count == n);
  // For n == 5 this tries 0, 1, 2 and 6. For n == 0 every capacity is enough, so each run must end
  // with the counted code.
  for (size_t capacity : {size_t{0}, size_t{1}, n / 2, n + 1}) {
    tResult<OutT> partial = run(convert, input, capacity, false, kCounted);
    CHECK(partial.count <= capacity);
    if (capacity >= n) {
      CHECK(partial.code == counted.code && partial.count == n);
    } else {
      CHECK(partial.code == qxrt::kBufferTooShort);
    }
    for (size_t i = 0; i < partial.count && i < n; ++i) CHECK(partial.units[i] == full.units[i]);
  }
  // Terminated mode: room for the text and its NUL, then one unit less.
  tResult<OutT> terminatedCount = run(convert, input, 0, true, kTerminated);
  // Measured separately from n, since the two modes need not stop at the same place. The count
  // leaves out the NUL, so the buffer takes t + 1 units and the NUL sits at index t.
  size_t t = terminatedCount.count;
  tResult<OutT> terminated = run(convert, input, t + 1, false, kTerminated);
  CHECK(terminated.code == terminatedCount.code && terminated.count == t && terminated.units[t] == OutT());
  tResult<OutT> tight = run(convert, input, t, false, kTerminated);
  // An error in the text itself takes precedence over the missing room.
  CHECK(tight.code == (terminatedCount.code != 0 ? terminatedCount.code : qxrt::kBufferTooShort));
  // Even the short buffer must end in a NUL, which takes the place of a text unit: with t == 3 at
  // most two units fit before it. With t == 0 there is no element to look at.
  if (t != 0) CHECK(tight.units[tight.count] == OutT());
  full.units.resize(n);
  return full;
}

// Bytes that fail to decode still take part: the units before the failure are kept, and those must
// encode and decode again without error.
void checkCodec(const std::vector<char>& bytes) {
  // decode(encode(decode(x))) = decode(x)
  tResult<wchar_t> decoded = checkCapacities<char, wchar_t>(&nString::utf8ToWideChecked, bytes);
  tResult<char> encoded = checkCapacities<wchar_t, char>(&nString::wideToUtf8Buffer, decoded.units);
  CHECK(encoded.code == 0);
  tResult<wchar_t> again = checkCapacities<char, wchar_t>(&nString::utf8ToWideChecked, encoded.units);
  CHECK(again.code == 0 && again.units == decoded.units);

  // Arbitrary wide values: whatever encodes decodes back unchanged.
  std::vector<wchar_t> wide(bytes.size() / sizeof(wchar_t));
  if (!wide.empty()) std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
  tResult<char> raw = checkCapacities<wchar_t, char>(&nString::wideToUtf8Buffer, wide);
  if (raw.code == 0) {
    CHECK(run<char, wchar_t>(&nString::utf8ToWideChecked, raw.units, wide.size(), false, kCounted).units == wide);
  }
}

// Relies on the locale set at the entry point. The buffer conversions come first, and their code
// and units are then the reference for the string versions.
void checkLocale(const std::vector<char>& bytes) {
  tResult<wchar_t> wide = checkCapacities<char, wchar_t>(&nString::localeToWideBuffer, bytes);
  tResult<char> narrow = checkCapacities<wchar_t, char>(&nString::wideToLocaleBuffer, wide.units);
  // Unlike in checkCodec, a refusal on the way back is tolerated here, and only a success has to
  // round-trip.
  if (narrow.code == 0) {
    CHECK(run<char, wchar_t>(&nString::localeToWideBuffer, narrow.units, wide.units.size(), false, kCounted).units ==
          wide.units);
  }
  qxstd::string input;
  input.assign(bytes.data(), bytes.size());
  qxstd::string utf8;
  tFixedStatus status = tFixedStatus::make();
  nString::localeToUtf8(input, utf8, status);
  // Under a UTF-8 locale what converts is already UTF-8. The locale also takes
  // the old five- and six-byte forms, whose values the runtime's encoder refuses.
  CHECK(status.code == wide.code || (wide.code == 0 && status.code == qxrt::kTextNotConvertible));
  if (status.code == 0) CHECK(utf8.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), utf8.data()));
  qxstd::wstring whole;
  tFixedStatus wholeStatus = tFixedStatus::make();
  nString::localeToWide(input, whole, wholeStatus);
  CHECK(wholeStatus.code == wide.code);
  if (wholeStatus.code == 0) {
    CHECK(whole.size() == wide.units.size() && std::equal(wide.units.begin(), wide.units.end(), whole.data()));
  }
}

// Both texts are passed as begin and end pointers into exact copies, so a compare that looks for a
// terminator reads out of bounds.
int32_t compare8(const std::string& a, const std::string& b) {
  auto x = exactCopy(a.data(), a.size());
  auto y = exactCopy(b.data(), b.size());
  return utf8CaseInsensitiveCompare(x.get(), x.get() + a.size(), y.get(), y.get() + b.size());
}

int32_t compare32(const std::u32string& a, const std::u32string& b) {
  auto x = exactCopy(a.data(), a.size());
  auto y = exactCopy(b.data(), b.size());
  return unicodeCaselessCompareUtf32(x.get(), x.get() + a.size(), y.get(), y.get() + b.size());
}

// Checks the rules of an ordering: the result is -1, 0 or 1, swapping the texts negates it, and
// each text equals itself. Returns the order so that two compares can be matched.
template <class Text, class Compare>
int32_t checkOrder(const Text& a, const Text& b, Compare compare) {
  int32_t ab = compare(a, b);
  CHECK(ab >= -1 && ab <= 1);
  CHECK(compare(b, a) == -ab);
  CHECK(compare(a, a) == 0 && compare(b, b) == 0);
  return ab;
}

// Decoded by the codec, or false when the bytes are no complete UTF-8.
bool decodeUtf32(const std::string& text, std::u32string& out) {
  // One wide unit per byte is always enough, since a UTF-8 character takes at least one byte.
  std::vector<wchar_t> wide(text.size());
  tFixedStatus status = tFixedStatus::make();
  size_t n = nString::utf8ToWideChecked(text.data(), text.size(), wide.data(), wide.size(), status, kCounted);
  if (status.code != 0) return false;
  for (size_t i = 0; i < n; ++i) out += static_cast<char32_t>(wide[i]);
  return true;
}

// Takes the bytes as UTF-32 units unchecked, so values that are no Unicode characters reach the
// compare too. Seven bytes give one unit and the last three are dropped.
std::u32string rawUtf32(const std::string& text) {
  std::u32string out(text.size() / sizeof(char32_t), U'\0');
  if (!out.empty()) std::memcpy(out.data(), text.data(), out.size() * sizeof(char32_t));
  return out;
}

void checkCompares(const std::string& a, const std::string& b) {
  int32_t order8 = checkOrder(a, b, compare8);
  std::u32string a32;
  std::u32string b32;
  // On text both decoders read alike, the two compares agree.
  if (decodeUtf32(a, a32) && decodeUtf32(b, b32)) CHECK(checkOrder(a32, b32, compare32) == order8);
  // Raw units have no UTF-8 counterpart to match, so only the ordering rules are checked.
  checkOrder(rawUtf32(a), rawUtf32(b), compare32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The locale is process-wide, so it is set once, on the first input.
  static const bool localeSet = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  CHECK(localeSet);
  if (size == 0) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  size_t length = size - 1;
  std::vector<char> bytes(text, text + length);
  checkCodec(bytes);
  checkLocale(bytes);
  // The modulus is length + 1 so that either text can be empty: with length 4, a first byte of 9
  // gives split 4 and an empty second text. One byte limits the split to 255.
  size_t split = length == 0 ? 0 : data[0] % (length + 1);
  checkCompares(std::string(text, split), std::string(text + split, length - split));
  return 0;
}
