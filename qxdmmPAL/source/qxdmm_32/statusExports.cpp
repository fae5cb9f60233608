// Acquisition status, software trigger, measurement period, accuracy,
// waveform acquisition, range classification of readings and the cached
// last reading. The range state of a reading is its floating-point class:
// NaN and positive infinity are over range, negative infinity under range.
#include <initializer_list>
#include <iterator>

#include "driverCommon/qxdmmCodes.h"
#include "exportFrame.h"
#include "measurementSupport.h"
#include "privateObjects.h"
#include "qxdmmPAL.h"
#include "qxivi/attributes.h"
#include "qxivi/engine.h"
#include "slotForwarding.h"
#include "statusMapping.h"

namespace qxdmmPAL {
namespace {

using S = qxdmmSublibFuncs;
namespace P = parameters;

// clang-format off
constexpr auto kReadStatus = forwardTo(&S::readStatus);
// A row without checks: forwardIn has no pointer to test and goes straight to the slot.
constexpr auto kSendSoftwareTrigger = forwardTo(&S::sendSoftwareTrigger);
constexpr auto kGetMeasurementPeriod = forwardTo(&S::getMeasurementPeriod,
    {{P::qxdmmPAL_GetMeasurementPeriod["period"], "Null address for Period"}});
// The checks pair by position with the pointer list that the export passes to forward, so both
// must keep the order multiplier, offset. A swap would name the wrong parameter in the refusal.
constexpr auto kCalculateAccuracy = forwardTo(&S::calculateAccuracy,
    {{P::qxdmmPAL_CalculateAccuracy["multiplier"], "Null address for Multiplier"},
     {P::qxdmmPAL_CalculateAccuracy["offset"], "Null address for Offset"}});
// clang-format on

// Whether the reading's class is one of `wanted`, in the frame (no slot).
ViStatus classify(tExportSession vi, ViReal64 reading, ViBoolean* answer, tParameter answerParameter,
                  std::initializer_list<ViInt32> wanted, const char* nullText) {
  // Opens a frame although no slot is called, so a null answer pointer and a failed classification
  // are reported in the same way as in the other exports.
  tExportFrame frame(vi);
  if (frame.checkPointer(answer, answerParameter, nullText)) {
    ViInt32 type = IVI_VAL_TYPE_NORMAL;
    ViStatus status = Ivi_GetViReal64Type(reading, &type);
    frame.take(status);
    bool found = false;
    // Any match suffices: positive infinity matches the over-range list {NaN, positive infinity}
    // but not the under-range list {negative infinity}.
    for (ViInt32 w : wanted) found = found || type == w;
    // Written only while the frame still runs, so a failure leaves the caller's variable as it
    // was.
    if (frame.running()) *answer = found ? VI_TRUE : VI_FALSE;
  }
  return frame.finish();
}

}  // namespace
}  // namespace qxdmmPAL

using namespace qxdmmPAL;

// Both outputs are optional. A null one is replaced by a local, so the slot gets an address to
// write to in either case; the locals outlive the call because forward returns first.
ViStatus qxdmmPAL_ReadStatus(ViSession vi, ViInt32* acquisitionBacklog, ViInt16* acquisitionStatus) noexcept {
  ViInt32 backlog = 0;
  ViInt16 state = 0;
  return forward(vi, kReadStatus, {}, acquisitionBacklog != nullptr ? acquisitionBacklog : &backlog,
                 acquisitionStatus != nullptr ? acquisitionStatus : &state);
}

ViStatus qxdmmPAL_SendSoftwareTrigger(ViSession vi) noexcept { return forward(vi, kSendSoftwareTrigger, {}); }

// `period` is passed twice: in the braces to be checked for null, then as the slot's argument.
ViStatus qxdmmPAL_GetMeasurementPeriod(ViSession vi, ViReal64* period) noexcept {
  return forward(vi, kGetMeasurementPeriod, {period}, period);
}

ViStatus qxdmmPAL_CalculateAccuracy(ViSession vi, ViReal64 reading, ViReal64* multiplier, ViReal64* offset) noexcept {
  return forward(vi, kCalculateAccuracy, {multiplier, offset}, reading, multiplier, offset);
}

