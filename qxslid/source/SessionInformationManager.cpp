/*
 * Keeps a table of open device sessions that several processes share, and decides whether a new
 * session may use a device's channels. Callers hold the table lock across a check and the
 * registration that follows, so the answer still holds when the record is written. A check walks
 * the device's records, erases those whose processes have ended, and may ask overlapping sessions
 * to close through the auto-close manager. The lock is given up during such a close and taken
 * again, so record pointers don't outlive it. SessionRegistration ties check and registration
 * together and takes the record back unless it was committed.
 */
#include "qxslid/SessionInformationManager.h"

#include "qxerr/Status.h"
#include "qxrt/mbsToUtf8.h"
#include "qxslid/AutoClose.h"
#include "qxslid/SessionInformationTable.h"
#include "slidStatus.h"

namespace qxslid {
namespace {

// Recorded together with the caller's error code when checkConflicts refuses a device. The three
// values are fixed and don't follow the place of the code.
constexpr const char* kReservedConstant = "errorCodeIfResourceReserved";
constexpr char kManagerSource[] = "SessionInformationManager";
constexpr uint32_t kReservedLine = 460;

// Liveness of the processes met in one walk: each process is asked once,
// and the calling process never.
class tLiveness {
 public:
  tLiveness(iProcessChecker& checker, const tProcessIdentity& self, qxerr::Status& status) noexcept
      : _checker(checker), _self(self), _status(status) {}

  // A process is told by its id and start time together, so a new process that was given the id of
  // an ended one doesn't pass for it. Answers come from the remembered list first, and the checker
  // is asked on a miss.
  bool alive(uint64_t processId, uint64_t startTime) noexcept {
    // The test for zero keeps an identity that was never filled in from matching a record whose
    // process id is 0.
    if (_self.processId != 0 && processId == static_cast<uint64_t>(_self.processId) && startTime == _self.startTime) {
      return true;
    }
    for (size_t i = 0; i < _count; ++i) {
      if (_seen[i].processId == processId && _seen[i].startTime == startTime) return _seen[i].alive;
    }
    const bool result = _checker.isAlive(static_cast<int64_t>(processId), startTime, _status);
    // Once 32 processes are remembered, further ones are asked again at each meeting: slower, but
    // the answer is found the same way.
    if (_count < kRemembered) _seen[_count++] = {processId, startTime, result};
    return result;
  }
  // The owner is asked first; if it has ended, the registrar isn't asked at all.
  bool bothAlive(const tSessionKey& key) noexcept {
    return alive(key.ownerProcessId, key.ownerStartTime) && alive(key.registrarProcessId, key.registrarStartTime);
  }
  bool registrarAlive(const tSessionKey& key) noexcept { return alive(key.registrarProcessId, key.registrarStartTime); }

 private:
  // A fixed array keeps the walk free of allocations, so remembering an answer can't fail.
  static constexpr size_t kRemembered = 32;
  struct tSeen {
    uint64_t processId;
    uint64_t startTime;
    bool alive;
  };
  iProcessChecker& _checker;
  tProcessIdentity _self;
  qxerr::Status& _status;
  tSeen _seen[kRemembered] = {};
  size_t _count = 0;
};

// The registrar is the process that wrote the record, which may differ from the session's owner:
// addSession takes the owner from its caller but always enters itself as registrar.
bool isRegisteredBy(const tSessionKey& key, const tProcessIdentity& process) {
  return key.registrarProcessId == static_cast<uint64_t>(process.processId) &&
         key.registrarStartTime == process.startTime;
}

bool isOwnedBy(const tSessionKey& key, const tProcessIdentity& owner) {
  return key.ownerProcessId == static_cast<uint64_t>(owner.processId) && key.ownerStartTime == owner.startTime;
}

// The keys the acting scan has asked to close, five words each.
class tAskedKeys {
 public:
  // Rebuilds a key from each group of five words and compares whole keys. The word order must
  // match the one add writes and the field order of tSessionKey.
  bool contains(const tSessionKey& key) const noexcept {
    const uint64_t* words = _words.data();
    // With 10 words stored, i takes the values 0 and 5; at 10 the test 15 <= 10 ends the loop. An
    // empty list gives false at once.
    for (size_t i = 0; i + 5 <= _words.size(); i += 5) {
      if (tSessionKey{words[i], words[i + 1], words[i + 2], words[i + 3], words[i + 4]} == key) return true;
    }
    return false;
  }
  // False means the key could not be stored; scan then gives up, since it could no longer tell
  // whether that session had been asked.
  bool add(const tSessionKey& key, qxerr::Status& status) noexcept {
    const uint64_t words[5] = {key.session, key.ownerProcessId, key.ownerStartTime, key.registrarProcessId,
                               key.registrarStartTime};
    return _words.insert(_words.size(), words, words + 5, status);
  }

