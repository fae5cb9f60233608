/*
 * Provides two entry points that check their pointers, run the self-calibration computations on
 * the caller's memory and, when a directory is given, write text logs of what went in and came
 * out. Each log is built whole in memory by tLogText and then handed to writeLog.
 * analyzeMagicNumber logs its samples before computing, selfProcessCalibrationData logs only after
 * a successful computation. One status runs through computation, text and files, so a log failure
 * also reaches the returned code.
 */
#include "qxdmm20/selfCalV31xLogging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>

#include "driverCommon/qxdmmCodes.h"
#include "qxdmm20/selfCalV31xImplementation.h"
#include "qxrt/fileUtil.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"

namespace nQXDMM220 {

namespace {

using nQXMDBG100::tStatus2;

constexpr qxrt::tUnitStatus setCode{"selfCalV31xLogging"};

constexpr int kLineText = 60;
constexpr int kLinePath = 70;
constexpr int kLineOpen = 80;
constexpr int kLineWrite = 90;

constexpr const char kMagicNumberLog[] = "/logMagicNumberArray.txt";
// The order is tied to selfProcessCalibrationData, which writes the references, the current set,
// the measurements and the result to paths 0 to 3.
constexpr const char* const kCalibrationLogs[] = {"/logCalConstants.xml", "/logCalCoeffs.xml", "/logMeasArray.xml",
                                                  "/logCalResults.xml"};

// "%0.16f" of the largest double takes 327 characters.
constexpr size_t kNumberText = 400;

// A null or empty directory turns logging off.
bool hasDirectory(const char* directory) { return directory != nullptr && directory[0] != '\0'; }

// A log's text: appends do nothing once the status holds an error; a growth
// failure of the string is recorded at the next append.
class tLogText {
 public:
  explicit tLogText(tStatus2& status) : _status(status) {}

  void clear() { _text.clear(); }
  // The whole text; a text that failed to grow is recorded and not written.
  const qxstd::string& finish() {
    // A growth failure in the last append has no later append to report it, so it is caught here.
    // An error already in the status is kept.
    if (_text.failed()) {
      if (_status.isNotFatal()) setCode(_status, kStatus2MemoryFull, kLineText);
      _text.clear();
    }
    return _text;
  }

  void append(const char* text) {
    if (_status.isFatal()) return;
    if (_text.failed()) return setCode(_status, kStatus2MemoryFull, kLineText);
    _text.append(text);
  }
  void number(const char* format, double value) {
    char buffer[kNumberText];
    std::snprintf(buffer, sizeof buffer, format, value);
    append(buffer);
  }
  void integer(int64_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    append(buffer);
  }

  // <DBL>, the name element, <Val>, </DBL>.
  void scalarStart(const char* name) {
    append("<DBL>\n<Name>");
    append(name);
    append("</Name>\n<Val>");
  }
  void scalarEnd() { append("</Val>\n</DBL>\n"); }
  // Fixed notation with 16 decimals limits small values: 1.23456789e-9 is written as
  // 0.0000000012345679.
  void scalar(const char* name, double value) {
    scalarStart(name);
    number("%0.16f", value);
    scalarEnd();
  }
  // Chosen by the argument's type: a magic number of 1234 is logged as 1234, where the double
  // overload would add sixteen decimals.
  void scalar(const char* name, int32_t value) {
    scalarStart(name);
    integer(value);
    scalarEnd();
  }
  void dimension(int32_t count) {
    append("<Dimsize>");
    integer(count);
    append("</Dimsize>\n");
  }

  // Every group is dereferenced unchecked, so the set must be complete; processCalibrationData has
  // verified that for both sets logged here. The 7 in the text must stay equal to
  // kSelfCalGroupCount.
  void constantSet(const tSelfCalConstantSet& set) {
    append("<Cluster>\n<Name>New Scaled Calibration Constants</Name>\n<NumElts>7</NumElts>\n");
    for (int g = 0; g < kSelfCalGroupCount; ++g) {
      const tSelfCalConstantArray& group = *set.groups[g];
      append("<Array>\n<Name>");
      append(kSelfCalGroupNames[g]);
      append("</Name>\n");
      dimension(group.count());
      for (int32_t i = 0; i < group.count(); ++i) {
        append("<Cluster>\n<Name>current calibration</Name>\n<NumElts>3</NumElts>\n");
        scalar("slope", group[i].slope);
        scalar("offset", group[i].offset);
        scalar("AZ offset", group[i].azOffset);
        append("</Cluster>\n");
      }
      append("</Array>\n");
    }
    append("</Cluster>\n");
  }

  // The 38 configurations give a Dimsize of 76, with the even and the odd readings of a
  // configuration in neighbouring clusters.
  void measurements(const tSelfCalMeasurementArray& m) {
    append("<Array>\n<Name>Measurement Array</Name>\n");
    dimension(m.count());
    for (int32_t k = 0; k < m.count(); ++k) {
      const tSelfCalValueArray& values = *m.entry(k);
      append("<Cluster>\n<Name></Name>\n<NumElts>1</NumElts>\n<Array>\n<Name>X</Name>\n");
      dimension(values.count());
      for (int32_t i = 0; i < values.count(); ++i) scalar("", values[i]);
      append("</Array>\n</Cluster>\n");
    }
    append("</Array>\n");
  }

