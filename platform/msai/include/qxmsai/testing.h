#pragma once
// Test control of the status-string service. Never included by product code.

#include "qxmsai/export.h"

namespace qxmsai_test {

// Reads the shared-directory configuration from `path` instead of the
// system's file; null restores the system's file. The text is copied.
QXMSAI_API void setShareDirConfigPath(const char* path);

}  // namespace qxmsai_test
