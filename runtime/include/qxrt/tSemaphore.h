#pragma once
// A POSIX named semaphore ("/" + name), or an unnamed one in the object's own
// storage. Codes go into a tFixedStatus under this library's component. The
// calls are as safe across threads and processes as the semaphore itself; the
// object's fields are not guarded.

#include <semaphore.h>
#include <sys/types.h>

#include <cstdint>

#include "qxerr/tFixedStatus.h"

class tSemaphore {
 public:
  enum tOpenMode : int32_t {
    kOpenExisting = 0,
    kOpenOrCreate = 1,
    kCreateExclusive = 2,  // and own it: close removes the name
  };
  static constexpr uint32_t kWaitForever = 0xFFFFFFFF;
  static constexpr mode_t kDefaultPermissions = 0660;

  tSemaphore() noexcept;
  // Closes the semaphore when it is open.
  ~tSemaphore();
  tSemaphore(const tSemaphore&) = delete;
  tSemaphore& operator=(const tSemaphore&) = delete;

  // Opens or creates the semaphore, closing one held before. A created
  // semaphore gets `permissions` (reduced by the umask). A name longer than
  // 249 characters: -52005 before any system call. Other failures by errno;
  // the name copy then stays until close.
  void open(uint32_t initialCount, const char* name, int32_t mode, tFixedStatus& status,
            mode_t permissions = kDefaultPermissions) noexcept;
  // A process-private counting semaphore in the object's own storage, closing
  // one held before; nothing when `status` already holds an error. A failure
  // leaves it closed and records by errno (EPERM -52003, EINVAL -52005,
  // ENOSYS -52002, else -52008) into a record of its own, which is then merged
  // into `status`. Returns the merge's result: true when a failure was taken
  // into `status`.
  bool initUnnamed(int32_t count, tFixedStatus& status) noexcept;
  // True when taken. 0 tries once, kWaitForever waits without limit, anything
  // else until a deadline on the monotonic clock; a time-out is -52007. A
  // signal neither ends nor lengthens the wait.
  bool wait(uint32_t timeoutMs, tFixedStatus& status) noexcept;
  // Blocks until taken; reports nothing.
  void waitForever() noexcept;
  // sem_post's result; -1 when nothing is open.
  int post() noexcept;
  // Closes (an unnamed semaphore is destroyed), removes the name when this
  // object owns it, and frees the name copy.
  void close() noexcept;
  // Gives up ownership, then removes the name when there is one.
  void unlinkName() noexcept;

  bool isOpen() const noexcept { return _sem != nullptr; }
  bool owner() const noexcept { return _owner; }

 private:
  sem_t _unnamed;
  sem_t* _sem;
  char* _name;  // "/" + name, from malloc; null for an unnamed semaphore
  bool _owner;
};
