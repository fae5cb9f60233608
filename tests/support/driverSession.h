#pragma once
// A session set up as the plug-in sets one up before the family driver's
// initialization: a simulated IVI session with the plug-in's private
// attributes, the product number of a model, the identity of a device the
// hardware configuration knows, and an attribute-state table in
// QXDMM_ATTR_ATTRIBUTE_STATE_PTR. The driver's initialization and close run
// on it; the fixture releases the table and the session.
//
// The test program links the drivers' common objects (the table) and the
// stand-ins of the IVI engine and the hardware configuration.

#include <cstdint>
#include <string>

#include "driverCommon/tAttributeStateTable.h"
#include "qxivi/engine.h"
#include "qxorb/tGUID.h"

namespace qxtest {

struct tDriverModel {
  const char* name;  // as the expectation files name it
  int32_t productNumber;
};

// The V31x records, in self-test index order.
inline constexpr tDriverModel kV31xModels[] = {
    {"PXI-V31A", 0x2DD0},
    {"PCI-V31A", 0x2DC0},
    {"V31B", 0x710A},
    {"V31C", 0x70D6},
};
// Positions in kV31xModels.
enum tV31xModel : size_t { kModelPxiV31A = 0, kModelPciV31A = 1, kModelV31B = 2, kModelV31C = 3 };

// The V22A records.
inline constexpr tDriverModel kV22AModels[] = {
    {"PXI-V22A", 29527},
    {"PCI-V22A", 9376},
    {"PCIe-V22A", 29348},
    {"USB-V22A", 29492},
};
// Positions in kV22AModels.
enum tV22AModel : size_t { kModelPxiV22A = 0, kModelPciV22A = 1, kModelPcieV22A = 2, kModelUsbV22A = 3 };

class tDriverSession {
 public:
  // `identityByte` makes the device identity (bytes b, b+1, ...); sessions
  // alive at the same time need different ones. `simulated` false makes a
  // session of a device the framework stand-in runs (no IVI simulation).
  explicit tDriverSession(int32_t productNumber, uint8_t identityByte = 0x40, bool simulated = true);
  ~tDriverSession();
  tDriverSession(const tDriverSession&) = delete;
  tDriverSession& operator=(const tDriverSession&) = delete;

  ViSession vi() const { return _vi; }
  nQXDMM220::tAttributeStateTable* table() const { return _table; }
  const nQXORB100::tGUID& device() const { return _device; }
  // False when the set-up failed (the test has been failed too).
  bool ready() const { return _ready; }

 private:
  bool setUp(int32_t productNumber, bool simulated);

  ViSession _vi = 0;
  nQXDMM220::tAttributeStateTable* _table = nullptr;
  nQXORB100::tGUID _device;
  bool _ready = false;
};

}  // namespace qxtest
