/*
 * Walks a directory one entry at a time, with failures returned as -1 and errno set. Opening
 * already reads the first entry, so a caller reads the current entry before asking for the next.
 * Reaching the end is not a failure of the step itself; the following read or step then gives
 * ENOENT.
 */
#include "qxrt/dirIterator.h"

#include <cerrno>
#include <cstring>

namespace {

int fail(int code) {
  errno = code;
  return -1;
}

// readdir gives null both at the end and on failure; only errno tells.
int advance(tDirIterator& iterator) {
  errno = 0;
  iterator.current = readdir(iterator.handle);
  iterator.hasEntry = iterator.current != nullptr;
  return iterator.current == nullptr && errno != 0 ? -1 : 0;
}

}  // namespace

int dirIteratorOpen(tDirIterator* iterator, const char* path) noexcept {
  if (iterator == nullptr || path == nullptr || path[0] == '\0') return fail(EINVAL);
  size_t length = strnlen(path, tDirIterator::kMaxPath + 1);
  if (length > tDirIterator::kMaxPath) return fail(ENAMETOOLONG);
  // Closes a walk still in progress, so the iterator must be initialised before its first open.
  // The argument checks come earlier and leave such a walk untouched.
  dirIteratorClose(iterator);
  iterator->handle = opendir(path);
  if (iterator->handle == nullptr) return fail(ENOENT);
  std::memcpy(iterator->path, path, length + 1);
  return advance(*iterator);
}

int dirIteratorNext(tDirIterator* iterator) noexcept {
  if (iterator == nullptr) return fail(EINVAL);
  if (iterator->handle == nullptr || !iterator->hasEntry) return fail(ENOENT);
  return advance(*iterator);
}

int dirIteratorCurrentEntry(tDirIterator* iterator, tDirEntry* entry) noexcept {
  if (iterator == nullptr || entry == nullptr) return fail(EINVAL);
  if (iterator->handle == nullptr || !iterator->hasEntry) return fail(ENOENT);
  const char* name = iterator->current->d_name;
  // Looking one character past the limit is enough to detect a name that is too long.
  size_t nameLength = strnlen(name, tDirEntry::kMaxName + 1);
  size_t pathLength = std::strlen(iterator->path);
  if (nameLength > tDirEntry::kMaxName || pathLength + 1 + nameLength > tDirEntry::kMaxPath) {
    return fail(ENAMETOOLONG);
  }
  std::memcpy(entry->path, iterator->path, pathLength);
  entry->path[pathLength] = '/';
  std::memcpy(entry->path + pathLength + 1, name, nameLength + 1);
  std::memcpy(entry->name, name, nameLength + 1);
  const char* dot = std::strrchr(entry->name, '.');
  // Points into entry->name: "a.tar.gz" gives "gz", and a name without a dot gives the empty text
  // at its end.
  entry->extension = dot != nullptr ? dot + 1 : entry->name + nameLength;
  // Cleared before stat, so a failure leaves both false. stat follows symbolic links, so a link to
  // a directory counts as a directory.
  entry->isDirectory = false;
  entry->isRegularFile = false;
  if (stat(entry->path, &entry->info) != 0) return -1;
  entry->isDirectory = S_ISDIR(entry->info.st_mode);
  entry->isRegularFile = S_ISREG(entry->info.st_mode);
  return 0;
}

void dirIteratorClose(tDirIterator* iterator) noexcept {
  if (iterator == nullptr) return;
  if (iterator->handle != nullptr) closedir(iterator->handle);
  iterator->handle = nullptr;
  iterator->path[0] = '\0';
  iterator->hasEntry = false;
  iterator->current = nullptr;
}
