/*
 * Checks how a status, given as a code and a JSON detail, becomes text. The detail names a
 * translator, a session finds it among the registered ones or through the manager library, and its
 * static text and JSON report are laid out as one string. Fake translators with fixed answers and
 * a temporary share directory stand behind the session, so each expected text can be written out
 * in full. Two statuses run through the tests: the one being translated, and `own`, which takes
 * the failures of the translation itself. Where a test makes a session by hand, it destroys it at
 * the end, and the translators' destroy counts are read after that.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "fakeXlators.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxxlator/defaultTranslator.h"
#include "qxxlator/json1.h"
#include "qxxlator/mxlate.h"
#include "qxxlator/registration.h"
#include "qxxlator/session.h"
#include "runtimeCopy.h"
#include "shareTree.h"
#include "xlatorTestSupport.h"

// xlatorRealloc is tested with a request no allocator can meet; under the
// address sanitizer that must answer null instead of ending the run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using qxtest::tFakeBehaviour;
using qxtest::tFakeXlators;
using qxtest::tShareTree;

// kBoth is kStatic and kDynamic joined: bit 1 asks for the static text and bit 2 for the dynamic
// report, with 0x40000000 set in all three.
constexpr uint32_t kStatic = 0x40000001;
constexpr uint32_t kDynamic = 0x40000002;
constexpr uint32_t kBoth = 0x40000003;

// A status with a code and a detail text.
void setStatus(qxerr::Status& status, int32_t code, const std::string& detail) {
  status.mergeCode(code);
  status.resetDetail(detail.c_str());
}

// Takes the entry point that needs no session from its caller. The default code -1 is what fills
// the %d of a fake's static text, hence "static -1" in many expected strings. The result is copied
// into a std::string because `out` ends with the call.
std::string translate(const std::string& detail, uint32_t flags, qxerr::Status& own, int32_t code = -1) {
  qxerr::Status status;
  setStatus(status, code, detail);
  qxhtl::String out;
  qxxlator::mxlateStatusToText(status, 0, flags, out, own);
  return out.c_str();
}

// Like translate, but calls the json1 formatter directly on a session made for this one call.
// `out` is read after the session is destroyed, so its text must not depend on the session's
// memory.
std::string rawText(const std::string& detail, uint32_t flags, qxerr::Status& own, int32_t code = -1) {
  qxerr::Status status;
  setStatus(status, code, detail);
  qxhtl::String out;
  qxxlator::Session* session = qxxlator::createSession(own);
  qxxlator::json1::translateErrStatusToRawText(*session, status, 0, flags, out, own);
  qxxlator::destroySession(session);
  return out.c_str();
}

// Covers both shapes of a value, string and list. A usage list is joined with ", " and follows its
// key, while elaborations are appended with no separator, lists included: the dynamic part reads
// "Channel: a, bE1E2" and the debug part "Component: c".
constexpr char kReport[] =
    R"({"dynamic":[{"type":"usage","key":"Channel","value":["a","b"]},{"type":"elaboration","value":"E1"},)"
    R"({"type":"elaboration","key":"","value":["E","2"]}],"debug":[{"type":"usage","key":"Component","value":"c"}]})";

// Inside the tests the bare name Session means this fixture, so the type under test is written
// qxxlator::Session. Members are built in the order written and destroyed in reverse: the share
// directory is in place before any translator is registered and is removed last.
class Session : public ::testing::Test {
 protected:
  tShareTree tree;
  const tXlatorRegistrar defaultRegistrar{defaultXlatorRegistration()};
  // Each row gives the name, the static text with %d for the code, the status code of the static
  // call, the report, the status code of the report call, and whether getDynamicDesc exists at
  // all. Fields left out keep their defaults, so "fake" succeeds in both calls.
  tFakeXlators fakes{{
      {"fake", "static %d", 0, kReport},
      {"lines", "first %d\nsecond", 0, R"({"dynamic":[{"type":"usage","key":"k","value":"v"}]})"},
      {"staticOnly", "only %d", 0, "", qxrt::kSoftwareFault, false},
      {"badReport", "static %d", 0, "", qxrt::kSoftwareFault},
      {"failing", "", qxrt::kResourceNotFound, "", qxrt::kSoftwareFault},
      // No description of any code, but a report.
      {"undescribed", "", qxrt::kResourceNotFound, R"({"dynamic":[{"type":"usage","key":"k","value":"v"}]})"},
      {"emptyLists", "static %d", 0, R"({"dynamic":{},"debug":{}})"},
      {"noLists", "static %d", 0, R"({"other":[]})"},
      // Terms written as sentences, as the dictionaries have some, and a
      // key that is the mark alone.
      {"sentences", "static %d", 0,
       R"({"dynamic":[{"type":"usage","key":"Not an integer.","value":"abc"},)"
       R"({"type":"usage","key":"Affected:","value":"a"},)"
       R"({"type":"usage","key":"\u6574\u6570\u3002","value":"j"},)"
       R"({"type":"usage","key":"\u5c5e\u6027\uff1a","value":"c"},)"
       R"({"type":"usage","key":"v1.5","value":"x"},{"type":"usage","key":".","value":"d"}]})"},
  }};
};

TEST_F(Session, WithoutATranslatorOnlyTheDefaultsStaticTextIsAsked) {
  // The line breaks around the explanation are missing from the expected text, so this covers the
  // trimming at both ends too. The detail names no translator, and the dynamic half of kBoth then
  // adds neither text nor an error.
  tree.write("errors/English/e.txt", tShareTree::explanation("-1", "\r\ndescription\r\n"));
  qxerr::Status own;
  EXPECT_EQ(translate(R"({"file":"f","line":1})", kBoth, own), "description");
  EXPECT_EQ(own.code, 0) << qxtest::detail(own);
}

TEST_F(Session, WithoutTheManagerTheTextHoldsNoRecord) {
  // No fake is registered under this name, so the lookup goes on to the manager library, whose
  // load fails here.
  const std::string detail = R"({"translator":"mxlator_qxDMM","translator_info":{"ordered_data":[]}})";
  qxerr::Status own;
  const std::string text = translate(detail, kDynamic, own);
  // Neither the translated status's record nor the translation's own: the
  // failure stays in own for the caller.
  EXPECT_EQ(text, "");
  EXPECT_EQ(own.code, qxrt::kInvalidParameter);
  EXPECT_NE(qxtest::detail(own).find(R"("path":"libqxxlator.so.1")"), std::string::npos) << qxtest::detail(own);
}

TEST_F(Session, AFailedManagerLoadIsKeptForTheSession) {
  qxerr::Status create;
  qxxlator::Session* session = qxxlator::createSession(create);
  ASSERT_NE(session, nullptr);
  qxerr::Status first;
  qxerr::Status second;
  EXPECT_EQ(qxxlator::findTranslator(*session, "mxlator_qxDMM", first), nullptr);
  // A different name gives the same detail as the first lookup: the stored load failure is handed
  // out again.
  EXPECT_EQ(qxxlator::findTranslator(*session, "other", second), nullptr);
  EXPECT_EQ(first.code, qxrt::kInvalidParameter);
  EXPECT_EQ(session->loadStatus.code, qxrt::kInvalidParameter);
  EXPECT_EQ(qxtest::detail(second), qxtest::detail(first));
  EXPECT_EQ(session->library, nullptr);
  qxerr::Status local;
  // Registered translators need no manager library, so this lookup succeeds even after the failed
  // load.
  EXPECT_NE(qxxlator::findTranslator(*session, "fake", local), nullptr);
  qxxlator::destroySession(session);
}

TEST_F(Session, AFailedReportLeavesTheStaticText) {
  qxerr::Status own;
  // The report call fails with kSoftwareFault, but the static call has already given text, so the
  // failure does not reach `own`.
  EXPECT_EQ(translate(R"({"translator":"badReport"})", kBoth, own, 7), "static 7");
  EXPECT_EQ(own.code, 0) << qxtest::detail(own);
}

TEST_F(Session, WhenEverythingFailsTheTextHoldsNoRecord) {
  tree.write("errors/English/e.txt", tShareTree::explanation("-9", "bare code"));
  qxerr::Status known;
  // The bare code still names no translator, and the default one knows it.
  EXPECT_EQ(translate(R"({"translator":"failing"})", kBoth, known, -9), "bare code");
  EXPECT_EQ(known.code, 0);
  // A code no one knows: nothing translated, and nothing of a record, the
  // status's or own's, though both have file, line and translator data.
  const std::string detail =
      R"({"file":"unit","line":7,"translator":"failing","translator_info":{"tStatus2_base64":"AAEC"}})";
  // The last value is kDynamic with bit 8 added, the bit that asks for nested errors in the cases
  // of Formatting.
  for (uint32_t flags : {kStatic, kDynamic, kBoth, 0x4000000Au}) {
    SCOPED_TRACE(flags);
    qxerr::Status own;
    const std::string text = translate(detail, flags, own, -10);
    EXPECT_EQ(text, "");
    EXPECT_LT(own.code, 0);
    // Shows that `own` does hold a record with a file, so the empty text above is not empty for
    // want of one.
    EXPECT_NE(qxtest::detail(own).find("\"file\""), std::string::npos) << qxtest::detail(own);
  }
}

// The expected strings fix the layout: an empty line between parts, and three more spaces of
// indent for each nesting level. Inside a nested block the separating line carries the indent as
// well, while the line between two blocks is bare.
TEST_F(Session, Formatting) {
  struct {
    const char* what;
    std::string detail;
    // Bits 1, 2 and 4 pick the static, dynamic and debug text, so 7 asks for all three, and 8 adds
    // the nested errors. With 9 the outer error gives its static text alone, yet a nested one also
    // shows its dynamic report, although bit 2 is clear.
    uint32_t flags;
    // Nested codes are read as signed 32-bit values: 3220848657 - 4294967296 = -1074118639. A
    // nested error without a code is described as code 0.
    const char* text;
  } const cases[] = {
      {"static, dynamic and debug", R"({"translator":"fake"})", 7, "static -1\n\nChannel: a, bE1E2\n\nComponent: c"},
      {"dynamic only", R"({"translator":"fake"})", kDynamic, "Channel: a, bE1E2"},
      {"debug only", R"({"translator":"fake"})", 4, "Component: c"},
      {"{} lists add nothing", R"({"translator":"emptyLists"})", 7, "static -1"},
      {"missing lists add nothing", R"({"translator":"noLists"})", 7, "static -1"},
      {"a term's closing full stop or colon gives way to the separator", R"({"translator":"sentences"})", kDynamic,
       "Not an integer: abc\nAffected: a\n\u6574\u6570: j\n\u5c5e\u6027: c\nv1.5: x\n.: d"},
      {"two nesting levels",
       R"({"translator":"lines","nested_error":{"translator":"lines","code":2,)"
       R"("nested_error":[{"translator":"lines","code":3},{"code":4,"translator":"lines"}]}})",
       9,
       "first -1\nsecond\n\n"
       "   first 2\n   second\n   \n   k: v\n\n"
       "      first 3\n      second\n      \n      k: v\n\n"
       "      first 4\n      second\n      \n      k: v"},
      {"an unsigned nested code", R"({"translator":"fake","nested_error":{"translator":"fake","code":3220848657}})", 9,
       "static -1\n\n   static -1074118639\n   \n   Channel: a, bE1E2"},
      {"a missing nested code", R"({"translator":"fake","nested_error":{"translator":"fake"}})", 9,
       "static -1\n\n   static 0\n   \n   Channel: a, bE1E2"},
      {"a code without a description keeps its report", R"({"translator":"undescribed"})", 7, "k: v"},
      {"a nested code without a description keeps its report",
       R"({"translator":"fake","nested_error":{"translator":"undescribed","code":3}})", 9,
       "static -1\n\n   k: v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qxerr::Status own;
    EXPECT_EQ(rawText(c.detail, c.flags, own), c.text);
    // Holds for "undescribed" as well: its static call fails with kResourceNotFound, but the
    // report is text enough for the translation to count as done.
    EXPECT_EQ(own.code, 0) << qxtest::detail(own);
  }
}

TEST_F(Session, MalformedReportsAndNestingAreRefused) {
  auto report = [](const char* dynamic) { return std::string(R"({"dynamic":)") + dynamic + "}"; };
  struct {
    // What the "custom" translator gives as its report. The first three rows spoil this report,
    // the last two leave it valid and spoil nested_error in the detail instead.
    std::string answer;
    std::string detail;
    // A part of the detail left in `own`. The type number in it belongs to the offending item: the
    // number 5 gives 3, the string "x" gives 4 and the object {} gives 6.
    const char* expected;
  } const cases[] = {
      {report("[5]"), R"({"translator":"custom"})",
       R"("qxxlator_debug":{"formatDynamicReportItems":"json1 dynamic object invalid. each array item must be an )"
       R"(object","json1DynamicObjectBegin":"[5]"})"},
      {report(R"([{"value":5}])"), R"({"translator":"custom"})",
       R"("qxxlator_debug":{"formatDynamicReportItems":"json1 dynamic object invalid. value can only be string",)"
       R"("value type":3})"},
      {report(R"([{"value":["a",{}]}])"), R"({"translator":"custom"})", R"("value type":6})"},
      {R"({"dynamic":[]})", R"({"translator":"custom","nested_error":5})",
       R"("qxxlator_debug":{"translateErrStatusToFormattedText":"nested_error contains invalid json type",)"
       R"("json":"{\"translator\":\"custom\",\"nested_error\":5}","jsonz_type":3})"},
      {R"({"dynamic":[]})", R"({"translator":"custom","nested_error":[{"translator":"custom"},"x"]})",
       R"("translateErrStatusToFormattedText":"nested_error contains invalid json type on one of the element",)"
       R"("json":"{\"translator\":\"custom\",\"nested_error\":[{\"translator\":\"custom\"},\"x\"]}",)"
       R"("invalid json_type":4})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer + " " + c.detail);
    // Built anew on each pass, so that "custom" answers with this row's report.
    tFakeXlators custom{{{"custom", "s", 0, c.answer}}};
    qxerr::Status own;
    // 11 is 1 + 2 + 8, so both the report and the nested errors are read. The text is dropped,
    // since what counts is that `own` fails although the static text "s" was there.
    rawText(c.detail, 11, own);
    EXPECT_EQ(own.code, qxrt::kInvalidParameter);
    EXPECT_NE(qxtest::detail(own).find(c.expected), std::string::npos) << qxtest::detail(own);
  }
}

TEST_F(Session, MissingOperationsAndNames) {
  qxerr::Status create;
  qxxlator::Session* session = qxxlator::createSession(create);
  ASSERT_NE(session, nullptr);
  struct {
    const char* what;
    // The calls capture the session by reference, so it has to live until the loop below has run
    // them all.
    std::function<char*(qxerr::Status&)> call;
    int32_t code;
    const char* expected;
  } const cases[] = {
      {"no getDynamicDesc",
       [&](qxerr::Status& s) {
         return qxxlator::sessionGetDynamicDesc(*session, R"({"translator":"staticOnly"})", 0, "json1",
                                                qxxlator::xlatorRealloc, nullptr, s);
       },
       qxrt::kResourceNotFound,
       R"("qxxlator_debug":{"debug":"xlator doesn't support getDynamicDesc","xlatorName":"staticOnly"})"},
      {"no translator key",
       [&](qxerr::Status& s) {
         // An empty name is treated as a missing key, not looked up.
         return qxxlator::sessionGetDynamicDesc(*session, R"({"translator":""})", 0, "json1", qxxlator::xlatorRealloc,
                                                nullptr, s);
       },
       qxrt::kResourceNotFound,
       R"("qxxlator_debug":{"debug":"could not find translator key in json","json":"{\"translator\":\"\"}"})"},
      {"an uncopyable name",
       [&](qxerr::Status& s) {
         return qxxlator::sessionGetDynamicDesc(*session, R"({"translator":"\ud800x"})", 0, "json1",
                                                qxxlator::xlatorRealloc, nullptr, s);
       },
       qxrt::kInvalidParameter, R"("qxxlator_debug":{"debug":"failed to allocate xlatorName"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new status for each row, so one row's failure cannot carry over into the next call.
    qxerr::Status status;
    EXPECT_EQ(c.call(status), nullptr);
    EXPECT_EQ(status.code, c.code);
    EXPECT_NE(qxtest::detail(status).find(c.expected), std::string::npos) << qxtest::detail(status);
  }
  qxxlator::destroySession(session);
}

TEST_F(Session, TheTableGrowsAndEachTranslatorIsDestroyedOnce) {
  std::vector<tFakeBehaviour> many;
  for (int i = 0; i < 10; ++i) many.push_back({"t" + std::to_string(i), "s", 0, "{}"});
  tFakeXlators table{many};
  qxerr::Status status;
  qxxlator::Session* session = qxxlator::createSession(status);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->capacity, qxxlator::kInitialXlatorTable);
  std::vector<tXlatorInterface*> found;
  std::vector<size_t> capacities;
  for (const tFakeBehaviour& b : many) {
    found.push_back(qxxlator::findTranslator(*session, b.name.c_str(), status));
    capacities.push_back(session->capacity);
  }
  // Capacity after each lookup: the table grows by four when it is full, so the fifth translator
  // brings 8 and the ninth 12.
  EXPECT_EQ(capacities, (std::vector<size_t>{4, 4, 4, 4, 8, 8, 8, 8, 12, 12}));
  for (size_t i = 0; i < many.size(); ++i) {
    // After two growths a second lookup still gives the same pointer, and the creation count of 1
    // below confirms that nothing was made twice.
    EXPECT_EQ(qxxlator::findTranslator(*session, many[i].name.c_str(), status), found[i]);
  }
  EXPECT_EQ(status.code, 0);
  qxxlator::destroySession(session);
  for (const tFakeBehaviour& b : many) {
    EXPECT_EQ(table.counts(b.name).creates, 1) << b.name;
    EXPECT_EQ(table.counts(b.name).destroys, 1) << b.name;
  }
}

TEST(XlatorRealloc, AllocatesFreesAndReports) {
  qxerr::Status status;
  void* p = qxxlator::xlatorRealloc(nullptr, 16, nullptr, &status);
  ASSERT_NE(p, nullptr);
  p = qxxlator::xlatorRealloc(p, 64, nullptr, &status);
  ASSERT_NE(p, nullptr);
  // Size 0 frees the block and answers null without an error, which is how takeText releases a
  // translator's text.
  EXPECT_EQ(qxxlator::xlatorRealloc(p, 0, nullptr, &status), nullptr);
  EXPECT_EQ(qxxlator::xlatorRealloc(nullptr, SIZE_MAX - 64, nullptr, &status), nullptr);
  EXPECT_EQ(status.code, qxrt::kMemoryFull);
  EXPECT_STREQ(status.detail, R"({"error_constant":"qxapalerr_memoryFull","file":"qxxlator/Session","line":246,)"
                              R"("component":")" QX_TEST_COMPONENT R"(","qxxlator_debug":{"debug":"realloc failed"}})");
  // The status still holds the failure from above, and that alone makes even a small request
  // answer null. This check therefore has to come after the failing one.
  EXPECT_EQ(qxxlator::xlatorRealloc(nullptr, 16, nullptr, &status), nullptr);
}

// The full runtime removes every CR and LF at both ends; the auxiliary set
// removes whole "\n" and "\r\n" breaks only, so a lone CR stays.
TEST(TrimLineBreaks, RemovesLineBreaksAtBothEnds) {
  // In the first row the auxiliary set stops at the final lone CR, so the "\r\n" before it stays
  // too. In "a\r\r\n" it takes the closing "\r\n" and leaves the first CR.
  const struct {
    const char* text;
    const char* fullRuntime;
    const char* auxRuntime;
  } cases[] = {
      {"\r\n\nabc\r\n\r", "abc", "abc\r\n\r"},
      {"\r\n\nabc\n\r\n", "abc", "abc"},
      {"\n\r", "", "\r"},
      {"\r\n", "", ""},
      {"\ra\r", "a", "\ra\r"},
      {"\r\r\na", "a", "\r\r\na"},
      {"a\r\r\n", "a", "a\r"},
      {"a\nb", "a\nb", "a\nb"},
      {"", "", ""},
      {" a ", " a ", " a "},
  };
  for (const auto& c : cases) {
    qxerr::Status status;
    qxhtl::String s;
    s.assign(c.text, status);
    qxxlator::trimLineBreaks(s);
    // One table serves both builds, with kAuxRuntime choosing the column that applies.
    EXPECT_STREQ(s.c_str(), kAuxRuntime ? c.auxRuntime : c.fullRuntime) << '"' << c.text << '"';
  }
}

}  // namespace
