// The exports' error path over the fake engine, with scripted translations.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "atat/translateException/Exception.h"
#include "atat/translateException/raise.h"
#include "atat/translateException/translateException.h"
#include "auxTestSupport.h"
#include "fakeIvi.h"
#include "mwivi/iviwrapper/IviWrapper.h"

namespace {

using qxtest::tScriptedMxl;

// Nonzero on purpose: a record made for this session cannot be mistaken for one made for session
// 0, which the export form's test expects.
constexpr ViSession kEpilogueSession = 31;
using qxtest::kAuxFailure;

class Epilogue : public ::testing::Test {
 protected:
  void SetUp() override { qxtest::fakeIvi::reset(); }
  void TearDown() override { qxtest::fakeIvi::reset(); }

  // An export's frame: the body throws, the handler reports.
  int32_t report(tScriptedMxl& mxl, int32_t language = 2, uint32_t extra = kExportReportFlags) {
    // The status and the wrapper live outside the try block because the handler needs both after
    // the throw.
    qxerr::Status status;
    mwivi::IviWrapper wrapper(kEpilogueSession);
    try {
      atat::raise(kAuxFailure, "errors::someFailure", {"includes/unit", 7});
    } catch (...) {
      // The call is handed no exception object, so it has to stand inside the handler, where the
      // exception is still the current one.
      return reportExceptionToIvi(status, wrapper, mxl, language, extra);
    }
    return 0;
  }

