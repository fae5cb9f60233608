/*
 * Maps state files as memory shared between processes and wraps them in two kinds of segment, one
 * of fixed size and one that grows, each guarded by a cross-process mutex. A process holds a
 * shared flock on each file it has mapped, so an opener that obtains the exclusive lock knows that
 * nobody uses the file and that it must initialise it. The growable segment keeps its capacity in
 * a small size file and its data in a contents file named after that capacity. Growing switches to
 * a new contents file, and the other processes follow at their next lock().
 */
#include "qxslid/SharedMemory.h"

#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "forkGeneration.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/errnoRecord.h"
#include "qxrt/fileUtil.h"
#include "qxrt/shortage.h"
#include "qxslid/sharedStateDir.h"
#include "slidStatus.h"

namespace qxslid {
namespace {

constexpr char kSharedMem[] = "sharedMem";
constexpr tErrorSite kOpenFailed{qxrt::kOsFault, qxrt::kOsFaultConstant, kSharedMem, 135};
constexpr tErrorSite kNotInUse{qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kSharedMem, 141};
constexpr tErrorSite kTruncateFailed{qxrt::kOsFault, qxrt::kOsFaultConstant, kSharedMem, 153};
constexpr tErrorSite kReserveFailed{qxrt::kOsFault, qxrt::kOsFaultConstant, kSharedMem, 157};
constexpr tErrorSite kMapFailed{qxrt::kOsFault, qxrt::kOsFaultConstant, kSharedMem, 164};
constexpr tErrorSite kSharedLockFailed{qxrt::kOsFault, qxrt::kOsFaultConstant, kSharedMem, 175};

constexpr tErrorSite kFixedMutexMemory{kIviOutOfMemory, kIviOutOfMemoryConstant, "FixedSizeSharedMemory", 33};
constexpr tErrorSite kFixedUnusable{qxrt::kSoftwareFault, qxrt::kSoftwareFaultConstant, "FixedSizeSharedMemory", 61};
constexpr tErrorSite kFixedTooSmall{qxrt::kFeatureUnsupported, kFeatureUnsupportedConstant, "FixedSizeSharedMemory",
                                    126};

constexpr tErrorSite kGrowableMutexMemory{kIviOutOfMemory, kIviOutOfMemoryConstant, "GrowableSharedMemory", 140};
constexpr tErrorSite kGrowableUnusable{qxrt::kSoftwareFault, qxrt::kSoftwareFaultConstant, "GrowableSharedMemory", 151};
constexpr tErrorSite kBadSizeWord{qxrt::kOsFault, qxrt::kOsFaultConstant, "GrowableSharedMemory", 166};
constexpr tErrorSite kCapacityTooLarge{kIviOutOfMemory, kIviOutOfMemoryConstant, "GrowableSharedMemory", 192};

constexpr size_t kSizeWordBytes = 4;

// Has to run before close() or any other call that may overwrite errno.
void reportErrno(qxerr::Status& status, const tErrorSite& site) {
  tErrnoRecord error;
  captureErrno(error);
  qxrt::noteShortage(qxrt::shortageOfErrno(error.code));
  recordErrnoError(status, site, error);
}

int ftruncateRetried(int fd, off_t size) {
  int result;
  while ((result = ftruncate(fd, size)) != 0 && errno == EINTR) {
  }
  return result;
}

// A store through a mapping into a block the file system has not given
// faults (SIGBUS) when it has none left: every mapped byte is reserved
// before it is mapped or grown, and a refusal is the set-up error that names
// the file, the reason and what to do.
void reportReservation(int error, const char* fileName, qxerr::Status& status) {
  tErrnoRecord record;
  errno = error;
  captureErrno(record);
  tElaborationWriter items = recordErrnoError(status, kReserveFailed, record);
  tStateRefusal refusal;
  describeStateFileError(kSegmentDirectory, fileName, error, refusal);
  addStateRefusalItems(items, refusal);
}

bool reserve(int fd, size_t size, const char* fileName, qxerr::Status& status) {
  const int error = qxrt::reserveFileSpace(fd, static_cast<off_t>(size));
  if (error == 0) return true;
  reportReservation(error, fileName, status);
  return false;
}

// A file in use may be shorter than its mappings (another build, or a user,
// truncated it): extend it, reserved, so no access faults. Never shrinks.
// `nameOf(out, status)` gives the file's name for a refusal.
template <class NameOf>
bool extendIfShort(int fd, size_t size, NameOf nameOf, qxerr::Status& status) {
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    reportErrno(status, kTruncateFailed);
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) >= size) return true;
  const int error = qxrt::reserveFileSpace(fd, static_cast<off_t>(size));
  if (error == 0) return true;
  // The name is built only for a refusal, and with a status of its own, so that a failure to build
  // it does not replace the reservation error.
  qxerr::Status growth;
  qxhtl::String name;
  nameOf(name, growth);
  reportReservation(error, name.c_str(), status);
  return false;
}

