#pragma once
// Test control of the status-string service. Never included by product code.

#include "qxmsai/export.h"

namespace qxmsai_test {

// Reads the shared-directory configuration from `path` instead of the
// system's file; null restores the system's file. The text is copied.
QXMSAI_API void setShareDirConfigPath(const char* path);

// Forgets every directory read, so the next lookup reads its files again, as
// a process's first does; texts handed out before are no longer valid.
QXMSAI_API void forgetDirectories();

}  // namespace qxmsai_test
