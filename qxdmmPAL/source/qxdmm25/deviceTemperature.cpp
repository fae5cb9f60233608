// The device temperature: one ordinary measurement of the internal
// temperature function over the user's configuration, which comes back on
// every path.
#include <span>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIRestoreState.h"
#include "driverCommon/tSubservientStatusWrapper.h"
#include "driverCommon/temporaryConfiguration.h"
#include "gel/tQXGEL.h"
#include "log/tCalibrationReport.h"
#include "log/tCalibrationReportScope.h"
#include "qxdmm25/sessionControl.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/deviceTemperature"};
constexpr int32_t kLineFetch = 60;

// Budget (ms) of the one point.
constexpr ViInt32 kTemperatureFetchTime = 10000;

constexpr ViAttr kTexts[] = {
    QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE,
    QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER,
    QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST,
};

constexpr tInt32Setting kInt32s[] = {
    {QXDMM_ATTR_OPERATION_MODE, kOperationMultimeter},
    {QXDMM_ATTR_FUNCTION, kFunctionDeviceTemperature},
    {QXDMM_ATTR_READING_RATE, -1},
    {QXDMM_ATTR_TRIGGER_TYPE, kTriggerTypeImmediate},
    {QXDMM_ATTR_SAMPLE_COUNT, 1},
    {QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, kTriggerTypeImmediate},
    {QXDMM_ATTR_TRIGGER_COUNT, 1},
    {QXDMM_ATTR_APERTURE_TIME_UNITS, kApertureSeconds},
    {QXDMM_ATTR_AUTO_ZERO, -1},
    {QXDMM_ATTR_BUFFER_SIZE, -1},
    {QXDMM_ATTR_NUMBER_OF_AVERAGES, -1},
};

// The settle time is read through the timing read, which answers an
// automatic time as the number it stands for; the stored value follows it,
// saved as the user left it and restored after it, so an automatic settle
// time stays automatic.
constexpr tReal64Setting kReal64s[] = {
    {QXDMM_ATTR_RESOLUTION_DIGITS, 5.5},
    {QXDMM_ATTR_TRIGGER_DELAY, -1.0},
    {QXDMM_ATTR_APERTURE_TIME, -1.0},
    {QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, -1.0},
    {QXDMM_ATTR_SETTLE_TIME, -1.0},
    {QXDMM_ATTR_SETTLE_TIME_USED, -1.0},
};

// The function's write sets the input resistance.
constexpr ViAttr kFollowers[] = {QXDMM_ATTR_INPUT_RESISTANCE};

constexpr tTemporaryConfiguration kDeviceTemperatureConfiguration{kTexts, kInt32s, kReal64s, kFollowers};

}  // namespace

}  // namespace nQXDMM220

using namespace nQXDMM220;

extern "C" ViStatus qxdmm25_GetDevTemp(ViSession vi, ViConstString, ViReal64* temperature) {
  if (temperature == nullptr) return kNullPointer;
  nQXMDBG100::tStatus2 status;
  tQXGEL* engine = getSessionQXGEL(vi);
  tCalibrationReport* report = calibrationReportOf(engine != nullptr ? engine->getAuxiliaryStream() : nullptr);
  tCalibrationReportScope section(report, "qxdmm25_GetDevTemp()", status);
  tIVIRestoreState saved(0, 1);
  // Every attribute is saved before any is set, so each keeps the user's
  // value.
  applyTemporaryConfiguration(vi, kDeviceTemperatureConfiguration, saved, status);
  tSubservientStatusWrapper::initiate(vi, status);
  ViReal64 value = 0.0;
  ViInt32 points = 0;
  if (status.isNotFatal()) setCode(status, qxdmm25_FetchMultiPoint(vi, kTemperatureFetchTime, 1, &value, &points), kLineFetch);
  const bool measured = status.isNotFatal();
  if (measured) *temperature = value;
  // The user's configuration comes back whatever happened above.
  nQXMDBG100::tStatus2 restored;
  saved.restoreAll(restored);
  status.merge(restored);
  if (measured && report != nullptr) {
    report->printTime(status);
    report->print("Temperature = %1.9e\n", value);
  }
  return status.code;
}
