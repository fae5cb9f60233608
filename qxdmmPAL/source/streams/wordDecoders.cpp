#include "streams/wordDecoders.h"

#include <bit>

namespace nQXDMM220 {

double tFloat32WordFilter::decode(uint32_t word) noexcept { return std::bit_cast<float>(word); }

double tFloat64WordFilter::process(uint32_t* words, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0.0;
  // The device sends the high half first; the host keeps the low half first.
  const uint32_t high = words[0];
  const uint32_t low = words[1];
  words[0] = low;
  words[1] = high;
  return std::bit_cast<double>((uint64_t{high} << 32) | low);
}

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
