#pragma once
// The three word decoders at the start of every V31x filter chain.
//
//   tFloat32WordFilter  word 0 as an IEEE-754 single
//   tFloat64WordFilter  words 0 (high half) and 1 (low half) as an IEEE-754
//                       double; the two words are swapped in place into the
//                       host's order while decoding
//   tInt16PairFilter    alternately the high and the low half of the word as
//                       a signed 16-bit sample, high half first, scaled by the
//                       waveform record's gain and offset
//
// With an error in the status each returns 0.0 and changes nothing. Every
// virtual operation is defined here, so any library may recognise a decoder
// without linking the V31x pipeline.

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "streams/iStreamFilter.h"

namespace nQXDMM220 {

class tFloat32WordFilter final : public iStreamFilter {
 public:
  void reset(nQXMDBG100::tStatus2&) override {}
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override {
    return status.isFatal() ? 0.0 : decode(words[0]);
  }
  void setScaling(nQXMDBG100::tStatus2&, double, double) override {}

  static double decode(uint32_t word) noexcept { return std::bit_cast<float>(word); }
  // Decodes word 0 of each of `points` points that lie `stride` words apart,
  // as `decode` does; points of two words (a single and the status word) go
  // four at a time.
  static void decodePoints(const uint32_t* words, uint32_t stride, uint32_t points, double* values) noexcept {
    uint32_t i = 0;
#if defined(__SSE2__)
    if (stride == 2) {
      for (; i + 4 <= points; i += 4) {
        const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(words + 2 * uint64_t{i}));
        const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(words + 2 * uint64_t{i} + 4));
        const __m128 singles = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_pd(values + i, _mm_cvtps_pd(singles));
        _mm_storeu_pd(values + i + 2, _mm_cvtps_pd(_mm_movehl_ps(singles, singles)));
      }
    }
#endif
    for (; i < points; ++i) values[i] = decode(words[uint64_t{i} * stride]);
  }
};

class tFloat64WordFilter final : public iStreamFilter {
 public:
  void reset(nQXMDBG100::tStatus2&) override {}
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override {
    if (status.isFatal()) return 0.0;
    // The device sends the high half first; the host keeps the low half first.
    const uint32_t high = words[0];
    const uint32_t low = words[1];
    words[0] = low;
    words[1] = high;
    return std::bit_cast<double>((uint64_t{high} << 32) | low);
  }
  void setScaling(nQXMDBG100::tStatus2&, double, double) override {}
};

class tInt16PairFilter final : public iStreamFilter {
 public:
  void reset(nQXMDBG100::tStatus2& status) override;
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override {
    if (status.isFatal()) return 0.0;
    const uint32_t word = *words;
    const auto sample = static_cast<int16_t>(_lowHalfNext ? (word & 0xFFFFu) : (word >> 16));
    _lowHalfNext ^= 1u;
    return sample * _gain + _offset;
  }
  void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) override;

  // The same as 2 x `pairs` process calls starting on a high half, without
  // the per-sample bookkeeping: both halves of each word, high half first.
  void decodePairs(const uint32_t* words, uint32_t pairs, double* values) const noexcept {
    for (uint32_t i = 0; i < pairs; ++i) {
      values[2 * i] = static_cast<int16_t>(words[i] >> 16) * _gain + _offset;
      values[2 * i + 1] = static_cast<int16_t>(words[i] & 0xFFFFu) * _gain + _offset;
    }
  }

  double gain() const noexcept { return _gain; }
  double offset() const noexcept { return _offset; }
  bool lowHalfNext() const noexcept { return _lowHalfNext != 0; }

 private:
  double _gain = 0.0;
  double _offset = 0.0;
  uint32_t _lowHalfNext = 0;
};

}  // namespace nQXDMM220
