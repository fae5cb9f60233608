/*
 * Brackets one operation in a report: the constructor prints the title and indents, the destructor
 * prints the resulting code and un-indents. It keeps plain pointers, so the report, status and
 * result must outlive it.
 */
#include "log/tCalibrationReportScope.h"

#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/log/tCalibrationReport"};
constexpr int32_t kLineResult = 30;

}  // namespace

tCalibrationReportScope::tCalibrationReportScope(tCalibrationReport* report, const char* title, tStatus2& status,
                                                 int32_t* result) noexcept
    : _report(report), _status(&status), _result(result) {
  if (_report == nullptr || status.isFatal() || (_result != nullptr && *_result < 0)) return;
  _report->print("%s\n", title);
  _report->indent();
}

tCalibrationReportScope::tCalibrationReportScope(tCalibrationReport* report, const char* title,
                                                 tStatus2& status) noexcept
    : tCalibrationReportScope(report, title, status, nullptr) {}

tCalibrationReportScope::~tCalibrationReportScope() {
  if (_report == nullptr) return;
  // Worked out in a local status, so closing the section leaves the caller's status as it was.
  tStatus2 closing;
  if (_status != nullptr && _status->code != 0) closing = *_status;
  if (_result != nullptr) setCode(closing, *_result, kLineResult);
  if (_result != nullptr || _status != nullptr) {
    _report->print("Returned = 0x%08X (%d)\n", static_cast<uint32_t>(closing.code), closing.code);
  }
  release();
}

void tCalibrationReportScope::release() noexcept {
  if (_report == nullptr) return;
  _report->unindent();
  // Clearing the pointer makes a second release do nothing and, after an early release, also
  // suppresses the destructor's closing line.
  _report = nullptr;
}

}  // namespace nQXDMM220
