// Trigger values over their type and terminal-text attributes, their check,
// and the check of the terminal texts.
#include <cstdio>

#include "callback/callbacks.h"
#include "driverCommon/commonRangeTables.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/settingLimit.h"
#include "driverCommon/terminalUtils.h"
#include "driverCommon/triggerCarriers.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/codes.h"
#include "qxstd/String.h"

namespace nQXDMM220 {

namespace {

// Texts are read through a buffer of this size, which holds every text the
// check below lets through.
constexpr ViInt32 kTextBufferSize = 256;
static_assert(kTextBufferSize == kLongestTerminalName + 1);
// A software or interval source is written to the type attribute as it is.
static_assert(kTriggerTypeSoftware == kTriggerSourceSoftware && kTriggerTypeInterval == kTriggerSourceInterval);

// The table of a PXI model, which holds every terminal of the family.
IviRangeTable* everyTerminalOf(const tTriggerCarrier& a) {
  switch (a.carrier) {
    case QXDMM_ATTR_TRIGGER_SOURCE:
      return &commonTables::kTriggerSourcePxi;
    case QXDMM_ATTR_SAMPLE_TRIGGER:
      return &commonTables::kSampleTriggerPxi;
    default:
      return &commonTables::kMeasCompleteDestPxi;
  }
}

// A trigger with a type of its own, which no terminal text names.
bool hasTypeOfItsOwn(ViInt32 value) {
  return value == kTriggerSourceImmediate || value == kTriggerSourceSoftware || value == kTriggerSourceInterval;
}

constexpr tRemedy kTerminalNotOnBoard{
    "kDriverTerminalNotOnBoard",
    "The board has no such terminal: only other board kinds of the model have this trigger line. Set a terminal "
    "this board has."};

// 0 when the board's table of the carrier holds `value`, 0xBFFA0011 for a
// terminal of the family that the board lacks, the table's refusal for any
// other value.
ViStatus boardTakes(ViSession vi, ViConstString channel, const tTriggerCarrier& carrier, ViInt32 value) {
  const ViStatus checked = Ivi_DefaultCheckCallbackViInt32(vi, channel, carrier.carrier, value);
  if (checked != kInvalidValue) return checked;
  const ViStatus held = Ivi_GetViInt32EntryFromValue(value, everyTerminalOf(carrier), nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr);
  return held >= 0 ? kFunctionNotSupported : checked;
}

// The refusal of a terminal the board lacks: the attribute as it was set,
// and what to change.
ViStatus refuseNotOnBoard(ViSession vi, const tSettingValue& setting) {
  recordSettingRefusal(vi, kFunctionNotSupported, {.setting = setting, .remedy = &kTerminalNotOnBoard});
  return kFunctionNotSupported;
}

ViStatus readTerminalValue(ViSession vi, ViConstString channel, ViAttr text, ViInt32* value) {
  ViChar buffer[kTextBufferSize] = {};
  const ViStatus r = Ivi_GetAttributeViString(vi, channel, text, 0, kTextBufferSize, buffer);
  if (r < 0) return r;
  *value = terminalValueFromName(buffer);
  return r;
}

}  // namespace

ViStatus triggerTerminalWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViInt32 value) {
  const tTriggerCarrier* carrier = triggerCarrierOf(id);
  if (carrier == nullptr) return kInternalDriverError;
  const tTriggerCarrier& a = *carrier;
  tIviResult result;
  // The type and the text are written without the user's mark: the mark is
  // the carrier's, and a reset of the carrier writes through here too.
  // The trigger sources with a type of their own (software and interval are
  // their own type); any other source is a terminal.
  if (a.type != 0 && hasTypeOfItsOwn(value)) {
    const ViInt32 type = value == kTriggerSourceImmediate ? kTriggerTypeImmediate : value;
    if (!result.take(Ivi_SetAttributeViInt32(vi, channel, a.type, kOptionDontMarkAsSetByUser, type))) {
      return result.code();
    }
    result.take(Ivi_SetAttributeViString(vi, channel, a.text, kOptionDontMarkAsSetByUser, ""));
    return result.code();
  }
  nQXMDBG100::tStatus2 status;
  qxstd::string name;
  terminalNameFromValue(name, vi, value, id, status);
  if (!result.take(status.code)) return result.code();
  if (a.type != 0 &&
      !result.take(Ivi_SetAttributeViInt32(vi, channel, a.type, kOptionDontMarkAsSetByUser, kTriggerTypeTerminal))) {
    return result.code();
  }
  result.take(Ivi_SetAttributeViString(vi, channel, a.text, kOptionDontMarkAsSetByUser, name.c_str()));
  return result.code();
}

ViStatus triggerTerminalCheckCallback(ViSession vi, ViConstString channel, ViAttr id, ViInt32 value) {
  const tTriggerCarrier* carrier = triggerCarrierOf(id);
  if (carrier == nullptr) return Ivi_DefaultCheckCallbackViInt32(vi, channel, id, value);
  const ViStatus taken = boardTakes(vi, channel, *carrier, value);
  if (taken != kFunctionNotSupported) return taken;
  // The value with the board's name of its terminal; a name that cannot be
  // had leaves the value alone.
  nQXMDBG100::tStatus2 status;
  qxstd::string name;
  terminalNameFromValue(name, vi, value, id, status);
  char shown[kTextBufferSize + 16] = "";
  if (status.isFatal() || name.empty()) {
    std::snprintf(shown, sizeof shown, "%d", static_cast<int>(value));
  } else {
    std::snprintf(shown, sizeof shown, "%d (%s)", static_cast<int>(value), name.c_str());
  }
  return refuseNotOnBoard(vi, {id, static_cast<double>(value), shown});
}

ViStatus terminalNameCheckCallback(ViSession vi, ViConstString channel, ViAttr id, ViConstString value) {
  if (!isUsableTerminalName(value)) return kInvalidValue;
  const tTriggerCarrier* carrier = triggerCarrierOfText(id);
  const ViInt32 terminal = terminalValueFromName(value);
  // A name the driver does not know may be a line of the device's own: it is
  // kept, and its carrier reads no terminal.
  if (carrier == nullptr || terminal == kNoTerminal) return VI_SUCCESS;
  if (hasTypeOfItsOwn(terminal)) return kInvalidValue;
  const ViStatus taken = boardTakes(vi, channel, *carrier, terminal);
  return taken == kFunctionNotSupported ? refuseNotOnBoard(vi, {id, 0.0, value}) : taken;
}

ViStatus triggerTerminalReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViInt32* value) {
  const tTriggerCarrier* carrier = triggerCarrierOf(id);
  if (carrier == nullptr) return kInternalDriverError;
  const tTriggerCarrier& a = *carrier;
  if (a.type == 0) return readTerminalValue(vi, channel, a.text, value);
  ViInt32 type = 0;
  const ViStatus r = Ivi_GetAttributeViInt32(vi, channel, a.type, 0, &type);
  if (r < 0) return r;
  switch (type) {
    case kTriggerTypeImmediate:
      *value = kTriggerSourceImmediate;
      return r;
    case kTriggerTypeSoftware:
    case kTriggerTypeInterval:
      *value = type;
      return r;
    case kTriggerTypeTerminal: {
      const ViStatus t = readTerminalValue(vi, channel, a.text, value);
      return t != 0 ? t : r;
    }
    default:
      return kInternalDriverError;
  }
}

}  // namespace nQXDMM220
