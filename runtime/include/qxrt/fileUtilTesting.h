#pragma once
// Test-only control of directory creation and of file owners, and a look at
// the whole-file reader's open file; exists only in the runtime build that
// the tests link, so that a test sees a directory it may not create, or a
// file of another user, whoever runs it.

#ifndef QX_RUNTIME_TESTING
#error "fileUtilTesting.h is for the runtime's tests only"
#endif

#include <sys/types.h>

// qxrt::ownerOf answers `owner` for the file `path` names (not following a
// last symbolic link) as it is now; null forgets it. One file at a time.
void giveAwayForTesting(const char* path, uid_t owner) noexcept;
// makeDirectory and makeDirectoryAt of exactly `path` fail as mkdir would
// with `error`; null refuses nothing. The text must outlive its use.
void refuseDirectoryForTesting(const char* path, int error) noexcept;
// qxrt::makeDirectoryAt hands the path it is about to make to `observer`
// once its parent is open and checked, just before the make, so a test can
// change what the path names in between; null stops that.
void observeDirectoryMakesForTesting(void (*observer)(const char* path)) noexcept;
// qxrt::reserveFileSpace fails with `error` (a full file system: ENOSPC)
// without reserving anything; 0 reserves again.
void refuseReservationForTesting(int error) noexcept;
// readWholeFile hands the descriptor of every file it opened and sized to
// `observer` before it reads it, so a test sees the descriptor while it is
// open, or changes the file under the reader; null stops that.
void observeWholeFileOpensForTesting(void (*observer)(int fd)) noexcept;
