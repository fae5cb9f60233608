/*
 * Converts between digits and absolute resolution for the model behind a session. Each conversion
 * rejects a null output before it touches the session, then reads the product number and passes it
 * with the function, range and value to the capability library. One fresh status runs through both
 * steps and supplies the returned code, and on an error the caller's output keeps its former
 * value.
 */
#include "driverCommon/resolution.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "driverCommon/utility.h"
#include "qxdmmcaps/lookups.h"
#include "qxivi/codes.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/utility"};
// The digits the capability library answers when it has no resolution.
constexpr double kNoDigits = -1.0;
constexpr int32_t kDigitsCompared = 5;

// Gives 0 when the read stores nothing. The callers go on without a check, because the same status
// goes to the capability library and guards the output.
int32_t readProductNumber(ViSession vi, nQXMDBG100::tStatus2& status) {
  ViInt32 product = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, &product, status);
  return product;
}

}  // namespace

ViStatus qxDMM_GetResolutionInDigits(ViUInt32 vi, uint32_t function, uint32_t range, ViReal64 absoluteResolution,
                                     ViReal64* digits) {
  if (digits == nullptr) return kNullPointer;
  nQXMDBG100::tStatus2 status;
  const int32_t product = readProductNumber(vi, status);
  const double r = nQXDMMCAPS000::getResolutionInDigits(static_cast<uint32_t>(product), function, range, &status,
                                                        absoluteResolution);
  // The library's answer of -1 is an ordinary number, so it has to become an error here, before
  // the assignment below could hand it out as a digit count.
  if (status.isNotFatal() && compareAtDigits(kDigitsCompared, r, kNoDigits).order == 0) {
    setCode(status, kResolutionNotConvertible, 36);
  }
  if (status.isNotFatal()) *digits = r;
  return status.code;
}

ViStatus qxDMM_GetResolutionInAbsoluteUnits(ViUInt32 vi, uint32_t function, uint32_t range, ViReal64 digits,
                                            ViReal64* absoluteResolution) {
  if (absoluteResolution == nullptr) return kNullPointer;
  nQXMDBG100::tStatus2 status;
  const int32_t product = readProductNumber(vi, status);
  const double r = nQXDMMCAPS000::getResolutionInAbsoluteUnits(static_cast<uint32_t>(product), function, range,
                                                               &status, digits);
  if (status.isNotFatal()) *absoluteResolution = r;
  return status.code;
}

}  // namespace nQXDMM220
