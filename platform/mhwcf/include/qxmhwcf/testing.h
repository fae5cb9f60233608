#pragma once
// Test control of the hardware configuration. Never included by product code.

#include <cstdint>
#include <string>
#include <vector>

#include "qxmhwcf/export.h"
#include "qxorb/tGUID.h"

namespace qxmhwcf_test {

struct tDevice {
  nQXORB100::tGUID guid;
  std::string name;
  uint32_t productNumber;
  bool simulated;               // the IVI-simulation mark
  bool simulationFlag = false;  // the object's own simulation flag
};

// Adds a device, or replaces the entry with the same identity.
QXMHWCF_API void addDevice(const tDevice& device);
QXMHWCF_API void removeDevice(const nQXORB100::tGUID& guid);
QXMHWCF_API void clearDevices();
QXMHWCF_API std::vector<tDevice> devices();

// Configurations opened by initialize and not yet finalized.
QXMHWCF_API int openConfigurations();

// Storage sessions (qxmhwcf/storageSession.h) handed out and not yet
// released, and all sessions ever handed out.
QXMHWCF_API int openSessions();
QXMHWCF_API uint64_t sessionsOpened();

// Objects created through a storage writer that are still in the table.
QXMHWCF_API int liveCreatedObjects();
// Saves through a writer since the process started.
QXMHWCF_API uint64_t saves();

// Operations of the storage session that a test can fail: the next `times`
// calls answer `code` and change nothing.
enum class tStoreOperation {
  kGetSession,
  kCreateProduct,
  kSetIVISimulation,
  kSetSimulation,
  kGenerateName,
  kSetName,
  kSave,
  kGetObjectGUIDFromName,
  kDeleteObject,
  kGetClassID,
  kGetAttributeU32,
  kGetAttributeWideText,
  kCount
};
QXMHWCF_API void failStoreOperation(tStoreOperation operation, int32_t code, uint32_t times = 1);
QXMHWCF_API void clearStoreFailures();

// The catalogue of device classes: {product number, class}, one per model.
struct tCatalogueEntry {
  uint32_t productNumber;
  uint32_t classId;
};
QXMHWCF_API std::vector<tCatalogueEntry> catalogue();

// Saved signal-conditioning chassis (none until added).
struct tChassis {
  uint32_t number;
  nQXORB100::tGUID communicator;
  int32_t commMode;
};
QXMHWCF_API void setKVELChassis(const std::vector<tChassis>& chassis);

}  // namespace qxmhwcf_test
