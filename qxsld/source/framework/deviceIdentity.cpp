/*
 * Looks up what identifies a device outside its proxy: its name as a wide string and its product
 * number from the hardware configuration. Both functions do nothing on a fatal status.
 */
#include "framework/deviceIdentity.h"

#include "codes.h"
#include "qxerr/tFixedStatus.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmsg/withFixedStatus.h"
#include "qxrt/component.h"
#include "qxrt/nString.h"

namespace nQXSLD110 {

void widenDeviceName(const nQXORB100::tString& name, qxstd::wstring& wide, const qxrt::tUnitStatus& unit, int32_t line,
                     nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  qxstd::string narrow;
  if (!narrow.assign(name.data(), name.size())) {
    unit(status, qxrt::kStatus2MemoryFull, line);
    return;
  }
  // The converter reports into a different status type, so its result is collected here and merged
  // into the caller's status afterwards.
  tFixedStatus conversion = tFixedStatus::make();
  nString::localeToWide(narrow, wide, conversion);
  mergeFixedStatus(conversion, status);
}

void readConfiguredProductNumber(const wchar_t* name, const nQXORB100::tGUID& device, uint32_t& productNumber,
                                 nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  nQXMHWCF100::tMHWConfiguration* configuration = nQXMHWCF100::tMHWConfiguration::initialize(name, 0, status);
  if (status.isNotFatal()) configuration->getDeviceConfiguration().getProductNumber(device, productNumber, status);
  // Closed whenever it was opened, so an error after the opening leaks nothing.
  if (configuration != nullptr) {
    // Closing gets a status of its own, so it does not start from an earlier read error; the merge
    // then brings its result to the caller.
    nQXMDBG100::tStatus2 closing;
    nQXMHWCF100::tMHWConfiguration::finalize(configuration, closing);
    status.merge(closing);
  }
}

}  // namespace nQXSLD110
