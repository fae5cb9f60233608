#pragma once
// Walks the entries of one directory. Reports through errno and -1 only.

#include <dirent.h>
#include <sys/stat.h>

struct tDirIterator {
  static constexpr size_t kMaxPath = 4095;

  char path[kMaxPath + 1] = {};
  DIR* handle = nullptr;
  bool hasEntry = false;
  dirent* current = nullptr;
};

struct tDirEntry {
  static constexpr size_t kMaxPath = 4095;
  static constexpr size_t kMaxName = 255;

  char path[kMaxPath + 1];  // directory, "/", name
  char name[kMaxName + 1];
  const char* extension;  // into `name`: after its last '.', or its end
  struct stat info;
  bool isDirectory;
  bool isRegularFile;
};

// Opens `path` and reads its first entry. Null or empty path: EINVAL; longer
// than 4095: ENAMETOOLONG; opendir failure: ENOENT (the iterator cleared).
// An iterator still open is closed first.
int dirIteratorOpen(tDirIterator* iterator, const char* path) noexcept;
// Reads the next entry; at the end the iterator has no entry and 0 is
// returned. Null iterator: EINVAL; no entry: ENOENT.
int dirIteratorNext(tDirIterator* iterator) noexcept;
// Fills `entry` for the current entry and stats it (its errno on failure).
// Null argument: EINVAL; no entry: ENOENT; path over 4095 or name of 256 or
// more: ENAMETOOLONG.
int dirIteratorCurrentEntry(tDirIterator* iterator, tDirEntry* entry) noexcept;
// Closes the directory and clears the iterator; accepts null.
void dirIteratorClose(tDirIterator* iterator) noexcept;
