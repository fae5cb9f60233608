#pragma once
// The error-reporting service: a readable report of a status.
//
// The report has one line per item, in this order:
//   "Code: <code>"              (debug mode: "Code: <code> (0x<hex>)")
//   "Component: <component>"
//   "File: <file>"
//   "Line: <line>"
//   "Description: <text>"       only when the status has a description
// Debug mode puts the line "Debug report" before them. A JSON description is
// shown as its text; report items as "<key>=<value>" joined by "; ".

#include <cstdint>
#include <string>

#include "qxmdbg/tStatus2.h"
#include "qxmerc/export.h"

namespace nQXMERC100 {

class QXMERC_API tErrorReporter {
 public:
  tErrorReporter() noexcept = default;

  // 1 switches to the debug form, 0 back.
  void setDebugMode(int32_t mode) noexcept { _debugMode = mode; }
  int32_t getDebugMode() const noexcept { return _debugMode; }

  // Replaces `report` with the report of `status`. `reserved` must be null.
  // Memory shortage leaves `report` empty.
  void createErrorReport(const nQXMDBG100::tStatus2& status, const void* reserved, std::wstring& report) const noexcept;

 private:
  int32_t _debugMode = 0;
};

}  // namespace nQXMERC100
