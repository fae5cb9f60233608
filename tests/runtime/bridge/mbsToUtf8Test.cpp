/*
 * Checks the conversion of text in the current C locale to UTF-8, appended to a qxhtl::String. One
 * form returns its code and leaves the status alone, the other records the code in the status with
 * a detail. The locale is process-wide state, so each test sets it through a tLocale before
 * converting and gets the earlier one back at scope end. A refused conversion must leave the out
 * string as it was, also when an allocation fails.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "allocationSweep.h"
#include "qxerr/Status.h"
#include "qxjson/json.h"
#include "qxrt/codes.h"
#include "qxrt/mbsToUtf8.h"

namespace {

class tLocale {
 public:
  explicit tLocale(const char* name) : _previous(std::setlocale(LC_ALL, nullptr)) {
    EXPECT_NE(std::setlocale(LC_ALL, name), nullptr) << name;
  }
  ~tLocale() { std::setlocale(LC_ALL, _previous.c_str()); }

 private:
  // A copy, because a later setlocale call may overwrite the text that its result points to.
  std::string _previous;
};

TEST(MbsToUtf8, ConvertsOrRefusesAndKeepsTheOutOnFailure) {
  struct tCase {
    const char* locale;
    const char* text;
    bool asciiOnly;
    int32_t code;
    const char* appended;
  };
  // The same é gives kNotAscii with asciiOnly and converts without it. A null text counts as an
  // empty one. In "bad \xC3" the valid start is not appended either: a failing row adds nothing to
  // "old:".
  const tCase cases[] = {
      {"C.UTF-8", "plain", true, 0, "plain"},
      {"C", "plain", false, 0, "plain"},
      {"C.UTF-8", nullptr, false, 0, ""},
      {"C.UTF-8", "", true, 0, ""},
      {"C.UTF-8", "caf\xC3\xA9", true, qxrt::kNotAscii, ""},
      {"C.UTF-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", false, 0, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"de_DE.UTF-8", "\xC3\x9F\xC2\xB5", false, 0, "\xC3\x9F\xC2\xB5"},
      {"C.UTF-8", "bad \xC3", false, qxrt::kInvalidMultibyte, ""},
      {"C.UTF-8", "\xED\xA0\x80", false, qxrt::kInvalidMultibyte, ""},  // a surrogate
      {"C", "caf\xE9", false, qxrt::kInvalidMultibyte, ""},
  };
  for (const auto& c : cases) {
    // Adding a null pointer to a std::string is undefined, so the null row needs its own text.
    SCOPED_TRACE(std::string(c.locale) + " " + (c.text != nullptr ? c.text : "(null)"));
    tLocale locale(c.locale);
    qxerr::Status status;
    qxhtl::String out("old:", status);
    EXPECT_EQ(mbsToUtf8(c.text, c.asciiOnly, {out, status}), c.code);
    EXPECT_EQ(std::string(out.c_str()), std::string("old:") + c.appended);
    // The code comes back as the return value only; the status stays at 0 even in the refused
    // rows.
    EXPECT_EQ(status.code, 0);
  }
}

TEST(MbsToUtf8, WithStatusRecordsTheCode) {
  tLocale locale("C.UTF-8");
  qxerr::Status status;
  qxhtl::String out;
  mbsToUtf8WithStatus("\xC3\xA9", true, out, status);
  EXPECT_EQ(status.code, qxrt::kNotAscii);
  ASSERT_NE(status.detail, nullptr);
  size_t n = 0;
  const char* constant = jsonGetString(jsonFindMember(status.detail, "error_constant"), "", &n, nullptr);
  EXPECT_EQ(std::string(constant, n), "err");
  const char* file = jsonGetString(jsonFindMember(status.detail, "file"), "", &n, nullptr);
  EXPECT_EQ(std::string(file, n), "mbsToUtf8");
  const char* component = jsonGetString(jsonFindMember(status.detail, "component"), "", &n, nullptr);
  EXPECT_EQ(std::string(component, n), "qxdmmPAL");

  // A status holding an error: nothing happens.
  qxerr::Status failed;
  failed.mergeCode(-1);
  mbsToUtf8WithStatus("abc", false, out, failed);
  EXPECT_EQ(failed.code, -1);
  EXPECT_STREQ(out.c_str(), "");
  EXPECT_EQ(mbsToUtf8("abc", false, {out, failed}), -1);

  qxerr::Status fine;
  // The same out string served the refused and the skipped call above, so the exact match below
  // also shows that neither left text in it.
  mbsToUtf8WithStatus("\xC3\xA9", false, out, fine);
  EXPECT_EQ(fine.code, 0);
  EXPECT_STREQ(out.c_str(), "\xC3\xA9");
}

TEST(MbsToUtf8, AllocationFailureSweep) {
  tLocale locale("C.UTF-8");
  // Longer than the out string's first capacity, so appending grows it.
  const std::string ascii(200, 'a');
  const std::string mixed = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80" + ascii;
  for (const char* text : {ascii.c_str(), mixed.c_str()}) {
    auto result = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          qxerr::Status status;
          qxhtl::String out("old", status);
          // Armed only now, so that the allocation for "old" cannot be the one that fails.
          fail.arm();
          mbsToUtf8WithStatus(text, false, out, status);
          fail.disarm();
          if (status.code != 0) {
            EXPECT_STREQ(out.c_str(), "old");
          }
          return status.code;
        },
        {qxrt::kMemoryFull});
    EXPECT_GT(result.failedRuns, 0u) << text;
  }
}

}  // namespace
