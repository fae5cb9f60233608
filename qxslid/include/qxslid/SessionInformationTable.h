#pragma once
// The session table in its segment:
//   offset 0   u32   data size: the bytes of records that follow
//   offset 4         the records, one after the other
// A new segment is zero-filled, so a new table is empty.
//
// Contents written by other processes are never trusted: before a walk,
// `repair` cuts the data at the first invalid record (and at the end of the
// mapping).
//
// A process may be killed at any instruction of a change; no change may then
// lose or repeat a record. `append` copies the record beyond the data before
// one store raises the data size. `erase` and `removeIf` move records down,
// which takes many stores: they keep a journal in the last bytes of the
// contents, always beyond the data (`append` keeps room for it), and the next
// process that takes the lock finishes a change whose process has gone.
//   journal  +0   u32  "in progress": a fixed magic word while a change runs, else 0
//            +4   u32  check of the two sizes below
//            +8   u32  data size before the change
//            +12  u32  data size while it runs: the offset of the first
//                      removed record, so a reader sees only records that
//                      stay where they are
//            +16  u64  progress: the write offset (low half) and the read
//                      offset (high half); the data before the write offset
//                      is final, the data from the read offset on untouched
// The records move down in pieces no longer than the gap between the two
// offsets, so a piece never overlaps its source and can be copied again; each
// piece is followed by one aligned store of the progress. The data size
// becomes the write offset at the end, then the journal is cleared. Bytes
// beyond the data size mean nothing to a reader, so the layout stays as it
// is.
//
// Every operation but the locks is called only while the table is locked;
// addresses are read again on every call, since a lock may remap.

#include <cstddef>
#include <cstdint>

#include "qxslid/SharedMemory.h"
#include "qxslid/iLockable.h"

namespace qxslid {

// Test support: told before each store of a change to the table, with the
// bytes it is about to write. A `tearable` write is a copy that a kill can
// leave half done; the others are single aligned words.
class iTableWriteObserver {
 public:
  virtual ~iTableWriteObserver() = default;
  virtual void beforeWrite(void* bytes, size_t length, bool tearable) noexcept = 0;
};

class SessionInformationTable : public iLockable {
 public:
  // Owns the segment.
  explicit SessionInformationTable(iSharedMemory* segment) noexcept;
  ~SessionInformationTable() override;
  SessionInformationTable(const SessionInformationTable&) = delete;
  SessionInformationTable& operator=(const SessionInformationTable&) = delete;

  // Locks the segment, then finishes a change that a killed process left.
  void lock(qxerr::Status& status) noexcept override;
  void unlock() noexcept override { _segment->unlock(); }
  bool isLocked() const noexcept override { return _segment->isLocked(); }

  iSharedMemory& segment() noexcept { return *_segment; }

  uint32_t dataSize() const noexcept;
  void setDataSize(uint32_t size) noexcept;
  // Cuts the data size to the valid records; true when it had to.
  bool repair() noexcept;
  // True when the data size covers exactly valid records.
  bool isValid() const noexcept;

  uint8_t* begin() noexcept;
  uint8_t* end() noexcept;
  static uint8_t* next(uint8_t* record) noexcept;

  // Removes the record; returns the same position, now the next record or
  // end. Fails when the segment cannot make room for the journal; the record
  // then stays.
  uint8_t* erase(uint8_t* record, qxerr::Status& status) noexcept;
  // Copies a record to the end, growing the segment first.
  void append(const uint8_t* record, uint32_t length, qxerr::Status& status) noexcept;

  // Removes, in one pass over the repaired table, every record for which
  // `drop` is true. A failure leaves every record.
  using tDropFn = bool (*)(const uint8_t* record, void* user);
  void removeIf(tDropFn drop, void* user, qxerr::Status& status) noexcept;

  void observeWrites(iTableWriteObserver* observer) noexcept { _observer = observer; }

 private:
  uint8_t* records() noexcept;
  // Data size as far as the mapping holds it.
  size_t boundedDataSize() const noexcept;
  // The journal's place in the mapping; null when there is no mapping for it.
  uint8_t* journal() noexcept;
  bool hasJournalRoom(size_t size) noexcept;
  // Starts a change of `size` bytes of data whose first removed record is at
  // `first`, `length` bytes long.
  bool beginChange(size_t size, size_t first, uint32_t length, qxerr::Status& status) noexcept;
  // Moves the records from the read offset up to `readEnd` down to the write offset.
  void keepUntil(size_t readEnd) noexcept;
  // Skips the record at the read offset.
  void dropNext(uint32_t length) noexcept;
  void endChange() noexcept;
  void finishInterruptedChange() noexcept;
  void storeDataSize(uint32_t size) noexcept;
  void announce(void* bytes, size_t length, bool tearable) noexcept;

  iSharedMemory* _segment;
  iTableWriteObserver* _observer = nullptr;
  bool _changing = false;
};

}  // namespace qxslid
