#pragma once
// The simulated runtime and change list behind the framework's interfaces.

#include <cstdint>

#include "qxmrl/changeList.h"
#include "qxmrl/primitiveSupervisor.h"
#include "qxmrl/runtime.h"
#include "qxorb/tClass.h"
#include "qxorb/tObject.h"
#include "state.h"
#include "supervisors.h"

namespace qxmrl {

enum class tEntryKind { add, update, remove };

struct tEntry {
  tEntryKind kind = tEntryKind::add;
  uint32_t id = 0xFFFFFFFF;
  tText supervisor;
  uint32_t environmentKind = 0;
  tText environmentName;
  uint32_t flag = 0;
  tVector<uint8_t> bytes;
  // The registered name of the settings' class ("" when it has none), by
  // which a registered supervisor's settings are made again.
  tText settingsClass;
};

class tChangeList final : public nQXMRL100::iRuntimeSpecificationChangeList {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  explicit tChangeList(uint64_t serial) noexcept;
  ~tChangeList() override;

  void addPrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, const char* supervisorClassName,
                            const nQXMRL100::tEnvironmentID& environment, nQXMDBG100::tStatus2& status) override;
  void removePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, nQXMDBG100::tStatus2& status) override;
  void updatePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings,
                               const nQXMRL100::tEnvironmentID& environment, uint32_t flag,
                               nQXMDBG100::tStatus2& status) override;
  void clear(nQXMDBG100::tStatus2& status) override;
  void runPostDeploymentStep(nQXMDBG100::tStatus2& status) override;
  uint32_t getEntryCount() const noexcept override;

  const uint64_t serial;
  tVector<tEntry> entries;  // guarded by stateMutex()

 private:
  void enter(tEntry entry, const nQXMRL100::iPrimitiveSettings& settings, qxmrl_test::tCall call,
             qxmrl_test::tEventKind kind, nQXMDBG100::tStatus2& status);
};

enum class tReservation { unreserved, prepared, reserved, releasing };

struct tPrimitive {
  uint32_t id = 0;
  // The built-in supervisor that decoded the settings; null for a supervisor
  // registered by name (`registered`).
  const tSupervisor* supervisor = nullptr;
  tText supervisorName;
  tDecoded decoded;
  uint32_t environmentKind = 0;
  tText environmentName;
  bool hasCopy = false;
  tImage copy;  // the working copy of a non-volatile-storage primitive
  qxmrl_test::tPrimitiveState state = qxmrl_test::tPrimitiveState::reserved;
  // The supervisor object and the class that made it: a registered
  // supervisor's from its deployment on, a built-in one's (when the registry
  // has its name) from the first lookup.
  nQXORB100::tObject* object = nullptr;
  nQXORB100::tClass objectClass;
  nQXMRL100::iPrimitiveSupervisor* registered = nullptr;
};

// A supervisor object taken out of its primitive, deleted through its class
// once the lock is released.
struct tHeldObject {
  nQXORB100::tObject* object;
  nQXORB100::tClass objectClass;
};

class tSimulatedRuntime final : public nQXMRL110::iRuntime {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  explicit tSimulatedRuntime(uint64_t serial) noexcept;
  ~tSimulatedRuntime() override;

  uint32_t allocateRuntimePrimitiveID(nQXMDBG100::tStatus2& status) override;
  void releaseRuntimePrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) override;
  void applyChangeList(nQXMRL100::iRuntimeSpecificationChangeList& changeList, nQXMDBG100::tStatus2& status) override;
  void prepareReserve(nQXMDBG100::tStatus2& status) override;
  void reserve(nQXMDBG100::tStatus2& status) override;
  void prepareUnreserve(nQXMDBG100::tStatus2& status) override;
  void unreserve(nQXMDBG100::tStatus2& status) override;
  void recover(nQXMDBG100::tStatus2& status) override;
  void control(nQXMRL100::iControlParameterBlock& operation, nQXMRL100::iControlParameterBlock* input,
               nQXMRL100::iControlParameterBlock* output, nQXMDBG100::tStatus2& status) override;
  void getSupervisorClassName(uint32_t id, nQXORB100::tString& name, nQXMDBG100::tStatus2& status) const override;
  nQXORB100::tObject* getSupervisor(uint32_t id, nQXMDBG100::tStatus2& status) const override;

  // Guarded by stateMutex().
  const uint64_t serial;
  tReservation reservation = tReservation::unreserved;
  tVector<uint32_t> ids;
  mutable tVector<tPrimitive> primitives;

  tPrimitive* find(uint32_t id) const;

 private:
  bool owns(uint32_t id) const;
  void fillCopies(tState& s);
  void dropCopies();
  // Every primitive back to reserved.
  void resetStates();
  // Moves the primitive by a successful operation 1 to 4, or counts an
  // operation its state does not allow.
  void transition(tState& s, tPrimitive& primitive, uint32_t operation);
  // A reservation step: records it, applies an injected failure, checks the
  // state it starts from and moves to the next one.
  void step(qxmrl_test::tEventKind kind, qxmrl_test::tCall call, bool (*allowed)(tReservation), tReservation next,
            nQXMDBG100::tStatus2& status);
  // One change-list entry; takes the lock itself and calls a registered
  // supervisor and its settings outside it.
  void releaseUnderLock(tState& s, uint32_t id, tHeldObject& gone, nQXMDBG100::tStatus2& status);
  void applyEntry(tState& s, uint64_t listSerial, const tEntry& entry, nQXMDBG100::tStatus2& status);
  // An entry of a built-in supervisor, or a removal, under the lock.
  void applyUnderLock(tState& s, uint64_t listSerial, const tEntry& entry, tHeldObject& gone,
                      nQXMDBG100::tStatus2& status);
  // An added entry whose supervisor is registered by name, and an update of
  // such a primitive.
  void deployRegistered(tState& s, uint64_t listSerial, const tEntry& entry, nQXMDBG100::tStatus2& status);
  void updateRegistered(tState& s, uint64_t listSerial, const tEntry& entry, nQXMRL100::iPrimitiveSupervisor& target,
                        nQXMDBG100::tStatus2& status);
  // Records a deployment or update event of a registered supervisor.
  void recordRegistered(tState& s, uint64_t listSerial, const tEntry& entry, nQXMDBG100::tStatus2& status);
  void storageOperation(tState& s, tPrimitive& primitive, uint32_t operation, nQXMRL100::iControlParameterBlock* input,
                        nQXMRL100::iControlParameterBlock* output, nQXMDBG100::tStatus2& status);
};

}  // namespace qxmrl
