#pragma once
// The process's session-table manager and the shared objects behind it,
// created on first use: the growable segment "qxdmmPALSessionInformation",
// the table around it, the auto-close mutex
// "qxdmmPALSessionInformationAutoCloseManagerMutex", the auto-close manager
// and the manager, which purges the table. A failure outlives no call: the
// object that failed is freed, and the next call creates it again (a
// shortage of memory or descriptors may have passed by then). When the
// process exits (or the library unloads) they are destroyed, the manager
// first, so that this process's records leave the table, then the
// auto-close manager, which stops the watchers.

namespace qxerr {
class Status;
}

namespace qxslid {

class SessionInformationManager;

class SessionInformationManagerSingleton {
 public:
  // The manager, or null with the creation's error (-52000
  // "nQXAPALS100_tStatus_kMemoryFull" when an object cannot be allocated) in
  // the status. Null with -52003 once the objects have been destroyed.
  static SessionInformationManager* getInstance(qxerr::Status& status) noexcept;
};

}  // namespace qxslid
