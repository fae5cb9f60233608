#pragma once
// The session table in its segment:
//   offset 0   u32   data size: the bytes of records that follow
//   offset 4         the records, one after the other
// A new segment is zero-filled, so a new table is empty.
//
// Contents written by other processes are never trusted: before a walk,
// `repair` cuts the data at the first invalid record (and at the end of the
// mapping). Changes are ordered so that a process killed in the middle
// leaves valid records behind: `append` copies the record before it raises
// the data size; `erase` and `removeIf` first lower the data size to the
// first removed record, then move the records behind it, then set the final
// size. A kill may drop records behind that point, never leave garbage.
//
// Every operation but the locks is called only while the table is locked;
// addresses are read again on every call, since a lock may remap.

#include <cstddef>
#include <cstdint>

#include "qxslid/SharedMemory.h"
#include "qxslid/iLockable.h"

namespace qxslid {

class SessionInformationTable : public iLockable {
 public:
  // Owns the segment.
  explicit SessionInformationTable(iSharedMemory* segment) noexcept;
  ~SessionInformationTable() override;
  SessionInformationTable(const SessionInformationTable&) = delete;
  SessionInformationTable& operator=(const SessionInformationTable&) = delete;

  void lock(qxerr::Status& status) noexcept override { _segment->lock(status); }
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

  // Removes the record; returns the same position, now the next record or end.
  uint8_t* erase(uint8_t* record, qxerr::Status& status) noexcept;
  // Copies a record to the end, growing the segment first.
  void append(const uint8_t* record, uint32_t length, qxerr::Status& status) noexcept;

  // Removes, in one pass, every record for which `drop` is true.
  using tDropFn = bool (*)(const uint8_t* record, void* user);
  void removeIf(tDropFn drop, void* user) noexcept;

 private:
  uint8_t* records() noexcept;
  // Data size as far as the mapping holds it.
  size_t boundedDataSize() const noexcept;

  iSharedMemory* _segment;
};

}  // namespace qxslid
