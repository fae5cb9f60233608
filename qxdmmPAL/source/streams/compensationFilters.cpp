/*
 * Removes test-cable effects from inductance and capacitance points, as one link in a filter
 * chain. Construction loads the stored cable values that the kind needs, and these stay fixed for
 * the filter's life. For each point the upstream filter gives the raw value, two further words
 * give its resistive and reactive parts, and the corrected parts go to session attributes while
 * the corrected value is returned.
 */
#include "streams/compensationFilters.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "qxivi/engine.h"
#include "streams/streamSupport.h"
#include "streams/wordDecoders.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tCompensationFilter"};
constexpr int32_t kLineValueNotSet = 60;

// Which stored values a kind reads, in its reading order.
struct tInputs {
  bool open;
  bool shortCircuit;
};

tInputs inputsOf(tCableCompensation kind) noexcept {
  switch (kind) {
    case tCableCompensation::none: return {false, false};
    case tCableCompensation::shortSeries: return {false, true};
    case tCableCompensation::openParallel: return {true, false};
    // Both combined kinds, series and parallel, need the full set.
    default: return {true, true};
  }
}

// Reads one stored value; anything but a normal number is refused.
void readCableValue(ViSession vi, ViAttr id, double& value, nQXMDBG100::tStatus2& status) noexcept {
  tIVIStatusWrapper::getAttributeViReal64(vi, "", id, 0, &value, status);
  // A failed read keeps its own code and skips the number check.
  if (status.isFatal()) return;
  ViInt32 type = IVI_VAL_TYPE_NAN;
  if (Ivi_GetViReal64Type(value, &type) != 0 || type != IVI_VAL_TYPE_NORMAL) {
    setCode(status, kCompensationValueNotSet, kLineValueNotSet);
  }
}

}  // namespace

// Values the kind does not read stay zero; failures show only in the status.
tCompensationFilter::tCompensationFilter(tCableCompensation kind, ViSession vi, iStreamFilter* upstream,
                                         int32_t function, uint32_t valueWords, nQXMDBG100::tStatus2& status) noexcept
    : _upstream(upstream), _kind(kind), _function(function), _valueWords(valueWords), _vi(vi) {
  const tInputs inputs = inputsOf(kind);
  if (inputs.open) {
    readCableValue(vi, QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE, _cable.openSusceptance, status);
    readCableValue(vi, QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE, _cable.openConductance, status);
  }
  if (inputs.shortCircuit) {
    readCableValue(vi, QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE, _cable.shortReactance, status);
    readCableValue(vi, QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, _cable.shortResistance, status);
  }
}

tCompensationFilter::~tCompensationFilter() { delete _upstream; }

// Forwarded even on a fatal status, unlike scaling and processing.
void tCompensationFilter::reset(nQXMDBG100::tStatus2& status) {
  if (_upstream != nullptr) _upstream->reset(status);
}

void tCompensationFilter::setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->setScaling(status, gain, offset);
}

double tCompensationFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return 0.0;
  // Upstream goes first, since a decoder may reorder its value words in place.
  const double m = _upstream->process(words, status);
  // The parts sit past the value words: with two value words they are words 4 and 5, so a point
  // needs at least six.
  const tLCReading measured{m, tFloat32WordFilter::decode(words[_valueWords + 2]),
                            tFloat32WordFilter::decode(words[_valueWords + 3])};
  // Frequency is recovered from the measured value and reactance. For example, a series inductance
  // of 1 mH with X = 10 and a stored short reactance of 2 leaves X = 8, giving 0.8 mH.
  const tLCReading out = compensateCable(_kind, lcFunctionOf(_function), measured, _cable);
  tIVIStatusWrapper::setAttributeViReal64(_vi, "", QXDMM_ATTR_LC_RESISTANCE, kOptionDontMarkAsSetByUser, out.real,
                                          status);
  tIVIStatusWrapper::setAttributeViReal64(_vi, "", QXDMM_ATTR_LC_X_OR_B, kOptionDontMarkAsSetByUser, out.imaginary,
                                          status);
  return out.value;
}

}  // namespace nQXDMM220
