/*
 * Turns a requested aperture into the one the hardware runs and a count of units.
 * getActualApertureTime coerces the request through the session's stored range table, keeps a
 * short result as it is and rounds a longer one up to whole units, within a longest aperture.
 * getSamplesPerReading reads the aperture attribute, brings power-line cycles back to seconds and
 * takes its count from the same rounding. Both return at once on a fatal status.
 */
#include "qxdmm25/tV22AAttributeActualValue.h"

#include <algorithm>
#include <cmath>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

using namespace nQXDMMCAPS000;

constexpr qxrt::tUnitStatus setCode{kApertureSourceFile};

// ceil(x) as a count; x is at least 0 here.
uint64_t countOf(double x) noexcept { return static_cast<uint64_t>(std::ceil(x)); }

}  // namespace

void getActualApertureTime(ViSession vi, double& seconds, uint32_t& count, const tDMMCaps* caps,
                           nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (caps == nullptr) return setCode(status, kMissingObject, 33);
  IviRangeTablePtr table = nullptr;
  if (Ivi_GetStoredRangeTablePtr(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, &table) < 0 || table == nullptr) {
    return setCode(status, kInternalDriverError, 37);
  }
  ViReal64 coerced = 0.0;
  if (Ivi_GetViReal64EntryFromValue(seconds, table, nullptr, nullptr, &coerced, nullptr, nullptr, nullptr) < 0 ||
      coerced == 0.0) {
    return setCode(status, kInternalDriverError, 42);
  }
  const double* constants = caps->deviceInfo->familyConstants;
  const double k = constants[apertureConstantPosition::kToleranceFactor];
  const double u = constants[apertureConstantPosition::kLongApertureUnit];
  const double t2 = constants[apertureConstantPosition::kMediumAperture];
  // The negative automatic marker also leaves here, before the unit arithmetic, since countOf
  // can't take a value below 0.
  if (coerced <= k * t2) {
    seconds = coerced;
    count = 1;
    return;
  }
  // Whole units, each allowed the tolerance, up to the longest aperture.
  const double tolerance = (k - 1) * u;
  const double longest = caps->doubleConstants2[timingPosition::kLongestAperture];
  const uint64_t most = countOf((longest - tolerance) / u);
  // Counts from the request, not the coerced value. With u = 0.02 and k = 1.01, for illustration,
  // the tolerance is 0.0002: 0.0401 s gives 1.995, so 2 units, while 0.0403 s gives 2.005, so 3
  // units or 0.06 s.
  const uint64_t n = std::min(most, countOf((seconds - tolerance) / u));
  seconds = static_cast<double>(n) * u;
  count = static_cast<uint32_t>(n);
}

uint32_t getSamplesPerReading(ViSession vi, ViConstString channel, const tDMMCaps* caps,
                              nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return 0;
  ViReal64 aperture = 0.0;
  ViInt32 units = 0;
  tIVIStatusWrapper::getAttributeViReal64(vi, channel, QXDMM_ATTR_APERTURE_TIME, 0, &aperture, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, channel, QXDMM_ATTR_APERTURE_TIME_UNITS, 0, &units, status);
  if (units == kAperturePowerLineCycles) {
    ViReal64 powerLine = 0.0;
    tIVIStatusWrapper::getAttributeViReal64(vi, channel, QXDMM_ATTR_POWERLINE_FREQ, 0, &powerLine, status);
    // After a failed read powerLine may still be 0; the division is skipped, and the fatal status
    // makes the next call do nothing.
    if (status.isNotFatal()) aperture /= powerLine;
  }
  uint32_t count = 0;
  getActualApertureTime(vi, aperture, count, caps, status);
  return status.isFatal() ? 0 : count;
}

}  // namespace nQXDMM220
