#pragma once
// Auto-close: a session registered with the behaviour "from any process"
// (2) has a watcher thread in the process that registered it. Another
// process that wants the device writes a request into a 4-byte state word,
// posts the watcher's semaphore and waits at most 1000 ms on the reciprocal
// semaphore for the answer; the watcher closes the session through the
// process's close function and answers. A session with behaviour 1 is closed
// only from its own process, by calling the close function directly.
//
// Each watched session has a channel of four objects, named after the base
// name B ("qxdmmPALSessionInformation"), the scope S (the session table's
// folder and the pid namespace, see tChannelScope) and X, the session, the
// registrar's process id and its start time, each the signed decimal text of
// its low 32 bits after "_":
//   state word   fixed-size segment "<B>CrossProcessAutoCloseThreadSharedMemory<S><X>"
//                (files "...Mutex" and "...SharedMemory")
//   semaphore    "<B>CrossProcessAutoCloseThreadSemaphore<S><X>"
//   reciprocal   "<B>CrossProcessAutoCloseThreadReciprocalSemaphore<S><X>"
// The owner creates them for itself (files 0600 in the checked directory,
// semaphores exclusively with 0600), so only its user can ask for a close,
// and removes them when the channel goes. Requesters open existing objects
// only, and only semaphores of their own user: a missing or finished watcher
// fails at once.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "qxhtl/BasicString.h"
#include "qxjson/rbTree.h"
#include "qxrt/tThreadRunnable.h"
#include "qxslid/CloseFunction.h"
#include "qxslid/SemaphoreCrossProcess.h"
#include "qxslid/SessionKey.h"
#include "qxslid/SharedMemory.h"

class tThreadController;

namespace qxslid {

class MutexCrossProcess;

inline constexpr char kSessionInformationName[] = "qxdmmPALSessionInformation";
inline constexpr uint32_t kStateWordSize = 4;
inline constexpr uint32_t kRequestTimeoutMs = 1000;

// The state word; read and written only under the state segment's lock.
enum tWatchState : uint32_t {
  kStateUnwatched = 0,       // the zero fill of a new segment
  kStateCloseRequested = 1,  // by a requester
  kStateArmed = 2,           // by the owner's watcher
  kStateStopRequested = 3,   // by the owner
};

// The process-wide close function that opens register (null until set).
tCloseFunction closeFunctionPointer() noexcept;
void setCloseFunctionPointer(tCloseFunction closeFunction) noexcept;

// "_<session>_<registrar id>_<registrar start>", each the signed low 32 bits.
void channelSuffix(const tSessionKey& key, char (&out)[40]) noexcept;

// Where a channel belongs: the folder of its session table and the pid
// namespace of its processes, each by device and inode number. Semaphores
// live in /dev/shm, which every folder shares and, in containers of one pod,
// several pid namespaces; a registrar's id means something only in its own
// namespace, so a sweep judges only the channels of its own scope.
struct tChannelScope {
  uint64_t folderDevice;
  uint64_t folderInode;
  uint64_t namespaceDevice;
  uint64_t namespaceInode;
};
// The calling process's scope; false when the checked state folder or
// /proc/self/ns/pid cannot be read. A failed lookup of the standard
// directory (a lack of memory included) also goes into `status`.
bool currentChannelScope(tChannelScope& scope, qxerr::Status& status) noexcept;
// "_dir<device>.<inode>_pidns<device>.<inode>", in decimal.
inline constexpr size_t kChannelScopeTextSize = 96;
void channelScopeText(const tChannelScope& scope, char (&out)[kChannelScopeTextSize]) noexcept;

// ---- Channel ----------------------------------------------------------------

class iCrossProcessAutoCloseThread {
 public:
  virtual ~iCrossProcessAutoCloseThread() = default;
  virtual iSharedMemory& state() noexcept = 0;
  virtual iSemaphoreCrossProcess& semaphore() noexcept = 0;
  virtual iSemaphoreCrossProcess& reciprocalSemaphore() noexcept = 0;
};

enum class tChannelRole {
  kOwner,      // creates the objects for itself and removes them when destroyed
  kRequester,  // opens the objects of a watcher that exists
};

class CrossProcessAutoCloseThread : public iCrossProcessAutoCloseThread {
 public:
  // Failures go to the status (-52000 when a part cannot be allocated,
  // -52006 when the process's scope cannot be read); the channel is then
  // only destroyed.
  CrossProcessAutoCloseThread(const char* baseName, const tSessionKey& key, uint32_t stateSize, tChannelRole role,
                              qxerr::Status& status) noexcept;
  // Destroys the reciprocal semaphore, the semaphore and the state segment,
  // in this order; an owner's objects are removed with them.
  ~CrossProcessAutoCloseThread() override;
  CrossProcessAutoCloseThread(const CrossProcessAutoCloseThread&) = delete;
  CrossProcessAutoCloseThread& operator=(const CrossProcessAutoCloseThread&) = delete;

