#pragma once
// Driver broker: creates the driver client of a device and passes regi
// commands to a device's kernel driver.
//
// createDriverClient (identity, status):
//   1. nothing on an error status (null);
//   2. the device store's entry of the identity (kUnknownDevice when none);
//   3. the client class that the catalogue names for the device's product
//      number (kNoClientClass when none; the default catalogue is in
//      qxmrl/testing.h);
//   4. tClass::forName, newInstance, cast to nQXMRL120::iDriverClient (a
//      null instance or a failed cast: nQXORB100::kWrongClass, the instance
//      deleted again through its class);
//   5. initialize with a proxy bound to the device under its stored name; the
//      client keeps its own duplicate. When initialize fails the client is
//      deleted and null returned.
// No driver initializer runs. Both calls are recorded (qxmrl/testing.h).
// The form with a location (the text a driver proxy's getLocation gives)
// first refuses any location but nQXMRL120::kLocalLocation with
// kUnknownLocation (null), then runs as above.
//
// destroyDriverClient (the client's tObject, status) deletes the client
// through its class; it runs on an error status too, so teardown never leaks,
// and its own failures reach the status under the merge rule. Null is
// accepted.
//
// controlDriver (identity, command code, input block or null, output block or
// null, status) sends one regi command to the device's kernel driver: nothing
// on an error status; the driver's answer (qxmrl/testing.h, "Regi service")
// reaches the output block and the status.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/driverInterfaces.h"
#include "qxmrl/export.h"
#include "qxorb/tGUID.h"
#include "qxorb/tObject.h"

namespace nQXMRL120 {

class QXMRL_API tDriverBroker {
 public:
  static iDriverClient* createDriverClient(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status) noexcept;
  static iDriverClient* createDriverClient(const nQXORB100::tGUID& device, const char* location,
                                           nQXMDBG100::tStatus2& status) noexcept;
  static void destroyDriverClient(nQXORB100::tObject* client, nQXMDBG100::tStatus2& status) noexcept;
  static void controlDriver(const nQXORB100::tGUID& device, uint32_t code, nQXMRL100::iControlParameterBlock* input,
                            nQXMRL100::iControlParameterBlock* output, nQXMDBG100::tStatus2& status) noexcept;
};

}  // namespace nQXMRL120
