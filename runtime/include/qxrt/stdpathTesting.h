#pragma once
// Test-only control of the standard directories; exists only in the runtime
// build that the tests link.

#ifndef QX_RUNTIME_TESTING
#error "stdpathTesting.h is for the runtime's tests only"
#endif

// Reads the shared-directory configuration from `path` instead of the
// system's file; null restores the system's file. The text must outlive its use.
void setShareDirConfigPathForTesting(const char* path) noexcept;

// Takes `path` as the real path of the library that carries this copy of the
// runtime (installedShareDir); null restores the copy's own, which a test
// program, carrying the runtime itself, does not have. The text must outlive
// its use.
void setInstalledLibraryPathForTesting(const char* path) noexcept;
