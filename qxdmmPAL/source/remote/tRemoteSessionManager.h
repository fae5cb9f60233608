#pragma once
// The remote-access server of a session, served by the host driver
// "libqxdmm.so": its functions are bound by name when the manager is made.
// A server is allocated only when both enabling conditions hold; while one
// is, every export frame first takes control back from a remote client.
// Nothing in the driver sets the conditions; tests do (remote/testing.h).
//
// Used only under the session's IVI lock, or by the closing thread after the
// session's attribute was cleared.

#include <cstdint>

#include "qxerr/Status.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace qxdmmPAL {

class tRemoteSessionManager {
 public:
  using tAllocateServer = int32_t (*)(const char* resourceName, uint32_t session);
  using tFreeServer = void (*)(uint32_t session);
  using tRevokeControl = int32_t (*)(uint32_t session, int16_t* revoked);

  // A manager on the platform allocator; null with -50352 when memory is
  // short. A failure to load the host library or bind its functions is
  // -52005 in `status` (the manager is returned, and must be deleted).
  static tRemoteSessionManager* create(ViSession session, const char* resourceName, bool simulated,
                                       nQXMDBG100::tStatus2& status) noexcept;
  static void destroy(tRemoteSessionManager* manager) noexcept;

  // Allocates when the status holds no error and both conditions are set.
  void allocateIfEnabled(nQXMDBG100::tStatus2& status) noexcept;
  // A result other than 0 is recorded on the session and merged into the
  // status; 0 or a warning marks the server allocated.
  void allocate(nQXMDBG100::tStatus2& status) noexcept;
  void freeIfAllocated() noexcept;
  // The host's revoke with the session and a 16-bit word holding 0.
  ViStatus revoke() noexcept;

  bool serverAllocated() const noexcept { return _serverAllocated != 0; }
  // The failure of loading the host library or binding its functions, with
  // the loader's detail; no error when they were bound.
  const qxerr::Status& bindFailure() const noexcept { return _bindFailure; }

  static constexpr char kHostLibrary[] = "libqxdmm.so";
  ViSession session() const noexcept { return _session; }
  const char* resourceName() const noexcept { return _resourceName; }

 private:
  friend struct tRemoteSessionManagerTesting;

  tRemoteSessionManager(ViSession session, char* resourceName, bool simulated) noexcept;
  ~tRemoteSessionManager();
  void bind(nQXMDBG100::tStatus2& status) noexcept;

  ViSession _session;
  // A copy: the caller's text need not outlive the open.
  char* _resourceName;
  int32_t _simulated;
  int32_t _allocationCondition1 = 0;
  int32_t _allocationCondition2 = 0;
  int32_t _reserved = 0;
  uint8_t _serverAllocated = 0;
  tAllocateServer _allocateServer = nullptr;
  tFreeServer _freeServer = nullptr;
  tRevokeControl _revokeControl = nullptr;
  qxerr::Status _bindFailure;
  void* _library = nullptr;
};

}  // namespace qxdmmPAL
