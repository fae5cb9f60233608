/*
 * Settings that tie a primitive to the ids of its scan list, DMA controller, FIFO and trigger, and
 * to a device GUID. They can be cloned and written to or read from an object stream, where the
 * base class part comes first. The setters change nothing on a fatal status, while the getters
 * ignore the status and return the stored value.
 */
#include "qxsld/tAIControlPrimitiveSettings.h"

namespace nQXSLD110 {

tAIControlPrimitiveSettings::~tAIControlPrimitiveSettings() = default;

nQXORB100::iCloneable* tAIControlPrimitiveSettings::clone(int32_t& status) const {
  // Here and in the stream methods a negative code is an error; zero and positive codes go on.
  if (status < 0) return nullptr;
  return new (status) tAIControlPrimitiveSettings(*this);
}

// The fields must be read in exactly the order in which writeExternal writes them, since nothing
// in this code marks one U32 from the next. Members are assigned even when a read fails midway, so
// the object's content counts only if the status is not negative at the end.
void tAIControlPrimitiveSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
  _scanListID = reader.readU32(status);
  _dmaControllerID = reader.readU32(status);
  _fifoID = reader.readU32(status);
  _triggerID = reader.readU32(status);
  _deviceGUID.readExternal(reader, status);
}

void tAIControlPrimitiveSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  writer.writeU32(_scanListID, status);
  writer.writeU32(_dmaControllerID, status);
  writer.writeU32(_fifoID, status);
  writer.writeU32(_triggerID, status);
  _deviceGUID.writeExternal(writer, status);
}

const char* tAIControlPrimitiveSettings::getSupervisorClassName(nQXMDBG100::tStatus2&) const {
  return kSupervisorClassName;
}

void tAIControlPrimitiveSettings::setScanListID(uint32_t id, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _scanListID = id;
}
uint32_t tAIControlPrimitiveSettings::getScanListID(nQXMDBG100::tStatus2&) const { return _scanListID; }
void tAIControlPrimitiveSettings::setDMAControllerID(uint32_t id, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _dmaControllerID = id;
}
uint32_t tAIControlPrimitiveSettings::getDMAControllerID(nQXMDBG100::tStatus2&) const { return _dmaControllerID; }
void tAIControlPrimitiveSettings::setFIFOID(uint32_t id, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _fifoID = id;
}
uint32_t tAIControlPrimitiveSettings::getFIFOID(nQXMDBG100::tStatus2&) const { return _fifoID; }
void tAIControlPrimitiveSettings::setTriggerID(uint32_t id, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) _triggerID = id;
}
uint32_t tAIControlPrimitiveSettings::getTriggerID(nQXMDBG100::tStatus2&) const { return _triggerID; }
// Returns a reference to the member, valid as long as this object lives.
const nQXORB100::tGUID& tAIControlPrimitiveSettings::getDeviceGUID(nQXMDBG100::tStatus2&) const { return _deviceGUID; }

}  // namespace nQXSLD110

// Names the direct base, the class whose readExternal and writeExternal are called first above.
QX_DEFINE_CLASS(nQXSLD110::tAIControlPrimitiveSettings, "nQXSLD110::tAIControlPrimitiveSettings",
                nQXMRL100::tPrimitiveSettings)
