#pragma once
// The device table of the store, shared by the sources of this library.

#include <mutex>

#include "qxorb/tGUID.h"
#include "qxpalu/fork.h"
#include "qxpalu/standin.h"

namespace nQXMHWCF100::detail {

struct tEntry {
  nQXORB100::tGUID guid;
  qxpalu_standin::tText name;
  uint32_t productNumber;
  bool simulated;       // the IVI-simulation mark
  bool simulationFlag;  // the object's own simulation flag
  bool created;         // created through the storage session
};

// A simulated session's device is made in the table; never destroyed.
inline tPalForkMutex& tableMutex() {
  static tPalForkMutex mutex{"device table"};
  return mutex;
}

inline qxpalu_standin::tVector<tEntry>& table() {
  static auto* entries = qxpalu_standin::createImmortal<qxpalu_standin::tVector<tEntry>>();
  return *entries;
}

// Callers hold tableMutex().
inline tEntry* findByGUID(const nQXORB100::tGUID& guid) {
  for (tEntry& e : table()) {
    if (e.guid == guid) return &e;
  }
  return nullptr;
}

// Tells the removal listeners (qxmhwcf/deviceStore.h) that the device left
// the table; callers do not hold the table mutex.
void tellRemoved(const nQXORB100::tGUID& guid) noexcept;

// The scripted failure of the next call of an operation, 0 when none
// (qxmhwcf_test::tStoreOperation).
int32_t takeStoreFailure(int operation) noexcept;

}  // namespace nQXMHWCF100::detail
