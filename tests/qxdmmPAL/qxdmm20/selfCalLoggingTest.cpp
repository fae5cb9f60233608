// The diagnostics exports of self-calibration and their log files, against
// logs written from the element grammar by golden/selfCalGolden.py.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "childProcess.h"
#include "driverCommon/qxdmmCodes.h"
#include "heldDescriptor.h"
#include "qxdmm20/selfCalV31xLogging.h"
#include "selfCalGolden.h"

namespace selfcallogging {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;

// The order matters to the failure test, which blocks the first name and expects the others to be
// created all the same.
const char* const kLogs[] = {"logCalConstants.xml", "logCalCoeffs.xml", "logMeasArray.xml", "logCalResults.xml"};
// The smallest int32 is written as a subtraction because 2147483648 does not fit an int before the
// minus sign is applied.
const std::vector<int32_t> kSamples = {3898, -3898, 0, 12, -7, 2147483647, -2147483647 - 1};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A temporary directory, removed with what it holds.
class tTempDir {
 public:
  tTempDir() {
    char pattern[] = "/tmp/qxselfcallogXXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array. If it
    // fails, the path stays empty, which each test checks before using the directory.
    const char* made = mkdtemp(pattern);
    if (made != nullptr) _path = made;
  }
  ~tTempDir() {
    // With an error code remove_all reports failures without throwing a filesystem error out of
    // the destructor. The empty path is skipped because no directory was made.
    std::error_code ignored;
    if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
  }
  const std::string& path() const { return _path; }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(_path)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string _path;
};

// The golden V31A inputs in the sets and array the export takes.
struct tInputs {
  qxtest::tSelfCalGolden g = qxtest::loadSelfCalGolden("V31A");
  tSelfCalConstantSet cur;
  tSelfCalConstantSet out;
  tSelfCalMeasurementArray meas;

