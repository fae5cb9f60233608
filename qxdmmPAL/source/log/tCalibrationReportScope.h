#pragma once
// A titled, indented section of a calibration report for one operation: it
// opens with the title and closes with the status the operation returned.
// A null report makes every operation do nothing.

#include <cstdint>

#include "log/tCalibrationReport.h"

namespace nQXDMM220 {

class tCalibrationReportScope {
 public:
  using tStatus2 = nQXMDBG100::tStatus2;

  // Prints "<title>\n" and indents when the report exists, the caller's
  // status holds no error and the result code (when given) is not negative.
  tCalibrationReportScope(tCalibrationReport* report, const char* title, tStatus2& status, int32_t* result) noexcept;
  tCalibrationReportScope(tCalibrationReport* report, const char* title, tStatus2& status) noexcept;
  // Prints "Returned = 0x%08X (%d)\n" with the caller's status, or the result
  // code when it is non-zero and no error comes before it, then un-indents
  // once.
  ~tCalibrationReportScope();
  tCalibrationReportScope(const tCalibrationReportScope&) = delete;
  tCalibrationReportScope& operator=(const tCalibrationReportScope&) = delete;

  // Un-indents the report once and forgets it; nothing without one.
  void release() noexcept;

 private:
  tCalibrationReport* _report;
  tStatus2* _status;
  int32_t* _result;
};

}  // namespace nQXDMM220
