#pragma once
// Objects shared between processes are read and written only between `lock`
// and `unlock`. A `lock` that reports an error holds nothing.

namespace qxerr {
class Status;
}

namespace qxslid {

class iLockable {
 public:
  virtual ~iLockable() = default;
  // Blocks until taken; nothing when the status already holds an error.
  virtual void lock(qxerr::Status& status) noexcept = 0;
  // Releases one level.
  virtual void unlock() noexcept = 0;
  // True while the calling process holds the lock at least once.
  virtual bool isLocked() const noexcept = 0;
};

// Takes a lock for its lifetime. It does not own the lockable; it unlocks
// only what it locked.
class ScopedLock {
 public:
  ScopedLock(iLockable& lockable, qxerr::Status& status) noexcept;
  ~ScopedLock();
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

  bool locked() const noexcept { return _locked; }
  iLockable& lockable() const noexcept { return *_lockable; }
  // Unlocks early; the destructor then does nothing.
  void release() noexcept;

 private:
  iLockable* _lockable;
  bool _locked;
};

}  // namespace qxslid
