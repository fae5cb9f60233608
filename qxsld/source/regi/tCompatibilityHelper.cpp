/*
 * Compares the marshal version a driver reports with the inclusive range kOldestMarshalVersion to
 * kNewestMarshalVersion and, outside it, puts an error on the status. The error code is set first;
 * then a description is filled with two texts and three numbers and attached as the last step, so
 * a failure while building it still leaves the code in place.
 */
#include "qxsld/tCompatibilityHelper.h"

#include <cstring>

#include "codes.h"
#include "qxerr/tFixedStatus.h"
#include "qxmdbg/tStatus2Description.h"
#include "qxmsg/withFixedStatus.h"
#include "qxrt/component.h"
#include "qxrt/nString.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"

namespace nQXSLD110 {

namespace {

constexpr qxrt::tUnitStatus setCode{"includes/qxregimx_proxy/tCompatibilityHelper"};
constexpr int32_t kLineIncompatible = 100;

constexpr const char* kTooOld = "Installed driver is too old for installed regi";
constexpr const char* kTooNew = "Installed driver is too new for installed regi";
constexpr const char* kVersionName = "driverRegiMarshalVersion";

// Adds the text as wide text; a conversion failure reaches the status under
// the merge rule with the converter's source.
void addText(nQXMDBG100::tStatus2Description& description, int32_t key, const char* text,
             nQXMDBG100::tStatus2& status) noexcept {
  qxstd::string narrow;
  // When the copy cannot be made, the item is left out without an error of its own; the status
  // already carries the incompatibility code.
  if (!narrow.assign(text, std::strlen(text))) return;
  qxstd::wstring wide;
  tFixedStatus conversion = tFixedStatus::make();
  nString::localeToWide(narrow, wide, conversion);
  // Any nonzero code, a positive one too, drops the item.
  if (conversion.code != 0) return mergeFixedStatus(conversion, status);
  description.addReportItem(key, wide.c_str());
}

void addNumber(nQXMDBG100::tStatus2Description& description, int32_t key, int32_t value) noexcept {
  description.addReportItem(key, &value, 1);
}

}  // namespace

void checkDriverCompatibility(uint32_t version, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (version >= kOldestMarshalVersion && version <= kNewestMarshalVersion) return;
  setCode(status, kDriverIncompatible, kLineIncompatible);
  auto* description = new nQXMDBG100::tStatus2Description();
  if (description == nullptr) return;
  // The range check has already returned for versions inside it, so a version that is not below
  // the oldest must be above the newest.
  addText(*description, kItemCompatibilityText, version < kOldestMarshalVersion ? kTooOld : kTooNew, status);
  addText(*description, kItemVersionName, kVersionName, status);
  addNumber(*description, kItemDriverVersion, static_cast<int32_t>(version));
  addNumber(*description, kItemOldestVersion, static_cast<int32_t>(kOldestMarshalVersion));
  addNumber(*description, kItemNewestVersion, static_cast<int32_t>(kNewestMarshalVersion));
  status.setDescription(description);
}

}  // namespace nQXSLD110
