/*
 * Holds the settings of a trigger primitive: a device GUID, an identifier and the latch value. The
 * stream methods and clone do not test the status on entry; the stream methods pass it on to the
 * base and to each field in turn. The setters do test it and change nothing once it is fatal,
 * while the getters answer in any case.
 */
#include "qxsld/tTriggerPrimitiveSettings.h"

#include "codes.h"

namespace nQXSLD110 {

tTriggerPrimitiveSettings::~tTriggerPrimitiveSettings() = default;

nQXORB100::iCloneable* tTriggerPrimitiveSettings::clone(int32_t& status) const {
  auto* copy = new tTriggerPrimitiveSettings(*this);
  // The memory code is set only if the status holds no error yet, so an earlier failure keeps its
  // own code.
  if (copy == nullptr && status >= 0) status = qxrt::kStatus2MemoryFull;
  return copy;
}

void tTriggerPrimitiveSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
  _deviceGUID.readExternal(reader, status);
  _identifier.readExternal(reader, status);
  // The latch value comes last, after the GUID and the identifier, just as writeExternal puts it
  // out.
  _latchTrigger = reader.readU32(status);
}

void tTriggerPrimitiveSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  _deviceGUID.writeExternal(writer, status);
  _identifier.writeExternal(writer, status);
  writer.writeU32(_latchTrigger, status);
}

const char* tTriggerPrimitiveSettings::getSupervisorClassName(nQXMDBG100::tStatus2&) const {
  return kSupervisorClassName;
}

void tTriggerPrimitiveSettings::setLatchTrigger(uint32_t latchTrigger, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _latchTrigger = latchTrigger;
}
uint32_t tTriggerPrimitiveSettings::getLatchTrigger(nQXMDBG100::tStatus2&) const { return _latchTrigger; }
void tTriggerPrimitiveSettings::setDeviceGUID(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status) {
  // Two conditions guard the field: a fatal status leaves it unchanged, and a reference obtained
  // from getDeviceGUID is not assigned to itself.
  if (status.isNotFatal() && &device != &_deviceGUID) _deviceGUID = device;
}
const nQXORB100::tGUID& tTriggerPrimitiveSettings::getDeviceGUID(nQXMDBG100::tStatus2&) const { return _deviceGUID; }
void tTriggerPrimitiveSettings::setIdentifier(const nQXMRL100::tGeneralIdentifier& identifier,
                                              nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _identifier = identifier;
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tTriggerPrimitiveSettings, "nQXSLD110::tTriggerPrimitiveSettings",
                nQXMRL100::tPrimitiveSettings)
