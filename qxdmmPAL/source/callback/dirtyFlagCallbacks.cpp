// Callbacks that only mark what a change invalidates.
#include "callback/callbacks.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"

namespace nQXDMM220 {

namespace {

// Takes the channel the written attribute's callback was given, so marking one channel leaves the
// flags of the others alone. The mark helpers below all go through here with VI_TRUE; these
// callbacks raise flags and never lower one.
ViStatus setFlag(ViSession vi, ViConstString channel, ViAttr flag) {
  return Ivi_SetAttributeViBoolean(vi, channel, flag, 0, VI_TRUE);
}

ViStatus markTrigger(ViSession vi, ViConstString channel) {
  return setFlag(vi, channel, QXDMM_ATTR_TRIGGER_CONFIG_DIRTY);
}

// The id of the written attribute picks the flags: QXDMM_ATTR_TRIGGER_TYPE raises the trigger flag
// and then the device flag, while an id outside the condition raises the device flag alone.
ViStatus markDevice(ViSession vi, ViConstString channel, ViAttr id) {
  tIviResult result;
  if (id == QXDMM_ATTR_TRIGGER_TYPE || id == QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE) {
    // A failure here returns before the device flag is touched, although the engine has already
    // stored the new attribute value.
    if (!result.take(markTrigger(vi, channel))) return result.code();
  }
  result.take(setFlag(vi, channel, QXDMM_ATTR_DEVICE_CONFIG_DIRTY));
  return result.code();
}

// Up to three flags in a fixed order: trigger, measurement, scan list. The first failure ends the
// sequence, so flags raised before it stay raised and the later ones keep their old state.
ViStatus markMeasurement(ViSession vi, ViConstString channel, ViAttr id) {
  tIviResult result;
  if (id == QXDMM_ATTR_SAMPLE_TRIGGER_TYPE || id == QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER) {
    if (!result.take(markTrigger(vi, channel))) return result.code();
  }
  if (!result.take(setFlag(vi, channel, QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY))) return result.code();
  result.take(setFlag(vi, channel, QXDMM_ATTR_SCANLIST_DIRTY));
  return result.code();
}

}  // namespace

// The value is unused in these overloads; they differ only in its type, to fit the engine's
// callback shape for each attribute type.
ViStatus triggerConfigDirtyWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViInt32) {
  return markTrigger(vi, channel);
}
ViStatus triggerConfigDirtyWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViConstString) {
  return markTrigger(vi, channel);
}
ViStatus triggerConfigDirtyWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViBoolean) {
  return markTrigger(vi, channel);
}

ViStatus deviceConfigDirtyWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViInt32) {
  return markDevice(vi, channel, id);
}
ViStatus deviceConfigDirtyWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViReal64) {
  return markDevice(vi, channel, id);
}
ViStatus deviceConfigDirtyWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViConstString) {
  return markDevice(vi, channel, id);
}

ViStatus measurementConfigDirtyWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViInt32) {
  return markMeasurement(vi, channel, id);
}
// rangeWriteCallback also calls this overload directly and hands on its own id, so a new range
// raises the measurement and scan list flags.
ViStatus measurementConfigDirtyWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViReal64) {
  return markMeasurement(vi, channel, id);
}
ViStatus measurementConfigDirtyWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id,
                                             ViConstString) {
  return markMeasurement(vi, channel, id);
}

// Reports success so that the engine's write completes with the value stored and no flag raised.
ViStatus ignoreWriteCallback(ViSession, ViSession, ViConstString, ViAttr, ViReal64) { return VI_SUCCESS; }

}  // namespace nQXDMM220
