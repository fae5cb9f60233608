#include "documentMarks.h"

#include "driverCommon/qxdmmValues.h"
#include "driverCommon/triggerCarriers.h"
#include "qxivi/engine.h"

namespace qxdmmPAL {

namespace {

bool setByUser(ViSession vi, ViConstString channel, ViAttr id) {
  return id != 0 && Ivi_AttributeWasSetByUser(vi, channel, id) == VI_TRUE;
}

// The carrier's value names the trigger in force: the board's table of the
// carrier holds it, so an import writes it back as it is, and it names no
// terminal only where the text names none (an unknown terminal reads as none
// too). The table is asked without the carrier's check, which records the
// refusal of a set.
bool namesTriggerInForce(ViSession vi, ViConstString channel, const nQXDMM220::tTriggerCarrier& trigger) {
  ViInt32 value = 0;
  if (Ivi_GetAttributeViInt32(vi, channel, trigger.carrier, kOptionDirectUserCall, &value) < 0 ||
      Ivi_DefaultCheckCallbackViInt32(vi, channel, trigger.carrier, value) < 0) {
    return false;
  }
  // The size of an empty text with its NUL.
  constexpr ViStatus kEmptyText = 1;
  return value != kNoTerminal ||
         Ivi_GetAttributeViString(vi, channel, trigger.text, kOptionNone, 0, nullptr) == kEmptyText;
}

}  // namespace

ViBoolean countsAsSetByUser(ViSession vi, ViConstString channel, ViAttr id) noexcept {
  const nQXDMM220::tTriggerCarrier* trigger = nQXDMM220::triggerCarrierOf(id);
  if (trigger == nullptr) return Ivi_AttributeWasSetByUser(vi, channel, id);
  const bool set = setByUser(vi, channel, trigger->carrier) || setByUser(vi, channel, trigger->type) ||
                   setByUser(vi, channel, trigger->text);
  return set ? VI_TRUE : VI_FALSE;
}

ViBoolean documentCarries(ViSession vi, ViConstString channel, ViAttr id) noexcept {
  if (countsAsSetByUser(vi, channel, id) == VI_FALSE) return VI_FALSE;
  const nQXDMM220::tTriggerCarrier* trigger = nQXDMM220::triggerCarrierOf(id);
  return trigger == nullptr || namesTriggerInForce(vi, channel, *trigger) ? VI_TRUE : VI_FALSE;
}

}  // namespace qxdmmPAL
