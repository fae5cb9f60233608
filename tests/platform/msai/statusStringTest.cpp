/*
 * Looks up error texts through MAPIGetStatusString against a throwaway share tree on disk. The
 * fixture names that tree in a share.dir file; each test writes catalogue files below it and asks
 * for a text by code, either with an explicit driver directory or through the configured share
 * directory. An answer is a wide-string pointer plus a status, and a null pointer goes with a
 * nonzero code. The configuration path and QXDMM_SHARE_DIR are process-wide, so tests that change
 * them depend on the fixture to put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "allocationSweep.h"
#include "fifoRelease.h"
#include "heldDescriptor.h"
#include "localeScope.h"
#include "qxmdbg/tStatus2.h"
#include "qxmsai/statusString.h"
#include "qxmsai/testing.h"

namespace {

using nQXMSAI100::kStatusStringNotFound;
using nQXMSAI100::MAPIGetStatusString;

// A share tree of its own, named by a share.dir file of its own.
class StatusStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qxmsai-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    _root = pattern;
    // The blanks, the closing slash and the newline around the path are deliberate input: a lookup
    // through this file works only if they are trimmed or tolerated. The temporary stream closes
    // at the end of the statement, so the file is complete before its path is handed on.
    std::ofstream(_root + "/share.dir") << "  " << _root << "/share/ \n";
    qxmsai_test::setShareDirConfigPath((_root + "/share.dir").c_str());
  }
  // The variable and the path override outlive the fixture object; left set, they would steer the
  // lookups of the next test in the same process.
  void TearDown() override {
    unsetenv("QXDMM_SHARE_DIR");
    qxmsai_test::setShareDirConfigPath(nullptr);
    std::filesystem::remove_all(_root);
  }
  // Takes a path below share/. The parent directories are made first because an ofstream does not
  // create them, and binary mode passes the \r\n pairs through unchanged.
  void write(const std::string& relative, const std::string& content) {
    std::filesystem::path path = _root + "/share/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  // Widens byte by byte, which holds only while the path is plain ASCII. Callers pass c_str() of
  // the returned temporary, so that pointer is good for the one call and must not be kept.
  std::wstring driverDir() const {
    std::string dir = _root + "/share/mwerrors/qxDMM/";
    return std::wstring(dir.begin(), dir.end());
  }
  std::string _root;
};

// No catalogue built on this header closes QXDOCUMENT, so the lookups also show that the reader
// does without the end tag.
const char kHeader[] = "<?XML version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QXDOCUMENT>\r\n";

TEST_F(StatusStrings, TextsByLanguageWithEnglishForTheRest) {
  // The breaks next to the tags are dropped and inner ones kept: "\r\nseven\r\nlines\r\n" is
  // expected as "seven\r\nlines". The entry inside qxcomment has the same code and comes first, so
  // it would show if comments were not skipped.
  write("mwerrors/qxDMM/English/a.txt", std::string(kHeader) +
                                            "<qxcomment>\n<qxerror code=\"7\">\nin a comment\n</qxerror>\n"
                                            "</qxcomment>\n<qxerror code=\"7\">\r\nseven\r\nlines\r\n</qxerror>\r\n"
                                            "<qxerror code=\"0xBFFA4011\">\nreserved\n</qxerror>\n");
  // \xc3\xa9 is the UTF-8 form of é, two bytes that must come back as one wide character.
  write("mwerrors/qxDMM/French/a.err",
        std::string(kHeader) + "<qxerror code=\"-3\">\nmoins trois \xc3\xa9\n</qxerror>\n");
  write("mwerrors/qxDMM/French/b.TXT", std::string(kHeader) + "<qxerror code=\"7\">\nignored\n</qxerror>\n");
  // Language 0 reads English and 1 French; -1, 5 and 6 have no directory here and get English. The
  // fallback runs one way: -3 exists only in French, so language 0 does not find it. The
  // hexadecimal 0xBFFA4011 in the file matches the negative int32_t with the same bits,
  // -1074118639.
  const struct {
    int32_t code;
    int32_t language;
    const wchar_t* text;  // null: not found
  } cases[] = {
      {7, 0, L"seven\r\nlines"}, {7, 1, L"seven\r\nlines"}, {7, -1, L"seven\r\nlines"},
      {-3, 1, L"moins trois é"}, {-3, 0, nullptr},          {static_cast<int32_t>(0xBFFA4011), 5, L"reserved"},
      {8, 0, nullptr},           {7, 6, L"seven\r\nlines"},
  };
  for (const auto& c : cases) {
    // Each case needs its own status, since a lookup given one that already holds an error returns
    // null without searching.
    nQXMDBG100::tStatus2 status;
    const wchar_t* text = MAPIGetStatusString(driverDir().c_str(), c.code, c.language, status);
    if (c.text == nullptr) {
      EXPECT_EQ(text, nullptr) << c.code;
      EXPECT_EQ(status.code, kStatusStringNotFound) << c.code;
    } else {
      ASSERT_NE(text, nullptr) << c.code;
      EXPECT_STREQ(text, c.text);
      EXPECT_EQ(status.code, 0);
    }
  }
}

// The tags are the catalogue's own words: a thread's Turkish locale, whose
// "I" does not lower to "i", reads capitalised ones all the same.
TEST_F(StatusStrings, CapitalisedTagsAreReadUnderATurkishLocale) {
  // Were the capitalised comment tag not recognised, the first entry for 9 could answer with
  // "hidden".
  write("mwerrors/qxDMM/English/a.txt",
        "<?XML VERSION=\"1.0\"?>\n<QXDOCUMENT>\n<QXCOMMENT>\n<QXERROR CODE=\"9\">\nhidden\n</QXERROR>\n"
        "</QXCOMMENT>\n<QXERROR CODE=\"9\">\nnine\n</QXERROR>\n</QXDOCUMENT>\n");
  qxtest::tThreadLocaleScope turkish(qxtest::kTurkishLocale);
  // A machine without the locale fails here instead of passing under some other one.
  ASSERT_TRUE(turkish.active()) << qxtest::kTurkishLocale << " is not installed";
  nQXMDBG100::tStatus2 status;
  EXPECT_STREQ(MAPIGetStatusString(driverDir().c_str(), 9, 0, status), L"nine");
  EXPECT_EQ(status.code, 0);
}

TEST_F(StatusStrings, GeneralTablesLiveInTheSharedErrorsDirectory) {
  write("errors/English/g.txt", std::string(kHeader) + "<qxerror code=\"-200235\">\nnone\n</qxerror>\n");
  // One status runs through the next calls on purpose: the first succeeds, the second leaves
  // kStatusStringNotFound in it, and then even -200235, found a moment ago, gives null.
  nQXMDBG100::tStatus2 status;
  EXPECT_STREQ(MAPIGetStatusString(-200235, 3, status), L"none");
  EXPECT_EQ(MAPIGetStatusString(-200236, 0, status), nullptr);
  EXPECT_EQ(status.code, kStatusStringNotFound);
  // An error already held: nothing is looked up.
  EXPECT_EQ(MAPIGetStatusString(-200235, 0, status), nullptr);
  EXPECT_EQ(MAPIGetStatusString(driverDir().c_str(), -200235, 0, status), nullptr);
  EXPECT_EQ(status.code, kStatusStringNotFound);
  nQXMDBG100::tStatus2 fresh;
  EXPECT_EQ(MAPIGetStatusString(nullptr, 1, 0, fresh), nullptr);
  EXPECT_EQ(fresh.code, kStatusStringNotFound);
}

// A program the host starts from another thread while the configuration is
// read must not inherit its descriptor (the explanation files are opened by
// the same function).
TEST_F(StatusStrings, TheConfigurationIsOpenedCloseOnExec) {
  write("errors/English/g.txt", std::string(kHeader) + "<qxerror code=\"1\">\nheld\n</qxerror>\n");
  // Nothing here creates held.dir; the helper receives its path and contents. Getting the text
  // "held" shows that those contents led to the catalogue.
  const std::string config = _root + "/held.dir";
  qxmsai_test::setShareDirConfigPath(config.c_str());
  nQXMDBG100::tStatus2 status;
  const wchar_t* text = nullptr;
  const qxtest::tHeldDescriptor held =
      qxtest::whileReading(config, _root + "/share\n", [&] { text = MAPIGetStatusString(1, 0, status); });
  EXPECT_TRUE(held.seen);
  EXPECT_TRUE(held.closeOnExec);
  EXPECT_STREQ(text, L"held");
}

// A configuration that names no regular file counts as missing, at once: a
// FIFO nobody writes is not waited on.
TEST_F(StatusStrings, AConfigurationThatIsNoFileCountsAsMissing) {
  // The catalogue does hold code 1, so a miss below can come only from the configuration.
  write("errors/English/g.txt", std::string(kHeader) + "<qxerror code=\"1\">\nconfigured\n</qxerror>\n");
  const std::string folder = _root + "/folder.dir";
  const std::string fifo = _root + "/fifo.dir";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& config : {folder, fifo}) {
    SCOPED_TRACE(config);
    qxmsai_test::setShareDirConfigPath(config.c_str());
    nQXMDBG100::tStatus2 status;
    // Starts as a non-null marker, so the null check proves that the lookup ran and assigned its
    // result.
    const wchar_t* text = L"?";
    EXPECT_TRUE(qxtest::returnsWithoutAWriter(config, [&] { text = MAPIGetStatusString(1, 0, status); }));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(status.code, kStatusStringNotFound);
  }
}

TEST_F(StatusStrings, AnAbsoluteShareDirInTheEnvironmentWinsOverTheConfiguration) {
  write("errors/English/g.txt", std::string(kHeader) + "<qxerror code=\"1\">\nconfigured\n</qxerror>\n");
  write("moved/errors/English/g.txt", std::string(kHeader) + "<qxerror code=\"1\">\nmoved\n</qxerror>\n");
  // Both trees hold code 1, so the text tells which was used. Blanks and a closing slash are
  // accepted; a relative path, an empty value and "/" fall back to share.dir. The switch from
  // "moved" to "configured" within one process shows that the variable is not read just once.
  const struct {
    std::string value;
    const wchar_t* text;
  } cases[] = {
      {" " + _root + "/share/moved/ ", L"moved"},
      {_root + "/share/moved", L"moved"},
      {"share/moved", L"configured"},
      {"", L"configured"},
      {"/", L"configured"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(setenv("QXDMM_SHARE_DIR", c.value.c_str(), 1), 0);
    nQXMDBG100::tStatus2 status;
    EXPECT_STREQ(MAPIGetStatusString(1, 0, status), c.text) << c.value;
  }
}

TEST_F(StatusStrings, ADirectoryThatCannotBeReadIsTriedAgain) {
  // The driver directory does not exist yet. This miss must not be remembered, or the file written
  // next would never be seen.
  nQXMDBG100::tStatus2 missing;
  EXPECT_EQ(MAPIGetStatusString(driverDir().c_str(), 5, 0, missing), nullptr);
  EXPECT_EQ(missing.code, kStatusStringNotFound);
  write("mwerrors/qxDMM/English/a.txt", std::string(kHeader) + "<qxerror code=\"5\">\nfive\n</qxerror>\n");
  nQXMDBG100::tStatus2 status;
  const wchar_t* first = MAPIGetStatusString(driverDir().c_str(), 5, 0, status);
  EXPECT_STREQ(first, L"five");
  // A text once handed out stays the same text.
  EXPECT_EQ(MAPIGetStatusString(driverDir().c_str(), 5, 1, status), first);
  EXPECT_EQ(status.code, 0);
}

// Memory that runs short at any step of a lookup (the service's own records:
// the path, the lines of the files, their decoding) gives -50352 and no
// text, never an abort; a directory read in part is not kept, so the next
// lookup reads it whole.
TEST_F(StatusStrings, MemoryRunningShortAtAnyStepGivesAStatus) {
  constexpr int32_t kMemoryFull = -50352;
  write("mwerrors/qxDMM/English/a.txt",
        std::string(kHeader) + "<qxerror code=\"7\">\nsept \xc3\xa9t\xc3\xa9s\n</qxerror>\n");
  write("errors/English/g.txt", std::string(kHeader) + "<qxerror code=\"-200235\">\nnone \xc3\xa9\n</qxerror>\n");
  // Both texts hold é, so the sweeps also pass through the decoding of multi-byte characters.
  const struct {
    const char* what;
    bool general;
    int32_t code;
    const wchar_t* text;
  } cases[] = {
      {"the driver's files", false, 7, L"sept \u00e9t\u00e9s"},
      {"the general tables", true, -200235, L"none \u00e9"},
  };
  const qxtest::tStandInBookkeepingSweeps bookkeeping;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          nQXMDBG100::tStatus2 status;
          fail.arm();
          const wchar_t* text = c.general ? MAPIGetStatusString(c.code, 0, status)
                                          : MAPIGetStatusString(driverDir().c_str(), c.code, 0, status);
          // Disarmed before the checks, because the expectations allocate memory of their own.
          fail.disarm();
          if (status.code == 0) {
            EXPECT_STREQ(text, c.text) << fail.nth();
          } else {
            EXPECT_EQ(text, nullptr) << fail.nth();
          }
          return status.code;
        },
        {kMemoryFull});
    // Several failing runs show that the failures reached different steps and that the sweep did
    // not end at an early success.
    EXPECT_GT(result.failedRuns, 3u);
  }
}

TEST_F(StatusStrings, ConcurrentCallersGetOneImmutableText) {
  write("errors/English/g.txt", std::string(kHeader) + "<qxerror code=\"1\">\none\n</qxerror>\n");
  // Sized before the threads start and never resized; each thread writes only its own slot, so no
  // lock is needed, and the slots are read only after every join. No lookup comes before the
  // threads, so the first reading of the files is contended too.
  std::vector<const wchar_t*> texts(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < texts.size(); ++i) {
    threads.emplace_back([&, i] {
      nQXMDBG100::tStatus2 status;
      for (int k = 0; k < 50; ++k) texts[i] = MAPIGetStatusString(1, 0, status);
    });
  }
  for (std::thread& t : threads) t.join();
  // Compares pointers, not characters: all callers must get the same buffer.
  for (const wchar_t* text : texts) EXPECT_EQ(text, texts[0]);
  EXPECT_STREQ(texts[0], L"one");
}

}  // namespace
