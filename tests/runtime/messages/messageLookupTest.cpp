/*
 * Looks up message texts by code, language and driver prefix, from the low-level lookup up to
 * getLocalizedMessage, which takes language and driver from an engine session. A lookup first gets
 * the message directory, then tries the driver's files and, if allowed, the general tables. The
 * directory is built once per process from the first usable prefix, so many results depend on
 * which prefix came first and on the cache being empty at the start. The remaining tests cover
 * concurrent first use, narrow text and refused allocations.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "allocationSweep.h"
#include "localeScope.h"
#include "qxivi/engine.h"
#include "qxmdbg/tStatus2.h"
#include "qxmsai/statusString.h"
#include "qxmsg/messageLookup.h"
#include "qxpalu/testing.h"
#include "qxrt/codes.h"
#include "shareTree.h"

namespace {

using qxtest::toStd;

constexpr int32_t kNotFound = nQXMSAI100::kStatusStringNotFound;

class MessageLookup : public ::testing::Test {
 protected:
  MessageLookup() : _locale("C.UTF-8"), _tree(qxtest::committedShareTree().c_str()) {}
  qxtest::tLocaleScope _locale;
  qxtest::tShareTree _tree;
};

TEST_F(MessageLookup, DriverFilesFirstThenTheGeneralTables) {
  const struct {
    int32_t code;
    int32_t language;
    const char* prefix;
    // When true, the driver files have the last word: -50352 is then not found although the
    // general tables hold it.
    bool keepSpecificResult;
    int32_t result;
    const wchar_t* text;  // null: the output keeps its old text
  } cases[] = {
      {3093, 0, "qxDMM", true, 0, L"Self-test passed."},
      {3093, 1, "qxDMM", true, 0, L"Autotest réussi."},
      {3060, 1, "qxDMM", true, 0, L"Range"},  // no French text: English
      {3093, -1, "qxDMM", true, 0, L"Self-test passed."},
      {3093, 9, "qxDMM", false, 0, L"Self-test passed."},
      {-50352, 0, "qxDMM", false, 0, L"Not enough memory is available."},
      {-50352, 0, "qxDMM", true, kNotFound, nullptr},
      {3093, 0, "", false, kNotFound, nullptr},  // an empty prefix asks the general tables only
      {0, 0, "", false, 0, L"The operation completed successfully."},
      {0, 1, "qxDMM", false, 0, L"L'opération s'est terminée avec succès."},
      {12345, 0, "qxDMM", false, kNotFound, nullptr},
      {static_cast<int32_t>(0xBFFA4011), 0, "qxDMM", false, 0, L"The resource is already in use by another session."},
  };
  for (const auto& c : cases) {
    qxstd::wstring text;
    // Old content makes it visible that a failed lookup leaves the output alone.
    text.assign(L"old");
    EXPECT_EQ(lookupStatusString(c.code, c.language, c.prefix, text, c.keepSpecificResult), c.result)
        << c.code << " " << c.prefix;
    EXPECT_EQ(toStd(text), c.text != nullptr ? c.text : L"old") << c.code << " " << c.prefix;
  }
  qxstd::wstring text;
  // This variant does not turn to the general tables, so it gives the same answer as the case
  // above that keeps the specific result.
  EXPECT_EQ(lookupSpecificStatusString(-50352, 0, "qxDMM", text), kNotFound);
}

TEST_F(MessageLookup, TheFirstPrefixBuildsTheDirectoryForTheProcess) {
  nQXMDBG100::tStatus2 status;
  const qxstd::wstring& first = getMessageDirectory("qxDMM", status);
  EXPECT_EQ(status.code, 0);
  std::wstring expected(_tree.root().begin(), _tree.root().end());
  EXPECT_EQ(toStd(first), expected + L"/mwerrors/qxDMM/");
  const qxstd::wstring& second = getMessageDirectory("other", status);
  // The addresses are compared, since both calls must return the one cached string and not two
  // equal ones.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(toStd(second), expected + L"/mwerrors/qxDMM/");

  qxstd::wstring text;
  // The prefix "other" is ignored once the directory exists, so the text comes from the qxDMM
  // files.
  EXPECT_EQ(lookupStatusString(3059, 0, "other", text, true), 0);
  EXPECT_EQ(toStd(text), L"Measurement Function");
}

TEST_F(MessageLookup, AFailedFirstBuildIsRetriedAndTheFirstSuccessCounts) {
  // A prefix the locale cannot convert fails the build; the cache stays empty.
  nQXMDBG100::tStatus2 status;
  // The byte 0xFF can't occur in UTF-8, so converting this prefix fails in the fixture's locale.
  EXPECT_EQ(toStd(getMessageDirectory("\xff", status)), L"");
  EXPECT_EQ(status.code, qxrt::kTextNotConvertible);
  EXPECT_STREQ(status.getComponent(), "qxdmmPAL");

  // Memory running out while building leaves it empty too.
  nQXMDBG100::tStatus2 starved;
  qxpalu_test::failAllocation(1, true);
  const qxstd::wstring& none = getMessageDirectory("qxDMM", starved);
  // Allocation must work again before toStd copies the string below.
  qxpalu_test::disarm();
  EXPECT_EQ(toStd(none), L"");
  EXPECT_EQ(starved.code, qxrt::kStatus2MemoryFull);

  // A status that already holds an error builds nothing.
  EXPECT_EQ(toStd(getMessageDirectory("qxDMM", status)), L"");

  nQXMDBG100::tStatus2 fresh;
  // Cutting off the root leaves the part that the prefix decides. The earlier failures left the
  // cache empty, so this call can still build it.
  EXPECT_EQ(toStd(getMessageDirectory("qxDMM", fresh)).substr(_tree.root().size()), L"/mwerrors/qxDMM/");
  EXPECT_EQ(fresh.code, 0);
  nQXMDBG100::tStatus2 later;
  // The same prefix that failed above now succeeds, because the cached directory is returned
  // without converting it.
  EXPECT_EQ(toStd(getMessageDirectory("\xff", later)).substr(_tree.root().size()), L"/mwerrors/qxDMM/");
  EXPECT_EQ(later.code, 0);
}

TEST_F(MessageLookup, AFailedDirectoryBuildIsReturnedWithTheGeneralText) {
  qxstd::wstring text;
  // Both outcomes are reported: the output gets the general text, yet the result is the error of
  // the directory build and not 0. This needs an empty cache, as a cached directory would hide the
  // bad prefix.
  EXPECT_EQ(lookupStatusString(-50352, 0, "\xff", text, false), qxrt::kTextNotConvertible);
  EXPECT_EQ(toStd(text), L"Not enough memory is available.");
}

TEST_F(MessageLookup, ConcurrentFirstLookupsShareOneDirectory) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<std::wstring> texts(kThreads);
  std::vector<int32_t> results(kThreads, -1);
  std::vector<const qxstd::wstring*> directories(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The loop variable is captured by value, because it changes while the threads run. Each
    // thread writes to its own slot of the presized vectors, so no lock is needed, and the slots
    // are read after the join.
    threads.emplace_back([&, i] {
      // Holds the threads back until all eight have started, so that their first lookups overlap.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // Half of them ask with another prefix; whichever builds first counts.
      const char* prefix = i % 2 == 0 ? "qxDMM" : "qxDMM2";
      nQXMDBG100::tStatus2 status;
      directories[i] = &getMessageDirectory(prefix, status);
      qxstd::wstring text;
      results[i] = lookupStatusString(3093, 0, prefix, text, true);
      texts[i] = toStd(text);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    // Compared with thread 0 and not with a fixed text, since the prefix that wins can differ from
    // run to run.
    EXPECT_EQ(directories[i], directories[0]);
    EXPECT_EQ(results[i], results[0]);
    EXPECT_EQ(texts[i], texts[0]);
  }
  EXPECT_NE(toStd(*directories[0]), L"");
}

TEST_F(MessageLookup, MessageTextIsNarrowEvenWhereTheLocaleCannotEncodeIt) {
  qxstd::string text;
  EXPECT_EQ(getMessageText(3093, 1, "qxDMM", text), 0);
  // The accented letter is expected as its two UTF-8 bytes.
  EXPECT_EQ(toStd(text), "Autotest r\xc3\xa9ussi.");
  EXPECT_EQ(getMessageText(3103, 0, "qxDMM", text), kNotFound);

  // The C locale holds no accented letter: the text comes as UTF-8.
  qxtest::tLocaleScope ascii("C");
  ASSERT_TRUE(ascii.active());
  qxstd::string narrow;
  EXPECT_EQ(getMessageText(3093, 1, "qxDMM", narrow), 0);
  EXPECT_EQ(toStd(narrow), "Autotest r\xc3\xa9ussi.");
}

// A session of the stand-in engine with the language attribute.
class LocalizedMessage : public MessageLookup {
 protected:
  // Opens a session whose language attribute holds the given value or, with a read callback, the
  // value the callback supplies. The session is remembered so that TearDown disposes of it.
  ViSession open(const char* prefix, ViInt32 language, ReadAttrViInt32_CallbackPtr read = nullptr) {
    ViSession vi = 0;
    EXPECT_EQ(Ivi_SpecificDriverNew(prefix, "", &vi), VI_SUCCESS);
    EXPECT_EQ(Ivi_AddAttributeViInt32(vi, kSecmAttrLanguage, "SECM_ATTR_LANGUAGE", language, 0, read, nullptr, nullptr),
              VI_SUCCESS);
    _sessions.push_back(vi);
    return vi;
  }
  // Runs before the fixture's members are destroyed, so the locale and the share tree are still in
  // place here.
  void TearDown() override {
    for (ViSession vi : _sessions) Ivi_Dispose(vi);
  }
  std::vector<ViSession> _sessions;
};

// Answers with language 1 and a positive status, which is a warning and not an error.
ViStatus answerWithWarning(ViSession, ViSession, ViConstString, ViAttr, ViInt32* value) {
  *value = 1;
  return 0x3FFA0001;
}

TEST_F(LocalizedMessage, UsesTheSessionsLanguageAndDriver) {
  qxstd::string text;
  EXPECT_EQ(getLocalizedMessage(open("qxDMM", 1), 3093, text), 0);
  EXPECT_EQ(toStd(text), "Autotest r\xc3\xa9ussi.");
  EXPECT_EQ(getLocalizedMessage(open("qxDMM", 0), 3059, text), 0);
  EXPECT_EQ(toStd(text), "Measurement Function");
  // A warning of the language read is dropped.
  EXPECT_EQ(getLocalizedMessage(open("qxDMM", 0, answerWithWarning), 3093, text), 0);
  EXPECT_EQ(toStd(text), "Autotest r\xc3\xa9ussi.");
  // Negative answers are returned.
  EXPECT_EQ(getLocalizedMessage(open("qxDMM", 0), 3103, text), kNotFound);
  ViSession bare = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &bare), VI_SUCCESS);
  _sessions.push_back(bare);
  // This session has no language attribute, so the error of reading it is returned before any text
  // is looked up.
  EXPECT_EQ(getLocalizedMessage(bare, 3093, text), IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(getLocalizedMessage(0xDEAD, 3093, text), IVI_ERROR_INVALID_SESSION_HANDLE);
}

TEST_F(LocalizedMessage, ADriverWithoutMessageFilesFindsNothing) {
  qxstd::string text;
  EXPECT_EQ(getLocalizedMessage(open("noSuchDriver", 0), 3093, text), kNotFound);
  // A value that no session here holds, so that an output left unwritten would be noticed.
  int32_t language = -5;
  EXPECT_EQ(getSessionLanguage(open("qxDMM", 4), language), VI_SUCCESS);
  EXPECT_EQ(language, 4);
}

TEST_F(LocalizedMessage, RunningOutOfMemoryGivesTheStringCode) {
  // Opened outside the sweep, so the engine's own allocations for the session are not refused.
  ViSession vi = open("qxDMM", 1);
  qxtest::tSweepResult sweep = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxstd::string text;
        fail.arm();
        int32_t result = getLocalizedMessage(vi, 3093, text);
        fail.disarm();
        // A run that reports success must have the full text; a shortened or empty one would hide
        // a lost allocation.
        if (result == 0) {
          EXPECT_EQ(toStd(text), "Autotest r\xc3\xa9ussi.");
        }
        // Makes the next run build the directory again, so that refusals can hit those allocations
        // too.
        resetMessageDirectoryForTesting();
        return result;
      },
      {qxrt::kStatus2MemoryFull, qxrt::kMemoryFull});
  EXPECT_GT(sweep.failedRuns, 0u);
}

TEST_F(MessageLookup, LookupsSurviveEveryRefusedAllocation) {
  for (bool keep : {false, true}) {
    qxtest::tSweepResult sweep = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          qxstd::wstring text;
          fail.arm();
          // The two passes take different paths: -50352 comes from the general tables after the
          // driver files fail, while 3060 must be answered by the driver files themselves.
          int32_t result = lookupStatusString(keep ? 3060 : -50352, 2, "qxDMM", text, keep);
          fail.disarm();
          if (result == 0) {
            EXPECT_FALSE(text.empty());
          }
          resetMessageDirectoryForTesting();
          return result;
        },
        {qxrt::kStatus2MemoryFull, qxrt::kMemoryFull});
    EXPECT_GT(sweep.failedRuns, 0u);
  }
}

}  // namespace