bool append(qxhtl::String& out, const char* first, const char* second, qxerr::Status& status) {
  return out.assign(first, status) && out.append(second, status);
}

MutexCrossProcess::tOpen mutexOpen(tSegmentOpen how) {
  switch (how) {
    case tSegmentOpen::kCreateOwned:
      return MutexCrossProcess::tOpen::kCreateOwned;
    case tSegmentOpen::kOpenExisting:
      return MutexCrossProcess::tOpen::kOpenExisting;
    default:
      return MutexCrossProcess::tOpen::kOpenOrCreate;
  }
}

}  // namespace

// Returns true only if this call found the file unused and set it up. False means either an error
// or a file already in use that was joined, so callers tell the two apart by the status. `file` is
// written only on full success. The segment's mutex should be held around the call, because
// between dropping the exclusive lock and taking the shared one no flock marks the file as used.
bool openAndMap(size_t size, const char* fileName, SharedMemoryFile& file, qxerr::Status& status,
                tSegmentOpen how) noexcept {
  if (status.isError()) return false;
  if (how == tSegmentOpen::kCreateOwned) removeStateFile(kSegmentDirectory, fileName);
  qxhtl::String path;
  int error = 0;
  const tStateFileOpen open =
      how == tSegmentOpen::kOpenExisting ? tStateFileOpen::kOpenExisting : tStateFileOpen::kOpenOrCreate;
  tStateRefusal refusal;
  const int fd = openStateFile(kSegmentDirectory, fileName, open, path, error, status, &refusal);
  if (status.isError()) return false;
  if (fd < 0) {
    if (how == tSegmentOpen::kOpenExisting && error == ENOENT) {
      recordError(status, kNotInUse);
    } else {
      tElaborationWriter items = recordError(status, kOpenFailed);
      if (refusal.reason[0] != '\0') addStateRefusalItems(items, refusal);
    }
    return false;
  }

  bool initialised = false;
  // The exclusive lock is refused as long as any other open file description holds its shared
  // lock, so success means that the file has no user.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    if (how == tSegmentOpen::kOpenExisting) {
      // Nobody maps it: its owner has gone.
      close(fd);
      recordError(status, kNotInUse);
      return false;
    }
    // Brings a leftover file to the exact size, but bytes within that size survive. A caller that
    // needs an empty segment has to zero it when the result is true.
    if (ftruncateRetried(fd, static_cast<off_t>(size)) != 0) {
      reportErrno(status, kTruncateFailed);
      close(fd);
      return false;
    }
    if (!reserve(fd, size, fileName, status)) {
      // Nobody maps it: what was reserved goes back to the file system.
      ftruncateRetried(fd, 0);
      close(fd);
      return false;
    }
    flock(fd, LOCK_UN);
    initialised = true;
  } else if (!reserve(fd, size, fileName, status)) {
    // In use: extended where shorter, and holes another build left filled.
    close(fd);
    return false;
  }

  void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    reportErrno(status, kMapFailed);
    close(fd);
    return false;
  }
  // Held until the descriptor is closed, which is why the descriptor stays open beside the
  // mapping. The kernel also drops the lock when the process dies, so a crashed user does not keep
  // the file marked as in use.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    reportErrno(status, kSharedLockFailed);
    munmap(address, size);
    close(fd);
    return false;
  }
  file.descriptor = fd;
  file.address = address;
  file.length = size;
  return initialised;
}

