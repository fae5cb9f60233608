#pragma once
// The three attributes that read back a trigger in force as one value (the
// carriers), each over the attributes that hold the trigger: its type, where
// it has one, and its terminal text. Both family drivers' trigger callbacks
// and the plug-in's document marks use them. The carrier's installed range
// table is the board's: it lists the terminals the board has, and the
// terminal texts are checked against it too.

#include "driverCommon/qxdmmAttributes.h"
#include "qxivi/types.h"

namespace nQXDMM220 {

struct tTriggerCarrier {
  ViAttr carrier;
  ViAttr type;  // 0 for the measurement-complete destination, which always names a terminal
  ViAttr text;
};

inline constexpr tTriggerCarrier kTriggerCarriers[] = {
    {QXDMM_ATTR_TRIGGER_SOURCE, QXDMM_ATTR_TRIGGER_TYPE, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE},
    {QXDMM_ATTR_SAMPLE_TRIGGER, QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER},
    {QXDMM_ATTR_MEAS_COMPLETE_DEST, 0, QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST},
};

// The row of a carrier; null for any other attribute.
constexpr const tTriggerCarrier* triggerCarrierOf(ViAttr id) noexcept {
  for (const tTriggerCarrier& row : kTriggerCarriers) {
    if (row.carrier == id) return &row;
  }
  return nullptr;
}

// The row of a carrier's terminal text; null for any other attribute.
constexpr const tTriggerCarrier* triggerCarrierOfText(ViAttr id) noexcept {
  for (const tTriggerCarrier& row : kTriggerCarriers) {
    if (row.text == id) return &row;
  }
  return nullptr;
}

}  // namespace nQXDMM220