ViStatus qxdmmPAL_ConfigureWaveformAcquisition(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 rate,
                                               ViInt32 points) noexcept {
  tExportFrame frame(vi, tExportFrame::kWritesSettings);
  // Not a plain forward, because a second step follows and forwardIn drops warnings. The slot's
  // status is held in `result` until settleResolutionMarks has succeeded.
  ViStatus result = frame.call(&S::configureWaveformAcquisition, function, range, rate, points);
  if (frame.running()) frame.take(settleResolutionMarks(vi));
  // The slot's warning too is recorded and returned.
  if (frame.running() && result > 0) frame.keep(result);
  return frame.finish();
}

ViStatus qxdmmPAL_IsOverRange(ViSession vi, ViReal64 reading, ViBoolean* overRange) noexcept {
  return classify(vi, reading, overRange, P::qxdmmPAL_IsOverRange["overRange"], {IVI_VAL_TYPE_NAN, IVI_VAL_TYPE_PINF},
                  "Null address for OverRange status");
}

ViStatus qxdmmPAL_IsUnderRange(ViSession vi, ViReal64 reading, ViBoolean* underRange) noexcept {
  return classify(vi, reading, underRange, P::qxdmmPAL_IsUnderRange["underRange"], {IVI_VAL_TYPE_NINF},
                  "Null address for UnderRange status");
}

ViStatus qxdmmPAL_CachedFetch(ViSession vi, ViReal64* reading) noexcept {
  tExportFrame frame(vi);
  tCachedReading cached;
  if (frame.checkPointer(reading, P::qxdmmPAL_CachedFetch["reading"], "Null address for Reading")) {
    frame.take(getFetchCache(vi, cached));
  }
  // hasReading is not consulted here; it reaches callers through qxdmmPAL_CachedReadStatus and
  // qxdmmPAL_GetLastRetrievedMeasurement.
  if (frame.running()) *reading = cached.reading;
  return frame.finish();
}

ViStatus qxdmmPAL_CachedReadStatus(ViSession vi, ViInt32* acquisitionBacklog, ViInt16* acquisitionStatus) noexcept {
  tExportFrame frame(vi);
  tCachedReading cached;
  if (frame.running()) frame.take(getFetchCache(vi, cached));
  if (frame.running()) {
    // The conversion fills both values, so locals receive them and a caller may pass null for
    // either one it does not want.
    ViInt32 backlog = 0;
    ViInt16 state = 0;
    cachedFlagToStatus(cached.hasReading, backlog, state);
    if (acquisitionBacklog != nullptr) *acquisitionBacklog = backlog;
    if (acquisitionStatus != nullptr) *acquisitionStatus = state;
  }
  return frame.finish();
}

ViStatus qxdmmPAL_GetLastRetrievedMeasurement(ViSession vi, ViInt32* acquisitionBacklog, uint64_t* changeCounter,
                                              ViReal64* reading, ViInt32* function) noexcept {
  // Checked before the session is locked.
  constexpr auto& kParameters = P::qxdmmPAL_GetLastRetrievedMeasurement;
  // checks[i] describes pointers[i], so the two arrays must list the four outputs in the same
  // order.
  const tNullCheck checks[] = {{kParameters["acquisitionBacklog"], "Null address for Acquisition Backlog"},
                               {kParameters["changeCounter"], "Null address for changeCounter"},
                               {kParameters["reading"], "Null address for reading"},
                               {kParameters["function"], "Null address for function"}};
  const void* pointers[] = {acquisitionBacklog, changeCounter, reading, function};
  for (size_t i = 0; i < std::size(checks); ++i) {
    // The first null in that order is the one reported: with changeCounter and reading both null,
    // only changeCounter is named. Returning here leaves every output untouched.
    if (pointers[i] == nullptr) return recordParameterRefusal(vi, kNullPointer, checks[i].parameter, checks[i].text);
  }
  tExportFrame frame(vi);
  tCachedReading cached;
  // One fetch of the cache supplies all four outputs, so they describe the same reading. The
  // backlog becomes 1 for any nonzero hasReading and 0 otherwise.
  if (frame.running()) frame.take(getFetchCache(vi, cached));
  if (frame.running()) {
    *acquisitionBacklog = cached.hasReading != 0 ? 1 : 0;
    *changeCounter = cached.count;
    *reading = cached.reading;
    *function = cached.function;
  }
  return frame.finish();
}
