/*
 * Holds the 16-bit decoder's state changes: reset zeroes the scaling and makes a high half next.
 */
#include "streams/wordDecoders.h"

namespace nQXDMM220 {

void tInt16PairFilter::reset(nQXMDBG100::tStatus2&) {
  _gain = 0.0;
  _offset = 0.0;
  _lowHalfNext = 0;
}

void tInt16PairFilter::setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) {
  if (status.isFatal()) return;
  _gain = gain;
  _offset = offset;
}

}  // namespace nQXDMM220
