#pragma once
// Test-only control of directory creation and of file owners; exists only in
// the runtime build that the tests link, so that a test sees a directory it
// may not create, or a file of another user, whoever runs it.

#ifndef QX_RUNTIME_TESTING
#error "fileUtilTesting.h is for the runtime's tests only"
#endif

#include <sys/types.h>

// qxrt::ownerOf answers `owner` for the file `path` names (not following a
// last symbolic link) as it is now; null forgets it. One file at a time.
void giveAwayForTesting(const char* path, uid_t owner) noexcept;
// makeDirectory of exactly `path` fails as mkdir would with `error`; null
// refuses nothing. The text must outlive its use.
void refuseDirectoryForTesting(const char* path, int error) noexcept;
