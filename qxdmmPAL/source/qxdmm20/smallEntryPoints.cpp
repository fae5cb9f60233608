// The small entry points: configuration shortcuts, status and period
// queries, self-test, device temperature, waveform configuration and the
// calibration records kept in the EEPROM.
#include <cstring>

#include "callback/callbacks.h"
#include "driverCommon/calibrationRecordAccess.h"
#include "driverCommon/fetchRules.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/selfTestReport.h"
#include "driverCommon/tIVIRestoreState.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/calibrationServices.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/moduleHooks.h"
#include "qxdmm20/sessionControl.h"
#include "qxdmm20/temperatureConfiguration.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/codes.h"
#include "qxivi/engine.h"
#include "qxmsg/messageLookup.h"
#include "qxstd/String.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/qxdmm20"};
// Fixed position values recorded with an error to tell its origin; they do not follow the code
// when it moves.
constexpr int32_t kLineNoEngine = 40;
constexpr int32_t kLineAutomaticAperture = 78;
constexpr int32_t kLineNoSelfTestRoutine = 300;

// Records the missing engine unless the status already holds a fatal error, which is kept. Callers
// have to test the pointer as well as the status, because an engine can come back alongside an
// earlier error.
tQXGEL* engineOf(ViSession vi, nQXMDBG100::tStatus2& status) noexcept {
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr && status.isNotFatal()) setCode(status, kMissingObject, kLineNoEngine);
  return engine;
}

// Applies the temperature configuration, measures, and puts the user's configuration back. When
// the configuration cannot be applied nothing is measured and the caller's temperature is not
// written here.
void measureDeviceTemperature(ViSession vi, ViReal64* temperature, nQXMDBG100::tStatus2& status) noexcept {
  tIVIRestoreState saved(0, 1);
  applyTemperatureConfiguration(vi, saved, status);
  if (status.isNotFatal()) SelfCal_GetCurrentCalTemp(vi, *temperature, status);
  // The user's configuration comes back whatever happened above, also after
  // a set refused halfway (a refused save leaves nothing saved to write),
  // on a status of its own so that an earlier error cannot skip it.
  nQXMDBG100::tStatus2 restored;
  saved.restoreAll(restored);
  status.merge(restored);
}

// The function as its write checks it once the waveform mode has installed
// the waveform function table, which it has not yet: a function the model
// lacks is unsupported.
ViStatus checkWaveformFunction(ViSession vi, ViInt32 function) noexcept {
  ViAddr table = nullptr;
  const ViStatus read = Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_FUNCTION_WAVEFORM, 0, &table);
  if (read < 0) return read;
  if (table == nullptr) return kMissingObject;
  // Only the presence of the function matters, so no details of the entry are asked for.
  const ViStatus found = Ivi_GetViInt32EntryFromValue(function, static_cast<IviRangeTablePtr>(table), nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  // A function that was found, or a lookup that failed for another reason, is returned as it is.
  // Just the not-found case is split further, into a function the model lacks and a value that is
  // invalid in waveform mode.
  if (found != kInvalidValue) return found;
  return modelLacksFunction(vi, "", function) ? kFunctionNotSupported : found;
}

}  // namespace

}  // namespace nQXDMM220

using namespace nQXDMM220;

// The capability record is fetched before anything is written, so a session without one is refused
// unchanged.
extern "C" ViStatus qxdmm20_ConfigureMeasurement(ViSession vi, ViInt32, ViReal64, ViReal64) {
  nQXMDBG100::tStatus2 status;
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) return kMissingObject;
  setCode(status, writeAutomaticApertureTime(vi, ""), kLineAutomaticAperture);
  tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_DATA_PROCESSING_TYPE, kOptionDontMarkAsSetByUser,
                                         caps->constantsJ[1], status);
  return status.code;
}

// Accuracy is not offered for these devices; neither output is written.
extern "C" ViStatus qxdmm20_CalculateAccuracy(ViSession, ViReal64, ViReal64*, ViReal64*) {
  return kFunctionNotSupported;
}

extern "C" ViStatus qxdmm20_GetErrorMessage(ViSession, ViStatus, ViInt32, ViChar*) { return 0; }

extern "C" ViStatus qxdmm20_SendSoftwareTrigger(ViSession vi) {
  nQXMDBG100::tStatus2 status;
  ViInt32 state = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state, status);
  // A trigger for a session that is not running is dropped without an error: the returned status
  // is that of the state read.
  if (status.isFatal() || state != tQXGEL::kRuntimeRunning) return status.code;
  tQXGEL* engine = engineOf(vi, status);
  if (engine != nullptr) engine->sendSoftwareTrigger(status);
  return status.code;
}

