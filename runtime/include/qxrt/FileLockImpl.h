#pragma once
// Exclusive advisory lock on an open file. Locks belong to the open file
// description: a second descriptor of the same file blocks even in the process
// that holds the lock. The file stays open under its owner.

#include <cstdio>

namespace qxerr {
class Status;
}

class FileLockImpl {
 public:
  // Takes the file's descriptor; -1 when the status holds an error or there
  // is no file.
  FileLockImpl(FILE* file, qxerr::Status& status) noexcept;
  ~FileLockImpl();

  // Blocks until the lock is taken. A failure is -52008 with the errno
  // elaboration; nothing happens when the status holds an error.
  void lock(qxerr::Status& status) noexcept;
  // flock's result; reports nothing.
  int unlock() noexcept;

 private:
  int _fd;
};
