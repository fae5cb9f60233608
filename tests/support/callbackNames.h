/*
 * Turns the callback address an attribute holds back into text, so a test can compare it with a
 * written name. nameOf searches two lists of name and address pairs in turn, the caller's family
 * list and then a shared table it builds on each call. addressOf gives the callbacks in that table
 * the one pointer type that both lists and the searched address use. Only addresses are compared,
 * so a callback is found by its identity and not by its signature.
 */
#pragma once
// The names of callbacks by address, as the attribute-set expectation files
// write them ("-" for none): the callbacks both family drivers share, and a
// family's own given beside them.

#include <initializer_list>
#include <string>

#include "callback/callbacks.h"
#include "qxivi/engine.h"

namespace callbacknames {

// F is deduced for a callback with a single signature. For an overloaded name the caller must
// spell F out, because that pointer type is what selects the overload.
template <class F>
ViAddr addressOf(F f) {
  return reinterpret_cast<ViAddr>(f);
}

struct tNamed {
  const char* name;
  ViAddr address;
};

// An address found in both lists gets the family's name, since that list is searched first.
inline std::string nameOf(ViAddr address, std::initializer_list<tNamed> family) {
  using namespace nQXDMM220;
  if (address == nullptr) return "-";
  // Overloads for different value types are separate functions with separate addresses, so each
  // needs its own row, though the rows share one name. A shared callback without a row here is
  // reported as unnamed unless the family list has it.
  const tNamed shared[] = {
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
      {"functionCheckCallback", addressOf(functionCheckCallback)},
      {"rangeReadCallback", addressOf(rangeReadCallback)},
      {"rangeWriteCallback", addressOf(rangeWriteCallback)},
      {"rangeRangeTableCallback", addressOf(rangeRangeTableCallback)},
      {"rangeCheckCallback", addressOf(rangeCheckCallback)},
      {"resolutionAbsoluteReadCallback", addressOf(resolutionAbsoluteReadCallback)},
      {"resolutionAbsoluteWriteCallback", addressOf(resolutionAbsoluteWriteCallback)},
      {"resolutionAbsoluteCheckCallback", addressOf(resolutionAbsoluteCheckCallback)},
      {"settleTimeWriteCallback", addressOf(settleTimeWriteCallback)},
      {"realLimitsCheckCallback", addressOf(realLimitsCheckCallback)},
      {"triggerTerminalReadCallback", addressOf(triggerTerminalReadCallback)},
      {"triggerTerminalWriteCallback", addressOf(triggerTerminalWriteCallback)},
      {"triggerTerminalCheckCallback", addressOf(triggerTerminalCheckCallback)},
      {"terminalNameCheckCallback", addressOf(terminalNameCheckCallback)},
      {"rtdThermistorCoefficientReadCallback", addressOf(rtdThermistorCoefficientReadCallback)},
      {"simulateCheckCallback", addressOf(simulateCheckCallback)},
      {"dataTransferModeWriteCallback", addressOf(dataTransferModeWriteCallback)},
      {"extCalForceMeasReadCallback", addressOf(extCalForceMeasReadCallback)},
      {"extCalForceMeasWriteCallback", addressOf(extCalForceMeasWriteCallback)},
  };
  for (const tNamed& n : family) {
    if (n.address == address) return n.name;
  }
  for (const tNamed& n : shared) {
    if (n.address == address) return n.name;
  }
  // An unlisted address gives a text instead of a failure here, so the mismatch shows up in the
  // caller's comparison.
  return "unnamed callback";
}

}  // namespace callbacknames
