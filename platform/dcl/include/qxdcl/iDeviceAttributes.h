#pragma once
// Device attributes of a driver client. Registered as abstract under
// "nQXDCL100::iDeviceAttributes". One slot after the registry members and
// destructors: getDeviceAttribute.

#include <cstdint>

#include "qxdcl/export.h"
#include "qxdcl/tValue.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tObject.h"

namespace nQXDCL100 {

class QXDCL_API iDeviceAttributes : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iDeviceAttributes)
 public:
  ~iDeviceAttributes() override;

  // Fills `value` with the attribute; `selector` qualifies the attribute for
  // implementations that need it.
  virtual void getDeviceAttribute(uint32_t attributeID, uint32_t selector, nQXAVL100::tAttributeValue& value,
                                  nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXDCL100
