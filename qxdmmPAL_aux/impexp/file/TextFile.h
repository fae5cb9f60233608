#pragma once
// Whole-file text input and output of the import/export sessions. Failures
// raise 0xBFFA0003 (reading) or 0xBFFA0004 (writing, also with the system's
// reason) with the caller's path.

#include <chrono>
#include <string>

#include "impexp/file/FileSystem.h"

namespace impexp {

// How long a read or an in-place write waits for the other writers and
// readers of the same document before it fails.
inline constexpr std::chrono::milliseconds kDocumentLockWait{10000};

class TextFileReaderInterface {
 public:
  virtual std::string readAll() = 0;
  virtual ~TextFileReaderInterface() = default;
};

// Regular files only: a folder, a socket, a device or a FIFO is refused
// before anything is read, with the translator's term of what the path
// names; a path that cannot be opened otherwise, with the system's reason.
// The file is read under a shared lock (an open file description lock), so
// an in-place write of the same document is never seen half done; a lock not
// given within `lockWait` fails the read.
class TextFileReader : public TextFileReaderInterface {
 public:
  explicit TextFileReader(const std::string& path, std::chrono::milliseconds lockWait = kDocumentLockWait);
  std::string readAll() override;
  ~TextFileReader() override;
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

 private:
  std::string _path;
  std::chrono::milliseconds _lockWait;
  int _fd = -1;
};

class TextFileWriterInterface {
 public:
  virtual void write(const void* data, size_t length) = 0;
  virtual ~TextFileWriterInterface() = default;
};

// Writes the whole text to `path`. Symbolic links are followed and stay: a
// link that leads nowhere gets the file it names (its directory must exist);
// a loop of links is refused. In a folder others may write whose sticky bit
// is set (/tmp), only the caller's links and those of the folder's owner are
// followed, and only their files and FIFOs written, as the kernel does for
// the links it follows and the files it creates there; another user's is
// refused with the translator's term of why.
// - A new file, and a regular file with one name (or none left, when another
//   writer's rename took it meanwhile) that belongs to the caller and that
//   the caller may write: the text goes into a new file beside it (with the
//   old file's group, mode and extended attributes, the ACL among them, or
//   0666 less the umask), which is synced, renamed over the target, and the
//   directory synced. It is created with no more rights than the old file
//   has, so that no one who may not read the document reads the new text
//   through it. Where the file system makes files without a name (O_TMPFILE)
//   and /proc links them, the new file has none until just before the
//   rename, so a process killed meanwhile leaves nothing behind; elsewhere
//   it has its temporary name from the start. A name too long for the
//   directory's file system gets a short one.
// - Any other regular file the caller may write (a second name, another
//   owner), and one whose directory takes no new file or is append-only,
//   whose group or extended attributes the new file cannot take, or whose
//   rename is refused (permissions, a mount point): written in place, under
//   an exclusive lock (an open file description lock, which the readers of
//   the document share), so that writers of one document take turns and a
//   reader sees a whole document; a lock not given within `lockWait` fails
//   the write. The steps leave the old document or the new one after a
//   process killed between any two of them: the space is reserved first,
//   without changing the file's length, so that a full disk fails before
//   anything changes; the old content is kept in memory (when the caller
//   may read it); the text, padded with spaces to the old length when
//   shorter, is written over the old bytes, the file then cut to the text's
//   length and synced, and a failure puts the old content back.
// - A new file in an append-only directory is created under its own name,
//   since no temporary could be removed there (also where the caller may
//   not read the directory).
// - A FIFO is written only while it has a reader and refused at once
//   without one; a reader that leaves fails the write ("Broken pipe")
//   without a signal to the process. A device is written as it is. A socket
//   is refused with the translator's term that the path names one.
// A file the caller may not write is refused. A failure raises 0xBFFA0004
// with the path and the system's reason, and leaves no temporary file and an
// existing document as it was; only a failed sync of the directory after
// the rename reports a failure with the new document in its place.
class TextFileWriter : public TextFileWriterInterface {
 public:
  // `files` (a test's own, or the system's) outlives the writer.
  explicit TextFileWriter(const std::string& path, FileSystemInterface& files = systemFileSystem(),
                          std::chrono::milliseconds lockWait = kDocumentLockWait)
      : _path(path), _files(files), _lockWait(lockWait) {}
  void write(const void* data, size_t length) override;

 private:
  std::string _path;
  FileSystemInterface& _files;
  std::chrono::milliseconds _lockWait;
};

}  // namespace impexp
