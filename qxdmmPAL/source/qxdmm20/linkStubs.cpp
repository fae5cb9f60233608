// Link stubs: functions of parts built elsewhere that the attribute layer
// calls before they land. Each does what its part states for an idle
// session, or answers 0xBFFA0011 where there is nothing it could do; the
// parts that own them replace this file piece by piece.
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/calibrationServices.h"
#include "qxdmm20/entryPoints.h"
#include "qxrt/unitStatus.h"

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/linkStubs"};

}  // namespace

// Stub: external calibration cannot be opened yet, so there is none to close.
ViStatus qxdmm20_CloseExtCal(ViSession, ViInt32) { return nQXDMM220::kFunctionNotSupported; }

namespace nQXDMM220 {

// Stub of the calibration code's packing; the values the date fields need.
uint8_t toPackedBcd(uint8_t value) noexcept {
  if (value <= 10) return value;
  return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

// Stub: no external calibration can be open yet, so there is no image to
// write into.
void writeChangedMapF32Array(ViSession, uint32_t, uint32_t, const float*, nQXMDBG100::tStatus2& status) {
  setCode(status, kFunctionNotSupported, 43);
}

}  // namespace nQXDMM220