  iSharedMemory& state() noexcept override { return *_state; }
  iSemaphoreCrossProcess& semaphore() noexcept override { return *_semaphore; }
  iSemaphoreCrossProcess& reciprocalSemaphore() noexcept override { return *_reciprocal; }

 private:
  FixedSizeSharedMemory* _state;
  SemaphoreCrossProcess* _semaphore;
  SemaphoreCrossProcess* _reciprocal;
};

// Removes the four objects of a key's channel in this process's scope (its
// registrar has ended).
void removeChannelObjects(const char* baseName, const tSessionKey& key) noexcept;
// Removes the channel objects of this user in this process's scope whose
// registrar, as the names tell it, has ended; nothing when the scope cannot
// be read.
void removeDeadChannelObjects(const char* baseName) noexcept;

// ---- Watcher and requester ------------------------------------------------

class AutoCloseWatcher : public tThreadRunnable {
 public:
  // Owns the channel.
  AutoCloseWatcher(iCrossProcessAutoCloseThread* channel, uint64_t session, tCloseFunction closeFunction) noexcept;
  ~AutoCloseWatcher() override;
  AutoCloseWatcher(const AutoCloseWatcher&) = delete;
  AutoCloseWatcher& operator=(const AutoCloseWatcher&) = delete;

  // Serves one request: waits on the semaphore; when the state is "close
  // requested" calls the close function with the session, without the state
  // lock; then answers on the reciprocal semaphore and ends.
  void run() override;

  iCrossProcessAutoCloseThread& channel() noexcept { return *_channel; }
  // True once `run` has answered (the thread is about to end).
  bool finished() const noexcept { return _finished.load(std::memory_order_acquire); }
  // The watcher whose `run` the calling thread executes, if any.
  static const AutoCloseWatcher* runningOnThisThread() noexcept;

 private:
  iCrossProcessAutoCloseThread* _channel;
  uint64_t _session;
  tCloseFunction _closeFunction;
  std::atomic<bool> _finished;
};

class iAutoCloseRequester {
 public:
  virtual ~iAutoCloseRequester() = default;
  // Asks the watcher to end without a close. True when it was armed and was
  // told (the answer is awaited for at most the time-out). `toldToStop`
  // (optional) is set whenever the stop was written, so the watcher will end.
  virtual bool requestStop(qxerr::Status& status, bool* toldToStop = nullptr) noexcept = 0;
  // Asks the watcher to close its session; true when it answered within the
  // time-out (-52007 otherwise). A watcher that is not armed fails at once
  // with -52006.
  virtual bool requestClose(qxerr::Status& status) noexcept = 0;
};

class AutoCloseRequester : public iAutoCloseRequester {
 public:
  // Uses `channel`; owns it when `ownsChannel`.
  AutoCloseRequester(iCrossProcessAutoCloseThread* channel, bool ownsChannel,
                     uint32_t timeoutMs = kRequestTimeoutMs) noexcept;
  ~AutoCloseRequester() override;
  AutoCloseRequester(const AutoCloseRequester&) = delete;
  AutoCloseRequester& operator=(const AutoCloseRequester&) = delete;