  // The parameters follow the order of the log, not that of selfProcessCalibrationData, which
  // takes vRef before rRef10uA. All are doubles, so a swapped pair would compile unnoticed.
  void calibrationConstants(double rRef100uA, double rRef10uA, double vRef, int32_t magic) {
    append("<Cluster>\n<Name>Calibration Constants</Name>\n<NumElts>4</NumElts>\n");
    scalar("RRef100uA", rRef100uA);
    scalar("RRef10uA", rRef10uA);
    scalar("VRef", vRef);
    scalar("Magic Number", magic);
    append("</Cluster>\n");
  }

 private:
  tStatus2& _status;
  qxstd::string _text;
};

// directory + name; false, with -50352, when the path cannot grow.
bool buildPath(qxstd::string& path, const char* directory, const char* name, tStatus2& status) {
  path.assign(directory);
  path.append(name);
  if (!path.failed()) return true;
  setCode(status, kStatus2MemoryFull, kLinePath);
  return false;
}

// Creates or truncates the file and writes the text and one "\n"; attempted
// whatever the status holds. Never through a standard stream's descriptor: a
// host that closed them would find its own output in the log.
void writeLog(const qxstd::string& path, const qxstd::string& text, tStatus2& status) {
  const int fd = qxrt::aboveStandardStreams(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  std::FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (file == nullptr) {
    // When fdopen fails it has not taken over the descriptor, so it is closed here.
    if (fd >= 0) close(fd);
    return setCode(status, kFileOpenFailed, kLineOpen);
  }
  // The outcome is only remembered here, because fclose has to run in either case. fclose also
  // flushes the buffer, so a full disk may show only there.
  const bool written = std::fwrite(text.c_str(), 1, text.size(), file) == text.size() && std::fputc('\n', file) != EOF;
  // A log that did not reach the file is not reported as written.
  if (std::fclose(file) != 0 || !written) setCode(status, kFileOpenFailed, kLineWrite);
}

}  // namespace

}  // namespace nQXDMM220

using namespace nQXDMM220;

int32_t analyzeMagicNumber(int32_t count, const int32_t* samples, uint32_t* magic, const char* directory) {
  // Null samples are accepted with a count of 0, but the computation then records -50150, as it
  // needs a positive and a negative sample.
  if (magic == nullptr || (samples == nullptr && count > 0)) return kNullPointer;
  if (count < 0) return kInvalidValue;
  tStatus2 status;
  if (hasDirectory(directory)) {
    qxstd::string path;
    if (!buildPath(path, directory, kMagicNumberLog, status)) return status.code;
    tLogText text(status);
    for (int32_t i = 0; i < count; ++i) {
      text.integer(samples[i]);
      text.append("\n");
    }
    writeLog(path, text.finish(), status);
  }
  int32_t computed = 0;
  // Does nothing if the log above left an error in the status. For the samples 4, 6, -3 and -5 the
  // means are 5 and -4, half their distance is 4.5, and adding one and rounding gives 6.
  computeMagicNumber(count, samples, computed, status);
  // On failure the caller's value stays as it was.
  if (status.isNotFatal()) *magic = static_cast<uint32_t>(computed);
  return status.code;
}

int32_t selfProcessCalibrationData(int32_t magic, tSelfCalConstantSet* current, tSelfCalMeasurementArray* measurements,
                                   tSelfCalConstantSet* /*unused*/, tSelfCalConstantSet* result, const char* directory,
                                   double rRef100uA, double vRef, double rRef10uA) {
  if (current == nullptr || measurements == nullptr || result == nullptr) return kNullPointer;
  tStatus2 status;
  processCalibrationData(magic, *current, *measurements, *result, vRef, rRef100uA, rRef10uA, status);
  if (status.isFatal() || !hasDirectory(directory)) return status.code;

  qxstd::string paths[std::size(kCalibrationLogs)];
  // All paths are built before the first file is opened, so a path failure leaves no partial set
  // of logs. The result has already been filled by then.
  for (size_t i = 0; i < std::size(kCalibrationLogs); ++i) {
    if (!buildPath(paths[i], directory, kCalibrationLogs[i], status)) return status.code;
  }
  tLogText text(status);
  text.calibrationConstants(rRef100uA, rRef10uA, vRef, magic);
  writeLog(paths[0], text.finish(), status);
  text.clear();
  // The computation has already scaled the AC voltage, DC-coupled AC voltage and DC current slopes
  // of this set in place, so the log shows the scaled slopes, not the ones passed in.
  text.constantSet(*current);
  writeLog(paths[1], text.finish(), status);
  text.clear();
  text.measurements(*measurements);
  writeLog(paths[2], text.finish(), status);
  text.clear();
  text.constantSet(*result);
  writeLog(paths[3], text.finish(), status);
  // An error here can come from a log alone, with the new constants already in the result.
  return status.code;
}