void unmapAndClose(SharedMemoryFile& file) noexcept {
  if (file.address != nullptr) munmap(file.address, file.length);
  if (file.descriptor >= 0) close(file.descriptor);
}

// Testing the address is enough, because openAndMap() sets address and descriptor together. The
// reset makes a second release do nothing.
void release(SharedMemoryFile& file) noexcept {
  if (file.address != nullptr) unmapAndClose(file);
  file = SharedMemoryFile{};
}

void zeroFill(SharedMemoryFile& file) noexcept {
  if (file.address != nullptr) std::memset(file.address, 0, file.length);
}

// ---- Fixed-size segment ---------------------------------------------------

FixedSizeSharedMemory::FixedSizeSharedMemory(const char* name, size_t size, qxerr::Status& status,
                                             tSegmentOpen how) noexcept
    : _mutex(nullptr), _data(), _fixedSize(size), _how(how), _createdIn(forkGeneration()) {
  if (status.isError()) return;
  qxhtl::String mutexName;
  if (!append(mutexName, name, "Mutex", status) || !append(_dataName, name, "SharedMemory", status)) return;
  _mutex = new MutexCrossProcess(mutexName.c_str(), status, mutexOpen(how));
  if (_mutex == nullptr) {
    recordError(status, kFixedMutexMemory);
    return;
  }
  ScopedLock guard(*_mutex, status);
  if (!guard.locked()) return;
  // Only the first user clears the data; one that joins finds what the others have stored.
  if (openAndMap(size, _dataName.c_str(), _data, status, how)) zeroFill(_data);
}

FixedSizeSharedMemory::~FixedSizeSharedMemory() {
  if (_mutex != nullptr) {
    qxerr::Status scratch;
    ScopedLock guard(*_mutex, scratch);
    // Noted before release(), which resets the address.
    const bool mapped = _data.address != nullptr;
    release(_data);
    // Only the process that created the segment removes its file. A forked child inherits this
    // object with a later generation, and its destructor must leave the parent's file in place.
    if (mapped && _how == tSegmentOpen::kCreateOwned && _createdIn == forkGeneration()) {
      removeStateFile(kSegmentDirectory, _dataName.c_str());
    }
  }
  // The guard's block has ended by now, so the mutex is no longer in use when it is deleted.
  delete _mutex;
}

void FixedSizeSharedMemory::lock(qxerr::Status& status) noexcept {
  if (status.isError()) return;
  if (_mutex == nullptr || _data.address == nullptr) {
    recordError(status, kFixedUnusable);
    return;
  }
  _mutex->lock(status);
  if (status.isError()) return;
  const auto name = [this](qxhtl::String& out, qxerr::Status& growth) { out.assign(_dataName, growth); };
  // The mutex is given back on failure, so a caller that sees an error must not call unlock().
  if (!extendIfShort(_data.descriptor, _data.length, name, status)) _mutex->unlock();
}

void FixedSizeSharedMemory::unlock() noexcept {
  if (_mutex != nullptr) _mutex->unlock();
}

bool FixedSizeSharedMemory::isLocked() const noexcept { return _mutex != nullptr && _mutex->isLocked(); }

// This segment cannot grow: a larger request is an error, and a smaller one needs no work.
void FixedSizeSharedMemory::ensureSize(size_t bytes, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  if (bytes > _fixedSize) recordError(status, kFixedTooSmall);
}

// ---- Growable segment ----------------------------------------------------

uint32_t roundedCapacity(uint64_t bytes) noexcept {
  if (bytes > kMaximumCapacity) return 0;
  // Doubles from the minimum until the request fits: three times the minimum gives four times the
  // minimum, and a request of zero gives the minimum itself.
  uint32_t capacity = kMinimumCapacity;
  while (capacity < bytes) capacity <<= 1;
  return capacity;
}

bool isValidCapacity(uint64_t capacity) noexcept {
  // A power of two shares no bit with the number below it: 0x1000 & 0x0FFF is 0, while 0x1800 &
  // 0x17FF leaves 0x1000 and is refused.
  return capacity >= kMinimumCapacity && capacity <= kMaximumCapacity && (capacity & (capacity - 1)) == 0;
}

