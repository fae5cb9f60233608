#pragma once
// The calibration report: an indented, time-stamped text trace of
// calibration steps, written into a file when the report has one, with a
// status of its own. The device engine may own one (iAuxiliaryStream); a
// calibration operation writes into it through report sections
// (log/tCalibrationReportScope.h). No product code opens a report's file or
// attaches a report; a null report is allowed wherever one is taken.

#include <cstdint>
#include <cstdio>

#include "gel/iAuxiliaryStream.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// Exported by the V31x driver (its version script lists it); hidden wherever
// a library's script does not.
class __attribute__((visibility("default"))) tCalibrationReport : public iAuxiliaryStream {
 public:
  using tStatus2 = nQXMDBG100::tStatus2;

  static constexpr uint32_t kCapacity = 2048;

  // A report without a file; a buffer that cannot be had is recorded in
  // `status` (-50352) and leaves the report printing nothing.
  explicit tCalibrationReport(tStatus2& status) noexcept;
  // Frees the buffer and closes an open file.
  ~tCalibrationReport() override;
  tCalibrationReport(const tCalibrationReport&) = delete;
  tCalibrationReport& operator=(const tCalibrationReport&) = delete;

  // Formats one piece of text (at most kCapacity characters) and, with a
  // file, writes it behind two blanks per level in one write, flushed after
  // a text that ends with "\n". A failed write or flush records 0xBFFA0004 in
  // the report's status; from then on nothing is printed. Answers the length
  // of the formatted text, 0 when nothing was formatted.
  int32_t print(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));

  // One section level more or less; never below 0.
  void indent() noexcept;
  void unindent() noexcept;
  int32_t level() const noexcept { return _level; }

  // The report's status into the caller's by the status rule: it replaces
  // success, and an error replaces a warning.
  void mergeStatusInto(tStatus2& status) const noexcept;
  const tStatus2& status() const noexcept { return _status; }

  // Closes the file: the status's code when it holds an error (nothing
  // closed), else the result of closing (0 without a file).
  int32_t closeFile(tStatus2& status) noexcept;

  // "Time = <time stamp>\n", then the report's status into the caller's;
  // nothing on an error status.
  void printTime(tStatus2& status) noexcept;
  // The time line and the inputs of an adjustment: function (with its name
  // when it has one), range, input resistance and expected value; then the
  // report's status into the caller's. Nothing on an error status.
  void printAdjustmentInputs(ViInt32 function, tStatus2& status, double range, double inputResistance,
                             double expected) noexcept;

#ifdef QX_CALIBRATION_REPORT_SEAM
  // Test builds only: the report takes the open file over (closing one it
  // held).
  void attachFile(std::FILE* file) noexcept;
#endif

 private:
  tStatus2 _status;
  uint32_t _capacity = kCapacity;
  char* _buffer = nullptr;  // _capacity + 1 characters, the last a terminator
  int32_t _level = 0;
  std::FILE* _file = nullptr;
};

// The report an engine's auxiliary object is, or null (no object, or one of
// another kind).
tCalibrationReport* calibrationReportOf(iAuxiliaryStream* stream) noexcept;

// The name of an IVI measurement function in report lines; null for a
// function without one.
const char* calibrationFunctionName(ViInt32 function) noexcept;

// The local time as "YYYY/MM/DD:hh:mm:ss.mmm", the milliseconds those of the
// same clock reading.
struct tCalibrationTimestamp {
  char text[96];  // room for any value of every field
};
tCalibrationTimestamp formatCalibrationTimestamp() noexcept;

}  // namespace nQXDMM220
