/*
 * Connects a driver session to a server allocated through a host library loaded at run time.
 * create copies the resource name, builds the manager and binds three library functions;
 * allocation, freeing and revoking then go through those pointers and do nothing when they are
 * null. The _serverAllocated flag links allocation to freeing. The destructor does not free a
 * server, so freeIfAllocated has to run before destroy.
 */
#include "remote/tRemoteSessionManager.h"

#include <dlfcn.h>

#include <cstring>
#include <new>

#include "qxdynlib/dynload.h"
#include "qxerr/Status.h"
#include "qxerr/statusBridge.h"
#include "qxivi/engine.h"
#include "qxrt/codes.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"

namespace qxdmmPAL {

namespace {

constexpr qxrt::tUnitStatus setCode{"qxdmmPAL/source/remote/tRemoteSessionManager"};
// RTLD_NOW | RTLD_GLOBAL.
constexpr int kHostLoadFlags = 258;
// Stops the build on a platform whose loader flags have other values than the literal.
static_assert(kHostLoadFlags == (RTLD_NOW | RTLD_GLOBAL));

enum tLine : int32_t { kLineCreate = 40, kLineBind = 60, kLineAllocate = 90 };

}  // namespace

// Takes over resourceName, which must come from memAllocate because the destructor releases it
// with memFree.
tRemoteSessionManager::tRemoteSessionManager(ViSession session, char* resourceName, bool simulated) noexcept
    : _session(session), _resourceName(resourceName), _simulated(simulated ? 1 : 0) {}

tRemoteSessionManager::~tRemoteSessionManager() {
  if (_library != nullptr) dynlibClose(_library);
  memFree(_resourceName);
}

tRemoteSessionManager* tRemoteSessionManager::create(ViSession session, const char* resourceName, bool simulated,
                                                     nQXMDBG100::tStatus2& status) noexcept {
  const char* name = resourceName != nullptr ? resourceName : "";
  size_t length = std::strlen(name);
  auto* copy = static_cast<char*>(memAllocate(length + 1));
  void* block = copy != nullptr ? memAllocate(sizeof(tRemoteSessionManager)) : nullptr;
  if (block == nullptr) {
    memFree(copy);
    setCode(status, qxrt::kStatus2MemoryFull, kLineCreate);
    return nullptr;
  }
  std::memcpy(copy, name, length + 1);
  auto* manager = new (block) tRemoteSessionManager(session, copy, simulated);
  // A failed bind still returns the manager: the caller sees the error in the status and has to
  // destroy the object all the same.
  manager->bind(status);
  return manager;
}

void tRemoteSessionManager::destroy(tRemoteSessionManager* manager) noexcept {
  if (manager == nullptr) return;
  // The object was built in a memAllocate block, so it is destroyed explicitly and its memory
  // returned with memFree; delete would not match.
  manager->~tRemoteSessionManager();
  memFree(manager);
}

void tRemoteSessionManager::bind(nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  qxerr::Status local;
  _library = qxdynlib_load(tRemoteSessionManager::kHostLibrary, kHostLoadFlags, local);
  _allocateServer = reinterpret_cast<tAllocateServer>(qxdynlib_symbol(_library, "qxDMM_AllocateServer", local));
  _freeServer = reinterpret_cast<tFreeServer>(qxdynlib_symbol(_library, "qxDMM_FreeServer", local));
  _revokeControl = reinterpret_cast<tRevokeControl>(qxdynlib_symbol(_library, "qxDMM_RevokeControl", local));
  // Binding is all or nothing: one missing function clears all three pointers, so a server cannot
  // be allocated without the function that frees it.
  if (local.isError()) {
    _bindFailure.mergeFrom(local, nullptr);
    setCode(status, local.code, kLineBind);
    _allocateServer = nullptr;
    _freeServer = nullptr;
    _revokeControl = nullptr;
  }
}

void tRemoteSessionManager::allocateIfEnabled(nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal() || _allocationCondition1 == 0 || _allocationCondition2 == 0) return;
  allocate(status);
}

void tRemoteSessionManager::allocate(nQXMDBG100::tStatus2& status) noexcept {
  if (_allocateServer == nullptr) return;
  int32_t result = _allocateServer(_resourceName, _session);
  if (result != 0) {
    Ivi_SetErrorInfo(_session, VI_FALSE, result, 0, nullptr);
    setCode(status, result, kLineAllocate);
  }
  // A positive result is recorded as a warning but still counts as allocated: 5 sets the flag, -5
  // leaves it unchanged.
  if (result >= 0) _serverAllocated = 1;
}

void tRemoteSessionManager::freeIfAllocated() noexcept {
  if (_serverAllocated == 0) return;
  if (_freeServer != nullptr) _freeServer(_session);
  // Cleared so that a second call does not free the server again.
  _serverAllocated = 0;
}

ViStatus tRemoteSessionManager::revoke() noexcept {
  if (_revokeControl == nullptr) return VI_SUCCESS;
  int16_t revoked = 0;
  return _revokeControl(_session, &revoked);
}

}  // namespace qxdmmPAL
