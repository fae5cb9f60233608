#pragma once
// The machine-wide table of sessions open on the plug-in's devices, and the
// conflict check that an open runs before it registers a session: a session
// that overlaps the new one is closed automatically where its auto-close
// behaviour and priority allow it, otherwise the open fails with the
// caller's error code (0xBFFA4011).
//
// Operations that read or change records take the caller's ScopedLock on
// the manager as proof that the machine-wide lock is held; they do not lock
// themselves. Every operation takes the status last and does nothing when
// it already holds an error. An owner is a process id and start time.
//
// Records of other processes are never trusted to be alive: walks check
// their processes (each process once per walk) and erase what is dead,
// removing the auto-close channel objects of a dead registrar with them.

#include <cstdint>

#include "qxhtl/Vector.h"
#include "qxorb/tGUID.h"
#include "qxslid/CloseFunction.h"
#include "qxslid/ProcessChecker.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/SessionKey.h"
#include "qxslid/iLockable.h"

namespace qxslid {

class iAutoCloseManager;
class SessionInformationTable;

// The rules by which records are judged.
class iSessionRecordPolicy {
 public:
  virtual ~iSessionRecordPolicy() = default;
  // Owner and registrar are both alive.
  virtual bool bothAlive(const tSessionKey& key, qxerr::Status& status) noexcept = 0;
  // Not both alive, or registered by `caller`.
  virtual bool isStaleOrMine(const tSessionKey& key, const tProcessIdentity& caller,
                             qxerr::Status& status) noexcept = 0;
  // Equal classes compete, and class 2 competes with every class.
  virtual bool classesCompete(int32_t a, int32_t b) const noexcept = 0;
};

class SessionRecordPolicy : public iSessionRecordPolicy {
 public:
  explicit SessionRecordPolicy(iProcessChecker* checker) noexcept : _checker(checker) {}
  bool bothAlive(const tSessionKey& key, qxerr::Status& status) noexcept override;
  bool isStaleOrMine(const tSessionKey& key, const tProcessIdentity& caller, qxerr::Status& status) noexcept override;
  bool classesCompete(int32_t a, int32_t b) const noexcept override;

 private:
  iProcessChecker* _checker;
};

class SessionInformationManager : public iLockable {
 public:
  using tRecords = qxhtl::Vector<const uint8_t*>;
  using tMasks = qxhtl::Vector<uint64_t>;

  // None of the three is owned. Purges the table: records of ended processes
  // and records this process wrote earlier go, and so do channel objects
  // whose registrar has ended. While this process's identity cannot be read,
  // nothing can be judged: the purge waits for the first lock that can read
  // it, and only the operations that judge or add records fail meanwhile (a
  // lock alone, which is all a simulated open takes, works).
  SessionInformationManager(iAutoCloseManager* autoClose, iProcessChecker* checker, SessionInformationTable* table,
                            qxerr::Status& status) noexcept;
  // Purges the table: every record this process wrote goes.
  ~SessionInformationManager() override;
  SessionInformationManager(const SessionInformationManager&) = delete;
  SessionInformationManager& operator=(const SessionInformationManager&) = delete;

  void lock(qxerr::Status& status) noexcept override;
  void unlock() noexcept override;
  bool isLocked() const noexcept override;