// Both outputs are written together or, on a fatal status, not at all.
extern "C" ViStatus qxdmm20_ReadStatus(ViSession vi, ViInt32* backlog, ViInt16* acquisitionStatus) {
  if (backlog == nullptr || acquisitionStatus == nullptr) return kNullPointer;
  nQXMDBG100::tStatus2 status;
  ViInt32 state = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state, status);
  if (status.isFatal()) return status.code;
  // Below the committed state there is no acquisition to ask about, so the engine is not called.
  if (state < static_cast<ViInt32>(tQXGEL::kRuntimeCommitted)) {
    *backlog = 0;
    *acquisitionStatus = kNoAcquisition;
    return status.code;
  }
  tQXGEL* engine = engineOf(vi, status);
  int16_t word = 0;
  uint32_t count = 0;
  if (engine != nullptr) engine->getAcqStatus(word, count, status);
  if (status.isFatal()) return status.code;
  // Zero in the status word means still running, except in the committed state, which counts as
  // finished whatever the word says. A committed session with word 0 and 5 readings waiting thus
  // reports kFinishedWithBacklog.
  if (state != tQXGEL::kRuntimeCommitted && word == 0) {
    *acquisitionStatus = kAcquisitionRunning;
  } else {
    *acquisitionStatus = count != 0 ? kFinishedWithBacklog : kFinishedNoBacklog;
  }
  *backlog = static_cast<ViInt32>(count);
  return status.code;
}

// Collects the engine's first and following periods and the counts, and leaves the arithmetic to
// measurementPeriod. The period is written even when a read failed, so the caller must look at the
// returned status before using it.
extern "C" ViStatus qxdmm20_GetMeasurementPeriod(ViSession vi, ViReal64* period) {
  if (period == nullptr) return kNullPointer;
  nQXMDBG100::tStatus2 status;
  tQXGEL* engine = engineOf(vi, status);
  double first = 0.0;
  double nth = 0.0;
  if (engine != nullptr) engine->getMeasurementPeriod(first, nth, status);
  ViInt32 deviceMode = 0;
  ViInt32 triggerCount = 0;
  ViInt32 sampleCount = 0;
  // The command value of the function is the device mode, the form the capability record is asked
  // with below.
  getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_FUNCTION, &deviceMode, nullptr, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, &triggerCount, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &sampleCount, status);
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  // The mode is used only when the reads before it succeeded, since it would otherwise still be
  // its initial 0.
  const bool lcMode =
      status.isNotFatal() && caps != nullptr && caps->usesCableCompensation(static_cast<uint32_t>(deviceMode), 0, 0);
  // Outside the LC modes one average stands for none.
  ViInt32 averages = 1;
  if (lcMode) tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 0, &averages,
                                                     status);
  *period = measurementPeriod(first, nth, lcMode, averages, triggerCount, sampleCount);
  return status.code;
}

// Runs the engine's self-test, then the analog routine chosen by the session's index, and reports
// both as one result. The session is unreserved beforehand and reset afterwards, so its
// configuration does not outlast the call.
extern "C" ViStatus qxdmm20_self_test(ViSession vi, ViInt16* result, ViChar* message) {
  if (result == nullptr || message == nullptr) return kNullPointer;
  // The whole message size is cleared, so the caller's buffer must hold at least
  // kSelfTestMessageSize characters.
  std::memset(message, 0, kSelfTestMessageSize);
  *result = 0;
  nQXMDBG100::tStatus2 status;
  tQXGEL* engine = engineOf(vi, status);
  // Unreserving also stops and uncommits a running session, so the test does not begin in the
  // middle of an acquisition.
  sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
  char collected[kSelfTestMessageSize] = {};
  int16_t code = 0;
  if (engine != nullptr) engine->selfTest(code, collected, status);
  ViInt32 index = -1;
  const ViStatus indexRead = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_SELFTEST_INDEX, 0, &index);
  // Without the index no analog routine can be chosen; the engine's code is still handed out
  // beside the read error.
  if (indexRead < 0) {
    *result = code;
    return indexRead;
  }
  // A negative index stands for no analog routine, and a simulated session has no hardware to run
  // one on.
  if (index >= 0 && !Ivi_Simulating(vi)) {
    // Starts from the engine's code, so a routine that leaves its result alone does not hide an
    // earlier failure.
    ViInt16 analogResult = code;
    const tAnalogSelfTest routine = analogSelfTestRoutine(index);
    if (routine == nullptr) {
      // The error is noted but the function goes on, so the report and the closing reset still
      // take place.
      setCode(status, kFunctionNotSupported, kLineNoSelfTestRoutine);
    } else {
      routine(vi, analogResult, collected, status);
    }
    code = analogResult;
  }
  reportSelfTest(vi, code, collected, result, message, setCode, status);
  // Done before the reset, while the status still describes the test alone.
  recordDescribedFailure(vi, status);
  // The closing reset's failure is not returned, so it is not recorded.
  nQXMDBG100::tStatus2 discarded;
  resetOnStatus(vi, discarded);
  return status.code;
}

