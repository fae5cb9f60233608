// Fetching points of a V22A session: through its pipeline, or range by
// range in software on a real device asked to range automatically.
#include <cstdint>

#include "driverCommon/fetchRules.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/rangeTableLookups.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/sessionStateMachine.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "driverCommon/tSubservientStatusWrapper.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm25/autorange.h"
#include "qxdmm25/sessionControl.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxrt/unitStatus.h"
#include "streams/iStreamReader.h"

namespace nQXDMM220 {

namespace {

// Pairs a status code with one of the kLine constants below. The constants are fixed labels that
// tell the failures of this unit apart, so they need not follow the position of the code.
constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/fetch"};
constexpr int32_t kLineArguments = 30;
constexpr int32_t kLineNotRunning = 40;
constexpr int32_t kLineNoPipeline = 50;
constexpr int32_t kLineTemperatureRange = 120;
constexpr int32_t kLineDeviceStatus = 140;
constexpr int32_t kLinePeriod = 201;
constexpr int32_t kLineAutoRangeFetch = 260;

// The engine control that answers the device's status word after a read.
constexpr uint32_t kControlDeviceStatusWord = 13;
// Must stay two bytes, because checkDeviceStatusWord reads the block back with a single readU16.
constexpr uint32_t kDeviceStatusWordBytes = 2;

// A temperature measurement reports the temperature range in force as the
// range it measured with: the value of the transducer's range table entry
// that holds QXDMM_ATTR_RANGE_TEMPERATURE. A failing step is recorded and
// leaves the attribute as it was.
void recordTemperatureRange(ViSession vi, nQXMDBG100::tStatus2& status) noexcept {
  ViAttr rangeAttribute = 0;
  setCode(status, getRangeAttributeForFunction(vi, "", kFunctionTemperature, &rangeAttribute), kLineTemperatureRange);
  ViReal64 temperatureRange = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE_TEMPERATURE, 0, &temperatureRange, status);
  ViInt32 command = 0;
  // The range is looked up in two steps: the attribute value selects a table entry's command, and
  // that command is turned back into the entry's own value. What gets stored is therefore a range
  // from the table, not the number that was requested.
  lookupViReal64CmdValue(vi, "", rangeAttribute, &command, nullptr, status, temperatureRange);
  ViReal64 coerced = 0.0;
  getViReal64FromCmdValue(vi, "", rangeAttribute, command, &coerced, nullptr, status);
  tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, kOptionDontMarkAsSetByUser,
                                          coerced, status);
}

// The device's status word after a read; a non-zero word turns a clean
// status into 0xBFFA4388.
void checkDeviceStatusWord(tQXGEL& engine, nQXMDBG100::tStatus2& status) noexcept {
  // After a fatal read the device is not asked, so the read's own error stays the reported one.
  if (status.isFatal()) return;
  // The query runs on its own status, so it is still made when the read left a warning. Only a
  // fatal failure of the query is merged into the caller's status; its warnings are dropped.
  nQXMDBG100::tStatus2 control;
  nQXMRL100::tFixedSizeControlParameterBlock word(kDeviceStatusWordBytes, control);
  engine.driverControl(kControlDeviceStatusWord, nullptr, &word, control);
  const uint16_t value = word.readU16(control);
  if (control.isFatal()) {
    status.merge(control);
    return;
  }
  // Testing for exactly 0 means a warning from the read also takes precedence over the device's
  // word.
  if (value != 0 && status.code == 0) setCode(status, kDeviceStatusError, kLineDeviceStatus);
}

// Declared ahead of their bodies because kDriverRoad takes their addresses.
ViStatus fetchFromStream(ViSession vi, ViInt32 maximumTime, ViInt32 count, ViReal64* readings, ViInt32* actual);
uint32_t defaultFetchTimeout(ViSession vi, ViInt32 count, nQXMDBG100::tStatus2& status);

// The measuring entry points the software auto-range drives.
constexpr tAutoRangeRoad kDriverRoad{tSubservientStatusWrapper::initiate, tSubservientStatusWrapper::internalControl,
                                     fetchFromStream, defaultFetchTimeout};

// A read made through the road gets the same state check, device status check and timeout mapping
// as a direct one. It does not touch QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, which
// qxdmm25_FetchMultiPoint updates once for the whole call.
ViStatus fetchFromStream(ViSession vi, ViInt32 maximumTime, ViInt32 count, ViReal64* readings, ViInt32* actual) {
  return qxdmm25_FetchFromStream(vi, maximumTime, count, readings, actual);
}
uint32_t defaultFetchTimeout(ViSession vi, ViInt32 count, nQXMDBG100::tStatus2& status) {
  return getDefaultFetchTimeout(vi, count, status);
}

}  // namespace

// Returns 0 on failure, so callers must test the status before using the result as a time.
uint32_t getDefaultFetchTimeout(ViSession vi, ViInt32 count, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) {
    setCode(status, kMissingObject, kLineNoPipeline);
    return 0;
  }
  double first = 0.0;
  double nth = 0.0;
  // Only the time of the first point is taken from the engine here; the spacing of the later
  // points comes from qxdmm25_GetMeasurementPeriod below.
  engine->getMeasurementPeriod(first, nth, status);
  ViReal64 period = 0.0;
  if (status.isNotFatal()) setCode(status, qxdmm25_GetMeasurementPeriod(vi, &period), kLinePeriod);
  if (status.isFatal()) return 0;
  return automaticPointBudget(first, period, count, kV22APeriodMargin);
}

