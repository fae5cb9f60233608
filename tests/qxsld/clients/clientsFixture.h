#pragma once
// Fixtures of the driver-client tests: the simulated devices, their firmware
// files under a data root of this process, a test clock, and one timeline per
// device that merges what the device saw (proxy codes, downloads, runtime
// operations) with the pauses the code took.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dataRoot.h"
#include "qxsld/tFirmwareProgramHelper.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/tDriverBroker.h"
#include "qxmrl/testing.h"
#include "qxorb/tGUID.h"
#include "qxpalu/testing.h"
#include "qxsldTestSupport.h"

namespace clientstest {

using nQXMDBG100::tStatus2;

struct tDevice {
  nQXORB100::tGUID guid;
  const char* name;
  uint32_t productNumber;
  const char* shortName;  // null: no capability record
};

inline const tDevice kPXIV31A{qxsldtest::guidOf(0x10), "PXI1Slot2", 11728, "PXIV31A"};
inline const tDevice kPCIV31A{qxsldtest::guidOf(0x20), "Dev2", 11712, "PCIV31A"};
inline const tDevice kPXIV31B{qxsldtest::guidOf(0x30), "PXI1Slot3", 28938, "PXIV31B"};
inline const tDevice kPXIV31C{qxsldtest::guidOf(0x40), "PXI1Slot4", 28886, "PXIV31C"};
inline const tDevice kPXIV22A{qxsldtest::guidOf(0x50), "PXI1Slot5", 29527, "PXIV22A"};
inline const tDevice kUSBV22A{qxsldtest::guidOf(0x60), "Dev6", 29492, "USBV22A"};
inline const tDevice kPCIeV22A{qxsldtest::guidOf(0x70), "Dev7", 29348, "PCIeV22A"};
inline const tDevice kG50A{qxsldtest::guidOf(0x80), "PXI1Slot8", 29180, nullptr};
inline const tDevice kUnknownProduct{qxsldtest::guidOf(0x90), "Dev9", 0x1234, nullptr};

inline const tDevice kDevices[] = {kPXIV31A, kPCIV31A,  kPXIV31B, kPXIV31C,       kPXIV22A,
                                   kUSBV22A, kPCIeV22A, kG50A,    kUnknownProduct};

// The data root and the installed firmware live in tests/support.
using qxtest::dataRoot;
using qxtest::firmwarePath;
using qxtest::firmwarePayload;
using qxtest::installAllFirmware;
using qxtest::removeFirmware;
using qxtest::writeContainer;
using qxtest::writeFile;

// What a device saw, in order: proxy codes as their number ("21"), downloads
// as code and payload ("5000 PXIV31A/acq_code"), runtime operations on its
// primitives ("op1 FIFO", "op4 SLC") and the pauses ("sleep 5ms").
std::vector<std::string> timeline(const nQXORB100::tGUID& device);

// A client the broker created by name for the device, destroyed through the
// broker at the end of its scope.
template <class T>
class tBrokerClient {
 public:
  explicit tBrokerClient(const tDevice& device) {
    tStatus2 status;
    _created = nQXMRL120::tDriverBroker::createDriverClient(device.guid, status);
    EXPECT_EQ(status.code, 0);
    _client = _created != nullptr ? qxsldtest::castTo<T>(_created->___ORBGetTObject()) : nullptr;
  }
  ~tBrokerClient() {
    tStatus2 status;
    if (_created != nullptr) nQXMRL120::tDriverBroker::destroyDriverClient(_created->___ORBGetTObject(), status);
  }
  tBrokerClient(const tBrokerClient&) = delete;
  tBrokerClient& operator=(const tBrokerClient&) = delete;

  T* operator->() const { return _client; }
  T& operator*() const { return *_client; }
  T* get() const { return _client; }

 private:
  nQXMRL120::iDriverClient* _created = nullptr;
  T* _client = nullptr;
};

inline tStatus2 errorStatus(int32_t code = -1) {
  tStatus2 status;
  status.setCode(code, "test", "test", 1);
  return status;
}

// The acquisition program's download as the V31A clients log it.
inline const std::string kAcq = "5000 PXIV31A/acq_code";

// Every test: the devices in the configuration, a fresh framework, the
// firmware installed and a test clock that moves 1 ms per reading.
class Clients : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace clientstest
