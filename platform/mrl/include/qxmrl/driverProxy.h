#pragma once
// Driver proxies: a handle on one device's kernel driver.
//
// Every proxy of an identity reaches the same simulated device (see
// qxmrl/testing.h). A control call on an error status does nothing and is not
// recorded. Otherwise it is recorded with its input bytes and answered:
//   - a code the device's driver does not know fails with
//     kUnsupportedControl; it knows 0 to 12, 14 to 18, 21 to 24, 5000
//     and 5004;
//   - a scripted reply for the code, when the test set one (its output bytes
//     are written to the output block, then its code is set in the status);
//   - code 24 writes the device's simulation mark from the device store
//     (1 simulated, 0 not or unknown) as I32 into a 4-byte output block;
//   - the downloads 5000 and 5004 take an input block of U32 length and that
//     many bytes; the recording keeps the decoded payload, and any other
//     layout fails with kMalformedOperation;
//   - any other code succeeds and writes nothing, so a fixed output block
//     reads as zeros (11, unscripted, answers a 4-byte block of 0).
// An output block too small for the reply fails with kBlockOverflow.
// Proxies are allocated through the platform allocator; `delete` frees them.
//
// The bound driver proxy is the framework's own proxy of a device: one per
// device, owned by the framework and alive as long as the framework's entry
// of the device (see qxmrl/testing.h; qxmrl_test::reset forgets both). It is not counted among
// the live proxies and its deletion is not recorded; users never delete it.
//
// The location text names where a device's configuration store, driver
// clients and runtimes are reached. This framework has one location,
// kLocalLocation: the broker's and the runtime factory's forms that take a
// location refuse any other with kUnknownLocation (the store takes any URL).

#include <cstddef>
#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/export.h"
#include "qxorb/tGUID.h"
#include "qxorb/tString.h"

namespace qxmrl {
struct tBoundProxies;
}  // namespace qxmrl

namespace nQXMRL120 {

inline constexpr char kLocalLocation[] = "qxmrl://localhost";

class QXMRL_API iDriverProxy {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  virtual ~iDriverProxy();
  // A new proxy of the same device, owned by the caller. Null on an error
  // status, and with kMemoryFull when memory is short.
  virtual iDriverProxy* duplicate(nQXMDBG100::tStatus2& status) const = 0;
  // Returns the status code after the call.
  virtual int32_t control(uint32_t code, nQXMRL100::iControlParameterBlock* input,
                          nQXMRL100::iControlParameterBlock* output, nQXMDBG100::tStatus2& status) = 0;
  // The nil identity on an error status.
  virtual nQXORB100::tGUID getDeviceGUID(nQXMDBG100::tStatus2& status) const = 0;
  // Replaces `name`; kMemoryFull when it cannot be stored. Nothing on an error
  // status.
  virtual void getDeviceName(nQXORB100::tString& name, nQXMDBG100::tStatus2& status) const = 0;
  // The device's bound driver proxy (see above), made on first request;
  // a bound proxy answers itself. Null on an error status, and with
  // kMemoryFull when memory is short.
  virtual iDriverProxy* getBoundDriverProxy(nQXMDBG100::tStatus2& status) const = 0;
  // Replaces `location` with the device's location text; kMemoryFull when it
  // cannot be stored. Nothing on an error status.
  virtual void getLocation(nQXORB100::tString& location, nQXMDBG100::tStatus2& status) const = 0;

 protected:
  iDriverProxy() noexcept = default;
};

class QXMRL_API tDriverProxy final : public iDriverProxy {
 public:
  // Bound to the device of that identity under that name (copied; null is
  // ""). When the copy cannot be made, or the framework's records cannot
  // take the proxy, every later call reports kMemoryFull.
  tDriverProxy(const nQXORB100::tGUID& device, const char* name) noexcept;
  ~tDriverProxy() override;
  tDriverProxy(const tDriverProxy&) = delete;
  tDriverProxy& operator=(const tDriverProxy&) = delete;

  iDriverProxy* duplicate(nQXMDBG100::tStatus2& status) const override;
  int32_t control(uint32_t code, nQXMRL100::iControlParameterBlock* input, nQXMRL100::iControlParameterBlock* output,
                  nQXMDBG100::tStatus2& status) override;
  nQXORB100::tGUID getDeviceGUID(nQXMDBG100::tStatus2& status) const override;
  void getDeviceName(nQXORB100::tString& name, nQXMDBG100::tStatus2& status) const override;
  iDriverProxy* getBoundDriverProxy(nQXMDBG100::tStatus2& status) const override;
  void getLocation(nQXORB100::tString& location, nQXMDBG100::tStatus2& status) const override;

 private:
  friend struct qxmrl::tBoundProxies;
  struct tBoundTag {};
  // A bound proxy: not counted, its deletion not recorded.
  tDriverProxy(const nQXORB100::tGUID& device, const char* name, tBoundTag) noexcept;

  bool usable(nQXMDBG100::tStatus2& status) const noexcept;

  nQXORB100::tGUID _device;
  nQXORB100::tString _name;
  bool _failed = false;
  // Counted among the device's proxies.
  bool _counted = false;
  // Made by duplicate(); its deletion is recorded.
  bool _duplicate = false;
  bool _bound = false;
};

}  // namespace nQXMRL120

namespace nQXMRL100 {

// The older proxy form that driver initializers receive; it knows only its
// device's identity.
class QXMRL_API tDriverProxy {
 public:
  explicit tDriverProxy(const nQXORB100::tGUID& device) noexcept : _device(device) {}
  // The nil identity on an error status.
  nQXORB100::tGUID getDeviceGUID(nQXMDBG100::tStatus2& status) const noexcept;

 private:
  nQXORB100::tGUID _device;
};

}  // namespace nQXMRL100