extern "C" ViStatus qxdmm20_GetDevTemp(ViSession vi, ViConstString, ViReal64* temperature) {
  if (temperature == nullptr) return kNullPointer;
  nQXMDBG100::tStatus2 status;
  measureDeviceTemperature(vi, temperature, status);
  return status.code;
}

// Works in stages: fetch the parameter names, check the four values, switch to waveform mode, then
// write the values. Negative codes are failures; positive ones are warnings and do not stop it.
extern "C" ViStatus qxdmm20_ConfigureWaveformAcquisition(ViSession vi, ViInt32 function, ViReal64 range,
                                                         ViReal64 rate, ViInt32 points) {
  qxstd::string texts[4];
  const int32_t ids[4] = {kMessageFunction, kMessageRange, kMessageWaveformRate, kMessageWaveformPoints};
  // The names are fetched first so that refuse can name the parameter without a lookup that might
  // itself fail.
  for (int i = 0; i < 4; ++i) {
    const int32_t looked = getLocalizedMessage(vi, ids[i], texts[i]);
    if (looked != 0) {
      Ivi_SetErrorInfo(vi, VI_FALSE, looked, 0, nullptr);
      return looked;
    }
  }
  // Parameter positions 2 to 5 of the entry point. Every value is checked as
  // its write would check it in waveform mode before the mode or any value
  // is written, so that a refused value leaves the session as it was.
  const auto refuse = [&](int index, ViStatus code) {
    // Index 0, the function, becomes position 2 and index 3, the points, position 5; the session
    // handle is position 1.
    Ivi_SetErrorInfo(vi, VI_FALSE, code, Ivi_ParamPositionError(index + 2), texts[index].c_str());
    return code;
  };
  const auto checkArgument = [&](int index) -> ViStatus {
    switch (index) {
      case 0: return checkWaveformFunction(vi, function);
      // Judged under the requested function, because the session still holds the old one at this
      // point.
      case 1: return checkRangeUnderFunction(vi, "", function, range);
      case 2: return Ivi_CheckAttributeViReal64(vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, rate);
      default:
        // Not a single point, no waveform.
        if (points < 1) return kWaveformPointsInvalid;
        return Ivi_CheckAttributeViInt32(vi, "", QXDMM_ATTR_WAVEFORM_POINTS, 0, points);
    }
  };
  // Stops at the first refused value, with the session's settings not yet written.
  for (int i = 0; i < 4; ++i) {
    const ViStatus checked = checkArgument(i);
    if (checked < 0) return refuse(i, checked);
  }
  // The mode has to come first: its write installs the waveform function table that the function
  // is then looked up in, and resets the data type that the rate's write chooses.
  const ViStatus result = Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, kOperationWaveform);
  if (result < 0) {
    Ivi_SetErrorInfo(vi, VI_FALSE, result, 0, nullptr);
    return result;
  }
  // Set in this order; the first failing set ends the sequence.
  const auto setArgument = [&](int index) -> ViStatus {
    switch (index) {
      case 0: return Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, function);
      case 1: return Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, range);
      case 2: return Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, rate);
      default: return Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_WAVEFORM_POINTS, 0, points);
    }
  };
  for (int i = 0; i < 4; ++i) {
    const ViStatus set = setArgument(i);
    // A failure here leaves the mode and the values already written in place; just the checks
    // above come before any change.
    if (set < 0) return refuse(i, set);
  }
  // This is the status of the mode write, so a warning from one of the four value writes is not
  // passed on.
  return result;
}

// This query and the two below share their reading code with other callers and pass setCode, so
// that errors are recorded under this unit's name.
extern "C" ViStatus qxdmm20_GetCalCount(ViSession vi, ViInt32 calibrationType, ViInt32* count) {
  return readCalibrationCount(vi, calibrationType, count, setCode);
}

extern "C" ViStatus qxdmm20_GetCalDateAndTime(ViSession vi, ViInt32 calibrationType, ViInt32* month, ViInt32* day,
                                              ViInt32* year, ViInt32* hour, ViInt32* minute) {
  return readCalibrationDate(vi, calibrationType, month, day, year, hour, minute, setCode);
}

extern "C" ViStatus qxdmm20_GetLastCalTemp(ViSession vi, ViInt32 calibrationType, ViReal64* temperature) {
  return readCalibrationTemperature(vi, calibrationType, temperature, setCode);
}
