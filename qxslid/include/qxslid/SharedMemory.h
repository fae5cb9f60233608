#pragma once
// Memory that every process of the user maps from a file in
// <sharedstatedir>/qx-dmm/shm. Each segment owns a MutexCrossProcess named
// "<N>Mutex"; its contents are read and written only between `lock` and
// `unlock`, and an address taken from `address` is valid until `unlock`.
//
// Whether a file is in use is told by flock: every mapping holds a shared
// lock on its file, so an exclusive non-blocking lock succeeds only for the
// first opener after every process has released the segment, which then
// initialises the file. A file in use is taken as it is, extended (never
// shrunk) when it is shorter than the mapping, so no access passes its end.
// Every mapped byte has its block reserved before it is mapped or grown, so
// a full file system refuses the open or the growth instead of faulting a
// store through the mapping.
//
//   fixed-size segment N      "<N>SharedMemory"
//   growable segment N        "<N>GrowableSharedMemorySize": the capacity of
//                             the contents as a native-endian uint32;
//                             "<N>GrowableSharedMemoryContents<capacity>"
// A growth removes the outgrown contents file once the size word names the
// new one; the first opener of an unused segment removes every contents file
// of another capacity.
//
// A growable segment's capacity is a power of two from 4096 to 16 MiB. A size
// word outside that set is never followed: a process whose mapping is valid
// writes its own capacity back, any other fails with -52008.

#include <cstddef>
#include <cstdint>

#include "qxhtl/BasicString.h"
#include "qxslid/MutexCrossProcess.h"
#include "qxslid/iLockable.h"

namespace qxslid {

struct SharedMemoryFile {
  int32_t descriptor = -1;
  void* address = nullptr;  // null when nothing is mapped
  size_t length = 0;        // 0 when nothing is mapped
};

enum class tSegmentOpen {
  kOpenOrCreate,  // a shared object
  kCreateOwned,   // a per-session object: leftovers removed first, files removed with it
  kOpenExisting,  // an object another process keeps: it must exist and be in use
};

// Maps `fileName` of the "shm" directory with `size` bytes. True when this
// process initialised the file (nobody else mapped it). Callers hold the
// segment's mutex. Failures: -52008 ("sharedMem" 135 open, 153 ftruncate,
// 157 reservation, with the file, the reason and what to do, 164 mmap, 175
// shared lock), and -52006 when kOpenExisting finds the file missing or
// unused; the record is then empty and nothing stays open.
bool openAndMap(size_t size, const char* fileName, SharedMemoryFile& file, qxerr::Status& status,
                tSegmentOpen how = tSegmentOpen::kOpenOrCreate) noexcept;
// Unmaps and closes. The shared lock goes with the last descriptor of its
// open file description, so a forked child closing its inherited copy never
// releases the parent's.
void unmapAndClose(SharedMemoryFile& file) noexcept;
// unmapAndClose when something is mapped; the record is then empty.
void release(SharedMemoryFile& file) noexcept;
void zeroFill(SharedMemoryFile& file) noexcept;

// A segment: contents that may be read and written while it is locked.
class iSharedMemory : public iLockable {
 public:
  virtual void* address() noexcept = 0;
  virtual size_t size() const noexcept = 0;
  // Makes the contents hold at least `bytes`; call only while locked.
  virtual void ensureSize(size_t bytes, qxerr::Status& status) noexcept = 0;
};

class FixedSizeSharedMemory : public iSharedMemory {
 public:
  // A new file is zero-filled. Failures stay in the status and make `lock`
  // fail: 0xBFFA0056 when the mutex cannot be allocated, and those of the
  // mutex and of openAndMap.
  FixedSizeSharedMemory(const char* name, size_t size, qxerr::Status& status,
                        tSegmentOpen how = tSegmentOpen::kOpenOrCreate) noexcept;
  ~FixedSizeSharedMemory() override;
  FixedSizeSharedMemory(const FixedSizeSharedMemory&) = delete;
  FixedSizeSharedMemory& operator=(const FixedSizeSharedMemory&) = delete;

  void lock(qxerr::Status& status) noexcept override;
  void unlock() noexcept override;
  bool isLocked() const noexcept override;
  void* address() noexcept override { return _data.address; }
  size_t size() const noexcept override { return _data.length; }
  // -52002 when `bytes` exceed the fixed size.
  void ensureSize(size_t bytes, qxerr::Status& status) noexcept override;

 private:
  MutexCrossProcess* _mutex;
  SharedMemoryFile _data;
  qxhtl::String _dataName;
  size_t _fixedSize;
  tSegmentOpen _how;
  uint32_t _createdIn;
};

inline constexpr uint32_t kMinimumCapacity = 4096;
// The capacity limit of a growable segment (16 MiB); larger requests fail
// with 0xBFFA0056.
inline constexpr uint32_t kMaximumCapacity = 16u << 20;

// 4096 for up to 4096 bytes, else the next power of two; 0 above the limit.
uint32_t roundedCapacity(uint64_t bytes) noexcept;
bool isValidCapacity(uint64_t capacity) noexcept;

class GrowableSharedMemory : public iSharedMemory {
 public:
  // The first opener of the segment gets 4096 zero bytes and the size word
  // 4096; a later one maps the capacity in the size word. Failures as for
  // the fixed-size segment.
  GrowableSharedMemory(const char* name, qxerr::Status& status) noexcept;
  ~GrowableSharedMemory() override;
  GrowableSharedMemory(const GrowableSharedMemory&) = delete;
  GrowableSharedMemory& operator=(const GrowableSharedMemory&) = delete;

  // Locks the mutex, then follows a growth made by another process.
  void lock(qxerr::Status& status) noexcept override;
  void unlock() noexcept override;
  bool isLocked() const noexcept override;
  void* address() noexcept override { return _contents.address; }
  size_t size() const noexcept override { return _contents.length; }
  // Grows to the rounded capacity of `bytes`: the data are copied into the
  // new file before the size word names it, then the outgrown file is
  // removed. Above the limit: 0xBFFA0056, nothing changes.
  void ensureSize(size_t bytes, qxerr::Status& status) noexcept override;

 private:
  bool mapContents(uint32_t capacity, bool fill, qxerr::Status& status) noexcept;
  void followGrowth(qxerr::Status& status) noexcept;
  void removeStaleContents() noexcept;
  uint32_t sizeWord() const noexcept;
  void setSizeWord(uint32_t capacity) noexcept;
  bool contentsName(uint32_t capacity, qxhtl::String& out, qxerr::Status& status) const noexcept;

  qxhtl::String _name;
  MutexCrossProcess* _mutex;
  SharedMemoryFile _sizeFile;
  SharedMemoryFile _contents;
};

}  // namespace qxslid
