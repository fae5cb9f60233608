// Trigger values over their type and terminal-text attributes, their check,
// and the check of the terminal texts.
#include "callback/callbacks.h"
#include "driverCommon/commonRangeTables.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/terminalUtils.h"
#include "driverCommon/triggerCarriers.h"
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
  if (a.type != 0 &&
      (value == kTriggerSourceImmediate || value == kTriggerSourceSoftware || value == kTriggerSourceInterval)) {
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
  const ViStatus checked = Ivi_DefaultCheckCallbackViInt32(vi, channel, id, value);
  const tTriggerCarrier* carrier = triggerCarrierOf(id);
  if (checked != kInvalidValue || carrier == nullptr) return checked;
  const ViStatus held = Ivi_GetViInt32EntryFromValue(value, everyTerminalOf(*carrier), nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr);
  return held >= 0 ? kFunctionNotSupported : checked;
}

ViStatus terminalNameCheckCallback(ViSession, ViConstString, ViAttr, ViConstString value) {
  return isUsableTerminalName(value) ? VI_SUCCESS : kInvalidValue;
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
