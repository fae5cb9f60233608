/*
 * Provides a small driver client that holds its own duplicate of the driver proxy and sends single
 * bytes to the device through it. initialize has to run before writeKVELByte, which reports a
 * missing resource while there is no proxy. Self test and device reset do nothing and leave the
 * status as it was, and the version and product name queries answer from constants.
 */
#include "qxsld/tG50ADriverClient.h"

#include <cstring>

#include "codes.h"
#include "framework/controlCodes.h"
#include "framework/deviceIdentity.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxrt/component.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "source/driver/tG50ADriverClient";
constexpr qxrt::tUnitStatus setCode{kSourceFile};

enum tSourceLine : int32_t {
  // Lines of the name's copy and a missing proxy: failures the unit reports
  // of its own.
  kLineNameCopy = 70,
  kLineNoProxy = 140,
};

}  // namespace

tG50ADriverClient::~tG50ADriverClient() { delete _driverProxy; }

void tG50ADriverClient::initialize(nQXMRL120::iDriverProxy& proxy, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQXMRL120::iDriverProxy* duplicate = proxy.duplicate(status);
  // Without a duplicate the previous proxy stays in place, since it is deleted only after this
  // test.
  if (duplicate == nullptr) return;
  delete _driverProxy;
  _driverProxy = duplicate;
  _deviceGUID = proxy.getDeviceGUID(status);
  nQXORB100::tString name;
  _driverProxy->getDeviceName(name, status);
  qxstd::wstring wideName;
  widenDeviceName(name, wideName, setCode, kLineNameCopy, status);
  uint32_t productNumber = 0;
  // The number is dropped when the method ends; what remains of the call is any error it puts in
  // the status.
  readConfiguredProductNumber(wideName.c_str(), _deviceGUID, productNumber, status);
}

void tG50ADriverClient::selfTest(nQXMDBG100::tStatus2&) {}

void tG50ADriverClient::deviceReset(nQXMDBG100::tStatus2&) {}

nQXORB100::tObject* tG50ADriverClient::queryInterface(const nQXORB100::tClass& cls, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  int32_t lookup = 0;
  // Only these two interfaces are answered; a query for another class gives null and sets no
  // error.
  const nQXORB100::tClass own[] = {
      nQXMRL100::iDriverClient::staticGetClass(lookup),
      nQXMXRPCServer100::iNetworkVersion::staticGetClass(lookup),
  };
  for (const nQXORB100::tClass& candidate : own) {
    if (cls == candidate) return static_cast<nQXORB100::tObject*>(this);
  }
  return nullptr;
}

void tG50ADriverClient::getCurrentNetworkVersion(tSSVersion& version, int32_t& status) const {
  if (status < 0) return;
  version = tSSVersion(kNetworkVersion);
}

// Gives the same constant as the current version, so the two queries always agree.
void tG50ADriverClient::getOldestCompatibleNetworkVersion(tSSVersion& version, int32_t& status) const {
  if (status < 0) return;
  version = tSSVersion(kNetworkVersion);
}

void tG50ADriverClient::getProductName(nQXORB100::tString& name, int32_t& status) const {
  if (status < 0) return;
  // A failed assign is reported as lack of memory, through the plain int32_t status in which
  // negative values are errors.
  if (!name.assign(kProductName, std::strlen(kProductName))) status = qxrt::kStatus2MemoryFull;
}

void tG50ADriverClient::writeKVELByte(uint8_t byte, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (_driverProxy == nullptr) {
    setCode(status, kMissingResource, kLineNoProxy);
    return;
  }
  // One U8 fills the block of size 1. It goes in as the second argument of the control call, the
  // input, and no output is asked for.
  nQXMRL100::tFixedSizeControlParameterBlock block(1, status);
  block.writeU8(byte, status);
  _driverProxy->control(kControlWriteKVELByte, &block, nullptr, status);
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tG50ADriverClient, "nQXSLD110::tG50ADriverClient", nQXMRL120::iDriverClient,
                nQXMXRPCServer100::iNetworkVersion)
