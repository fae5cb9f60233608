#pragma once
// Cable compensation of inductance and capacitance readings: removes the
// test cable's open-circuit admittance and/or short-circuit impedance, which
// the user measured and stored, from each point. The stored values are read
// once, at construction; a value that is not a normal number (unset values
// are NaN) gives 0xBFFA401E there. Each point writes the compensated
// resistive and reactive parts (or conductance and susceptance) to the
// attributes that report them. The kind (lcMath.h) names the model and the
// stored values: short-circuit impedance in the series model, open-circuit
// admittance in the parallel model, or both in either.

#include "driverCommon/qxdmmValues.h"
#include "qxivi/types.h"
#include "streams/iStreamFilter.h"
#include "streams/lcMath.h"

namespace nQXDMM220 {

class tCompensationFilter final : public iStreamFilter {
 public:
  // Takes ownership of `upstream`.
  tCompensationFilter(tCableCompensation kind, ViSession vi, iStreamFilter* upstream, int32_t function,
                      uint32_t valueWords, nQXMDBG100::tStatus2& status) noexcept;
  ~tCompensationFilter() override;
  tCompensationFilter(const tCompensationFilter&) = delete;
  tCompensationFilter& operator=(const tCompensationFilter&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;
  void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) override;

  iStreamFilter* upstream() const noexcept { return _upstream; }
  const tCableCompensationValues& cable() const noexcept { return _cable; }

 private:
  iStreamFilter* _upstream;
  tCableCompensation _kind;
  tCableCompensationValues _cable{};
  int32_t _function;
  uint32_t _valueWords;
  ViSession _vi;
};

inline tLCFunction lcFunctionOf(int32_t function) noexcept {
  if (function == kFunctionCapacitance) return tLCFunction::capacitance;
  if (function == kFunctionInductance) return tLCFunction::inductance;
  return tLCFunction::other;
}

}  // namespace nQXDMM220
