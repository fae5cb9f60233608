#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "allocationSweep.h"
#include "qxerr/tFixedStatus.h"
#include "qxrt/caselessCompare.h"
#include "qxrt/nString.h"

namespace {

using namespace std::string_literals;

// Each text in a heap block of its exact size, so a read past its end is caught.
class tExactText {
 public:
  explicit tExactText(const std::string& text) : _size(text.size()), _bytes(new char[text.size()]) {
    std::memcpy(_bytes.get(), text.data(), _size);
  }
  const char* begin() const { return _bytes.get(); }
  const char* end() const { return _bytes.get() + _size; }

 private:
  size_t _size;
  std::unique_ptr<char[]> _bytes;
};

int32_t compareUtf8(const std::string& a, const std::string& b) {
  tExactText x(a);
  tExactText y(b);
  return utf8CaseInsensitiveCompare(x.begin(), x.end(), y.begin(), y.end());
}

std::u32string toUtf32(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  tFixedStatus status = tFixedStatus::make();
  size_t n = nString::utf8ToWideChecked(utf8.data(), utf8.size(), wide.data(), wide.size(), status, nString::kCounted);
  EXPECT_EQ(status.code, 0);
  std::u32string out;
  for (size_t i = 0; i < n; ++i) out += static_cast<char32_t>(wide[i]);
  return out;
}

int32_t compareUtf32(const std::u32string& a, const std::u32string& b) {
  std::unique_ptr<char32_t[]> x(new char32_t[a.size()]);
  std::unique_ptr<char32_t[]> y(new char32_t[b.size()]);
  a.copy(x.get(), a.size());
  b.copy(y.get(), b.size());
  return unicodeCaselessCompareUtf32(x.get(), x.get() + a.size(), y.get(), y.get() + b.size());
}

TEST(CaselessCompare, OneTableThroughBothCompares) {
  const struct {
    const char* a;
    const char* b;
    int32_t order;
  } cases[] = {
      {"STRASSE", "stra\u00DFe", 0},
      {"Stra\u00DFe", "STRASSE", 0},
      {"\uFB03", "ffi", 0},
      {"\uFB03x", "FFIX", 0},
      {"\uFB01", "fi", 0},
      {"\u2160", "\u2170", 0},
      {"\uFF21", "\uFF41", 0},
      {"\u24B6", "\u24D0", 0},
      {"\u0130", "i\u0307", 0},
      {"\u0130", "i", 1},
      {"\u03A3", "\u03C3", -1},  // Greek is not folded
      {"\u00B5", "\u03BC", 0},   // ... but the micro sign lies in a folded range
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {"ABC", "abc", 0},
      {"\u00C9t\u00C9", "\u00E9T\u00E9", 0},
      {"a", "\u00E0", -1},
      {"z", "\u00DF", 1},  // z sorts after the s of the folded sharp s
      {"", "", 0},
      {"", "a", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(compareUtf8(c.a, c.b), c.order);
    EXPECT_EQ(compareUtf8(c.b, c.a), -c.order);
    EXPECT_EQ(compareUtf32(toUtf32(c.a), toUtf32(c.b)), c.order);
    EXPECT_EQ(compareUtf32(toUtf32(c.b), toUtf32(c.a)), -c.order);
  }
}

TEST(CaselessCompare, NeverAllocates) {
  auto before = qxtest::allocationCount();
  const char a[] = "\xC3\x9F\xEF\xAC\x83 STRASSE";
  const char b[] = "ssffi strasse";
  EXPECT_EQ(utf8CaseInsensitiveCompare(a, a + sizeof a - 1, b, b + sizeof b - 1), 0);
  const char32_t x[] = U"\u00DF\uFB03";
  const char32_t y[] = U"SSFFI";
  EXPECT_EQ(unicodeCaselessCompareUtf32(x, x + 2, y, y + 5), 0);
  EXPECT_EQ(qxtest::allocationCount(), before);
}

// The UTF-8 compare stays inside its ranges and sees every byte.
TEST(CaselessCompare, Utf8StaysInsideItsRanges) {
  const struct {
    std::string a;
    std::string b;
    int32_t order;
  } cases[] = {
      {"a\0b"s, "a\0c"s, -1},  // the bytes after a NUL count
      {"a\0"s, "a"s, 1},
      {"\xE2\x82"s, "\xE2\x82"s, 0},
      {"\xE2\x82"s, "\xE2\x83"s, -1},  // a cut sequence: each byte stands alone
      {"x\xF0\x9F\x98"s, "X\xF0\x9F\x98"s, 0},
      // After a cut lead byte the rest stands alone too: C3 is U+00C3 and
      // folds to U+00E3, so C3 80 is not read as U+00C0.
      {"\xF0\xC3\x80"s, "\xF0\xE3\x80"s, 0},
      {"\xC3\x80"s, "\xC3\xA0"s, 0},  // a whole sequence: U+00C0 against U+00E0
      {"\xFF"s, "\xFE"s, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " | " + testing::PrintToString(c.b));
    EXPECT_EQ(compareUtf8(c.a, c.b), c.order);
    EXPECT_EQ(compareUtf8(c.b, c.a), -c.order);
  }
}

}  // namespace
