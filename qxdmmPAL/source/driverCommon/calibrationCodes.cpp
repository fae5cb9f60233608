// The calibration-constant codes of a configuration, as the engine works
// them out.
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "driverCommon/utility.h"
#include "gel/tQXGEL.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxrt/unitStatus.h"
#include "qxslgen/attributeIds.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/utility"};

}  // namespace

namespace {

// Being negative, it fails the range test in getCalibrationConstantCodes, so a code that could not
// be read is not taken for a real one.
constexpr int32_t kNotAvailable = -2;

using tActualStep = void (tQXGEL::*)(tQXGEL::tMeasurementInfo*, ViConstString, tQXGEL::tStatus2&);

// Runs one of the engine's actual-value steps into its first measurement
// information and reads the field back.
int32_t actualCode(ViSession vi, ViConstString channel, tActualStep step, int32_t field,
                   nQXMDBG100::tStatus2& status) {
  // With a fatal status the engine is not touched, so callers can chain these reads and test once
  // at the end.
  if (status.isFatal()) return kNotAvailable;
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) {
    setCode(status, kMissingObject, 34);
    return kNotAvailable;
  }
  nQXSLGEN300::tMeasurementInfoArray& infos = engine->getMeasurementInfoVtrRef(status);
  // An engine without measurement information gives -2 and sets no error here;
  // getCalibrationConstantCodes then turns that into kInternalDriverError.
  if (status.isFatal() || infos.empty()) return kNotAvailable;
  (engine->*step)(infos[0], channel, status);
  const int32_t code = infos[0]->getI32(field, status);
  return status.isFatal() ? kNotAvailable : code;
}

}  // namespace

// Step and field must belong together: actualCode reads back whichever field it is given, whatever
// the step worked out.
int32_t getActualModeCode(ViSession vi, ViConstString channel, nQXMDBG100::tStatus2& status) noexcept {
  return actualCode(vi, channel, &tQXGEL::actualMode, nQXSLGEN300::kMIMode, status);
}

int32_t getActualRangeCode(ViSession vi, ViConstString channel, nQXMDBG100::tStatus2& status) noexcept {
  return actualCode(vi, channel, &tQXGEL::actualRange, nQXSLGEN300::kMIRange, status);
}

int32_t getActualInputZCode(ViSession vi, ViConstString channel, nQXMDBG100::tStatus2& status) noexcept {
  return actualCode(vi, channel, &tQXGEL::actualInputZ, nQXSLGEN300::kMIInputZ, status);
}

// Works by configuring the session: function, range and input resistance are written to the
// channel, where they stay afterwards, and the engine is then asked which codes they lead to. A
// status already fatal on entry leaves the three outputs alone; a later fatal error leaves -2 in
// those that could not be read.
ViStatus getCalibrationConstantCodes(ViSession vi, ViConstString channel, ViInt32 function, int32_t& mode,
                                     int32_t& range, int32_t& inputZ, ViReal64 rangeValue, ViReal64 inputResistance,
                                     nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return status.code;
  tIVIStatusWrapper::setAttribute(vi, channel, QXDMM_ATTR_FUNCTION, 0, function, status);
  tIVIStatusWrapper::setAttribute(vi, channel, QXDMM_ATTR_RANGE, 0, rangeValue, status);
  tIVIStatusWrapper::setAttribute(vi, channel, QXDMM_ATTR_INPUT_RESISTANCE, 0, inputResistance, status);
  mode = getActualModeCode(vi, channel, status);
  range = getActualRangeCode(vi, channel, status);
  inputZ = getActualInputZCode(vi, channel, status);
  if (status.isFatal()) return status.code;
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) {
    setCode(status, kMissingObject, 71);
    return status.code;
  }
  using namespace nQXDMMCAPS000;
  // The Invalid entries are exclusive upper limits from the product's record. If the mode entry
  // were 12, modes 0 to 11 would pass, while 12 or -2 would set the error. The outputs keep their
  // codes even then.
  const bool inside = mode >= 0 && mode < caps->modeConstants[modePosition::kModeInvalid] && range >= 0 &&
                      range < caps->rangeConstants[rangePosition::kRangeInvalid] && inputZ >= 0 &&
                      inputZ < caps->impedanceConstants[impedancePosition::kImpedanceInvalid];
  if (!inside) setCode(status, kInternalDriverError, 78);
  return status.code;
}

}  // namespace nQXDMM220