  // A constructor cannot use gtest's fatal assertions, which return from the function, so a
  // failure is recorded first and the explicit return then keeps the loops away from incomplete
  // arrays.
  tInputs() {
    tStatus2 status;
    cur.create(g.counts, status);
    out.create(g.counts, status);
    meas.create(kSelfCalMeasurementEntries, kSelfCalValuesPerEntry, status);
    EXPECT_TRUE(g.loaded && status.code == 0);
    if (!g.loaded || status.code != 0) return;
    for (int gr = 0; gr < kSelfCalGroupCount; ++gr) {
      for (int i = 0; i < g.counts[gr]; ++i) (*cur.groups[gr])[i] = g.cur[gr][i];
    }
    for (int k = 0; k < kSelfCalMeasurementEntries; ++k) {
      for (int i = 0; i < kSelfCalValuesPerEntry; ++i) (*meas.entry(k))[i] = g.meas[k][i];
    }
  }
  // The export takes the 100 uA resistance before the voltage reference, while
  // processCalibrationData takes the voltage first. All three are doubles, so the compiler would
  // not notice a swap.
  int32_t run(const char* directory) {
    return selfProcessCalibrationData(g.magic, &cur, &meas, nullptr, &out, directory, g.rRef100uA, g.vRef,
                                      g.rRef10uA);
  }
};

TEST(SelfCalLogs, TheFiveLogsFollowTheElementGrammar) {
  tTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  tInputs in;
  ASSERT_EQ(in.run(dir.path().c_str()), 0);
  const std::string expected = std::string(QX_GOLDEN_DIR) + "/selfCalLogs/";
  for (const char* log : kLogs) {
    SCOPED_TRACE(log);
    const std::string have = readFile(dir.path() + "/" + log);
    // readFile gives an empty text for a file it cannot open, so without this check two missing
    // files would compare as equal.
    EXPECT_FALSE(have.empty());
    EXPECT_TRUE(have == readFile(expected + log));
  }
  EXPECT_EQ((*in.out.groups[kGroupDCVoltage])[7].slope, in.g.expected[kGroupDCVoltage][7].slope);

  uint32_t magic = 0;
  EXPECT_EQ(analyzeMagicNumber(static_cast<int32_t>(kSamples.size()), kSamples.data(), &magic, dir.path().c_str()), 0);
  EXPECT_TRUE(readFile(dir.path() + "/logMagicNumberArray.txt") == readFile(expected + "logMagicNumberArray.txt"));
  // (2147487557 / 3 + 2147487553 / 3) / 2 + 1.5.
  EXPECT_EQ(magic, 715829186u);
}

// A program the host starts from another thread while a log is written must
// not inherit the log's descriptor, and a host that closed its standard
// streams must not find its own output in the log: each writer is caught
// with its log open, in a process whose standard streams are closed.
TEST(SelfCalLogs, LogsAreOpenedCloseOnExecAboveTheStandardStreams) {
  tInputs in;
  const struct {
    const char* log;
    std::function<int32_t(const char* directory)> write;
  } rows[] = {
      {"logMagicNumberArray.txt",
       [](const char* directory) {
         uint32_t magic = 0;
         return analyzeMagicNumber(static_cast<int32_t>(kSamples.size()), kSamples.data(), &magic, directory);
       }},
      {"logCalResults.xml", [&in](const char* directory) { return in.run(directory); }},
  };
  const std::string expected = std::string(QX_GOLDEN_DIR) + "/selfCalLogs/";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.log);
    tTempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // These values are the child's exit codes and must keep the order of the numbers in the
    // message below.
    enum : int { kWritten, kFailed, kNotSeen, kLowDescriptor, kInheritable, kWrongText };
    qxtest::tChild child([&] {
      // A new descriptor gets the lowest free number, so with 0 to 2 closed a plain open would
      // land on a standard stream.
      for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) close(fd);
      // Starting at -1 makes a writer that never ran count as failed.
      int32_t code = -1;
      const qxtest::tHeldDescriptor held =
          qxtest::whileWriting(dir.path() + "/" + row.log, [&] { code = row.write(dir.path().c_str()); });
      // The outcome goes back as an exit code because the child has no standard streams left to
      // print a gtest failure on. The checks run from the most basic to the text itself, so the
      // first one that fails names the cause.
      if (code != 0) return kFailed;
      if (!held.seen) return kNotSeen;
      if (held.descriptor <= STDERR_FILENO) return kLowDescriptor;
      if (!held.closeOnExec) return kInheritable;
      return held.written == readFile(expected + row.log) ? kWritten : kWrongText;
    });
    ASSERT_TRUE(child.wait());
    EXPECT_EQ(child.exitCode(), kWritten)
        << "1: failed, 2: not seen, 3: a standard stream's descriptor, 4: not close-on-exec, 5: another text";
  }
}

TEST(SelfCalLogs, NoDirectoryNoFile) {
  // An empty string and a null pointer both mean that no log is wanted; the results must still be
  // computed.
  for (const char* directory : {"", static_cast<const char*>(nullptr)}) {
    uint32_t magic = 0;
    const int32_t samples[] = {10, 12, -8, -10};
    EXPECT_EQ(analyzeMagicNumber(4, samples, &magic, directory), 0);
    EXPECT_EQ(magic, 11u);
    tInputs in;
    EXPECT_EQ(in.run(directory), 0);
  }
  // An empty directory is not the root.
  EXPECT_FALSE(std::filesystem::exists("/logMagicNumberArray.txt"));
  EXPECT_FALSE(std::filesystem::exists("/logCalConstants.xml"));
}

