#pragma once
// Finding a model's record and the resolution conversions by product number.

#include <cstdint>

#include "qxdmmcaps/tDMMCaps.h"

namespace nQXMDBG100 {
class tStatus2;
}

namespace nQXDMMCAPS000 {

// The record of a product number, null when none. The V31A records are also
// found by their product number shifted right by four bits.
tDMMCaps* findDMMCaps(int32_t deviceId) noexcept;
// The record whose product name ("QX PXI-V31A" and the like) equals the
// text with the letters A to Z folded to lower case on both sides, trying
// the V22A records (PXI, USB, PCI, PCIe), then PXI-V31A, PCI-V31A, PXI-V31B
// and PXI-V31C; null when none matches or the text is null.
tDMMCaps* findDMMCapsByName(const char* productName) noexcept;

// 0 when the status holds an error, for the ids 0, 282, 365 and 366, and for
// an unknown id. The status is never written; a null status counts as clean.
double getResolutionInDigits(uint32_t deviceId, uint32_t mode, uint32_t range, nQXMDBG100::tStatus2* status,
                             double absoluteResolution) noexcept;
double getResolutionInAbsoluteUnits(uint32_t deviceId, uint32_t mode, uint32_t range, nQXMDBG100::tStatus2* status,
                                    double digits) noexcept;

// Completes the load-time constants of the records. Each library runs it once
// while it loads; a later call changes nothing.
void initTimingConstants() noexcept;

}  // namespace nQXDMMCAPS000
