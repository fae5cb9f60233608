/*
 * Formats calibration trace lines into one fixed buffer and writes them, indented by the current
 * level, when a file is held. Text passes through print; printTime and printAdjustmentInputs build
 * their lines with it and then merge the report's own status into the caller's. A failed write
 * stays in that own status, which silences later prints and reaches a caller at the next merge.
 */
#include "log/tCalibrationReport.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <new>

#include "driverCommon/qxdmmCodes.h"
#include "qxrt/cLibraryCalls.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/log/tCalibrationReport"};
constexpr int32_t kBlanksPerLevel = 2;
constexpr long kNanosecondsPerMillisecond = 1000000;
constexpr int32_t kLineNoBuffer = 52;
constexpr int32_t kLineWriteFailed = 75;

struct tFunctionName {
  ViInt32 function;
  const char* name;
};

constexpr tFunctionName kFunctionNames[] = {
    {1, "DC_VOLTS"},
    {2, "AC_VOLTS"},
    {1001, "AC_VOLTS_DC_COUPLED"},
    {3, "DC_CURRENT"},
    {4, "AC_CURRENT"},
    {1002, "DIODE"},
    {104, "FREQ"},
    {105, "PERIOD"},
    {1003, "WAVEFORM_VOLTAGE"},
    {1004, "WAVEFORM_CURRENT"},
    {1005, "CAPACITANCE"},
    {1006, "INDUCTANCE"},
    {5, "2_WIRE_RES"},
    {101, "4_WIRE_RES"},
};

}  // namespace

tCalibrationReport::tCalibrationReport(tStatus2& status) noexcept {
  // One character more than the capacity, for the terminator. The non-throwing form matters
  // because the constructor is noexcept and reports through the status.
  _buffer = new (std::nothrow) char[_capacity + 1];
  if (_buffer == nullptr) {
    setCode(status, kStatus2MemoryFull, kLineNoBuffer);
    return;
  }
  _buffer[_capacity] = '\0';
}

tCalibrationReport::~tCalibrationReport() {
  delete[] _buffer;
  if (_file != nullptr) std::fclose(_file);
}

int32_t tCalibrationReport::print(const char* format, ...) noexcept {
  if (_status.isFatal() || _buffer == nullptr || format == nullptr) return 0;
  va_list arguments;
  va_start(arguments, format);
  const int formatted = std::vsnprintf(_buffer, _capacity + 1, format, arguments);
  va_end(arguments);
  if (formatted < 0) return 0;
  // vsnprintf answers the length the whole text would have had: 3000 for a text of 3000
  // characters, of which the buffer holds 2048. Measuring the buffer gives what is really there.
  const size_t length = std::strlen(_buffer);
  if (_file == nullptr) return static_cast<int32_t>(length);
  // The prefix and the text in one write. A line the write only put into the
  // stream's buffer is lost when the flush fails: that is a failed write too.
  const bool endsLine = length > 0 && _buffer[length - 1] == '\n';
  // The width applies to an empty string and so yields only blanks: level 3 gives six. The flush
  // is tried only after a successful write.
  if (std::fprintf(_file, "%*s%s", kBlanksPerLevel * _level, "", _buffer) < 0 ||
      (endsLine && std::fflush(_file) != 0)) {
    setCode(_status, kWritingFileFailed, kLineWriteFailed);
  }
  return static_cast<int32_t>(length);
}

void tCalibrationReport::indent() noexcept { ++_level; }

void tCalibrationReport::unindent() noexcept {
  if (_level > 0) --_level;
}

void tCalibrationReport::mergeStatusInto(tStatus2& status) const noexcept { status.merge(_status); }

int32_t tCalibrationReport::closeFile(tStatus2& status) noexcept {
  if (status.isFatal()) return status.code;
  if (_file == nullptr) return 0;
  const int32_t closed = std::fclose(_file);
  // Forgotten whatever fclose answered, since the stream may not be used again and the destructor
  // would otherwise close it twice.
  _file = nullptr;
  return closed;
}

void tCalibrationReport::printTime(tStatus2& status) noexcept {
  if (status.isFatal()) return;
  print("Time = %s\n", formatCalibrationTimestamp().text);
  mergeStatusInto(status);
}

void tCalibrationReport::printAdjustmentInputs(ViInt32 function, tStatus2& status, double range,
                                               double inputResistance, double expected) noexcept {
  if (status.isFatal()) return;
  printTime(status);
  const char* name = calibrationFunctionName(function);
  if (name != nullptr) {
    print("Function = %d (%s)\n", function, name);
  } else {
    print("Function = %d\n", function);
  }
  print("Range = %1.1e\n", range);
  print("InputZ = %1.1e\n", inputResistance);
  print("Expected = %1.9e\n", expected);
  mergeStatusInto(status);
}

#ifdef QX_CALIBRATION_REPORT_SEAM
void tCalibrationReport::attachFile(std::FILE* file) noexcept {
  if (_file != nullptr) std::fclose(_file);
  _file = file;
}
#endif

const char* calibrationFunctionName(ViInt32 function) noexcept {
  for (const tFunctionName& f : kFunctionNames) {
    if (f.function == function) return f.name;
  }
  return nullptr;
}

tCalibrationTimestamp formatCalibrationTimestamp() noexcept {
  // Zeroed at the start, so a failed clock reading or calendar conversion returns an empty text
  // and not stray characters.
  tCalibrationTimestamp stamp{};
  // One reading gives the second and its milliseconds.
  timespec now{};
  std::tm local{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0 || !qxrt::localCalendar(now.tv_sec, local)) return stamp;
  // tm_year counts from 1900 and tm_mon from 0. The milliseconds are cut and not rounded:
  // 987654321 ns gives 987, so the field never reaches 1000.
  std::snprintf(stamp.text, sizeof stamp.text, "%04d/%02d/%02d:%02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_nsec / kNanosecondsPerMillisecond));
  return stamp;
}

tCalibrationReport* calibrationReportOf(iAuxiliaryStream* stream) noexcept {
  // Null goes through the cast as null, so callers need no test of their own beforehand.
  return dynamic_cast<tCalibrationReport*>(stream);
}

}  // namespace nQXDMM220
