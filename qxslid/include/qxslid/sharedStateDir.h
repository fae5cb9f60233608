#pragma once
// Where the machine-wide objects of the session table live:
//   <sharedstatedir>/qx-dmm/lock/<name>   lock files of the cross-process mutexes
//   <sharedstatedir>/qx-dmm/shm/<name>    backing files of the shared segments
// <sharedstatedir> is the standard directory of that key ("/var/lib" unless
// QXDMM_SHARED_STATE_DIR or a relocation moves it).
//
// Sharing is per user: "qx-dmm" and its subdirectories are made with mode
// 0700, and every level below the standard directory must be a real
// directory (not a symbolic link) owned by the effective user that neither
// group nor others may write. Each level is made relative to its parent,
// opened without following a link and checked first. The standard directory
// may be shared, but not one that group or others may write and that is not
// sticky. Files are opened relative to the checked directory, never through
// a symbolic link, created with mode 0600, and a file of another user is
// refused; a file kept open never takes a descriptor of the standard
// streams. The process's umask is never changed.

#include <cerrno>

#include <cstdint>

#include "qxhtl/BasicString.h"

namespace qxerr {
class Status;
}
class tElaborationWriter;

namespace qxslid {

inline constexpr char kStateDirectoryName[] = "qx-dmm";
inline constexpr char kLockDirectory[] = "lock";
inline constexpr char kSegmentDirectory[] = "shm";

// One directory: `existed` tells whether it was already there. The runtime's
// makeDirectory has this form; the standard directory is made with it.
using tMakeDirectoryStep = void (*)(const char* path, qxerr::Status& status, bool* existed);

// Makes `path` and its missing parents: the step runs on the path, and on
// each shorter path while the parent is missing (-52006); then the cut
// levels are made again from the shortest up. `existed` (optional) ends true
// only when every level already existed.
void makeDirectories(const char* path, tMakeDirectoryStep step, qxerr::Status& status, bool* existed) noexcept;

// <sharedstatedir>/qx-dmm, followed by "/" and `subdirectory` when that is
// neither null nor empty, into `out`; the directory is then made with its
// parents. A failed lookup of the standard directory goes into `status`; a
// directory that cannot be made or is refused does not (opening a file in it
// fails later).
void sharedStateDirectory(const char* subdirectory, qxhtl::String& out, qxerr::Status& status) noexcept;

enum class tStateFileOpen {
  kOpenOrCreate,  // make missing directories, create the file (0600)
  kOpenExisting,  // neither directories nor the file are made
};

// What a user is told when a file of the shared state cannot be opened or
// used: the directory or file that failed, what is wrong with it and what to
// do. `subject` labels the path ("Refused" for a level or file that fails a
// check or cannot be made).
struct tStateRefusal {
  qxhtl::String base;  // the standard directory
  qxhtl::String path;
  const char* subject = "Refused";
  char reason[128] = "";
  char remedy[320] = "";
};

// A process (EMFILE) or system (ENFILE) without a free file descriptor: the
// path is not at fault, and the texts say so.
inline bool isDescriptorShortage(int error) noexcept { return error == EMFILE || error == ENFILE; }

// Opens <sharedstatedir>/qx-dmm/<subdirectory>/<name> read-write and
// close-on-exec after the checks above; `path` receives the full path.
// Returns the descriptor (never 0-2), or -1 with `error` set to the errno of
// the failing step (ENOTDIR, ELOOP, EPERM or EACCES for a directory or file
// that fails a check, the errno of mkdir for a level that cannot be made)
// and, when given, `refusal` filled. A failed lookup of the standard
// directory also goes into `status`; nothing is tried when the status
// already holds an error.
int openStateFile(const char* subdirectory, const char* name, tStateFileOpen how, qxhtl::String& path, int& error,
                  qxerr::Status& status, tStateRefusal* refusal = nullptr) noexcept;

// Fills `refusal` for the file <subdirectory>/<name> that failed with
// `error` after it was opened (its space could not be reserved), or could
// not be opened for want of a descriptor.
void describeStateFileError(const char* subdirectory, const char* name, int error, tStateRefusal& refusal) noexcept;

// The items of a refusal: the shared-state directory and where it comes
// from ("Shared-state directory"), the path under its subject, "Reason" and
// "What to do".
void addStateRefusalItems(tElaborationWriter& items, const tStateRefusal& refusal) noexcept;

// The device and inode numbers of the checked "qx-dmm" directory, which tell
// one session table's folder from another's; false when it cannot be opened
// or fails a check. A failed lookup of the standard directory (a lack of
// memory included) also goes into `status`; nothing is tried when the status
// already holds an error. Nothing is made.
bool stateDirectoryIdentity(uint64_t& device, uint64_t& inode, qxerr::Status& status) noexcept;

// Removes the file when the checked directory holds one of that name.
void removeStateFile(const char* subdirectory, const char* name) noexcept;

// Calls `visit` for each regular file of the effective user in the checked
// subdirectory whose name begins with `prefix`.
using tStateFileVisitor = void (*)(const char* name, void* user);
void forEachStateFile(const char* subdirectory, const char* prefix, tStateFileVisitor visit, void* user) noexcept;

}  // namespace qxslid
