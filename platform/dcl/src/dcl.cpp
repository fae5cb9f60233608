/*
 * Implements the memory handling of attribute values and the holder that owns one, and registers
 * two driver-client interfaces.
 */
#include "qxdcl/iDeviceAttributes.h"
#include "qxdcl/iNetworkVersion.h"
#include "qxdcl/tValue.h"
#include "qxpalu/memory.h"

namespace nQXAVL100 {

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, which is what lets clone report short memory.
void* iValue::operator new(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void iValue::operator delete(void* p) noexcept { _memDelete(p); }
iValue::~iValue() = default;

tAttributeValue::~tAttributeValue() { delete _value; }

void tAttributeValue::assign(const iValue& value, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // Cloned before the old value is deleted: a failure keeps the old value, and `value` may be the
  // held one itself.
  iValue* copy = value.clone();
  if (copy == nullptr) {
    status.setCode(-50352, "qxdclu", "tAttributeValue", __LINE__);
    return;
  }
  delete _value;
  _value = copy;
}

void tAttributeValue::clear() noexcept {
  delete _value;
  _value = nullptr;
}

}  // namespace nQXAVL100

namespace nQXDCL100 {
iDeviceAttributes::~iDeviceAttributes() = default;
}  // namespace nQXDCL100

namespace nQXMXRPCServer100 {
iNetworkVersion::~iNetworkVersion() = default;
}  // namespace nQXMXRPCServer100

QXORB_DEFINE_INTERFACE(nQXDCL100::iDeviceAttributes, "nQXDCL100::iDeviceAttributes", nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXMXRPCServer100::iNetworkVersion, "nQXMXRPCServer100::iNetworkVersion", nQXORB100::tObject)
