/*
 * Passes reads through unchanged and, on the way, publishes the auxiliary values of the last whole
 * point as session attributes. It must see the words as laid out by the upstream reader: the value
 * words first, then six singles. The words, their count and the buffer pointer go on to the caller
 * untouched, so the values reach users through the attributes alone. Reads too short to hold a
 * whole point publish nothing.
 */
#include "streams/tLCExtractor.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "streams/streamSupport.h"
#include "streams/wordDecoders.h"

namespace nQXDMM220 {

namespace {


// Offsets of the LC values after the value words.
enum tLCWord : uint32_t {
  kQualityFactor = 0,
  kDissipationFactor = 1,
  kResistanceOrConductance = 2,
  kReactanceOrSusceptance = 3,
  kVoltage1 = 4,
  kVoltage3 = 5,
  // Not an offset but the number of auxiliary words, used to check that they fit inside a point.
  kLCWords = 6,
};

}  // namespace

void tLCExtractor::reset(nQXMDBG100::tStatus2& status) {
  // Words counted towards an unfinished point are forgotten, so they cannot help complete one in
  // the next acquisition.
  _partial = 0;
  if (_upstream != nullptr) _upstream->reset(status);
}

uint32_t tLCExtractor::read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) {
  if (_upstream == nullptr) return 0;
  const uint32_t n = _upstream->read(buffer, count, timeout, status);
  if (status.isFatal()) return n;
  if (!readCompletesPoint(n, _partial, _wordsPerPoint)) return n;
  // The last whole point of the read; words outside the read are never read.
  if (n < _wordsPerPoint || *buffer == nullptr || uint64_t{_valueWords} + kLCWords > _wordsPerPoint) return n;
  // With 8 words per point, 2 value words and n = 20, the last whole point is number 20 / 8 - 1 =
  // 1, so lc starts at word 8 + 2 = 10; the 4 trailing words are ignored. The check above
  // guarantees at least one whole point, so the subtraction cannot wrap.
  const uint32_t* lc = *buffer + (uint64_t{n} / _wordsPerPoint - 1) * _wordsPerPoint + _valueWords;
  const auto value = [lc](tLCWord word) { return tFloat32WordFilter::decode(lc[word]); };
  // Collects the codes of the attribute writes alone, so that a warning left by the upstream read
  // does not affect the test after them.
  nQXMDBG100::tStatus2 writes;
  tIVIStatusWrapper::setAttributeViReal64(_vi, "", QXDMM_ATTR_DISSIPATION_FACTOR, kOptionDontMarkAsSetByUser,
                                          value(kDissipationFactor), writes);
  tIVIStatusWrapper::setAttributeViReal64(_vi, "", QXDMM_ATTR_QUALITY_FACTOR, kOptionDontMarkAsSetByUser,
                                          value(kQualityFactor), writes);
  tIVIStatusWrapper::setAttributeViReal64(_vi, "", QXDMM_ATTR_LC_RESISTANCE, kOptionDontMarkAsSetByUser,
                                          value(kResistanceOrConductance), writes);
  tIVIStatusWrapper::setAttributeViReal64(_vi, "", QXDMM_ATTR_LC_X_OR_B, kOptionDontMarkAsSetByUser,
                                          value(kReactanceOrSusceptance), writes);
  tIVIStatusWrapper::setAttributeViReal64(_vi, "", QXDMM_ATTR_LC_VOLTAGE1, kOptionDontMarkAsSetByUser, value(kVoltage1),
                                          writes);
  tIVIStatusWrapper::setAttributeViReal64(_vi, "", QXDMM_ATTR_LC_VOLTAGE3, kOptionDontMarkAsSetByUser, value(kVoltage3),
                                          writes);
  status.merge(writes);
  // The count of partial words starts over only after fully clean writes; even a warning keeps it.
  if (writes.code == 0) _partial = 0;
  return n;
}

void tLCExtractor::getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return;
  // The available count needs no scaling, since read() hands on as many words as it receives.
  _upstream->getAcqStatus(state, available, status);
}

}  // namespace nQXDMM220