// Everything that can refuse the call (arguments, session state, missing pipeline, time budget) is
// settled before the read, so a refused call takes no points from the stream.
ViStatus qxdmm25_FetchFromStream(ViSession vi, ViInt32 maximumTime, ViInt32 count, ViReal64* readings,
                                 ViInt32* actual) {
  const ViStatus invalid = checkFetchArguments(maximumTime, count, readings, actual);
  if (invalid != 0) return invalid;
  *actual = 0;
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  ViInt32 state = 0;
  ViInt32 mode = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state, status);
  if (status.isFatal()) return status.code;
  // Relies on the numeric order of the runtime states: kRuntimeCommitted itself and every lower
  // state count as not initiated.
  if (state <= static_cast<ViInt32>(tQXGEL::kRuntimeCommitted)) {
    setCode(status, kNotInitiated, kLineNotRunning);
    return status.code;
  }
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, &mode, status);
  tQXGEL* engine = getSessionQXGEL(vi);
  iStreamReader* head = sessionStreamHead(vi, status);
  // Both pointers are used without further tests below, head for the read and engine for the
  // status word, so this check has to come first.
  if (status.isNotFatal() && (engine == nullptr || head == nullptr)) setCode(status, kMissingObject, kLineNoPipeline);
  // The default is computed only on request; with an explicit maximum time, a session whose period
  // cannot be determined can still be read.
  const uint32_t automatic =
      maximumTime == kMaximumTimeAutomatic ? getDefaultFetchTimeout(vi, count, status) : 0;
  if (status.isFatal()) return status.code;
  uint32_t budget = 0;
  if (!fetchBudget(maximumTime, automatic, budget)) {
    setCode(status, kInvalidValue, kLineArguments);
    return status.code;
  }

  *actual = static_cast<ViInt32>(head->read(readings, static_cast<uint32_t>(count), budget, status));
  ViInt32 function = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &function, status);
  // Skipped after a warning as well as an error, since the code must be exactly 0. The recorded
  // range then keeps its earlier value.
  if (function == kFunctionTemperature && status.code == 0) recordTemperatureRange(vi, status);
  checkDeviceStatusWord(*engine, status);
  // Mapping comes last because the checks above work on the unmapped code.
  return mapReadTimeout(status.code);
}

}  // namespace nQXDMM220

using namespace nQXDMM220;

// Chooses the way to fetch, then keeps the acquisition's running count and stops the acquisition
// once that count completes it.
extern "C" ViStatus qxdmm25_FetchMultiPoint(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize,
                                            ViReal64* readings, ViInt32* actualPoints) {
  const ViStatus invalid = checkFetchArguments(maximumTime, arraySize, readings, actualPoints);
  if (invalid != 0) return invalid;
  *actualPoints = 0;
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  ViInt32 fetched = 0;
  ViInt32 triggerCount = 0;
  ViInt32 sampleCount = 0;
  // The counters are read before fetching, so a failure here returns while no points have been
  // taken that would go uncounted.
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, 0, &fetched, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, &triggerCount, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &sampleCount, status);
  if (status.isFatal()) return status.code;

  tQXGEL* engine = getSessionQXGEL(vi);
  // The null test must precede getIsSimulated. Without an engine the call takes the stream path,
  // which reports the error itself.
  const bool softwareRanging = isSoftwareAutoRangeActive(vi, "", status) != 0 && engine != nullptr &&
                               engine->getIsSimulated(status) == 0;
  if (status.isFatal()) return status.code;
  // One operand is widened before multiplying: 100000 triggers of 100000 samples make 10000000000
  // points, which would overflow a 32-bit product.
  const ViStatus result =
      softwareRanging
          ? fetchWithSoftwareAutoRange(vi, maximumTime, arraySize, readings, actualPoints,
                                       int64_t{triggerCount} * sampleCount, kDriverRoad)
          : qxdmm25_FetchFromStream(vi, maximumTime, arraySize, readings, actualPoints);
  // A failed result is recorded but does not return here, because the counting below must still
  // run.
  setCode(status, result, kLineAutoRangeFetch);

  // The points that came are counted also after a failed read; a finished
  // finite acquisition stops. Their failures come after the fetch's own.
  nQXMDBG100::tStatus2 bookkeeping;
  // *actualPoints was set to 0 above, so a fetch that fails before delivering anything adds
  // nothing.
  fetched = addFetched(fetched, static_cast<uint32_t>(*actualPoints));
  tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, kOptionDontMarkAsSetByUser,
                                         fetched, bookkeeping);
  if (acquisitionComplete(fetched, triggerCount, sampleCount)) {
    // Runs on the separate bookkeeping status, so an error already held from the fetch is not
    // passed into the stop.
    runSessionAction(vi, engine, tQXGEL::kControlStop, setCode, bookkeeping);
  }
  status.merge(bookkeeping);
  return status.code;
}
