/*
 * Lets one process have a session closed by the process that registered it. The registrar's
 * manager keeps a tree of watchers, one thread each, and every watcher sleeps on a semaphore of
 * its own channel: a small shared state word, that semaphore and a reciprocal one for the answer.
 * A requester changes the state word under its lock, posts the semaphore and waits for the answer;
 * the watcher then either calls the close function or just ends. The manager's close function must
 * be set before watchers are started, stopped or asked to close. Threads are joined only after the
 * manager's mutex is released, because a close may need that mutex.
 */
#include "qxslid/AutoClose.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "forkGeneration.h"
#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"
#include "qxhtl/allocatorReports.h"
#include "qxrt/codes.h"
#include "qxrt/tThreadController.h"
#include "qxslid/MutexCrossProcess.h"
#include "qxslid/ProcessChecker.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/sharedStateDir.h"
#include "slidStatus.h"

namespace qxslid {
namespace {

constexpr char kStateKind[] = "CrossProcessAutoCloseThreadSharedMemory";
constexpr char kSemaphoreKind[] = "CrossProcessAutoCloseThreadSemaphore";
constexpr char kReciprocalKind[] = "CrossProcessAutoCloseThreadReciprocalSemaphore";
// The segment derives its lock file and data file from its own name by adding these tails. They
// are repeated here so that the files can be removed by name without opening the segment.
constexpr char kLockFileTail[] = "Mutex";
constexpr char kDataFileTail[] = "SharedMemory";

constexpr tErrorSite kNoCloseFunction{qxrt::kSoftwareFault, qxrt::kSoftwareFaultConstant, "AutoCloseManager", 95};
constexpr tErrorSite kEarlierWatcherBusy{qxrt::kThreadRunning, nullptr, "AutoCloseManager", 120};
constexpr tErrorSite kWatcherNotArmed{qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, "AutoCloseRequester",
                                      58};

// Process-wide and separate from the pointer that each manager and watcher factory holds: setting
// this one changes neither of those.
std::atomic<tCloseFunction> gCloseFunction{nullptr};
// Set only while `run` executes on this thread. It lets the manager notice that a stop comes from
// inside the watcher's own close call, where a join would wait for itself.
thread_local const AutoCloseWatcher* tRunningWatcher = nullptr;

// Recorded only when the scope could not be read and the status holds no error of its own to
// explain why.
constexpr tErrorSite kScopeUnreadable{qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant,
                                      "CrossProcessAutoCloseThread", 113};

// Room for a base name, a kind, a scope, a suffix and a file tail.
using tObjectName = char[256];

// The longest names of the session table's channels stay within what a
// named semaphore may be called ("/" + name + NUL in 251 bytes) and within a
// file name.
constexpr size_t kLongestName = sizeof kSessionInformationName - 1 + sizeof kReciprocalKind - 1 +
                                kChannelScopeTextSize - 1 + 3 * 12 + sizeof kDataFileTail - 1;
static_assert(kLongestName <= 249 && kLongestName < sizeof(tObjectName));

// The parts run base name, kind, scope, suffix, tail. The prefix scans in
// `removeDeadChannelObjects` rely on this order: everything before the suffix is the same for all
// channels of one base name, kind and scope.
void objectName(tObjectName& out, const char* baseName, const char* kind, const char* scope, const tSessionKey& key,
                const char* tail) {
  char suffix[40];
  channelSuffix(key, suffix);
  std::snprintf(out, sizeof out, "%s%s%s%s%s", baseName, kind, scope, suffix, tail);
}

// This process's scope as the names carry it; false when it cannot be read.
bool currentScopeText(char (&out)[kChannelScopeTextSize], qxerr::Status& status) {
  tChannelScope scope{};
  if (!currentChannelScope(scope, status)) return false;
  channelScopeText(scope, out);
  return true;
}

// An unmapped or too short segment reads as "stop requested", so a watcher ends without calling
// the close function and a requester does not wait for an answer.
uint32_t readState(iSharedMemory& state) {
  uint32_t value = kStateStopRequested;
  if (state.address() != nullptr && state.size() >= sizeof value) std::memcpy(&value, state.address(), sizeof value);
  return value;
}

void writeState(iSharedMemory& state, uint32_t value) {
  if (state.address() != nullptr && state.size() >= sizeof value) std::memcpy(state.address(), &value, sizeof value);
}

// A signed decimal that fits 32 bits, at `text`; the position after it, or null.
const char* parseInt32(const char* text, int32_t& value) {
  const bool negative = *text == '-';
  if (negative) ++text;
  int64_t magnitude = 0;
  const char* digits = text;
  while (*text >= '0' && *text <= '9' && text - digits < 11) magnitude = magnitude * 10 + (*text++ - '0');
  if (text == digits) return nullptr;
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return nullptr;
  value = static_cast<int32_t>(signedValue);
  return text;
}

// "_<session>_<id>_<start>" + tail exactly; the registrar's id and start.
bool parseSuffix(const char* text, const char* tail, int32_t& processId, int32_t& startTime) {
  int32_t session = 0;
  for (int32_t* field : {&session, &processId, &startTime}) {
    if (*text++ != '_') return false;
    text = parseInt32(text, *field);
    if (text == nullptr) return false;
  }
  return std::strcmp(text, tail) == 0;
}

struct tDeadChannelScan {
  size_t prefixLength;
  const char* tail;
  const char* subdirectory;  // null: a semaphore
};

// Called for each name that begins with the scan's prefix. A name that does not parse is left
// alone, which also covers a prefix that is only part of a longer scope: with a prefix ending in
// "_pidns4.12", the name "_pidns4.123_7_1234_5678" continues with "3" where "_" is required.
void removeIfRegistrarEnded(const char* name, void* user) {
  const auto& scan = *static_cast<const tDeadChannelScan*>(user);
  int32_t processId = 0;
  int32_t startTime = 0;
  if (!parseSuffix(name + scan.prefixLength, scan.tail, processId, startTime)) return;
  // The names carry only the low 32 bits of the id and the start time, so the comparison with
  // running processes is made on those bits. The start time tells the registrar from a later
  // process that got the same id.
  if (isAliveLow32(processId, startTime)) return;
  if (scan.subdirectory != nullptr) {
    removeStateFile(scan.subdirectory, name);
  } else {
    removeOwnSemaphore(name);
  }
}

}  // namespace

// The acquire load pairs with the release store below, so a thread that sees the pointer also sees
// what was written before it was set.
tCloseFunction closeFunctionPointer() noexcept { return gCloseFunction.load(std::memory_order_acquire); }

void setCloseFunctionPointer(tCloseFunction closeFunction) noexcept {
  gCloseFunction.store(closeFunction, std::memory_order_release);
}

// Each field is cut to its low 32 bits and printed signed: session 0xFFFFFFFE, process 1234 and
// start time 5678 give "_-2_1234_5678". `parseSuffix` reads the same form back, so the two must
// change together. The longest result has 36 characters and fits the buffer with its NUL.
void channelSuffix(const tSessionKey& key, char (&out)[40]) noexcept {
  std::snprintf(out, sizeof out, "_%d_%d_%d", static_cast<int32_t>(static_cast<uint32_t>(key.session)),
                static_cast<int32_t>(static_cast<uint32_t>(key.registrarProcessId)),
                static_cast<int32_t>(static_cast<uint32_t>(key.registrarStartTime)));
}

// Process ids mean something only within one PID namespace, and a session table only within one
// state folder, so both identities go into the channel names. `stat` follows the /proc link and
// yields the numbers of the namespace itself. When that call fails, false is returned and the
// status stays as it was.
bool currentChannelScope(tChannelScope& scope, qxerr::Status& status) noexcept {
  struct stat space {};
  if (!stateDirectoryIdentity(scope.folderDevice, scope.folderInode, status) ||
      stat("/proc/self/ns/pid", &space) != 0) {
    return false;
  }
  scope.namespaceDevice = static_cast<uint64_t>(space.st_dev);
  scope.namespaceInode = static_cast<uint64_t>(space.st_ino);
  return true;
}

// For example, folder device 2053 and inode 131 with namespace device 4 and inode 4026531836 give
// "_dir2053.131_pidns4.4026531836".
void channelScopeText(const tChannelScope& scope, char (&out)[kChannelScopeTextSize]) noexcept {
  std::snprintf(out, sizeof out, "_dir%llu.%llu_pidns%llu.%llu", static_cast<unsigned long long>(scope.folderDevice),
                static_cast<unsigned long long>(scope.folderInode),
                static_cast<unsigned long long>(scope.namespaceDevice),
                static_cast<unsigned long long>(scope.namespaceInode));
}

// ---- Channel ----------------------------------------------------------------

CrossProcessAutoCloseThread::CrossProcessAutoCloseThread(const char* baseName, const tSessionKey& key,
                                                         uint32_t stateSize, tChannelRole role,
                                                         qxerr::Status& status) noexcept
    : _state(nullptr), _semaphore(nullptr), _reciprocal(nullptr) {
  if (status.isError()) return;
  char scope[kChannelScopeTextSize];
  if (!currentScopeText(scope, status)) {
    if (status.isError()) return;
    tElaborationWriter items = recordError(status, kScopeUnreadable);
    items.addUsageElaboration("Can't read the identity of the shared-state directory or of /proc/self/ns/pid.");
    return;
  }
  // The owner creates all three objects afresh and they are removed with it. A requester only
  // opens what an owner keeps, so its construction fails when there is no such channel.
  const bool owner = role == tChannelRole::kOwner;
  tObjectName name;
  objectName(name, baseName, kStateKind, scope, key, "");
  _state = new FixedSizeSharedMemory(name, stateSize, status,
                                     owner ? tSegmentOpen::kCreateOwned : tSegmentOpen::kOpenExisting);
  const auto semaphoreOpen =
      owner ? SemaphoreCrossProcess::tOpen::kCreateOwned : SemaphoreCrossProcess::tOpen::kOpenExisting;
  objectName(name, baseName, kSemaphoreKind, scope, key, "");
  if (_state != nullptr) _semaphore = new SemaphoreCrossProcess(name, semaphoreOpen, status);
  objectName(name, baseName, kReciprocalKind, scope, key, "");
  if (_semaphore != nullptr) _reciprocal = new SemaphoreCrossProcess(name, semaphoreOpen, status);
  // Each object is allocated only when the one before it was, so a null here covers a failed
  // allocation of any of the three. Errors from opening the objects are already in the status, and
  // the factory then deletes the channel.
  if (_reciprocal == nullptr) reportAllocatorMemoryFull(status);
}

CrossProcessAutoCloseThread::~CrossProcessAutoCloseThread() {
  delete _reciprocal;
  delete _semaphore;
  delete _state;
}

// Removes by name what a channel of this key leaves behind: lock file, data file and both
// semaphores. None of them is opened first. When the scope cannot be read the names cannot be
// built, and nothing is removed.
void removeChannelObjects(const char* baseName, const tSessionKey& key) noexcept {
  char scope[kChannelScopeTextSize];
  qxerr::Status scratch;
  if (!currentScopeText(scope, scratch)) return;
  tObjectName name;
  objectName(name, baseName, kStateKind, scope, key, kLockFileTail);
  removeStateFile(kLockDirectory, name);
  objectName(name, baseName, kStateKind, scope, key, kDataFileTail);
  removeStateFile(kSegmentDirectory, name);
  objectName(name, baseName, kSemaphoreKind, scope, key, "");
  removeOwnSemaphore(name);
  objectName(name, baseName, kReciprocalKind, scope, key, "");
  removeOwnSemaphore(name);
}

void removeDeadChannelObjects(const char* baseName) noexcept {
  // Another folder's or namespace's registrars cannot be judged from here.
  char scope[kChannelScopeTextSize];
  qxerr::Status scratch;
  if (!currentScopeText(scope, scratch)) return;
  tObjectName prefix;
  std::snprintf(prefix, sizeof prefix, "%s%s%s", baseName, kStateKind, scope);
  tDeadChannelScan dataFiles{std::strlen(prefix), kDataFileTail, kSegmentDirectory};
  forEachStateFile(kSegmentDirectory, prefix, &removeIfRegistrarEnded, &dataFiles);
  tDeadChannelScan lockFiles{std::strlen(prefix), kLockFileTail, kLockDirectory};
  forEachStateFile(kLockDirectory, prefix, &removeIfRegistrarEnded, &lockFiles);
  for (const char* kind : {kSemaphoreKind, kReciprocalKind}) {
    std::snprintf(prefix, sizeof prefix, "%s%s%s", baseName, kind, scope);
    // Semaphore names carry no tail, so the suffix must end the name exactly.
    tDeadChannelScan semaphores{std::strlen(prefix), "", nullptr};
    forEachOwnSemaphore(prefix, &removeIfRegistrarEnded, &semaphores);
  }
}

// ---- Watcher and requester ------------------------------------------------

AutoCloseWatcher::AutoCloseWatcher(iCrossProcessAutoCloseThread* channel, uint64_t session,
                                   tCloseFunction closeFunction) noexcept
    : _channel(channel), _session(session), _closeFunction(closeFunction), _finished(false) {}

// The watcher owns its channel from construction on, so it may be deleted only after its thread
// has been joined or when the thread never started.
AutoCloseWatcher::~AutoCloseWatcher() { delete _channel; }

const AutoCloseWatcher* AutoCloseWatcher::runningOnThisThread() noexcept { return tRunningWatcher; }

// Serves one wake-up and then ends; a watcher is not used again. If the wait fails, the lock is
// not taken, no close is made and no answer is posted, but the watcher is still marked finished so
// that the manager can collect it.
void AutoCloseWatcher::run() {
  tRunningWatcher = this;
  qxerr::Status status;
  iSharedMemory& state = _channel->state();
  _channel->semaphore().waitForever(status);
  state.lock(status);
  bool locked = !status.isError();
  if (locked && readState(state) == kStateCloseRequested) {
    // The close takes the session table's lock and stops this watcher: it
    // runs without the state lock.
    state.unlock();
    locked = false;
    if (_closeFunction != nullptr) _closeFunction(static_cast<unsigned long>(_session));
    state.lock(status);
    locked = !status.isError();
  }
  // The answer is posted after the close has returned, so a requester that receives it knows that
  // the close function has run. It is posted even when the state was "stop requested", since
  // `requestStop` waits for it too.
  if (!status.isError()) _channel->reciprocalSemaphore().post();
  if (locked) state.unlock();
  // Stored last, with nothing left that touches the channel: a manager that sees it can join
  // without a long wait.
  _finished.store(true, std::memory_order_release);
  tRunningWatcher = nullptr;
}

AutoCloseRequester::AutoCloseRequester(iCrossProcessAutoCloseThread* channel, bool ownsChannel,
                                       uint32_t timeoutMs) noexcept
    : _channel(channel), _ownsChannel(ownsChannel), _timeoutMs(timeoutMs) {}

AutoCloseRequester::~AutoCloseRequester() {
  if (_ownsChannel) delete _channel;
}

// True only when this call found the watcher armed and stopped it, even if the answer did not come
// in time. `toldToStop` is wider: it is also true when a close is under way or an earlier stop was
// made, that is, whenever the watcher has been woken to end.
bool AutoCloseRequester::requestStop(qxerr::Status& status, bool* toldToStop) noexcept {
  if (toldToStop != nullptr) *toldToStop = false;
  if (status.isError()) return false;
  ScopedLock guard(_channel->state(), status);
  const uint32_t state = guard.locked() ? readState(_channel->state()) : uint32_t{kStateStopRequested};
  if (!guard.locked()) return false;
  switch (state) {
    case kStateArmed: {
      writeState(_channel->state(), kStateStopRequested);
      _channel->semaphore().post();
      // The watcher takes the state lock before it posts the answer, so waiting with the lock held
      // would block it until the timeout ran out.
      guard.release();
      if (toldToStop != nullptr) *toldToStop = true;
      // The answer only tells that the watcher is ending; it is joined anyway.
      qxerr::Status answer;
      _channel->reciprocalSemaphore().wait(_timeoutMs, answer);
      return true;
    }
    case kStateCloseRequested:
      // A close is being served, or its requester died before posting: the
      // post makes sure the watcher wakes and ends.
      writeState(_channel->state(), kStateStopRequested);
      _channel->semaphore().post();
      if (toldToStop != nullptr) *toldToStop = true;
      return false;
    case kStateStopRequested:
      // Told before, with a post: it ends by itself.
      if (toldToStop != nullptr) *toldToStop = true;
      return false;
    default:
      return false;
  }
}

// Several requesters may ask while the state is "close requested"; each posts the semaphore and
// waits for its own answer.
bool AutoCloseRequester::requestClose(qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  {
    ScopedLock guard(_channel->state(), status);
    if (!guard.locked()) return false;
    const uint32_t state = readState(_channel->state());
    // A watcher that served its request or was stopped answers no more.
    if (state != kStateArmed && state != kStateCloseRequested) {
      recordError(status, kWatcherNotArmed);
      return false;
    }
    writeState(_channel->state(), kStateCloseRequested);
    _channel->semaphore().post();
  }
  // The guard's block has ended here. The watcher needs the state lock to read the request and
  // again before it answers.
  return _channel->reciprocalSemaphore().wait(_timeoutMs, status);
}

// ---- Factories ----------------------------------------------------------------

CrossProcessAutoCloseThreadFactory::CrossProcessAutoCloseThreadFactory(const char* baseName, uint32_t stateSize,
                                                                       qxerr::Status& status) noexcept
    : _baseName(baseName, status), _stateSize(stateSize) {}

// Returns either a complete channel or null with an error: one that was only partly opened is
// deleted here, and for an owner that also removes what it had created.
iCrossProcessAutoCloseThread* CrossProcessAutoCloseThreadFactory::create(const tSessionKey& key, tChannelRole role,
                                                                         qxerr::Status& status) noexcept {
  if (status.isError()) return nullptr;
  auto* channel = new CrossProcessAutoCloseThread(_baseName.c_str(), key, _stateSize, role, status);
  if (channel == nullptr) {
    reportAllocatorMemoryFull(status);
    return nullptr;
  }
  if (status.isError()) {
    delete channel;
    return nullptr;
  }
  return channel;
}

AutoCloseWatcherFactory::AutoCloseWatcherFactory(const char* baseName, iCrossProcessAutoCloseThreadFactory* channels,
                                                 qxerr::Status& status) noexcept
    : _baseName(baseName, status), _channels(channels), _closeFunction(nullptr) {}

void AutoCloseWatcherFactory::setCloseFunction(tCloseFunction closeFunction) noexcept {
  _closeFunction.store(closeFunction, std::memory_order_release);
}

// The watcher is armed before it is handed out, so a requester that finds the channel of a started
// watcher does not take it for a stopped one. Once the watcher exists it owns the channel, so the
// later failure deletes only the watcher.
AutoCloseWatcher* AutoCloseWatcherFactory::createWatcher(const tSessionKey& key, qxerr::Status& status) noexcept {
  iCrossProcessAutoCloseThread* channel = _channels->create(key, tChannelRole::kOwner, status);
  if (channel == nullptr) return nullptr;
  // The pointer is copied at this moment; setting another close function later does not reach
  // watchers that already exist.
  auto* watcher = new AutoCloseWatcher(channel, key.session, _closeFunction.load(std::memory_order_acquire));
  if (watcher == nullptr) {
    delete channel;
    reportAllocatorMemoryFull(status);
    return nullptr;
  }
  {
    ScopedLock guard(channel->state(), status);
    if (guard.locked()) writeState(channel->state(), kStateArmed);
  }
  if (status.isError()) {
    delete watcher;
    return nullptr;
  }
  return watcher;
}

iAutoCloseRequester* AutoCloseRequesterFactory::create(const tSessionKey& key, qxerr::Status& status) noexcept {
  iCrossProcessAutoCloseThread* channel = _channels->create(key, tChannelRole::kRequester, status);
  if (channel == nullptr) return nullptr;
  auto* requester = new AutoCloseRequester(channel, true);
  if (requester == nullptr) {
    delete channel;
    reportAllocatorMemoryFull(status);
  }
  return requester;
}

// The requester borrows the caller's channel, which must outlive it.
iAutoCloseRequester* AutoCloseRequesterFactory::createFor(iCrossProcessAutoCloseThread& channel,
                                                          qxerr::Status& status) noexcept {
  if (status.isError()) return nullptr;
  auto* requester = new AutoCloseRequester(&channel, false);
  if (requester == nullptr) reportAllocatorMemoryFull(status);
  return requester;
}

// ---- Manager ------------------------------------------------------------------

struct AutoCloseManager::tNode {
  rbNode link;  // first: the tree's node is the record's address
  tSessionKey key;
  // Numbered from 1 and never reused within a manager, so it tells a watcher from a later one with
  // the same key; 0 stands for "no watcher" in `requestClose`.
  uint64_t serial;
  AutoCloseWatcher* watcher;
  tThreadController* thread;
  // Links the node into the parked list or into a caller's list of nodes to join. A node is
  // unlinked from the tree before it joins either.
  tNode* nextParked;
};

namespace {

// Nodes whose threads could not be joined (a forked child's inherited ones
// among them); kept reachable, never freed.
std::atomic<void*> gParked{nullptr};

}  // namespace

AutoCloseManager::AutoCloseManager(const char* baseName, MutexCrossProcess* mutex,
                                   iCrossProcessAutoCloseThreadFactory* channels, iAutoCloseWatcherFactory* watchers,
                                   iAutoCloseRequesterFactory* requesters, qxerr::Status& status) noexcept
    : _baseName(baseName, status),
      _closeFunction(nullptr),
      _mutex(mutex),
      _channels(channels),
      _watchers(watchers),
      _requesters(requesters),
      _tree(),
      _nextSerial(0),
      _generation(forkGeneration()) {
  rbTreeInit(&_tree);
}

// Takes one node at a time: unlinked under the mutex, then stopped and joined without it, since a
// watcher serving a close may need the mutex to finish. The teardown flag allows a join with a
// watcher that is still closing, as it has been told to stop.
AutoCloseManager::~AutoCloseManager() {
  forgetInherited();
  for (;;) {
    tNode* node = nullptr;
    {
      qxerr::Status scratch;
      ScopedLock guard(*_mutex, scratch);
      node = reinterpret_cast<tNode*>(rbTreeNext(&_tree, nullptr, 1));
      if (node == nullptr) break;
      unlink(node);
    }
    qxerr::Status scratch;
    if (askToStop(node, true, scratch)) {
      node->thread->join();
      destroy(node);
    } else {
      // Reached when the watcher could not be told to stop, or when the manager is destroyed on
      // the watcher's own thread. Its thread may still use the node's objects, so they are kept.
      park(node);
    }
  }
}

bool AutoCloseManager::checkCloseFunction(qxerr::Status& status) const noexcept {
  if (_closeFunction.load(std::memory_order_acquire) != nullptr) return true;
  tElaborationWriter items = recordError(status, kNoCloseFunction);
  items.addUsageElaboration("You must set the CloseFunctionPtr prior to calling any functions.");
  return false;
}

// Walks the tree by the same order that the insertion uses: child 1 holds the greater keys, child
// 0 the smaller ones. The caller holds the mutex.
AutoCloseManager::tNode* AutoCloseManager::find(const tSessionKey& key) const noexcept {
  auto* tree = const_cast<rbTree*>(&_tree);
  rbNode* at = tree->header.child[0];
  while (at != nullptr) {
    const tSessionKey& candidate = reinterpret_cast<tNode*>(at)->key;
    if (key == candidate) return reinterpret_cast<tNode*>(at);
    at = at->child[candidate < key ? 1 : 0];
  }
  return nullptr;
}

void AutoCloseManager::unlink(tNode* node) noexcept { rbTreeErase(&_tree, &node->link); }

// The node must be out of the tree, and its thread joined or never started, because the thread
// runs on the watcher that is deleted here.
void AutoCloseManager::destroy(tNode* node) noexcept {
  delete node->thread;
  // An owner's channel goes with its watcher, and with it its four objects.
  delete node->watcher;
  delete node;
}

// Pushes onto the list without a lock. When another thread changes the head first, the exchange
// reloads `head` and the link is set again.
void AutoCloseManager::park(tNode* node) noexcept {
  void* head = gParked.load(std::memory_order_relaxed);
  do {
    node->nextParked = static_cast<tNode*>(head);
  } while (!gParked.compare_exchange_weak(head, node, std::memory_order_release, std::memory_order_relaxed));
}

// True means the caller may unlink the node and join its thread. The stop is requested even when
// this runs on the watcher's own thread, but the result is then false: the node stays in the tree
// and is collected by a later `unlinkFinished`.
bool AutoCloseManager::askToStop(tNode* node, bool teardown, qxerr::Status& status) noexcept {
  AutoCloseRequester stopper(&node->watcher->channel(), false);
  bool toldToStop = false;
  const bool answered = stopper.requestStop(status, &toldToStop);
  if (node->watcher == AutoCloseWatcher::runningOnThisThread()) return false;
  // A watcher serving a close may wait for a lock the caller holds: it is
  // joined once it has ended, or when the manager goes.
  return answered || node->watcher->finished() || (teardown && toldToStop);
}

// Collects watchers that ended without being joined, such as those whose close stopped them from
// their own thread. They are put in front of whatever `done` already holds. The caller holds the
// mutex and passes the list to `joinAll` after releasing it.
void AutoCloseManager::unlinkFinished(tNode*& done) noexcept {
  rbNode* at = rbTreeNext(&_tree, nullptr, 1);
  while (at != nullptr) {
    // Fetched before the erase, which takes the node out of the tree and makes its links useless
    // for the walk.
    rbNode* following = rbTreeNext(&_tree, at, 1);
    auto* node = reinterpret_cast<tNode*>(at);
    if (node->watcher->finished()) {
      unlink(node);
      node->nextParked = done;
      done = node;
    }
    at = following;
  }
}

void AutoCloseManager::joinAll(tNode* done) noexcept {
  while (done != nullptr) {
    tNode* following = done->nextParked;
    done->thread->join();
    destroy(done);
    done = following;
  }
}

// After a fork the child has a copy of the tree but none of the threads. The nodes are parked
// rather than destroyed: a join would wait for a thread that is not there, and deleting an owner's
// channel would remove objects the parent still uses.
void AutoCloseManager::forgetInherited() noexcept {
  if (_generation.load(std::memory_order_acquire) == forkGeneration()) return;
  tAdoptionGuard guard;
  // Checked again under the guard, since another thread may have emptied the tree while this one
  // waited.
  if (_generation.load(std::memory_order_relaxed) == forkGeneration()) return;
  // The parent's threads do not exist here, and its channels are its own.
  while (rbNode* first = rbTreeNext(&_tree, nullptr, 1)) {
    auto* node = reinterpret_cast<tNode*>(first);
    unlink(node);
    park(node);
  }
  // Stored after the tree is empty, so a thread that passes the first check without the guard does
  // not meet inherited nodes.
  _generation.store(forkGeneration(), std::memory_order_release);
}

void AutoCloseManager::setCloseFunction(tCloseFunction closeFunction, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  _closeFunction.store(closeFunction, std::memory_order_release);
  _watchers->setCloseFunction(closeFunction);
}

// Works in two locked steps with the joins between them: the first takes out the key's earlier
// watcher and finished ones, the second creates the new one. The earlier watcher must be fully
// gone first, since its channel has the same object names and its deletion would remove the new
// channel's objects.
void AutoCloseManager::startWatcher(const tSessionKey& key, qxerr::Status& status) noexcept {
  if (status.isError() || !checkCloseFunction(status)) return;
  forgetInherited();
  tNode* done = nullptr;
  {
    ScopedLock guard(*_mutex, status);
    if (!guard.locked()) return;
    // A key never has two threads: its earlier watcher goes first.
    if (tNode* old = find(key); old != nullptr) {
      if (!askToStop(old, false, status)) {
        recordError(status, kEarlierWatcherBusy);
        return;
      }
      unlink(old);
      old->nextParked = nullptr;
      done = old;
    }
    unlinkFinished(done);
  }
  joinAll(done);
  if (status.isError()) return;

  ScopedLock guard(*_mutex, status);
  if (!guard.locked()) return;
  AutoCloseWatcher* watcher = _watchers->createWatcher(key, status);
  if (watcher == nullptr) return;
  auto* node = new tNode{};
  auto* thread = new tThreadController();
  if (node == nullptr || thread == nullptr) {
    delete thread;
    delete node;
    delete watcher;
    reportAllocatorMemoryFull(status);
    return;
  }
  node->key = key;
  node->serial = ++_nextSerial;
  node->watcher = watcher;
  node->thread = thread;
  rbLessFn keyLess = [](const rbNode* a, const rbNode* b, void*) {
    return reinterpret_cast<const tNode*>(a)->key < reinterpret_cast<const tNode*>(b)->key;
  };
  // Inserted before the thread starts, so that a watcher is findable by its key as soon as it can
  // run; a failed start takes the node out again.
  rbTreeInsert(&_tree, &node->link, keyLess, nullptr);
  tFixedStatus started = tFixedStatus::make();
  thread->startNamed(watcher, started);
  if (started.isError()) {
    fixedStatusToStatus(started, status);
    unlink(node);
    destroy(node);
  }
}

// A key without a watcher is no error. A watcher that is serving a close is told to stop but left
// in the tree, to be collected once it has finished.
void AutoCloseManager::stopWatcher(const tSessionKey& key, qxerr::Status& status) noexcept {
  if (status.isError() || !checkCloseFunction(status)) return;
  forgetInherited();
  tNode* done = nullptr;
  {
    ScopedLock guard(*_mutex, status);
    if (!guard.locked()) return;
    tNode* node = find(key);
    if (node != nullptr && askToStop(node, false, status)) {
      unlink(node);
      node->nextParked = nullptr;
      done = node;
    }
    unlinkFinished(done);
  }
  // Joined without the mutex: a watcher may need it on its way out.
  joinAll(done);
}

// Any behavior other than "from any process" calls the close function directly on the calling
// thread. Otherwise the request goes through the key's channel, whose watcher may live in this
// process or another; only one in this process has a node here to join afterwards.
void AutoCloseManager::requestClose(const tSessionKey& key, int32_t autoCloseBehavior, qxerr::Status& status) noexcept {
  if (status.isError() || !checkCloseFunction(status)) return;
  if (autoCloseBehavior != kAutoCloseFromAnyProcess) {
    closeDirect(key);
    return;
  }
  forgetInherited();
  ScopedLock guard(*_mutex, status);
  if (!guard.locked()) return;
  iAutoCloseRequester* requester = _requesters->create(key, status);
  if (requester == nullptr) return;
  const tNode* node = find(key);
  const uint64_t serial = node != nullptr ? node->serial : 0;
  // The owner's close needs this mutex (its removal stops the watcher).
  guard.release();
  const bool answered = requester->requestClose(status);

  // A status of its own, because a lock does nothing when its status already holds an error, as it
  // may after a failed request.
  qxerr::Status relock;
  ScopedLock again(*_mutex, relock);
  status.mergeFrom(relock, nullptr);
  tNode* joinable = nullptr;
  if (serial != 0 && answered && again.locked()) {
    tNode* current = find(key);
    // The mutex was free during the request, so the key may have a new watcher by now. If serial 7
    // was remembered and the node now has 8, the new watcher is left running.
    if (current != nullptr && current->serial == serial) {
      unlink(current);
      joinable = current;
    }
  }
  delete requester;
  again.release();
  if (joinable != nullptr) {
    joinable->thread->join();
    destroy(joinable);
  }
}

void AutoCloseManager::closeDirect(const tSessionKey& key) noexcept {
  tCloseFunction close = _closeFunction.load(std::memory_order_acquire);
  if (close != nullptr) close(static_cast<unsigned long>(key.session));
}

void AutoCloseManager::removeChannelObjects(const tSessionKey& key) noexcept {
  qxslid::removeChannelObjects(_baseName.c_str(), key);
}

void AutoCloseManager::removeDeadChannelObjects() noexcept { qxslid::removeDeadChannelObjects(_baseName.c_str()); }

// Counts the nodes in the tree, so a watcher that has ended but has not yet been collected is
// still included.
size_t AutoCloseManager::watcherCount() const noexcept {
  qxerr::Status scratch;
  ScopedLock guard(*_mutex, scratch);
  size_t count = 0;
  auto* tree = const_cast<rbTree*>(&_tree);
  for (rbNode* at = rbTreeNext(tree, nullptr, 1); at != nullptr; at = rbTreeNext(tree, at, 1)) ++count;
  return count;
}

}  // namespace qxslid
