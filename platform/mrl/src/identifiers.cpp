/*
 * Implements the identifiers, primitive settings and device description that the runtime passes
 * around, compares and serializes. The external forms use a plain integer status in which a
 * negative value means failure and turns later steps into no-ops, while the other methods check a
 * tStatus2 for a fatal state. An identifier carries its own validity flag, because its
 * constructors have no status to report a bad name through.
 */
#include <cstring>
#include <cwchar>

#include "qxmrl/codes.h"
#include "qxmrl/driverProxy.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/primitiveSettings.h"
#include "qxmrl/tStatus2DescriptionDeviceGUID.h"
#include "qxorb/tString.h"
#include "qxpalu/memory.h"
#include "state.h"

namespace nQXMRL100 {

// A default identifier is valid with an empty class name, so it can be written out.
tGeneralIdentifier::tGeneralIdentifier() noexcept : _className{}, _instance(0), _valid(true) {}

tGeneralIdentifier::tGeneralIdentifier(const nQXORB100::tGUID& device, const char* className,
                                       uint32_t instance) noexcept
    : _device(device), _className{}, _instance(instance), _valid(false) {
  if (className == nullptr) return;
  size_t length = std::strlen(className);
  // A name of exactly kMaxClassNameLength is accepted. One character more, or a null name, leaves
  // the identifier invalid with an empty name; it is not cut short.
  if (length > kMaxClassNameLength) return;
  std::memcpy(_className, className, length);
  _valid = true;
}

void tGeneralIdentifier::writeExternal(nQXORB100::iDataWriter& writer, int32_t& status) const {
  if (status < 0) return;
  // Checked before the first write, so an invalid identifier puts nothing into the stream.
  if (!_valid) {
    status = kInvalidIdentifier;
    return;
  }
  _device.writeExternal(writer, status);
  // The name goes out without its terminator. The order of device, name and instance must match
  // readExternal.
  writer.writeBlock(_className, static_cast<uint32_t>(std::strlen(_className)), status);
  writer.writeU32(_instance, status);
}

void tGeneralIdentifier::readExternal(nQXORB100::iDataReader& reader, int32_t& status) {
  if (status < 0) return;
  // Reading into locals keeps this object unchanged when the stream fails partway.
  nQXORB100::tGUID device;
  nQXORB100::tString name;
  device.readExternal(reader, status);
  reader.readString(name, status);
  uint32_t instance = reader.readU32(status);
  if (status < 0) return;
  _device = device;
  _instance = instance;
  std::memset(_className, 0, sizeof _className);
  // A zero byte inside the name is refused because strlen and strcmp would stop there: "ab", zero,
  // "c" would count as "ab". After a refusal the device and instance are already the new ones, but
  // the name is empty and the identifier invalid.
  _valid = name.size() <= kMaxClassNameLength && std::memchr(name.data(), 0, name.size()) == nullptr;
  if (!_valid) {
    status = kInvalidIdentifier;
    return;
  }
  std::memcpy(_className, name.data(), name.size());
}

// Two invalid identifiers are equal when device and instance agree, since both hold an empty name.
bool tGeneralIdentifier::operator==(const tGeneralIdentifier& other) const noexcept {
  return _device == other._device && _instance == other._instance && _valid == other._valid &&
         std::strcmp(_className, other._className) == 0;
}

tEnvironmentID::tEnvironmentID(uint32_t kind, const char* name, nQXMDBG100::tStatus2& status) noexcept : _kind(kind) {
  if (status.isFatal()) return;
  size_t length = name != nullptr ? std::strlen(name) : 0;
  // A null name is stored as an empty string, which takes one byte for the terminator.
  _name = static_cast<char*>(_memNewUsingCRT(length + 1, 0, nullptr));
  if (_name == nullptr) {
    // The line is part of what callers see of this failure.
    status.setCode(kMemoryFull, qxmrl::kComponent, "tEnvironmentID", 68);
    return;
  }
  if (length != 0) std::memcpy(_name, name, length);
  _name[length] = '\0';
}

tEnvironmentID::~tEnvironmentID() { _memDelete(_name); }

iPrimitiveSettings::~iPrimitiveSettings() = default;
tPrimitiveSettings::~tPrimitiveSettings() = default;

tPrimitiveSettings::tPrimitiveSettings(const tPrimitiveSettings& other) noexcept
    : nQXORB100::tObject(other), iPrimitiveSettings(other), _runtimePrimitiveID(other._runtimePrimitiveID) {}

tPrimitiveSettings& tPrimitiveSettings::operator=(const tPrimitiveSettings& other) noexcept {
  // Assignment carries over the primitive ID and leaves the base classes alone.
  _runtimePrimitiveID = other._runtimePrimitiveID;
  return *this;
}

void tPrimitiveSettings::setRuntimePrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  _runtimePrimitiveID = id;
}

// The status is ignored, so the ID is returned even when it is fatal.
uint32_t tPrimitiveSettings::getRuntimePrimitiveID(nQXMDBG100::tStatus2&) const { return _runtimePrimitiveID; }

void tPrimitiveSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  _runtimePrimitiveID = reader.readU32(status);
}

void tPrimitiveSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  if (status < 0) return;
  writer.writeU32(_runtimePrimitiveID, status);
}

nQXORB100::tGUID tDriverProxy::getDeviceGUID(nQXMDBG100::tStatus2& status) const noexcept {
  if (status.isFatal()) return nQXORB100::tGUID();
  return _device;
}

}  // namespace nQXMRL100

namespace nQXMRL110 {

tStatus2DescriptionDeviceGUID* tStatus2DescriptionDeviceGUID::create(const nQXORB100::tGUID& device) noexcept {
  auto* description = new tStatus2DescriptionDeviceGUID(device);
  if (description == nullptr) return nullptr;
  nQXORB100::tString text;
  int32_t status = 0;
  device.toString(text, status);
  // Zero-filled and one longer than the text limit, so the widened text stays terminated even if
  // the loop stops at the limit.
  wchar_t wide[nQXORB100::tGUID::kTextLength + 1] = {};
  for (size_t i = 0; i < text.size() && i < nQXORB100::tGUID::kTextLength; ++i) {
    wide[i] = static_cast<wchar_t>(text.data()[i]);
  }
  // A description without its device item is not handed out; the caller gets a complete one or
  // null.
  if (status < 0 || !description->addReportItem(kDeviceItem, wide)) {
    delete description;
    return nullptr;
  }
  return description;
}

tStatus2DescriptionDeviceGUID::~tStatus2DescriptionDeviceGUID() = default;

nQXMDBG100::tStatus2Description* tStatus2DescriptionDeviceGUID::clone() const noexcept {
  auto* copy = new tStatus2DescriptionDeviceGUID(_device);
  if (copy == nullptr) return nullptr;
  // The items are copied from the source, not formatted again from the GUID as in create.
  if (copy->copyItemsFrom(*this)) return copy;
  delete copy;
  return nullptr;
}

bool tStatus2DescriptionDeviceGUID::equals(const nQXMDBG100::tStatus2Description& other) const noexcept {
  // Must come before the cast, which holds only if the other object is of this type too.
  if (!tStatus2Description::equals(other)) return false;
  return static_cast<const tStatus2DescriptionDeviceGUID&>(other)._device == _device;
}

}  // namespace nQXMRL110