// The first user sets up the size file, then zeroed contents of the minimum capacity, and stores
// the size word last. Later users read the word and map the contents file it names. Both paths run
// under the mutex, so a second opener does not see a half-built segment.
GrowableSharedMemory::GrowableSharedMemory(const char* name, qxerr::Status& status) noexcept
    : _mutex(nullptr), _sizeFile(), _contents() {
  if (status.isError()) return;
  qxhtl::String mutexName;
  qxhtl::String sizeName;
  if (!_name.assign(name != nullptr ? name : "", status) || !append(mutexName, _name.c_str(), "Mutex", status) ||
      !append(sizeName, _name.c_str(), "GrowableSharedMemorySize", status)) {
    return;
  }
  _mutex = new MutexCrossProcess(mutexName.c_str(), status);
  if (_mutex == nullptr) {
    recordError(status, kGrowableMutexMemory);
    return;
  }
  ScopedLock guard(*_mutex, status);
  if (!guard.locked()) return;
  const bool initialised = openAndMap(kSizeWordBytes, sizeName.c_str(), _sizeFile, status);
  if (status.isError()) return;
  if (initialised) {
    // Nobody maps the segment: contents files of earlier capacities are stale.
    removeStaleContents();
    if (mapContents(kMinimumCapacity, true, status)) {
      setSizeWord(kMinimumCapacity);
    } else {
      // Unmapped again, so that the next opener initialises the segment.
      release(_sizeFile);
    }
    return;
  }
  const uint32_t capacity = sizeWord();
  if (!isValidCapacity(capacity)) {
    // Only a process with a valid mapping may repair the word (in its lock).
    recordError(status, kBadSizeWord);
    return;
  }
  // If this fails the size file stays mapped, and a later lock() tries the contents again because
  // their length of 0 differs from the capacity.
  mapContents(capacity, false, status);
}

GrowableSharedMemory::~GrowableSharedMemory() {
  if (_mutex != nullptr) {
    qxerr::Status scratch;
    // Both files are released under the mutex, so an opener in another process finds them either
    // both held by this one or both given up. The files themselves stay on disk.
    ScopedLock guard(*_mutex, scratch);
    release(_contents);
    release(_sizeFile);
  }
  delete _mutex;
}

uint32_t GrowableSharedMemory::sizeWord() const noexcept {
  return std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(_sizeFile.address)).load(std::memory_order_acquire);
}

void GrowableSharedMemory::setSizeWord(uint32_t capacity) noexcept {
  // Ordered after the copy into the new file and before the old one goes.
  std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(_sizeFile.address)).exchange(capacity, std::memory_order_acq_rel);
}

bool GrowableSharedMemory::contentsName(uint32_t capacity, qxhtl::String& out, qxerr::Status& status) const noexcept {
  char digits[12];
  // The largest 32-bit value has 10 digits. One byte of the buffer is withheld from to_chars,
  // which adds no terminator itself.
  const auto written = std::to_chars(digits, digits + sizeof digits - 1, capacity);
  *written.ptr = '\0';
  return append(out, _name.c_str(), "GrowableSharedMemoryContents", status) && out.append(digits, status);
}

bool GrowableSharedMemory::mapContents(uint32_t capacity, bool fill, qxerr::Status& status) noexcept {
  qxhtl::String name;
  if (!contentsName(capacity, name, status)) return false;
  openAndMap(capacity, name.c_str(), _contents, status);
  // The status decides, not the result of openAndMap(), which is also false when an existing file
  // was joined.
  if (status.isError()) return false;
  if (fill) zeroFill(_contents);
  return true;
}

// Keeps the file of the minimum capacity, because the constructor opens and clears that one next.
// A failure to build the names only leaves old files lying about, so it is not reported.
void GrowableSharedMemory::removeStaleContents() noexcept {
  qxerr::Status scratch;
  qxhtl::String prefix;
  qxhtl::String current;
  if (!append(prefix, _name.c_str(), "GrowableSharedMemoryContents", scratch) ||
      !contentsName(kMinimumCapacity, current, scratch)) {
    return;
  }
  struct tStale {
    size_t prefixLength;
    const char* keep;
  } stale{prefix.size(), current.c_str()};
  forEachStateFile(
      kSegmentDirectory, prefix.c_str(),
      [](const char* name, void* user) {
        const auto& files = *static_cast<const tStale*>(user);
        // Only "<prefix><digits>", never another segment whose name extends this one.
        const char* digits = name + files.prefixLength;
        if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits)) return;
        if (std::strcmp(name, files.keep) != 0) removeStateFile(kSegmentDirectory, name);
      },
      &stale);
}

