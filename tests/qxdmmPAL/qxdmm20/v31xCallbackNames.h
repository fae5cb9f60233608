/*
 * Pairs each listed callback's address with its identifier as text and passes the pairs to the
 * shared lookup in callbackNames.h. The unnamed namespace gives every including source file its
 * own copy.
 */
#pragma once
// The names of the V31x driver's callbacks by address, as the expectation
// files write them ("-" for none).

#include <string>

#include "callbackNames.h"
#include "qxdmm20/v31xCallbacks.h"

namespace {

using callbacknames::addressOf;

// The using directive stays inside the function, so including this header does not spill the
// driver's names into a test.
inline std::string callbackName(ViAddr address) {
  using namespace nQXDMM220;
  // Each string must repeat its function's identifier exactly, and the V31B check has its own row
  // so it stays distinguishable from the common one.
  return callbacknames::nameOf(address, {
      {"functionWriteCallback", addressOf(functionWriteCallback)},
      {"operationModeWriteCallback", addressOf(operationModeWriteCallback)},
      {"autoRangeValueReadCallback", addressOf(autoRangeValueReadCallback)},
      {"freqVoltageAutoRangeValueReadCallback", addressOf(freqVoltageAutoRangeValueReadCallback)},
      {"freqVoltageRangeCoerceCallback", addressOf(freqVoltageRangeCoerceCallback)},
      {"inputResistanceReadCallback", addressOf(inputResistanceReadCallback)},
      {"inputResistanceCheckCallback", addressOf(inputResistanceCheckCallback)},
      {"inputResistanceCheckCallbackV31B", addressOf(inputResistanceCheckCallbackV31B)},
      {"apertureTimeWriteCallback", addressOf(apertureTimeWriteCallback)},
      {"apertureTimeCheckCallback", addressOf(apertureTimeCheckCallback)},
      {"timeAttributeReadCallback", addressOf(timeAttributeReadCallback)},
      {"waveformRateCoerceCallback", addressOf(waveformRateCoerceCallback)},
      {"waveformRateWriteCallback", addressOf(waveformRateWriteCallback)},
      {"resolutionDigitsRangeTableCallback", addressOf(resolutionDigitsRangeTableCallback)},
  });
}

}  // namespace
