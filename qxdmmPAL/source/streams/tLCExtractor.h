#pragma once
// Copies the six auxiliary values of the last inductance/capacitance point of
// every read into the attributes that report them: quality factor,
// dissipation factor, resistance (or conductance), reactance (or
// susceptance), voltage 1 and voltage 3, the singles after the value words.

#include "qxivi/types.h"
#include "streams/tUpstreamOwner.h"

namespace nQXDMM220 {

class tLCExtractor final : public tUpstreamOwner<iStreamWordReader> {
 public:
  tLCExtractor(uint32_t wordsPerPoint, uint32_t valueWords, iStreamWordReader* upstream, ViSession vi) noexcept
      : tUpstreamOwner(upstream), _wordsPerPoint(wordsPerPoint), _valueWords(valueWords), _vi(vi) {}

  void reset(nQXMDBG100::tStatus2& status) override;
  uint32_t read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override;
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) override;

  uint32_t wordsPerPoint() const noexcept { return _wordsPerPoint; }
  uint32_t valueWords() const noexcept { return _valueWords; }

 private:
  uint32_t _wordsPerPoint;
  uint32_t _valueWords;
  uint32_t _partial = 0;
  ViSession _vi;
};

}  // namespace nQXDMM220
