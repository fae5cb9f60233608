#pragma once
// Whole-file reading and directory creation with status elaborations under
// "qxsysq_debug".

#include "qxhtl/Vector.h"

namespace qxerr {
class Status;
}

// The file's bytes followed by one NUL (size = file size + 1). -52006 when the
// file cannot be opened, -52008 when fewer bytes arrive than it holds.
// Unlike other operations it tries the open even when the status already holds
// an error, and then reads nothing.
void readWholeFile(const char* path, qxhtl::Vector<char>& bytes, qxerr::Status& status) noexcept;

// mkdir with permissions 0700. `existed` (optional) tells whether the path
// already was a directory. -52013 when it exists as something else, -52006
// when the parent is missing, -52008 for any other failure.
void makeDirectory(const char* path, qxerr::Status& status, bool* existed) noexcept;