// Brings this process's mapping in line with the size word, with the mutex held. A different valid
// capacity means that another process has grown the segment, so the contents named by the word are
// mapped instead. Pointers into the old contents are invalid after that.
void GrowableSharedMemory::followGrowth(qxerr::Status& status) noexcept {
  const auto sizeName = [this](qxhtl::String& out, qxerr::Status& growth) {
    append(out, _name.c_str(), "GrowableSharedMemorySize", growth);
  };
  if (!extendIfShort(_sizeFile.descriptor, kSizeWordBytes, sizeName, status)) return;
  const uint32_t capacity = sizeWord();
  if (!isValidCapacity(capacity)) {
    // A truncated size file reads as zero once it has been extended. The length of a valid mapping
    // then restores the word; without such a mapping there is nothing to restore it from.
    if (!isValidCapacity(_contents.length)) {
      recordError(status, kBadSizeWord);
      return;
    }
    setSizeWord(static_cast<uint32_t>(_contents.length));
  } else if (capacity != _contents.length) {
    // If the new mapping fails, the contents stay unmapped with length 0, so the next lock() takes
    // this branch again.
    release(_contents);
    mapContents(capacity, false, status);
    return;
  }
  const auto contentsFileName = [this](qxhtl::String& out, qxerr::Status& growth) {
    contentsName(static_cast<uint32_t>(_contents.length), out, growth);
  };
  extendIfShort(_contents.descriptor, _contents.length, contentsFileName, status);
}

void GrowableSharedMemory::lock(qxerr::Status& status) noexcept {
  if (status.isError()) return;
  if (_mutex == nullptr || _sizeFile.address == nullptr) {
    recordError(status, kGrowableUnusable);
    return;
  }
  _mutex->lock(status);
  if (status.isError()) return;
  followGrowth(status);
  // A lock that reports an error holds nothing.
  if (status.isError()) _mutex->unlock();
}

void GrowableSharedMemory::unlock() noexcept {
  if (_mutex != nullptr) _mutex->unlock();
}

bool GrowableSharedMemory::isLocked() const noexcept { return _mutex != nullptr && _mutex->isLocked(); }

// Replaces the contents with a larger file, so the caller must hold the lock and fetch addresses
// again afterwards. With 4096 bytes mapped, a request for 5000 moves to 8192 if the maximum allows
// it. An error leaves the current mapping and the size word as they were.
void GrowableSharedMemory::ensureSize(size_t bytes, qxerr::Status& status) noexcept {
  if (status.isError() || bytes <= _contents.length) return;
  const uint32_t capacity = roundedCapacity(bytes);
  if (capacity == 0) {
    recordError(status, kCapacityTooLarge);
    return;
  }
  qxhtl::String name;
  if (!contentsName(capacity, name, status)) return;
  SharedMemoryFile grown;
  openAndMap(capacity, name.c_str(), grown, status);
  if (status.isError()) return;
  // The new file may be a leftover from a process killed while growing. Clearing it first makes
  // the bytes behind the copied part zero.
  zeroFill(grown);
  if (_contents.address != nullptr) std::memcpy(grown.address, _contents.address, _contents.length);
  // The copy is complete before the size word names the new file: a process
  // killed in between leaves the old file in charge.
  setSizeWord(capacity);

  const auto outgrown = static_cast<uint32_t>(_contents.length);
  release(_contents);
  _contents = grown;
  qxhtl::String outgrownName;
  qxerr::Status scratch;
  // The growth is already complete here, so a failure to build the old name is ignored. The file
  // then remains until a first user removes stale contents.
  if (outgrown != 0 && contentsName(outgrown, outgrownName, scratch)) {
    removeStateFile(kSegmentDirectory, outgrownName.c_str());
  }
}

}  // namespace qxslid
