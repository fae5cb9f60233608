#pragma once
// Holds a lock on a whole file as another program would: an open file
// description's lock (F_OFD_SETLK), the kind the libraries' own locks meet.

#include <fcntl.h>
#include <unistd.h>

namespace qxtest {

// The descriptor that holds the lock (the caller closes it), or -1 when the
// file cannot be opened or locked. `type` is F_WRLCK or F_RDLCK.
inline int holdWholeFileLock(const char* path, short type) {
  const int holder = open(path, O_RDWR | O_CLOEXEC);
  if (holder < 0) return -1;
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  if (fcntl(holder, F_OFD_SETLK, &whole) != 0) {
    close(holder);
    return -1;
  }
  return holder;
}

}  // namespace qxtest
