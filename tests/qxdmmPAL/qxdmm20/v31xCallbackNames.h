#pragma once
// The names of the V31x driver's callbacks by address, as the expectation
// files write them ("-" for none).

#include <string>

#include "callback/callbacks.h"
#include "qxdmm20/v31xCallbacks.h"
#include "qxivi/engine.h"

namespace {

template <class F>
ViAddr addressOf(F f) {
  return reinterpret_cast<ViAddr>(f);
}

inline std::string callbackName(ViAddr address) {
  using namespace nQXDMM220;
  if (address == nullptr) return "-";
  struct Named {
    const char* name;
    ViAddr address;
  };
  const Named names[] = {
      {"triggerConfigDirtyWriteCallback", addressOf<WriteAttrViInt32_CallbackPtr>(triggerConfigDirtyWriteCallback)},
      {"triggerConfigDirtyWriteCallback", addressOf<WriteAttrViString_CallbackPtr>(triggerConfigDirtyWriteCallback)},
      {"triggerConfigDirtyWriteCallback", addressOf<WriteAttrViBoolean_CallbackPtr>(triggerConfigDirtyWriteCallback)},
      {"deviceConfigDirtyWriteCallback", addressOf<WriteAttrViInt32_CallbackPtr>(deviceConfigDirtyWriteCallback)},
      {"deviceConfigDirtyWriteCallback", addressOf<WriteAttrViReal64_CallbackPtr>(deviceConfigDirtyWriteCallback)},
      {"deviceConfigDirtyWriteCallback", addressOf<WriteAttrViString_CallbackPtr>(deviceConfigDirtyWriteCallback)},
      {"measurementConfigDirtyWriteCallback",
       addressOf<WriteAttrViInt32_CallbackPtr>(measurementConfigDirtyWriteCallback)},
      {"measurementConfigDirtyWriteCallback",
       addressOf<WriteAttrViReal64_CallbackPtr>(measurementConfigDirtyWriteCallback)},
      {"measurementConfigDirtyWriteCallback",
       addressOf<WriteAttrViString_CallbackPtr>(measurementConfigDirtyWriteCallback)},
      {"ignoreWriteCallback", addressOf(ignoreWriteCallback)},
      {"functionCoerceCallback", addressOf(functionCoerceCallback)},
      {"rangeReadCallback", addressOf(rangeReadCallback)},
      {"rangeWriteCallback", addressOf(rangeWriteCallback)},
      {"rangeRangeTableCallback", addressOf(rangeRangeTableCallback)},
      {"resolutionAbsoluteReadCallback", addressOf(resolutionAbsoluteReadCallback)},
      {"resolutionAbsoluteWriteCallback", addressOf(resolutionAbsoluteWriteCallback)},
      {"settleTimeWriteCallback", addressOf(settleTimeWriteCallback)},
      {"triggerTerminalReadCallback", addressOf(triggerTerminalReadCallback)},
      {"triggerTerminalWriteCallback", addressOf(triggerTerminalWriteCallback)},
      {"rtdThermistorCoefficientReadCallback", addressOf(rtdThermistorCoefficientReadCallback)},
      {"simulateCheckCallback", addressOf(simulateCheckCallback)},
      {"dataTransferModeWriteCallback", addressOf(dataTransferModeWriteCallback)},
      {"extCalForceMeasReadCallback", addressOf(extCalForceMeasReadCallback)},
      {"extCalForceMeasWriteCallback", addressOf(extCalForceMeasWriteCallback)},
      {"functionWriteCallback", addressOf(functionWriteCallback)},
      {"operationModeWriteCallback", addressOf(operationModeWriteCallback)},
      {"autoRangeValueReadCallback", addressOf(autoRangeValueReadCallback)},
      {"freqVoltageAutoRangeValueReadCallback", addressOf(freqVoltageAutoRangeValueReadCallback)},
      {"freqVoltageRangeCoerceCallback", addressOf(freqVoltageRangeCoerceCallback)},
      {"inputResistanceReadCallback", addressOf(inputResistanceReadCallback)},
      {"inputResistanceCheckCallback", addressOf(inputResistanceCheckCallback)},
      {"inputResistanceCheckCallbackV31B", addressOf(inputResistanceCheckCallbackV31B)},
      {"apertureTimeWriteCallback", addressOf(apertureTimeWriteCallback)},
      {"timeAttributeReadCallback", addressOf(timeAttributeReadCallback)},
      {"waveformRateCoerceCallback", addressOf(waveformRateCoerceCallback)},
      {"waveformRateWriteCallback", addressOf(waveformRateWriteCallback)},
      {"resolutionDigitsRangeTableCallback", addressOf(resolutionDigitsRangeTableCallback)},
  };
  for (const Named& n : names) {
    if (n.address == address) return n.name;
  }
  return "unnamed callback";
}

}  // namespace
