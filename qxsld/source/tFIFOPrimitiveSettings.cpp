/*
 * Holds the settings of a FIFO primitive and offers them through copying, streaming and plain
 * accessors. clone duplicates the whole object, while writeExternal and readExternal handle the
 * base's part first and then the four fields kept here, in one fixed order. Those three do nothing
 * on a negative status, whereas the setters store their value whatever the status holds.
 */
#include "qxsld/tFIFOPrimitiveSettings.h"

namespace nQXSLD110 {

tFIFOPrimitiveSettings::~tFIFOPrimitiveSettings() = default;

nQXORB100::iCloneable* tFIFOPrimitiveSettings::clone(int32_t& status) const {
  if (status < 0) return nullptr;
  return new (status) tFIFOPrimitiveSettings(*this);
}

void tFIFOPrimitiveSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
  // Values are told apart by position alone, so this order must match writeExternal; with the
  // first two swapped, a trip point would load as the transfer mode.
  _tripPoint = reader.readU32(status);
  _transferMode = static_cast<tTransferMode>(reader.readU32(status));
  _deviceGUID.readExternal(reader, status);
  _identifier.readExternal(reader, status);
}

void tFIFOPrimitiveSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  writer.writeU32(_tripPoint, status);
  writer.writeU32(_transferMode, status);
  _deviceGUID.writeExternal(writer, status);
  _identifier.writeExternal(writer, status);
}

const char* tFIFOPrimitiveSettings::getSupervisorClassName(nQXMDBG100::tStatus2&) const { return kSupervisorClassName; }

void tFIFOPrimitiveSettings::setTripPoint(uint32_t tripPoint, nQXMDBG100::tStatus2&) { _tripPoint = tripPoint; }
void tFIFOPrimitiveSettings::setTransferMode(tTransferMode mode, nQXMDBG100::tStatus2&) { _transferMode = mode; }
void tFIFOPrimitiveSettings::setDeviceGUID(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2&) {
  // getDeviceGUID returns a reference to this very field, so a caller can hand the field back to
  // itself; that assignment is skipped.
  if (&device != &_deviceGUID) _deviceGUID = device;
}
const nQXORB100::tGUID& tFIFOPrimitiveSettings::getDeviceGUID(nQXMDBG100::tStatus2&) const { return _deviceGUID; }
void tFIFOPrimitiveSettings::setIdentifier(const nQXMRL100::tGeneralIdentifier& identifier, nQXMDBG100::tStatus2&) {
  _identifier = identifier;
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tFIFOPrimitiveSettings, "nQXSLD110::tFIFOPrimitiveSettings", nQXMRL100::tPrimitiveSettings)
