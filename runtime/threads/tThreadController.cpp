/*
 * Runs a tThreadRunnable on a POSIX thread, one at a time for each controller. start packs the
 * runnable and a copy of the name into one heap block and passes it to the new thread, which frees
 * it before calling run. _running is set by a successful start and cleared by join, not by run
 * returning, so a second start needs a join first even if the thread has long finished.
 */
#include "qxrt/tThreadController.h"

#include <sched.h>
#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>

#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"

#ifdef QX_RUNTIME_TESTING
#include <atomic>
#include <cerrno>

#include "qxrt/threadControllerTesting.h"
#endif

namespace {

constexpr qxrt::tUnitStatus setControllerCode{"tThreadController"};
constexpr qxrt::tUnitStatus setThreadCode{"thread"};

#ifdef QX_RUNTIME_TESTING
std::atomic<bool> gStartsRefused{false};
#endif

int createThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*), void* argument) {
#ifdef QX_RUNTIME_TESTING
  if (gStartsRefused.load(std::memory_order_acquire)) return EAGAIN;
#endif
  return pthread_create(thread, attributes, entry, argument);
}

}  // namespace

#ifdef QX_RUNTIME_TESTING
void refuseThreadStartsForTesting(bool refused) noexcept { gStartsRefused.store(refused, std::memory_order_release); }
#endif

struct tThreadController::tStartBlock {
  tThreadRunnable* runnable;
  // The name follows in the same block.
  char* name() noexcept { return reinterpret_cast<char*>(this + 1); }

  static tStartBlock* create(tThreadRunnable* runnable, const char* name) noexcept {
    size_t length = name != nullptr ? std::strlen(name) : 0;
    // One allocation holds the struct, the name and its terminator: with 8-byte pointers the name
    // "abc" takes 8 + 3 + 1 = 12 bytes. A null name is stored as an empty one.
    auto* block = static_cast<tStartBlock*>(memAllocate(sizeof(tStartBlock) + length + 1));
    if (block == nullptr) return nullptr;
    block->runnable = runnable;
    if (length != 0) std::memcpy(block->name(), name, length);
    block->name()[length] = '\0';
    return block;
  }

  static void* entry(void* argument) {
    auto* block = static_cast<tStartBlock*>(argument);
    tThreadRunnable* runnable = block->runnable;
    // Linux keeps 15 bytes of a thread name and silently cuts the rest. With an empty name the
    // thread keeps the one it inherited.
    if (block->name()[0] != '\0') prctl(PR_SET_NAME, block->name(), 0, 0, 0);
    // runnable was read out above, so nothing touches the block after this point.
    memFree(block);
    runnable->run();
    return nullptr;
  }
};

tThreadRunnable::~tThreadRunnable() = default;

tThreadController::tThreadController() noexcept
    : _thread(), _runnable(nullptr), _entry(&tStartBlock::entry), _name(nullptr), _running(false), _started(false) {}

tThreadController::~tThreadController() {
  // The destructor does not wait. A thread that was not joined is detached and may still be using
  // its runnable, which must therefore outlive it.
  if (_started && _running) pthread_detach(_thread);
  _started = false;
  _running = false;
}

void tThreadController::start(tThreadRunnable* runnable, int32_t priority, const char* name,
                              tFixedStatus& status) noexcept {
  // Tested before the status, so starting over a running thread goes to setControllerCode even
  // when status already holds an error.
  if (_running) {
    setControllerCode(status, qxrt::kThreadRunning, 59);
    return;
  }
  // A thread started earlier was joined: its handle is forgotten.
  _started = false;
  if (status.isError()) return;
  if (runnable == nullptr) {
    setControllerCode(status, qxrt::kInvalidParameter, 66);
    return;
  }
  _runnable = runnable;

  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    setThreadCode(status, qxrt::kOsFault, 73);
    return;
  }
  sched_param parameter{};
  parameter.sched_priority = priority;
  // A positive priority selects SCHED_RR, zero or less SCHED_OTHER. Without PTHREAD_EXPLICIT_SCHED
  // the new thread would inherit its creator's scheduling and ignore both settings.
  if (pthread_attr_setschedpolicy(&attributes, priority > 0 ? SCHED_RR : SCHED_OTHER) != 0 ||
      pthread_attr_setschedparam(&attributes, &parameter) != 0 ||
      pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) != 0) {
    pthread_attr_destroy(&attributes);
    setThreadCode(status, qxrt::kOsFault, 82);
    return;
  }

  _name = tStartBlock::create(runnable, name);
  // A failed allocation becomes -1 and shares the failure path with pthread_create. No thread took
  // the block on that path, so it is freed here.
  int created = _name != nullptr ? createThread(&_thread, &attributes, _entry, _name) : -1;
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    memFree(_name);
    _name = nullptr;
    setThreadCode(status, qxrt::kOsFault, 92);
    return;
  }
  // The new thread owns the block now.
  _name = nullptr;
  _running = true;
  _started = true;
}

void tThreadController::startNamed(tThreadRunnable* runnable, tFixedStatus& status) noexcept {
  start(runnable, 0, qxrt::kComponent, status);
}

void tThreadController::join() noexcept {
  // Joining a thread twice is undefined: only a running one is joined.
  if (!_running) return;
  pthread_join(_thread, nullptr);
  _running = false;
}
