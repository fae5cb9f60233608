/*
 * Turns status codes into text through describeStatusCode and formatErrorMessage and checks the
 * returned code, the status and the text together. The message files come from a share tree: the
 * fixture uses the committed one, while other tests start from an empty tree and write the entries
 * they need. The message directory is cached for the process, so tests that need it built anew
 * reset it. The later tests cover the size protocol of the caller's buffer, sessions and refused
 * allocations.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "localeScope.h"
#include "qxivi/engine.h"
#include "qxmdbg/tStatus2.h"
#include "qxmsai/statusString.h"
#include "qxmsg/describeStatusCode.h"
#include "qxmsg/messageLookup.h"
#include "qxmsg/statusCodes.h"
#include "qxpalu/testing.h"
#include "qxrt/codes.h"
#include "shareTree.h"

namespace {

using qxtest::toStd;

constexpr int32_t kNoStatusString = nQXMSAI100::kStatusStringNotFound;
constexpr int32_t kUnknownStatus = 0x3FFF0085;
const wchar_t kNoDescription[] = L"No description is available for this status code.";

struct tDescription {
  int32_t result;
  std::wstring text;
  int32_t status;
};

// Starts from a fresh status and returns its code beside the function's result, so that a test can
// check that the two agree.
tDescription describe(int32_t code, int32_t language, const char* prefix = "qxDMM") {
  qxstd::wstring text;
  nQXMDBG100::tStatus2 status;
  int32_t result = describeStatusCode(code, language, prefix, text, status);
  return {result, toStd(text), status.code};
}

// The locale is declared before the tree, so it is set before the tree is built and restored after
// the tree is gone.
class Describe : public ::testing::Test {
 protected:
  Describe() : _locale("C.UTF-8"), _tree(qxtest::committedShareTree().c_str()) {}
  qxtest::tLocaleScope _locale;
  qxtest::tShareTree _tree;
};

// The cases show which source answers for which code. 10005 has no row of its own and takes the
// text of -10005, while the message still prints 10005. Where a language lacks the text, as for
// -50352 in language 3, the English one is expected.
TEST_F(Describe, EachKindFromItsSource) {
  const struct {
    const char* what;
    int32_t code;
    int32_t language;
    int32_t result;
    const wchar_t* text;
  } cases[] = {
      {"data acquisition, re-based", rebaseStatusCode(-10003), 0, 0,
       L"QXDAQ Error -10003 occurred:\ninvalidValueError: The value of a numeric parameter is invalid."},
      {"data acquisition, warning found by negation", 10005, 0, 0,
       L"QXDAQ Error 10005 occurred:\nbadDeviceError: The device is invalid."},
      {"data acquisition, no row", rebaseStatusCode(-10999), 0, 0,
       L"QXDAQ Error -10999 occurred:\nNo description available. "},
      {"framework", rebaseStatusCode(-223850), 0, 0, L"Lower-layer status code -223850 occurred."},
      {"class registry", rebaseStatusCode(-88306), 0, 0, L"The class is abstract: it cannot be created or deleted."},
      {"platform", -50352, 3, 0, L"Not enough memory is available."},
      {"driver code", static_cast<int32_t>(0xBFFA4011), 0, 0, L"The resource is already in use by another session."},
      {"engine code, French general table", IVI_ERROR_NULL_POINTER, 1, 0,
       L"Un argument d'adresse obligatoire est un pointeur nul."},
      {"engine code, Korean falls back to English", IVI_ERROR_NULL_POINTER, 4, 0,
       L"A required address argument is a null pointer."},
      {"success", 0, 1, 0, L"L'opération s'est terminée avec succès."},
  };
  for (const auto& c : cases) {
    tDescription d = describe(c.code, c.language);
    EXPECT_EQ(d.result, c.result) << c.what;
    EXPECT_EQ(d.status, c.result) << c.what;
    EXPECT_EQ(d.text, c.text) << c.what;
  }
}

// Without a catalogue text, an IVI code takes the engine's own text, in the
// engine's language where it has one.
TEST(DescribeEngine, AnIviCodeTheCatalogueLacksTakesTheEnginesText) {
  qxtest::tLocaleScope locale("C.UTF-8");
  qxtest::tShareTree empty;
  // Drops a directory cached earlier, which could still lead to a catalogue that has the text.
  resetMessageDirectoryForTesting();
  tDescription french = describe(IVI_ERROR_NULL_POINTER, 1);
  EXPECT_EQ(french.result, 0);
  EXPECT_EQ(french.text, L"Pointeur nul passé pour un paramètre qui attend une adresse.");
  tDescription korean = describe(IVI_ERROR_NULL_POINTER, 4);
  EXPECT_EQ(korean.result, 0);
  EXPECT_EQ(korean.text, L"Null pointer passed for a parameter that needs an address.");
  // The cached directory must not outlive this test's tree.
  resetMessageDirectoryForTesting();
}

// Neither the catalogue nor the engine has this code. The result is then a positive warning,
// unlike the negative -200235 of a failed lookup, though the text is the same.
TEST_F(Describe, ACodeNobodyKnowsGivesTheUnknownWarningForTheFrontEnd) {
  tDescription d = describe(static_cast<int32_t>(0xBFFA7FF0), 0);
  EXPECT_EQ(d.result, kUnknownStatus);
  EXPECT_EQ(d.status, kUnknownStatus);
  EXPECT_EQ(d.text, kNoDescription);
}

TEST_F(Describe, AFailedStepIsReplacedByTheDescriptionOfItsFailure) {
  // No text for the code: the description of -200235, with -200235 as the result.
  tDescription d = describe(rebaseStatusCode(-201000), 0);
  EXPECT_EQ(d.result, kNoStatusString);
  EXPECT_EQ(d.status, kNoStatusString);
  EXPECT_EQ(d.text, kNoDescription);
  // Kind 6 as well.
  d = describe(-1, 0);
  EXPECT_EQ(d.result, kNoStatusString);
  EXPECT_EQ(d.text, kNoDescription);
}

TEST_F(Describe, NothingHappensWhenTheStatusAlreadyHoldsAnError) {
  qxstd::wstring text;
  text.assign(L"kept");
  nQXMDBG100::tStatus2 status;
  status.setCode(-7, "x", "y", 1);
  // Code 0 does have a text, so the unchanged "kept" shows that the lookup was not made.
  EXPECT_EQ(describeStatusCode(0, 0, "qxDMM", text, status), -7);
  EXPECT_EQ(toStd(text), L"kept");
}

// The format message comes from an installation file: only one integer
// conversion is ever printed, every other text stays as it is.
TEST(DescribeFramework, AMessageTextIsNeverUsedAsAFormat) {
  qxtest::tLocaleScope locale("C.UTF-8");
  const int32_t internal = -223850;
  const int32_t code = rebaseStatusCode(internal);
  // Builds the expected text with the C library. The value is passed as long long, so the formats
  // given here carry the ll length: "%+09lld" gives "-00223850".
  auto printed = [](const char* format, long long value) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    return std::wstring(buffer, buffer + std::strlen(buffer));
  };
  // Flags, a width and a length are accepted. The unsigned conversions see 32 bits, so %x prints
  // fffc9596, and %hd keeps the low 16 bits, giving -27242. A text with no usable conversion, or
  // with more than one, stays unchanged, "%%" included, and gets a space and the code appended.
  const struct {
    const char* format;
    std::wstring expected;
  } cases[] = {
      {"Code %d.", L"Code -223850."},
      {"Code %+09i!", L"Code " + printed("%+09lld", internal) + L"!"},
      {"Code %-9ld|", L"Code -223850  |"},
      {"%x", printed("%llx", static_cast<uint32_t>(internal))},
      {"100%% sure: %u", L"100% sure: " + printed("%llu", static_cast<uint32_t>(internal))},
      {"%hd", printed("%lld", static_cast<int16_t>(internal))},
      {"%#x", printed("%#llx", static_cast<uint32_t>(internal))},
      {"%s%s%s%n", L"%s%s%s%n -223850"},
      {"%d and %d", L"%d and %d -223850"},
      {"%.5d", L"%.5d -223850"},
      {"%ls", L"%ls -223850"},
      {"%X", L"%X -223850"},
      {"trailing %", L"trailing % -223850"},
      {"no conversion", L"no conversion -223850"},
      {"100%%", L"100%% -223850"},
  };
  for (const auto& c : cases) {
    qxtest::tShareTree tree;
    // This entry is the message that the framework branch uses as its format. The empty prefix
    // below leaves the general tables as the source.
    tree.writeFile("errors/English/general.txt", {{"0x3FFA9011", c.format}});
    tDescription d = describe(code, 0, "");
    EXPECT_EQ(d.result, 0) << c.format;
    EXPECT_EQ(d.text, c.expected) << c.format;
  }
}

TEST(DescribeFramework, AHugeWidthStaysWithinTheTextLimit) {
  qxtest::tLocaleScope locale("C.UTF-8");
  qxtest::tShareTree tree;
  tree.writeFile("errors/English/general.txt", {{"0x3FFA9011", "%99999999999999999999d"}});
  tDescription d = describe(rebaseStatusCode(-223850), 0, "");
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.text.size(), 1023u);
  // The number begins at index 1017, so the limit of 1023 characters leaves room for six of the
  // seven characters of "-223850".
  EXPECT_EQ(d.text.find_first_not_of(L' '), 1024u - 7);
}

TEST(DescribeFramework, AMissingFormatIsDescribedByItsFailure) {
  qxtest::tLocaleScope locale("C.UTF-8");
  qxtest::tShareTree tree;
  // The entry with the format is left out on purpose. The lookup fails with -200235, and the text
  // stored for that code becomes the description.
  tree.writeFile("errors/English/general.txt", {{"-200235", "Nothing here."}});
  tDescription d = describe(rebaseStatusCode(-223850), 0, "");
  EXPECT_EQ(d.result, kNoStatusString);
  EXPECT_EQ(d.text, L"Nothing here.");
}

TEST_F(Describe, FormatFollowsTheSizeProtocol) {
  const std::string text = "The resource is already in use by another session.";
  // The text has 50 characters, so 51 bytes are needed with the terminator. A size of zero or
  // less, or a null buffer, returns 51 and writes nothing. Size 50 writes 49 characters and a
  // terminator and still returns 51; size 1 leaves an empty string. From 51 up the result is 0.
  const auto needed = static_cast<int32_t>(text.size() + 1);
  const int32_t code = static_cast<int32_t>(0xBFFA4011);
  const struct {
    int32_t size;
    bool withBuffer;
    int32_t result;
    std::string written;  // what the buffer holds afterwards
  } cases[] = {
      {0, true, needed, "untouched"},
      {-4, true, needed, "untouched"},
      {needed, false, needed, "untouched"},
      {needed, true, 0, text},
      {needed + 20, true, 0, text},
      {needed - 1, true, needed, text.substr(0, text.size() - 1)},
      {1, true, needed, ""},
  };
  for (const auto& c : cases) {
    // Larger than the largest size passed, needed + 20, and filled beforehand so that an unwanted
    // write shows.
    std::vector<char> buffer(needed + 32, 'x');
    std::snprintf(buffer.data(), buffer.size(), "untouched");
    EXPECT_EQ(formatErrorMessage(0, code, 0, "qxDMM", c.size, c.withBuffer ? buffer.data() : nullptr), c.result)
        << c.size;
    EXPECT_EQ(std::string(buffer.data()), c.written) << c.size;
  }
}

TEST_F(Describe, FormatReturnsTheFailureAndStillItsDescription) {
  char buffer[256];
  // The buffer is large enough, so the return value carries the status of the lookup and not a
  // needed size.
  EXPECT_EQ(formatErrorMessage(0, rebaseStatusCode(-201000), 0, "qxDMM", sizeof buffer, buffer), kNoStatusString);
  EXPECT_STREQ(buffer, "No description is available for this status code.");
  EXPECT_EQ(formatErrorMessage(0, static_cast<int32_t>(0xBFFA7FF0), 0, "qxDMM", sizeof buffer, buffer), kUnknownStatus);
}

TEST_F(Describe, FormatTakesLanguageAndDriverFromTheSession) {
  ViSession vi = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
  // Language 1 is French. The calls below pass language 0 and an empty prefix, so French text
  // proves that the session's values were used.
  ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kSecmAttrLanguage, "SECM_ATTR_LANGUAGE", 1, 0, nullptr, nullptr, nullptr),
            VI_SUCCESS);
  char buffer[256];
  // The given prefix and language are replaced by the session's.
  EXPECT_EQ(formatErrorMessage(vi, 0, 0, "", sizeof buffer, buffer), 0);
  // The literal is split before the "e" because a hex escape takes in all hex digits that follow,
  // and "\xa9e" would be read as one number.
  EXPECT_STREQ(buffer,
               "L'op\xc3\xa9ration s'est termin\xc3\xa9"
               "e avec succ\xc3\xa8s.");
  EXPECT_EQ(formatErrorMessage(vi, static_cast<int32_t>(0xBFFA4011), 0, "", sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer,
               "La ressource est d\xc3\xa9j\xc3\xa0 utilis\xc3\xa9"
               "e par une autre session.");
  Ivi_Dispose(vi);
}

TEST_F(Describe, EveryKindSurvivesRefusedAllocations) {
  for (int32_t code : {rebaseStatusCode(-10003), rebaseStatusCode(-223850), rebaseStatusCode(-88306),
                       rebaseStatusCode(-201000), static_cast<int32_t>(0xBFFA4011)}) {
    SCOPED_TRACE(code);
    // With the directory cached, a run would skip the allocations that build it. It is therefore
    // reset here and again after each run.
    resetMessageDirectoryForTesting();
    qxtest::tSweepResult sweep = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          char buffer[256] = "";
          // Armed just around the call, so that neither the test's own work nor the reset meets a
          // refusal.
          fail.arm();
          int32_t result = formatErrorMessage(0, code, 0, "qxDMM", sizeof buffer, buffer);
          fail.disarm();
          resetMessageDirectoryForTesting();
          // -200235 is the regular answer for -201000, so it counts as success. Other nonzero
          // results must be one of the two memory codes listed below.
          return result == kNoStatusString ? 0 : result;
        },
        {qxrt::kStatus2MemoryFull, qxrt::kMemoryFull});
    // Guards against a sweep in which no allocation was refused and nothing was tested.
    EXPECT_GT(sweep.failedRuns, 0u);
  }
}

TEST(WideString, ConstructsOrFlagsTheFailure) {
  qxstd::wstring text = wideStringConstruct(L"abc");
  EXPECT_EQ(toStd(text), L"abc");
  EXPECT_FALSE(text.failed());
  // Refuses the next allocation, which the three letters already need. The failure shows as an
  // empty string with its flag set.
  qxpalu_test::failAllocation(1);
  qxstd::wstring starved = wideStringConstruct(L"abc");
  qxpalu_test::disarm();
  EXPECT_TRUE(starved.empty());
  EXPECT_TRUE(starved.failed());
}

}  // namespace