 private:
  qxhtl::Vector<uint64_t> _words;
};

}  // namespace

// ---- Policy ---------------------------------------------------------------------

bool SessionRecordPolicy::bothAlive(const tSessionKey& key, qxerr::Status& status) noexcept {
  // Asks the checker anew on each call, unlike tLiveness, which remembers. scan relies on this
  // after a failed close, when the remembered answer may be out of date.
  return _checker->isAlive(static_cast<int64_t>(key.ownerProcessId), key.ownerStartTime, status) &&
         _checker->isAlive(static_cast<int64_t>(key.registrarProcessId), key.registrarStartTime, status);
}

// One ended process, owner or registrar, is enough to make a record stale. A record with both
// alive still counts if the caller registered it.
bool SessionRecordPolicy::isStaleOrMine(const tSessionKey& key, const tProcessIdentity& caller,
                                        qxerr::Status& status) noexcept {
  return !bothAlive(key, status) || isRegisteredBy(key, caller);
}

// Equal classes compete, and the class that competes with all does so from either side, so the
// order of the arguments doesn't matter.
bool SessionRecordPolicy::classesCompete(int32_t a, int32_t b) const noexcept {
  return a == b || a == kUsageClassCompetesWithAll || b == kUsageClassCompetesWithAll;
}

// ---- Manager ------------------------------------------------------------------

struct SessionInformationManager::tScan {
  // Held by reference: the caller's GUID has to live as long as the scan.
  const nQXORB100::tGUID& device;
  tProcessIdentity owner;
  int32_t usageClass;
  uint64_t channelMask;
  int32_t priority;
  int32_t coexistence;
  // False only looks for a conflict that can't be resolved; true also asks overlapping sessions to
  // close.
  bool act;
  // Kept across the passes of one scan, so that each session is asked to close at most once.
  tAskedKeys asked;
};

// The done flag is cleared before the purge runs, because the purge may set it. An unreadable
// identity is no error here: the manager is usable and lock tries the purge again.
SessionInformationManager::SessionInformationManager(iAutoCloseManager* autoClose, iProcessChecker* checker,
                                                     SessionInformationTable* table, qxerr::Status& status) noexcept
    : _autoClose(autoClose), _checker(checker), _policy(checker), _table(table), _startUpPurgeDone(false) {
  purgeAtStartUp(status);
}

// Takes out the records this process registered along with the stale ones. Nobody is left to
// receive an error, so it is dropped.
SessionInformationManager::~SessionInformationManager() {
  qxerr::Status scratch;
  purge(scratch);
}

void SessionInformationManager::purgeAtStartUp(qxerr::Status& status) noexcept {
  // Without this process's identity neither its records nor the liveness of
  // others can be told: the purge waits for a lock that can read it.
  tProcessIdentity me;
  if (!ownIdentity(me)) return;
  purge(status);
  if (status.isError()) return;
  // Runs after the purge has succeeded; if the purge fails, both this step and the flag wait for a
  // later attempt.
  _autoClose->removeDeadChannelObjects();
  _startUpPurgeDone = true;
}

// Also catches up on a start-up purge that could not be done before. The purge takes its own
// ScopedLock while this lock is held, so the table lock has to nest. Its errors stay in the
// scratch status: the caller has the lock either way, and the flag stays false for another try.
void SessionInformationManager::lock(qxerr::Status& status) noexcept {
  _table->lock(status);
  if (status.isError() || _startUpPurgeDone) return;
  qxerr::Status scratch;
  purgeAtStartUp(scratch);
}
void SessionInformationManager::unlock() noexcept { _table->unlock(); }
bool SessionInformationManager::isLocked() const noexcept { return _table->isLocked(); }

tProcessIdentity SessionInformationManager::self(qxerr::Status& status) noexcept {
  return _checker->currentIdentity(status);
}

// Turns an unreadable identity into false without touching the caller's status.
// detachLinkedSession and the remove methods then do nothing instead of reporting an error.
bool SessionInformationManager::ownIdentity(tProcessIdentity& me) noexcept {
  qxerr::Status unreadable;
  me = self(unreadable);
  return !unreadable.isError();
}

// Removes records registered by this process, alive or not, and records of others whose owner or
// registrar has ended. It isn't limited to one device, unlike scan and walkLiveRecords.
void SessionInformationManager::purge(qxerr::Status& status) noexcept {
  if (status.isError()) return;
  ScopedLock guard(*_table, status);
  if (!guard.locked()) return;
  const tProcessIdentity me = self(status);
  if (status.isError()) return;
  _table->repair();
  // The callback captures nothing, so what it needs travels in this struct through the user
  // pointer. The struct lives on the stack, which suffices because it is used during the removeIf
  // call.
  struct tPurge {
    tLiveness live;
    tProcessIdentity me;
    iAutoCloseManager* autoClose;
  } purge{tLiveness(*_checker, me, status), me, _autoClose};
  _table->removeIf(
      [](const uint8_t* record, void* user) {
        auto& context = *static_cast<tPurge*>(user);
        const tRecordView view(record);
        const tSessionKey key = view.key();
        // Tested before liveness: this process is alive, so the next test would otherwise keep its
        // own records.
        if (isRegisteredBy(key, context.me)) return true;
        if (context.live.bothAlive(key)) return false;
        // The channel objects belong to the registrar's side. If only the owner has ended, the
        // registrar is still running and its objects are left alone, though the record goes.
        if (view.autoCloseBehavior() == kAutoCloseFromAnyProcess && !context.live.registrarAlive(key)) {
          context.autoClose->removeChannelObjects(key);
        }
        return true;
      },
      &purge, status);
}

// Erases a record already found dead and returns the place where the walk goes on; the caller must
// not step with next as well, or it would skip a record. As in purge, the channel objects go only
// if the registrar itself has ended.
uint8_t* SessionInformationManager::eraseDead(uint8_t* record, qxerr::Status& status) noexcept {
  const tRecordView view(record);
  const tSessionKey key = view.key();
  if (view.autoCloseBehavior() == kAutoCloseFromAnyProcess) {
    qxerr::Status scratch;
    if (!_checker->isAlive(static_cast<int64_t>(key.registrarProcessId), key.registrarStartTime, scratch)) {
      _autoClose->removeChannelObjects(key);
    }
  }
  // The erase reports into a status of its own, which is merged afterwards, so an error from the
  // liveness question above doesn't mix with it.
  qxerr::Status scratch;
  uint8_t* at = _table->erase(record, scratch);
  status.mergeFrom(scratch, nullptr);
  return at;
}

// Needs the table lock. scan calls it after a failed close to learn whether the session went away
// all the same.
bool SessionInformationManager::holdsRecordOf(const tSessionKey& key) noexcept {
  _table->repair();
  for (uint8_t* record = _table->begin(); record != _table->end(); record = SessionInformationTable::next(record)) {
    if (tRecordView(record).key() == key) return true;
  }
  return false;
}

// True means no conflict is left. False means either a conflict or an error, and the two differ
// only in the status. Each turn of the outer loop walks the table from the start, because the
// previous turn may have released the lock and others may have changed the records. The loop ends
// because a session is asked once: a turn that closes nothing new returns.
bool SessionInformationManager::scan(tScan& request, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  const tProcessIdentity me = self(status);
  if (status.isError()) return false;
  for (;;) {
    _table->repair();
    // Made anew for each pass, since processes may have ended while the lock was released.
    tLiveness live(*_checker, me, status);
    uint8_t* record = _table->begin();
    uint8_t* overlapping = nullptr;
    while (record != _table->end()) {
      const tRecordView view(record);
      if (!view.isDevice(request.device)) {
        record = SessionInformationTable::next(record);
        continue;
      }
      const tSessionKey key = view.key();
      // Both parts are needed: a session this process registered for a different owner counts as
      // foreign. For the same owner the liveness questions are skipped.
      const bool sameOwner = isOwnedBy(key, request.owner) && isRegisteredBy(key, me);
      if (!sameOwner && !live.bothAlive(key)) {
        record = eraseDead(record, status);
        if (status.isError()) return false;
        continue;
      }
      // Channel masks overlap if they share a bit: 0x6 and 0x4 share 0x4 and conflict, while 0x3
      // and 0xC share none and can exist side by side.
      bool overlap = _policy.classesCompete(request.usageClass, view.usageClass()) &&
                     (request.channelMask & view.channelMask()) != 0;
      // It is enough that one of the two sessions allows the overlap, but only within the same
      // owner.
      if (sameOwner && (view.coexistence() == kAllowSessionOverlapSameProcess ||
                        request.coexistence == kAllowSessionOverlapSameProcess)) {
        overlap = false;
      }
      if (!overlap) {
        record = SessionInformationTable::next(record);
        continue;
      }
      // The same owner's session may be closed unless its behaviour forbids it; a foreign one must
      // allow closing from any process.
      const bool closable = sameOwner ? view.autoCloseBehavior() != kAutoCloseNever
                                      : view.autoCloseBehavior() == kAutoCloseFromAnyProcess;
      // Equal priority is enough to displace a session: a request of 1 passes a record of 1, but a
      // request of 0 is refused by it. The refusal leaves the status without an error.
      if (!closable || request.priority < view.priority()) return false;
      // When only looking, the walk goes on, because a later record may still refuse.
      if (!request.act) {
        record = SessionInformationTable::next(record);
        continue;
      }
      overlapping = record;
      break;
    }
    if (overlapping == nullptr) return true;

    // A session asked to close before and still here did not close.
    const tRecordView view(overlapping);
    // Copied out for the same reason as the behaviour below; from here on the session is known by
    // its key, not by its address.
    const tSessionKey key = view.key();
    // Read under the lock: the record may move once it is released.
    const int32_t behaviour = view.autoCloseBehavior();
    if (request.asked.contains(key) || !request.asked.add(key, status)) return false;
    // Callers hold the table lock once: releasing it lets the owner take it
    // in its close.
    _table->unlock();
    // Kept apart from the caller's status, because a failed request doesn't matter if the record
    // has gone by the time the lock is back.
    qxerr::Status asked;
    _autoClose->requestClose(key, behaviour, asked);
    qxerr::Status relock;
    _table->lock(relock);
    status.mergeFrom(relock, nullptr);
    // After a failed relock the table must not be read, so this comes before the search for the
    // record.
    if (status.isError()) return false;
    if (asked.isError() && holdsRecordOf(key)) {
      // The owner may have ended since the walk: a watcher that nobody maps
      // any more fails at once, one that hangs times out.
      qxerr::Status fresh;
      if (!SessionRecordPolicy(_checker).bothAlive(key, fresh)) {
        // The record is searched by key, as its old address may be wrong after the unlock. If it
        // is already gone, the loop finds nothing and the next pass decides.
        for (uint8_t* at = _table->begin(); at != _table->end(); at = SessionInformationTable::next(at)) {
          if (tRecordView(at).key() == key) {
            eraseDead(at, status);
            break;
          }
        }
        if (status.isError()) return false;
        continue;
      }
      // The processes live and the record is still there, so the failed close is a real refusal
      // and its error reaches the caller.
      status.mergeFrom(asked, nullptr);
      return false;
    }
  }
}

// The unnamed ScopedLock parameter, here and in the methods below, isn't read; it makes callers
// show that they hold the lock.
void SessionInformationManager::setCloseFunction(const ScopedLock&, tCloseFunction closeFunction,
                                                 qxerr::Status& status) noexcept {
  _autoClose->setCloseFunction(closeFunction, status);
}

// Closes no session, but isn't read-only: dead records of the device that the walk meets are
// erased.
bool SessionInformationManager::canRegister(const ScopedLock&, const nQXORB100::tGUID& device,
                                            const tProcessIdentity& owner, int32_t usageClass, uint64_t channelMask,
                                            int32_t priority, int32_t coexistence, qxerr::Status& status) noexcept {
  tScan request{device, owner, usageClass, channelMask, priority, coexistence, false, {}};
  return scan(request, status);
}

// Asks with this process as owner. If its identity can't be read, the error in the status makes
// scan return false.
bool SessionInformationManager::canRegisterHere(const ScopedLock& lock, const nQXORB100::tGUID& device,
                                                int32_t usageClass, uint64_t channelMask, int32_t priority,
                                                qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  const tProcessIdentity me = self(status);
  return canRegister(lock, device, me, usageClass, channelMask, priority, kRespectAutoCloseBehavior, status);
}

// Competes with each usage class at priority 0, so a record with a higher priority refuses it. No
// record is added: the result holds only while the caller keeps the lock.
bool SessionInformationManager::reserveDevice(const ScopedLock& lock, const nQXORB100::tGUID& device, int32_t errorCode,
                                              qxerr::Status& status) noexcept {
  return checkConflictsHere(lock, device, errorCode, kUsageClassCompetesWithAll, kAllChannels, 0, status);
}

// Looks first and acts second, so that nothing is closed in vain. With one closable session and
// one that refuses, the first scan already fails and the closable session stays open. The second
// scan may release the lock, so record pointers obtained before this call must not be used after
// it.
bool SessionInformationManager::checkConflicts(const ScopedLock&, const nQXORB100::tGUID& device,
                                               const tProcessIdentity& owner, int32_t errorCode, int32_t usageClass,
                                               uint64_t channelMask, int32_t priority, int32_t coexistence,
                                               qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  tScan looking{device, owner, usageClass, channelMask, priority, coexistence, false, {}};
  bool free = scan(looking, status);
  if (free) {
    // Closes every overlapping closable session; a conflict it meets (a
    // session that did not close, or one registered meanwhile) counts too.
    tScan acting{device, owner, usageClass, channelMask, priority, coexistence, true, {}};
    free = scan(acting, status);
  }
  // An error code of 0 asks for the plain false without a recorded error. The code is also
  // recorded when the scan failed because of an error.
  if (!free && errorCode != 0) {
    recordError(status, {errorCode, kReservedConstant, kManagerSource, kReservedLine});
  }
  return free;
}

bool SessionInformationManager::checkConflictsHere(const ScopedLock& lock, const nQXORB100::tGUID& device,
                                                   int32_t errorCode, int32_t usageClass, uint64_t channelMask,
                                                   int32_t priority, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  const tProcessIdentity me = self(status);
  return checkConflicts(lock, device, me, errorCode, usageClass, channelMask, priority, kRespectAutoCloseBehavior,
                        status);
}

// Visits the device's records whose owner and registrar both live. A visitor returns false to stop
// early, and the walk then returns true, so a visitor's own failure shows in the status and not in
// the result.
template <class Visit>
bool SessionInformationManager::walkLiveRecords(const nQXORB100::tGUID& device, bool eraseDeadRecords,
                                                qxerr::Status& status, Visit visit) noexcept {
  if (status.isError()) return false;
  const tProcessIdentity me = self(status);
  if (status.isError()) return false;
  _table->repair();
  tLiveness live(*_checker, me, status);
  for (uint8_t* record = _table->begin(); record != _table->end();) {
    const tRecordView view(record);
    if (!view.isDevice(device)) {
      record = SessionInformationTable::next(record);
    } else if (live.bothAlive(view.key())) {
      if (!visit(view)) return true;
      record = SessionInformationTable::next(record);
    } else if (eraseDeadRecords) {
      // The record after the erased one is now at the returned place, so there is no step with
      // next here.
      record = eraseDead(record, status);
      if (status.isError()) return false;
    } else {
      record = SessionInformationTable::next(record);
    }
  }
  return !status.isError();
}

bool SessionInformationManager::isDeviceOpen(const ScopedLock&, const nQXORB100::tGUID& device,
                                             qxerr::Status& status) noexcept {
  bool open = false;
  // The first live record settles the answer. If the walk fails before it, the result is false and
  // the error is in the status.
  walkLiveRecords(device, true, status, [&](const tRecordView&) {
    open = true;
    return false;
  });
  return open;
}

bool SessionInformationManager::isDeviceOpenWith(const ScopedLock&, const nQXORB100::tGUID& device,
                                                 int32_t autoCloseBehavior, int32_t usageClass, uint64_t channelMask,
                                                 qxerr::Status& status) noexcept {
  bool open = false;
  walkLiveRecords(device, true, status, [&](const tRecordView& view) {
    // Behaviour and class must be equal here; a class that competes with all is not treated as a
    // match for others, unlike in classesCompete.
    open = view.autoCloseBehavior() == autoCloseBehavior && view.usageClass() == usageClass &&
           (view.channelMask() & channelMask) != 0;
    return !open;
  });
  return open;
}

// Converts both names to UTF-8 before anything is registered, so a name that can't be converted
// leaves no trace in the table. The session is owned and registered by this process.
void SessionInformationManager::addSessionMultibyte(const ScopedLock& lock, const nQXORB100::tGUID& device,
                                                    uint32_t session, uint32_t linkedSession, int32_t autoCloseBehavior,
                                                    int32_t usageClass, uint64_t channelMask, uint64_t channelCount,
                                                    int32_t priority, const tSessionTokens& tokens, const char* name,
                                                    const char* linkedName, bool asciiOnly,
                                                    qxerr::Status& status) noexcept {
  if (status.isError()) return;
  qxhtl::String utf8Name;
  qxhtl::String utf8LinkedName;
  mbsToUtf8WithStatus(name, asciiOnly, utf8Name, status);
  mbsToUtf8WithStatus(linkedName, asciiOnly, utf8LinkedName, status);
  if (status.isError()) return;
  addSessionHere(lock, device, session, linkedSession, kRespectAutoCloseBehavior, autoCloseBehavior, usageClass,
                 channelMask, channelCount, priority, tokens, utf8Name.c_str(), utf8LinkedName.c_str(), status);
}

// Doesn't look for conflicts itself: checkConflicts has to come first under the same lock. The
// entry is built before the watcher starts and the table changes, so a failure there has nothing
// to undo.
void SessionInformationManager::addSession(const ScopedLock&, const nQXORB100::tGUID& device,
                                           const tProcessIdentity& owner, uint32_t session, uint32_t linkedSession,
                                           int32_t coexistence, int32_t autoCloseBehavior, int32_t usageClass,
                                           uint64_t channelMask, uint64_t channelCount, int32_t priority,
                                           const tSessionTokens& tokens, const char* name, const char* linkedName,
                                           qxerr::Status& status) noexcept {
  if (status.isError()) return;
  const tProcessIdentity me = self(status);
  if (status.isError()) return;
  const tSessionKey key{session, static_cast<uint64_t>(owner.processId), owner.startTime,
                        static_cast<uint64_t>(me.processId), me.startTime};
  const tSessionRecordFields fields{device,     key,         linkedSession, coexistence, autoCloseBehavior,
                                    usageClass, channelMask, channelCount,  priority,    tokens};
  SessionInformationEntry entry(fields, name, linkedName, status);
  if (status.isError()) return;
  const bool watched = autoCloseBehavior == kAutoCloseFromAnyProcess;
  // Started before the append, so a watcher that fails to start leaves no record promising that
  // other processes can close the session.
  if (watched) _autoClose->startWatcher(key, status);
  if (status.isError()) return;
  _table->repair();
  _table->append(entry.bytes(), entry.length(), status);
  // Without its record the watcher would serve a session nobody can find, so it is stopped again.
  // The separate status lets the stop run although the append has failed.
  if (status.isError() && watched) {
    qxerr::Status stopping;
    _autoClose->stopWatcher(key, stopping);
    status.mergeFrom(stopping, nullptr);
  }
}

void SessionInformationManager::addSessionHere(const ScopedLock& lock, const nQXORB100::tGUID& device, uint32_t session,
                                               uint32_t linkedSession, int32_t coexistence, int32_t autoCloseBehavior,
                                               int32_t usageClass, uint64_t channelMask, uint64_t channelCount,
                                               int32_t priority, const tSessionTokens& tokens, const char* name,
                                               const char* linkedName, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  const tProcessIdentity me = self(status);
  addSession(lock, device, me, session, linkedSession, coexistence, autoCloseBehavior, usageClass, channelMask,
             channelCount, priority, tokens, name, linkedName, status);
}

void SessionInformationManager::getChannelMasks(const ScopedLock&, const nQXORB100::tGUID& device, tMasks& masks,
                                                qxerr::Status& status) noexcept {
  if (status.isError()) return;
  masks.clear();
  // One mask for each live record, in table order; equal masks are neither merged nor dropped. A
  // failed insert returns false and so ends the walk.
  walkLiveRecords(device, true, status, [&](const tRecordView& view) {
    const uint64_t mask = view.channelMask();
    return masks.insert(masks.size(), &mask, &mask + 1, status);
  });
}

void SessionInformationManager::getSessionsOfDevice(const ScopedLock&, const nQXORB100::tGUID& device,
                                                    tRecords& records, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  records.clear();
  // Dead records are skipped but not erased: the list holds pointers to records, and an erase
  // could move records already listed. For the same reason the list is usable only while the lock
  // is held and the table unchanged.
  walkLiveRecords(device, false, status, [&](const tRecordView& view) {
    const uint8_t* found = view.bytes();
    return records.insert(records.size(), &found, &found + 1, status);
  });
}

// Overwrites the link in place, so that a later removeSession of this session doesn't close the
// other one. The owner isn't compared; the first record with this number that this process
// registered is changed. No match changes nothing.
void SessionInformationManager::detachLinkedSession(const ScopedLock&, uint32_t session,
                                                    qxerr::Status& status) noexcept {
  tProcessIdentity me;
  if (status.isError() || !ownIdentity(me)) return;
  _table->repair();
  for (uint8_t* record = _table->begin(); record != _table->end(); record = SessionInformationTable::next(record)) {
    const tSessionKey key = tRecordView(record).key();
    if (key.session == session && isRegisteredBy(key, me)) {
      writeField(record, recordOffset::kLinkedSession, kNoLinkedSession);
      return;
    }
  }
}

// Removes the record and then closes the session linked to it. Finding no record isn't an error,
// so a second removal does nothing. When there is a link, the lock is released and retaken, and
// record pointers are stale afterwards.
void SessionInformationManager::removeSession(const ScopedLock&, uint32_t session, const tProcessIdentity& owner,
                                              qxerr::Status& status) noexcept {
  tProcessIdentity me;
  if (status.isError() || !ownIdentity(me)) return;
  _table->repair();
  uint8_t* record = _table->begin();
  while (record != _table->end()) {
    const tSessionKey key = tRecordView(record).key();
    if (key.session == session && isOwnedBy(key, owner) && isRegisteredBy(key, me)) break;
    record = SessionInformationTable::next(record);
  }
  if (record == _table->end()) return;
  const tRecordView view(record);
  // Key and link are taken before the erase, after which the bytes behind the view may belong to
  // another record.
  const tSessionKey key = view.key();
  const uint64_t linked = view.linkedSession();
  if (view.autoCloseBehavior() == kAutoCloseFromAnyProcess) _autoClose->stopWatcher(key, status);
  // A status of its own lets the erase go ahead even if stopping the watcher failed; both results
  // end up in the caller's status.
  qxerr::Status erasing;
  // Stopping the watcher does not move the table: the record is where it was.
  for (uint8_t* at = _table->begin(); at != _table->end(); at = SessionInformationTable::next(at)) {
    if (tRecordView(at).key() == key) {
      _table->erase(at, erasing);
      break;
    }
  }
  status.mergeFrom(erasing, nullptr);
  if (linked == kNoLinkedSession || status.isError()) return;
  // The linked session's close may need the table lock, so it is released first, as in scan.
  _table->unlock();
  // The linked session is taken to have the same owner and registrar. Removing session 7 with link
  // 8 closes the key made of 8 and the four process words of 7.
  _autoClose->closeDirect(
      tSessionKey{linked, key.ownerProcessId, key.ownerStartTime, key.registrarProcessId, key.registrarStartTime});
  qxerr::Status relock;
  _table->lock(relock);
  status.mergeFrom(relock, nullptr);
}

// Covers sessions this process both owns and registered; one registered for another owner needs
// removeSession with that owner.
void SessionInformationManager::removeSessionOfHandle(const ScopedLock& lock, uint32_t session,
                                                      qxerr::Status& status) noexcept {
  tProcessIdentity me;
  if (status.isError() || !ownIdentity(me)) return;
  removeSession(lock, session, me, status);
}

// ---- Registration ---------------------------------------------------------------

SessionRegistration::SessionRegistration(const ScopedLock& lock, const char* name, const char* linkedName,
                                         uint32_t session, uint32_t linkedSession, SessionInformationManager* manager,
                                         tCloseFunction closeFunction, int32_t errorCodeIfReserved,
                                         const nQXORB100::tGUID& device, int32_t autoCloseBehavior, int32_t usageClass,
                                         uint64_t channelMask, uint64_t channelCount, int32_t priority,
                                         const tSessionTokens& tokens, qxerr::Status& status) noexcept
    : _lock(lock), _session(session), _owner{0, 0}, _manager(manager), _committed(false), _added(false) {
  // With a null manager nothing is registered and no error is recorded; _added stays false, so the
  // destructor leaves the null pointer alone.
  if (status.isError() || manager == nullptr) return;
  ProcessCheckerLinux checker;
  _owner = checker.currentIdentity(status);
  if (status.isError()) return;
  manager->setCloseFunction(lock, closeFunction, status);
  // On a refusal the status carries errorCodeIfReserved, or no error at all if that code is 0.
  if (!manager->checkConflicts(lock, device, _owner, errorCodeIfReserved, usageClass, channelMask, priority,
                               kRespectAutoCloseBehavior, status)) {
    return;
  }
  manager->addSession(lock, device, _owner, session, linkedSession, kRespectAutoCloseBehavior, autoCloseBehavior,
                      usageClass, channelMask, channelCount, priority, tokens, name, linkedName, status);
  // Set only after the record is in the table, so the destructor doesn't try to remove a session
  // that was never added.
  _added = !status.isError();
}

// Undoes an uncommitted registration, including its watcher. It works on the table, so it must run
// while the lock is still held.
SessionRegistration::~SessionRegistration() {
  if (_committed || !_added) return;
  qxerr::Status dropped;
  _manager->removeSession(_lock, _session, _owner, dropped);
}

}  // namespace qxslid