  bool requestStop(qxerr::Status& status, bool* toldToStop = nullptr) noexcept override;
  bool requestClose(qxerr::Status& status) noexcept override;

 private:
  iCrossProcessAutoCloseThread* _channel;
  bool _ownsChannel;
  uint32_t _timeoutMs;
};

// ---- Factories ----------------------------------------------------------------

class iCrossProcessAutoCloseThreadFactory {
 public:
  virtual ~iCrossProcessAutoCloseThreadFactory() = default;
  // Null on failure.
  virtual iCrossProcessAutoCloseThread* create(const tSessionKey& key, tChannelRole role,
                                               qxerr::Status& status) noexcept = 0;
};

class CrossProcessAutoCloseThreadFactory : public iCrossProcessAutoCloseThreadFactory {
 public:
  CrossProcessAutoCloseThreadFactory(const char* baseName, uint32_t stateSize, qxerr::Status& status) noexcept;
  iCrossProcessAutoCloseThread* create(const tSessionKey& key, tChannelRole role,
                                       qxerr::Status& status) noexcept override;
  const char* baseName() const noexcept { return _baseName.c_str(); }
  // Copies the name again when the constructor could not; false when that
  // fails too.
  bool ensureBaseName(const char* baseName, qxerr::Status& status) noexcept {
    return !_baseName.empty() || _baseName.assign(baseName, status);
  }
  // Frees the name early (the singleton's exit handler does).
  void releaseName() noexcept { _baseName.release(); }

 private:
  qxhtl::String _baseName;
  uint32_t _stateSize;
};

class iAutoCloseWatcherFactory {
 public:
  virtual ~iAutoCloseWatcherFactory() = default;
  virtual void setCloseFunction(tCloseFunction closeFunction) noexcept = 0;
  // The owner's channel for the key, armed (state 2); null on failure.
  virtual AutoCloseWatcher* createWatcher(const tSessionKey& key, qxerr::Status& status) noexcept = 0;
};

class AutoCloseWatcherFactory : public iAutoCloseWatcherFactory {
 public:
  AutoCloseWatcherFactory(const char* baseName, iCrossProcessAutoCloseThreadFactory* channels,
                          qxerr::Status& status) noexcept;
  void setCloseFunction(tCloseFunction closeFunction) noexcept override;
  AutoCloseWatcher* createWatcher(const tSessionKey& key, qxerr::Status& status) noexcept override;
  // As the channel factory's.
  bool ensureBaseName(const char* baseName, qxerr::Status& status) noexcept {
    return !_baseName.empty() || _baseName.assign(baseName, status);
  }
  void releaseName() noexcept { _baseName.release(); }

 private:
  qxhtl::String _baseName;
  iCrossProcessAutoCloseThreadFactory* _channels;
  std::atomic<tCloseFunction> _closeFunction;
};

class iAutoCloseRequesterFactory {
 public:
  virtual ~iAutoCloseRequesterFactory() = default;
  // A requester with a channel of its own to the key's watcher; null on failure.
  virtual iAutoCloseRequester* create(const tSessionKey& key, qxerr::Status& status) noexcept = 0;
  // A requester that uses a channel this process owns.
  virtual iAutoCloseRequester* createFor(iCrossProcessAutoCloseThread& channel, qxerr::Status& status) noexcept = 0;
};

class AutoCloseRequesterFactory : public iAutoCloseRequesterFactory {
 public:
  explicit AutoCloseRequesterFactory(iCrossProcessAutoCloseThreadFactory* channels) noexcept : _channels(channels) {}
  iAutoCloseRequester* create(const tSessionKey& key, qxerr::Status& status) noexcept override;
  iAutoCloseRequester* createFor(iCrossProcessAutoCloseThread& channel, qxerr::Status& status) noexcept override;