  // Demands exactly one record since the last reset. With none, the expectation fails and a
  // value-initialized record is returned, so the test goes on to report its other mismatches
  // instead of indexing an empty vector.
  qxtest::fakeIvi::tErrorInfo recorded() {
    std::vector<qxtest::fakeIvi::tErrorInfo> info = qxtest::fakeIvi::errorInfoCalls();
    EXPECT_EQ(info.size(), 1u);
    return info.empty() ? qxtest::fakeIvi::tErrorInfo{} : info[0];
  }
};

TEST_F(Epilogue, RecordsTheCodeAndTheTextAndReturnsTheCode) {
  tScriptedMxl mxl("the message");
  EXPECT_EQ(report(mxl), kAuxFailure);
  EXPECT_EQ(mxl.seenCode, kAuxFailure);
  EXPECT_EQ(mxl.seenLanguage, 2);
  // The caller's extra flags with the dynamic description and nested errors.
  EXPECT_EQ(mxl.seenFlags, 0x4000000Au);
  qxtest::fakeIvi::tErrorInfo info = recorded();
  EXPECT_EQ(info.session, kEpilogueSession);
  // VI_FALSE asks the engine not to overwrite, so an error recorded earlier for the session stays
  // the one the caller reads.
  EXPECT_EQ(info.overwrite, VI_FALSE);
  EXPECT_EQ(info.primary, kAuxFailure);
  EXPECT_EQ(info.secondary, 0);
  EXPECT_TRUE(info.withText);
  EXPECT_EQ(info.text, "the message");
}

TEST_F(Epilogue, TextsLongerThan1022CharactersAreMarkedNotCut) {
  const struct {
    size_t length;
    // The limit sits between 1022 and 1023, so both neighbours are tried; 5000 shows that a much
    // longer text is marked at the same place.
    bool marked;
  } cases[] = {{1021, false}, {1022, false}, {1023, true}, {5000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // recorded() accepts a single record, so the one from the previous length has to go first.
    qxtest::fakeIvi::reset();
    std::string text;
    // Cycling letters make each position recognizable, so a mark that sits one character off fails
    // the comparison.
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    tScriptedMxl mxl(text);
    report(mxl);
    std::string expected = text;
    // The mark overwrites positions 1020 to 1022 and removes nothing: 1023 characters become 1020
    // letters and three dots, and a text of 5000 keeps its length with its letters going on after
    // the dots.
    if (c.marked) expected.replace(1020, 3, "...");
    EXPECT_EQ(recorded().text, expected);
  }
}

TEST_F(Epilogue, AFailedOrThrowingTranslationGivesTheFixedMessage) {
  for (auto outcome : {tScriptedMxl::tOutcome::kFailure, tScriptedMxl::tOutcome::kThrow}) {
    qxtest::fakeIvi::reset();
    // The scripted text must not reach the record in either outcome; only the fixed message may.
    // The returned code is still that of the original exception, not of the failed translation.
    tScriptedMxl mxl("partial text", outcome);
    EXPECT_EQ(report(mxl), kAuxFailure);
    EXPECT_EQ(recorded().text, "Could not retrieve error description.");
  }
}

// A failure memory ran short for, whose translation failed as well, says
// what ran short and what to do in a text made without memory.
TEST_F(Epilogue, AFailedTranslationOfAShortageOfMemoryGivesTheFixedTextOfTheShortage) {
  for (auto outcome : {tScriptedMxl::tOutcome::kFailure, tScriptedMxl::tOutcome::kThrow}) {
    qxtest::fakeIvi::reset();
    tScriptedMxl mxl("partial text", outcome);
    qxerr::Status status;
    mwivi::IviWrapper wrapper(kEpilogueSession);
    try {
      throw std::bad_alloc();
    } catch (...) {
      EXPECT_EQ(reportExceptionToIvi(status, wrapper, mxl, 0, kExportReportFlags), kOutOfMemoryError);
    }
    const qxtest::fakeIvi::tErrorInfo info = recorded();
    EXPECT_EQ(info.primary, kOutOfMemoryError);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with". The advice after "What to do: " may be reworded without touching this test.
    EXPECT_EQ(info.text.rfind("Reason: not enough memory was available to this process\nWhat to do: ", 0), 0u)
        << info.text;
  }
}

TEST_F(Epilogue, AFailingRecordIsIgnored) {
  qxtest::fakeIvi::setResult("Ivi_SetErrorInfo", static_cast<int32_t>(0xBFFA0011u));
  tScriptedMxl mxl("text");
  // The engine's refusal does not replace the code being reported, and the single recorded call
  // below shows that the record is not tried again.
  EXPECT_EQ(report(mxl), kAuxFailure);
  EXPECT_EQ(qxtest::fakeIvi::errorInfoCalls().size(), 1u);
}

TEST_F(Epilogue, TheExportFormUsesTheAccessorsLanguageAndTheExportFlags) {
  // This program offers no host language: English.
  tScriptedMxl mxl("text");
  qxerr::Status status;
  mwivi::IviWrapper noSession(0);
  try {
    throw std::bad_alloc();
  } catch (...) {
    // The short form takes neither a language nor flags. The two checks on the translator below
    // show what it fills in: language 0, and the same flags that report() reaches by passing
    // kExportReportFlags itself.
    EXPECT_EQ(reportExportFailure(status, noSession, mxl), kOutOfMemoryError);
  }
  EXPECT_EQ(mxl.seenLanguage, 0);
  EXPECT_EQ(mxl.seenFlags, 0x4000000Au);
  qxtest::fakeIvi::tErrorInfo info = recorded();
  EXPECT_EQ(info.session, 0u);
  EXPECT_EQ(info.primary, kOutOfMemoryError);
}

// The library's own translator wrapper without the translator manager on the
// search path: the translation fails, and the fixed message is recorded.
TEST_F(Epilogue, WithoutTheManagerTheLibrarysTranslationGivesTheFixedMessage) {
  qxerr::Status status;
  mwivi::IviWrapper wrapper(kEpilogueSession);
  try {
    atat::raise(kAuxFailure, "errors::someFailure", {"includes/unit", 7});
  } catch (...) {
    // No translator is passed here, so the overload uses the library's own. The exception's code
    // still comes back although its text could not be made.
    EXPECT_EQ(reportExportFailure(status, wrapper), kAuxFailure);
  }
  EXPECT_EQ(recorded().text, "Could not retrieve error description.");
}

}  // namespace
