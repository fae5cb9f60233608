#pragma once
// Whole-file reading and directory creation with status elaborations under
// "qxsysq_debug".

#include <sys/types.h>

#include "qxhtl/Vector.h"

namespace qxerr {
class Status;
}

// The file's bytes followed by one NUL (size = file size + 1). -52006 when the
// file cannot be opened or the path names no regular file (a folder, a FIFO,
// a device or a socket: never waited on), -52008 when fewer bytes arrive than
// it holds or the file cannot be sized (one NUL then). On a status that
// already holds an error the library's runtime profile decides: the open is
// tried (and only its failure reported) and nothing is read, or nothing
// happens at all.
void readWholeFile(const char* path, qxhtl::Vector<char>& bytes, qxerr::Status& status) noexcept;

// mkdir with permissions 0700. `existed` (optional) tells whether the path
// already was a directory. -52013 when it exists as something else, -52006
// when the parent is missing, -52008 for any other failure.
void makeDirectory(const char* path, qxerr::Status& status, bool* existed) noexcept;

struct stat;

namespace qxrt {
// The owner of a file as its status tells it (st_uid).
uid_t ownerOf(const struct stat& info) noexcept;

// mkdirat(parent, name, 0700): 0, or the errno (EEXIST for any entry of that
// name). `path` is the directory's full path, for the test controls only.
int makeDirectoryAt(int parent, const char* name, const char* path) noexcept;

// A descriptor the libraries keep open is never one of the standard streams:
// a host that closed them (as daemons do) would have its own output, and
// that of every library it loads, written into the file. `fd` itself when
// above 2; else a close-on-exec copy of it at 3 or above, the low one
// closed. -1 with errno (the low one closed) when no copy can be made; -1
// given stays -1 with errno untouched.
int aboveStandardStreams(int fd) noexcept;

// Reserves the blocks of the file's first `length` bytes, extending it when
// shorter, so that a write through a mapping of them never faults on a full
// file system. 0, or the errno (ENOSPC, EDQUOT, ...).
int reserveFileSpace(int fd, off_t length) noexcept;
}  // namespace qxrt
