/*
 * Keeps a device GUID and an identifier on top of the base settings, with copying, streaming and
 * access for both. The stream is the base's part, then the GUID, then the identifier, in either
 * direction. On a negative status clone returns null and the stream methods touch nothing; zero or
 * a positive status lets them run.
 */
#include "qxsld/tNonVolatileStoragePrimitiveSettings.h"

namespace nQXSLD110 {

tNonVolatileStoragePrimitiveSettings::~tNonVolatileStoragePrimitiveSettings() = default;

nQXORB100::iCloneable* tNonVolatileStoragePrimitiveSettings::clone(int32_t& status) const {
  if (status < 0) return nullptr;
  return new (status) tNonVolatileStoragePrimitiveSettings(*this);
}

void tNonVolatileStoragePrimitiveSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  // The base reads first because writeExternal lets it write first. A new field needs the same
  // place in both methods, or the values after it are read from the wrong position.
  nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
  _deviceGUID.readExternal(reader, status);
  _identifier.readExternal(reader, status);
}

void tNonVolatileStoragePrimitiveSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  _deviceGUID.writeExternal(writer, status);
  _identifier.writeExternal(writer, status);
}

const char* tNonVolatileStoragePrimitiveSettings::getSupervisorClassName(nQXMDBG100::tStatus2&) const {
  return kSupervisorClassName;
}

void tNonVolatileStoragePrimitiveSettings::setDeviceGUID(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2&) {
  if (&device != &_deviceGUID) _deviceGUID = device;
}
const nQXORB100::tGUID& tNonVolatileStoragePrimitiveSettings::getDeviceGUID(nQXMDBG100::tStatus2&) const {
  return _deviceGUID;
}
void tNonVolatileStoragePrimitiveSettings::setIdentifier(const nQXMRL100::tGeneralIdentifier& identifier,
                                                         nQXMDBG100::tStatus2&) {
  _identifier = identifier;
}
// The reference leads into this object: it is valid only while the object lives, and it shows the
// effect of later setIdentifier calls.
const nQXMRL100::tGeneralIdentifier& tNonVolatileStoragePrimitiveSettings::getIdentifier(nQXMDBG100::tStatus2&) const {
  return _identifier;
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tNonVolatileStoragePrimitiveSettings, "nQXSLD110::tNonVolatileStoragePrimitiveSettings",
                nQXMRL100::tPrimitiveSettings)