TEST(SelfCalLogs, FailuresKeepTheOutputAndWriteWhatTheyMust) {
  tTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // A directory that does not exist: nothing is computed into the output.
  const std::string missing = dir.path() + "/missing";
  uint32_t magic = 77;
  const int32_t samples[] = {10, 12, -8, -10};
  // The samples are valid and would give 11. The output keeps its 77 because a log that cannot be
  // opened fails the whole call.
  EXPECT_EQ(analyzeMagicNumber(4, samples, &magic, missing.c_str()), kFileOpenFailed);
  EXPECT_EQ(magic, 77u);
  // Only the first two samples, 10 and 12, are passed. Neither is negative, so there is no
  // negative mean and the magic number is undefined.
  EXPECT_EQ(analyzeMagicNumber(2, samples, &magic, ""), kUnsupportedMode);
  EXPECT_EQ(magic, 77u);
  EXPECT_EQ(analyzeMagicNumber(2, samples, nullptr, ""), kNullPointer);
  EXPECT_EQ(analyzeMagicNumber(2, nullptr, &magic, ""), kNullPointer);
  EXPECT_EQ(analyzeMagicNumber(-1, samples, &magic, ""), kInvalidValue);

  // A failed computation writes no log and returns its code.
  {
    tInputs in;
    // Making entry 69 equal to entry 68 leaves a difference of zero, which the computation
    // refuses. The directory must stay empty, so no log may be opened before the computation has
    // succeeded.
    for (int i = 0; i < kSelfCalValuesPerEntry; ++i) (*in.meas.entry(69))[i] = (*in.meas.entry(68))[i];
    EXPECT_EQ(in.run(dir.path().c_str()), kUnsupportedMode);
    EXPECT_TRUE(dir.files().empty());
    EXPECT_EQ(selfProcessCalibrationData(1, nullptr, &in.meas, nullptr, &in.out, "", 1, 1, 1), kNullPointer);
  }

  // The first log cannot be opened: the later ones are still created, empty.
  ASSERT_EQ(mkdir((dir.path() + "/" + kLogs[0]).c_str(), 0700), 0);
  tInputs in;
  EXPECT_EQ(in.run(dir.path().c_str()), kFileOpenFailed);
  // A log without content still holds one newline, which tells a created file from a missing one,
  // for which readFile returns an empty text.
  for (size_t i = 1; i < std::size(kLogs); ++i) EXPECT_EQ(readFile(dir.path() + "/" + kLogs[i]), "\n") << kLogs[i];
}

// Refused memory anywhere (the working copies, the paths, the log texts, the
// arrays themselves) ends in -50352, leaks nothing and never crashes.
TEST(SelfCalLogs, RefusedMemoryIsReportedAndLeaksNothing) {
  tTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const qxtest::tSweepResult logs = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tInputs in;
        // The inputs are built before the fail point is armed, so only allocations made by the
        // export itself are refused.
        fail.arm();
        const int32_t code = in.run(dir.path().c_str());
        fail.disarm();
        if (code == 0) {
          EXPECT_TRUE(readFile(dir.path() + "/logCalResults.xml") ==
                      readFile(std::string(QX_GOLDEN_DIR) + "/selfCalLogs/logCalResults.xml"));
        }
        return code;
      },
      {kStatus2MemoryFull});
  // Without a lower bound the test would also pass if no allocation had ever been refused.
  EXPECT_GT(logs.failedRuns, 3u);

  const qxtest::tSweepResult arrays = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        const qxtest::tSelfCalGolden g = qxtest::loadSelfCalGolden("V31B");
        tStatus2 status;
        fail.arm();
        {
          // The inner block destroys the set and the array before the fail point is disarmed and
          // the run ends, so their memory is already released by then.
          tSelfCalConstantSet set;
          set.create(g.counts, status);
          tSelfCalMeasurementArray meas;
          meas.create(kSelfCalMeasurementEntries, kSelfCalValuesPerEntry, status);
          if (status.code == 0) {
            EXPECT_TRUE(set.complete());
            EXPECT_EQ(meas.count(), kSelfCalMeasurementEntries);
          } else {
            // Both creations share one status. Whether the set or the array ran out of memory, the
            // array must end up empty and not partly filled.
            EXPECT_EQ(meas.count(), 0);
          }
        }
        fail.disarm();
        return status.code;
      },
      {kStatus2MemoryFull});
  EXPECT_GT(arrays.failedRuns, 70u);
}

}  // namespace selfcallogging
