#pragma once
// Version of a driver client's remote-access protocol. Registered as abstract
// under "nQXMXRPCServer100::iNetworkVersion". Slots after the registry
// members and destructors: getCurrentNetworkVersion,
// getOldestCompatibleNetworkVersion, getProductName. Statuses are int32 codes.

#include <cstdint>

#include "qxdcl/export.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tObject.h"
#include "qxorb/tString.h"
#include "qxpalu/tSSVersion.h"

namespace nQXMXRPCServer100 {

class QXDCL_API iNetworkVersion : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iNetworkVersion)
 public:
  ~iNetworkVersion() override;

  virtual void getCurrentNetworkVersion(tSSVersion& version, int32_t& status) const = 0;
  virtual void getOldestCompatibleNetworkVersion(tSSVersion& version, int32_t& status) const = 0;
  virtual void getProductName(nQXORB100::tString& name, int32_t& status) const = 0;
};

}  // namespace nQXMXRPCServer100