 private:
  iCrossProcessAutoCloseThreadFactory* _channels;
};

// ---- Manager ------------------------------------------------------------------

class iAutoCloseManager {
 public:
  virtual ~iAutoCloseManager() = default;
  virtual void setCloseFunction(tCloseFunction closeFunction, qxerr::Status& status) noexcept = 0;
  virtual void startWatcher(const tSessionKey& key, qxerr::Status& status) noexcept = 0;
  virtual void stopWatcher(const tSessionKey& key, qxerr::Status& status) noexcept = 0;
  virtual void requestClose(const tSessionKey& key, int32_t autoCloseBehavior, qxerr::Status& status) noexcept = 0;
  virtual void closeDirect(const tSessionKey& key) noexcept = 0;
  // The channel objects of a key whose registrar has ended.
  virtual void removeChannelObjects(const tSessionKey& key) noexcept = 0;
  // Every channel object of this user whose registrar has ended.
  virtual void removeDeadChannelObjects() noexcept = 0;
};

// The watchers of one process, in an intrusive red-black tree ordered by key.
// The machine-wide mutex (not owned) guards the tree and orders starts and
// stops against requests; it is released while a request waits for its
// answer, and a thread is joined only after its node has left the tree and
// the mutex is released, only when it answered or was told to stop, and
// never by itself. A forked child forgets the parent's watchers without
// stopping or joining them.
class AutoCloseManager : public iAutoCloseManager {
 public:
  AutoCloseManager(const char* baseName, MutexCrossProcess* mutex, iCrossProcessAutoCloseThreadFactory* channels,
                   iAutoCloseWatcherFactory* watchers, iAutoCloseRequesterFactory* requesters,
                   qxerr::Status& status) noexcept;
  // Stops every remaining watcher.
  ~AutoCloseManager() override;
  AutoCloseManager(const AutoCloseManager&) = delete;
  AutoCloseManager& operator=(const AutoCloseManager&) = delete;

  void setCloseFunction(tCloseFunction closeFunction, qxerr::Status& status) noexcept override;
  // -52003 without a close function. A node the key already has is stopped,
  // joined and removed first, so a key never has two threads.
  void startWatcher(const tSessionKey& key, qxerr::Status& status) noexcept override;
  void stopWatcher(const tSessionKey& key, qxerr::Status& status) noexcept override;
  // Behaviour 2: through the watcher (of this or another process); any other:
  // closeDirect. -52003 without a close function.
  void requestClose(const tSessionKey& key, int32_t autoCloseBehavior, qxerr::Status& status) noexcept override;
  // Calls the close function with the key's session; its result is ignored.
  void closeDirect(const tSessionKey& key) noexcept override;
  void removeChannelObjects(const tSessionKey& key) noexcept override;
  void removeDeadChannelObjects() noexcept override;

  // Watchers in this process's tree.
  size_t watcherCount() const noexcept;

 private:
  struct tNode;
  bool checkCloseFunction(qxerr::Status& status) const noexcept;
  tNode* find(const tSessionKey& key) const noexcept;
  void unlink(tNode* node) noexcept;
  // Asks the node's watcher to stop; true when its thread may be joined now:
  // it answered or has ended, or, while the manager goes, it was told to
  // stop. Never true for the calling thread's own watcher.
  bool askToStop(tNode* node, bool teardown, qxerr::Status& status) noexcept;
  // Unlinks the nodes whose watchers have ended onto `done`.
  void unlinkFinished(tNode*& done) noexcept;
  // Joins and destroys a list of unlinked nodes.
  static void joinAll(tNode* done) noexcept;
  void forgetInherited() noexcept;
  static void destroy(tNode* node) noexcept;
  // Keeps a node whose thread cannot be joined, reachable, until the process ends.
  static void park(tNode* node) noexcept;

  qxhtl::String _baseName;
  std::atomic<tCloseFunction> _closeFunction;
  MutexCrossProcess* _mutex;
  iCrossProcessAutoCloseThreadFactory* _channels;
  iAutoCloseWatcherFactory* _watchers;
  iAutoCloseRequesterFactory* _requesters;
  rbTree _tree;
  uint64_t _nextSerial;
  std::atomic<uint32_t> _generation;
};

}  // namespace qxslid
