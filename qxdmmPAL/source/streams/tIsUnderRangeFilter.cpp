/*
 * Sits above another reading filter and judges its result against the range in which the point was
 * measured. For each point, process() gets the value from upstream, decodes the range and hardware
 * status from the same point's status word, and lets classifyLCReading() decide on a replacement
 * value, a warning and whether the status is cleared. A warning is written to the attribute at
 * once and also remembered until passReport() collects it. The filter owns its upstream and its
 * decoder, while the capabilities and engine pointers are merely borrowed.
 */
#include "streams/tIsUnderRangeFilter.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "qxivi/engine.h"
#include "streams/compensationFilters.h"
#include "streams/lcMath.h"
#include "streams/streamSupport.h"
#include "streams/tStatusExtractor.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tIsUnderRangeFilter"};
constexpr int32_t kLineDecoder = 40;
constexpr int32_t kLineWarning = 90;
// Indexes of Ivi_GetPtrToSpecialViReal64Value.
constexpr ViInt32 kSpecialNotANumber = 1;
constexpr ViInt32 kSpecialNegativeInfinity = 3;

// Falls back to the driver's own not-a-number if the IVI engine has no value for the index, so an
// unavailable minus infinity also becomes a NaN.
double special(ViInt32 which) noexcept {
  const ViReal64* value = Ivi_GetPtrToSpecialViReal64Value(which);
  return value != nullptr ? *value : notANumberReading();
}

}  // namespace

tIsUnderRangeFilter::tIsUnderRangeFilter(ViSession vi, iStreamFilter* upstream, const nQXDMMCAPS000::tDMMCaps* caps,
                                         tQXGEL* engine, uint32_t statusWordIndex,
                                         nQXMDBG100::tStatus2& status) noexcept
    : _upstream(upstream), _vi(vi), _statusWordIndex(statusWordIndex), _caps(caps), _engine(engine) {
  _decoder =
      newWithStatus<tStatusExtractor>(status, setCode, kLineDecoder, 0u, statusWordIndex, nullptr, vi, caps, engine);
}

tIsUnderRangeFilter::~tIsUnderRangeFilter() {
  delete _decoder;
  delete _upstream;
}

void tIsUnderRangeFilter::reset(nQXMDBG100::tStatus2& status) {
  // Drops a warning that was not collected, so that it cannot be reported for a later acquisition.
  _warned = false;
  if (_decoder != nullptr) _decoder->reset(status);
  if (_upstream != nullptr) _upstream->reset(status);
}

void tIsUnderRangeFilter::setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->setScaling(status, gain, offset);
}

double tIsUnderRangeFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return 0.0;
  double v = _upstream->process(words, status);
  ViInt32 function = 0;
  // The function is asked for at each point, so the verdict follows the session's current setting.
  tIVIStatusWrapper::getAttributeViInt32(_vi, "", QXDMM_ATTR_FUNCTION, 0, &function, status);
  if (status.isFatal()) return 0.0;
  double rangeValue = 0.0;
  int32_t hardwareStatus = 0;
  if (_decoder != nullptr) {
    // The words passed in must reach at least to the status word's index, since it is not checked
    // here. Without a decoder, range and hardware status both stay 0 for the classification.
    _decoder->decodeStatusWord(words[_statusWordIndex], "", &rangeValue, &hardwareStatus, nullptr, status);
  }
  // Any function other than capacitance is classified as inductance.
  const tLCFunction kind =
      function == kFunctionCapacitance ? tLCFunction::capacitance : tLCFunction::inductance;
  const tRangeVerdict verdict = classifyLCReading(kind, v, rangeValue, hardwareStatus);
  switch (verdict.replacement) {
    case tRangeReplacement::none: break;
    case tRangeReplacement::notANumber: v = special(kSpecialNotANumber); break;
    case tRangeReplacement::negativeInfinity: v = special(kSpecialNegativeInfinity); break;
    case tRangeReplacement::zero: v = 0.0; break;
  }
  if (verdict.warning != 0) {
    const ViStatus written =
        Ivi_SetAttributeViInt32(_vi, "", QXDMM_ATTR_HWSTATUS_FROM_HW, kOptionDontMarkAsSetByUser, verdict.warning);
    // Any nonzero code, warnings included, ends the step here: the reading is returned, but no
    // warning is remembered and the status is not cleared.
    if (written != 0) {
      setCode(status, written, kLineWarning);
      return v;
    }
    // A later warning overwrites an earlier one, so two flagged points before a report leave the
    // second one's code.
    _warned = true;
    _warning = verdict.warning;
  }
  // The hardware status explains the reading; a hardware error is kept for
  // the fetch to report.
  if (verdict.clearsStatus && status.code >= 0) status.clear();
  return v;
}

void tIsUnderRangeFilter::passReport(tHardwareReport& report) noexcept {
  if (!_warned) return;
  report.explained = true;
  report.explainedStatus = _warning;
  // Handing the warning over consumes it; a second call without a new flagged point leaves the
  // report untouched.
  _warned = false;
}

}  // namespace nQXDMM220
