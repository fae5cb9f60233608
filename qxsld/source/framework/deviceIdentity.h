#pragma once
// What the driver clients learn of their device from its proxy and the
// hardware configuration.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxorb/tGUID.h"
#include "qxorb/tString.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"

namespace nQXSLD110 {

// The device name a proxy reports, widened in the current locale: the form
// the hardware configuration finds devices by. Nothing on an error status. A
// name that cannot be copied for the conversion gives -50352 at the calling
// unit's `line`; a failed conversion reaches the status with the converter's
// own source.
void widenDeviceName(const nQXORB100::tString& name, qxstd::wstring& wide, const qxrt::tUnitStatus& unit, int32_t line,
                     nQXMDBG100::tStatus2& status) noexcept;

// Opens the hardware configuration of the named device, reads the product
// number of `device` from it and closes it again; closing reports under the
// merge rule. Nothing on an error status.
void readConfiguredProductNumber(const wchar_t* name, const nQXORB100::tGUID& device, uint32_t& productNumber,
                                 nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXSLD110