  virtual void setCloseFunction(const ScopedLock& lock, tCloseFunction closeFunction, qxerr::Status& status) noexcept;
  // The conflict scan without closing anything: true when nothing conflicts.
  virtual bool canRegister(const ScopedLock& lock, const nQXORB100::tGUID& device, const tProcessIdentity& owner,
                           int32_t usageClass, uint64_t channelMask, int32_t priority, int32_t coexistence,
                           qxerr::Status& status) noexcept;
  virtual bool canRegisterHere(const ScopedLock& lock, const nQXORB100::tGUID& device, int32_t usageClass,
                               uint64_t channelMask, int32_t priority, qxerr::Status& status) noexcept;
  // checkConflictsHere for the whole device: class 2, all channels, priority 0.
  virtual bool reserveDevice(const ScopedLock& lock, const nQXORB100::tGUID& device, int32_t errorCode,
                             qxerr::Status& status) noexcept;
  // A scan that only looks, then, when nothing conflicts, one that closes
  // every overlapping closable session. When either ends in a conflict and
  // `errorCode` is not 0, it is set on the status. True when no conflict.
  virtual bool checkConflicts(const ScopedLock& lock, const nQXORB100::tGUID& device, const tProcessIdentity& owner,
                              int32_t errorCode, int32_t usageClass, uint64_t channelMask, int32_t priority,
                              int32_t coexistence, qxerr::Status& status) noexcept;
  virtual bool checkConflictsHere(const ScopedLock& lock, const nQXORB100::tGUID& device, int32_t errorCode,
                                  int32_t usageClass, uint64_t channelMask, int32_t priority,
                                  qxerr::Status& status) noexcept;
  // A live record of the device exists; dead ones met before it are erased.
  virtual bool isDeviceOpen(const ScopedLock& lock, const nQXORB100::tGUID& device, qxerr::Status& status) noexcept;
  // A live record of the device with the same auto-close behaviour and usage
  // class and a channel mask that shares a bit; dead ones met are erased.
  virtual bool isDeviceOpenWith(const ScopedLock& lock, const nQXORB100::tGUID& device, int32_t autoCloseBehavior,
                                int32_t usageClass, uint64_t channelMask, qxerr::Status& status) noexcept;
  // Converts both names from the locale's multibyte text to UTF-8, then
  // addSessionHere.
  virtual void addSessionMultibyte(const ScopedLock& lock, const nQXORB100::tGUID& device, uint32_t session,
                                   uint32_t linkedSession, int32_t autoCloseBehavior, int32_t usageClass,
                                   uint64_t channelMask, uint64_t channelCount, int32_t priority,
                                   const tSessionTokens& tokens, const char* name, const char* linkedName,
                                   bool asciiOnly, qxerr::Status& status) noexcept;
  // Appends the record (registrar: the calling process) after starting its
  // watcher when the behaviour is 2; a failure leaves neither.
  virtual void addSession(const ScopedLock& lock, const nQXORB100::tGUID& device, const tProcessIdentity& owner,
                          uint32_t session, uint32_t linkedSession, int32_t coexistence, int32_t autoCloseBehavior,
                          int32_t usageClass, uint64_t channelMask, uint64_t channelCount, int32_t priority,
                          const tSessionTokens& tokens, const char* name, const char* linkedName,
                          qxerr::Status& status) noexcept;
  virtual void addSessionHere(const ScopedLock& lock, const nQXORB100::tGUID& device, uint32_t session,
                              uint32_t linkedSession, int32_t coexistence, int32_t autoCloseBehavior,
                              int32_t usageClass, uint64_t channelMask, uint64_t channelCount, int32_t priority,
                              const tSessionTokens& tokens, const char* name, const char* linkedName,
                              qxerr::Status& status) noexcept;
  // The channel masks of the device's live records; dead ones are erased.
  virtual void getChannelMasks(const ScopedLock& lock, const nQXORB100::tGUID& device, tMasks& masks,
                               qxerr::Status& status) noexcept;
  // The device's live records in table order, valid while the lock is held;
  // dead ones are skipped, not erased.
  virtual void getSessionsOfDevice(const ScopedLock& lock, const nQXORB100::tGUID& device, tRecords& records,
                                   qxerr::Status& status) noexcept;
  // The first record of the session that this process registered loses its
  // linked session. This and the removals below do nothing while the
  // identity cannot be read: the identity is kept once read, so a process
  // that cannot read it has registered nothing.
  virtual void detachLinkedSession(const ScopedLock& lock, uint32_t session, qxerr::Status& status) noexcept;
  // Removes the first record of the session and owner that this process
  // registered (stopping its watcher), then closes its linked session
  // directly, without the table lock.
  virtual void removeSession(const ScopedLock& lock, uint32_t session, const tProcessIdentity& owner,
                             qxerr::Status& status) noexcept;
  virtual void removeSessionOfHandle(const ScopedLock& lock, uint32_t session, qxerr::Status& status) noexcept;

  // Erases, in one pass, every record whose processes are not both alive or
  // that this process registered. Takes the table lock itself.
  void purge(qxerr::Status& status) noexcept;

 private:
  struct tScan;
  // The conflict scan; `act` closes what overlaps and is closable.
  bool scan(tScan& request, qxerr::Status& status) noexcept;
  tProcessIdentity self(qxerr::Status& status) noexcept;
  // False when the identity cannot be read.
  bool ownIdentity(tProcessIdentity& me) noexcept;
  void purgeAtStartUp(qxerr::Status& status) noexcept;
  // Erases a record found dead (and its channel objects when its registrar
  // has ended); returns the same position.
  uint8_t* eraseDead(uint8_t* record, qxerr::Status& status) noexcept;
  bool holdsRecordOf(const tSessionKey& key) noexcept;
  // Calls `visit` with each live record of the device in table order until
  // it returns false; dead records met are erased, or skipped when
  // `eraseDeadRecords` is false. False when the walk failed.
  template <class Visit>
  bool walkLiveRecords(const nQXORB100::tGUID& device, bool eraseDeadRecords, qxerr::Status& status,
                       Visit visit) noexcept;

  iAutoCloseManager* _autoClose;
  iProcessChecker* _checker;
  SessionRecordPolicy _policy;
  SessionInformationTable* _table;
  bool _startUpPurgeDone;  // read and written under the table lock
};

// The registration of one session by one open. It registers in its
// constructor; unless committed, its destructor removes the record it added
// (failures dropped). The caller's lock must outlive it.
class SessionRegistration {
 public:
  SessionRegistration(const ScopedLock& lock, const char* name, const char* linkedName, uint32_t session,
                      uint32_t linkedSession, SessionInformationManager* manager, tCloseFunction closeFunction,
                      int32_t errorCodeIfReserved, const nQXORB100::tGUID& device, int32_t autoCloseBehavior,
                      int32_t usageClass, uint64_t channelMask, uint64_t channelCount, int32_t priority,
                      const tSessionTokens& tokens, qxerr::Status& status) noexcept;
  ~SessionRegistration();
  SessionRegistration(const SessionRegistration&) = delete;
  SessionRegistration& operator=(const SessionRegistration&) = delete;

  // The session stays registered after the registration goes.
  void commit() noexcept { _committed = true; }
  bool committed() const noexcept { return _committed; }

 private:
  const ScopedLock& _lock;
  uint32_t _session;
  tProcessIdentity _owner;
  SessionInformationManager* _manager;
  bool _committed;
  bool _added;
};

}  // namespace qxslid
