#pragma once
// A lock shared by every process of the user on the machine: a recursive,
// priority-inheriting thread mutex excludes the threads of this process, an
// exclusive flock on the lock file <sharedstatedir>/qx-dmm/lock/<name>
// excludes other processes. The same name means the same lock everywhere.
//
// A thread's outermost `lock` takes the thread mutex, then the file lock; its
// last `unlock` releases the file lock, then the thread mutex. A `lock` that
// fails holds neither. After a fork the child reopens the lock file with a
// fresh thread mutex on its first `lock` that succeeds in it, so it never
// shares the parent's file lock; what the parent held is not released by
// the child.

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "qxhtl/BasicString.h"
#include "qxrt/FileLockImpl.h"
#include "qxslid/iLockable.h"

namespace qxslid {

class MutexCrossProcess : public iLockable {
 public:
  enum class tOpen {
    kOpenOrCreate,  // the lock of a shared object
    kCreateOwned,   // a per-session lock: its creator removes the file
    kOpenExisting,  // a lock another process created; never created here
  };

  // Opens (or creates, mode 0600) the lock file and creates the thread
  // mutex. A lock file that cannot be opened gives -52006 with the lock-file
  // path and the errno; a thread mutex that cannot be created, -52003. The
  // object is then usable only for destruction: `lock` fails.
  MutexCrossProcess(const char* name, qxerr::Status& status, tOpen how = tOpen::kOpenOrCreate) noexcept;
  // Destroys the thread mutex and closes the lock file without releasing a
  // lock that is still held. A kCreateOwned lock removes its file.
  ~MutexCrossProcess() override;
  MutexCrossProcess(const MutexCrossProcess&) = delete;
  MutexCrossProcess& operator=(const MutexCrossProcess&) = delete;

  void lock(qxerr::Status& status) noexcept override;
  void unlock() noexcept override;
  bool isLocked() const noexcept override;

  const char* path() const noexcept { return _path.c_str(); }

 private:
  void openLockFile(qxerr::Status& status) noexcept;
  void createThreadMutex(qxerr::Status& status) noexcept;
  // In a forked child: a fresh lock file description and thread mutex. One
  // that fails (a shortage of memory or descriptors) leaves the object
  // inherited, so the next lock adopts it again.
  void adoptAfterFork(qxerr::Status& status) noexcept;
  void reportUnusable(qxerr::Status& status) const noexcept;

  FILE* _file;
  // Forks: one per object, made afresh in a child at its first lock
  // (adoptAfterFork), with a lock file description of its own.
  pthread_mutex_t _mutex;
  bool _mutexCreated;
  std::atomic<pthread_t> _owner;
  std::atomic<bool> _owned;
  std::atomic<int32_t> _count;
  FileLockImpl _fileLock;

  qxhtl::String _name;
  qxhtl::String _path;
  tOpen _how;
  int _openError;                     // errno of the failed open; 0 when the file is open
  bool _constructed;                  // the constructor succeeded
  const uint32_t _createdIn;          // fork generation that made the object
  std::atomic<uint32_t> _generation;  // fork generation whose lock file is open
};

}  // namespace qxslid
