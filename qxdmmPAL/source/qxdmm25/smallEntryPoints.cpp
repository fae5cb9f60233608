// The small entry points of the V22A driver: the configuration shortcut,
// the period query, the calibration records kept in the EEPROM, and the
// functions the family does not support.
#include "callback/callbacks.h"
#include "driverCommon/calibrationRecordAccess.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm25/entryPoints.h"
#include "qxivi/engine.h"
#include "qxrt/unitStatus.h"

using namespace nQXDMM220;

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/qxdmm25"};
constexpr int32_t kLineNoEngine = 40;

}  // namespace

// Only the aperture: the front end sets function, range and resolution
// itself.
ViStatus qxdmm25_ConfigureMeasurement(ViSession vi, ViInt32, ViReal64, ViReal64) {
  return writeAutomaticApertureTime(vi, "");
}

// The period of every point after the first; the function, trigger count
// and sample count are read only for their failures.
ViStatus qxdmm25_GetMeasurementPeriod(ViSession vi, ViReal64* period) {
  if (period == nullptr) return kNullPointer;
  nQXMDBG100::tStatus2 status;
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) setCode(status, kMissingObject, kLineNoEngine);
  double first = 0.0;
  double nth = 0.0;
  if (engine != nullptr) engine->getMeasurementPeriod(first, nth, status);
  ViInt32 deviceMode = 0;
  ViInt32 triggerCount = 0;
  ViInt32 sampleCount = 0;
  getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_FUNCTION, &deviceMode, nullptr, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, &triggerCount, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &sampleCount, status);
  if (status.isNotFatal()) *period = nth;
  return status.code;
}

ViStatus qxdmm25_GetCalCount(ViSession vi, ViInt32 calibrationType, ViInt32* count) {
  return readCalibrationCount(vi, calibrationType, count, setCode);
}

ViStatus qxdmm25_GetCalDateAndTime(ViSession vi, ViInt32 calibrationType, ViInt32* month, ViInt32* day, ViInt32* year,
                                   ViInt32* hour, ViInt32* minute) {
  return readCalibrationDate(vi, calibrationType, month, day, year, hour, minute, setCode);
}

ViStatus qxdmm25_GetLastCalTemp(ViSession vi, ViInt32 calibrationType, ViReal64* temperature) {
  return readCalibrationTemperature(vi, calibrationType, temperature, setCode);
}

// Writes nothing: the front end has the texts.
ViStatus qxdmm25_GetErrorMessage(ViSession, ViStatus, ViInt32, ViChar*) { return VI_SUCCESS; }

// The family has no self-calibration.
ViStatus qxdmm25_GetSelfCalSupported(ViSession, ViBoolean* supported) {
  if (supported == nullptr) return kNullPointer;
  *supported = VI_FALSE;
  return VI_SUCCESS;
}

// ---- what the family does not support

ViStatus qxdmm25_CalculateAccuracy(ViSession, ViReal64, ViReal64*, ViReal64*) { return kFunctionNotSupported; }

ViStatus qxdmm25_FetchWaveform(ViSession, ViInt32, ViInt32, ViReal64*, ViInt32*) { return kFunctionNotSupported; }

ViStatus qxdmm25_ReadWaveform(ViSession, ViInt32, ViInt32, ViReal64*, ViInt32*) { return kFunctionNotSupported; }

ViStatus qxdmm25_ConfigureWaveformAcquisition(ViSession, ViInt32, ViReal64, ViReal64, ViInt32) {
  return kFunctionNotSupported;
}

ViStatus qxdmm25_SelfCal(ViSession) { return kFunctionNotSupported; }

ViStatus qxdmm25_CalAdjustLC(ViSession, ViInt32) { return kFunctionNotSupported; }

ViStatus qxdmm25_DoCompMeasurement(ViSession, const ViInt32*, ViInt32, ViReal64*, ViReal64*) {
  return kCompensationDataNotSupported;
}
