/*
 * Keeps variable-length records in a shared memory segment behind a four-byte data size, and
 * removes them so that another process can finish if this one dies. Appending writes past the size
 * and then raises it. Removing lowers the size to the first dropped record, slides kept records
 * down while a journal at the end of the mapping notes the progress, then stores the final size.
 * lock() has to come first, because it completes a change that a killed process left behind.
 * Growing the segment may move the mapping, so record addresses are fetched again afterwards.
 */
#include "qxslid/SessionInformationTable.h"

#include <atomic>
#include <cstring>

#include "qxerr/Status.h"
#include "qxslid/SessionInformationEntry.h"
#include "slidStatus.h"

namespace qxslid {
namespace {

constexpr size_t kHeaderBytes = sizeof(uint32_t);
constexpr tErrorSite kOversized{kIviValueNotSupported, kIviValueNotSupportedConstant, "SessionInformationTable", 83};

// The journal: its fields, its size and the room it needs beyond the data
// (it sits at an 8-byte boundary at the end of the mapping).
namespace journalOffset {
constexpr size_t kInProgress = 0;
constexpr size_t kCheck = 4;
constexpr size_t kSize = 8;
constexpr size_t kLowered = 12;
constexpr size_t kProgress = 16;
}  // namespace journalOffset
constexpr size_t kJournalBytes = 32;
// Rounding the journal's start down to a multiple of 8 can cost up to 7 bytes, hence 32 + 8 - 1 =
// 39.
constexpr size_t kJournalRoom = kJournalBytes + alignof(uint64_t) - 1;
constexpr uint32_t kJournalMagic = 0x4A524E4C;

void reportOversized(qxerr::Status& status) {
  recordError(status, kOversized).addUsageElaboration("Oversized session information table data section");
}

// Ties the old size to the lowered one, so that recovery can reject a damaged journal. The
// progress is left out because it changes with each piece moved; recovery checks its range
// instead.
uint32_t journalCheck(uint32_t size, uint32_t lowered) { return ~(size * 0x9E3779B1u ^ lowered) ^ kJournalMagic; }

std::atomic_ref<uint32_t> word(uint8_t* journal, size_t offset) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(journal + offset));
}

std::atomic_ref<uint64_t> progressWord(uint8_t* journal) {
  return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(journal + journalOffset::kProgress));
}

struct tProgress {
  size_t write;
  size_t read;
};

tProgress progressOf(uint8_t* journal) {
  const uint64_t both = progressWord(journal).load(std::memory_order_acquire);
  return {static_cast<size_t>(both & UINT32_MAX), static_cast<size_t>(both >> 32)};
}

// Both positions share one word, so a single store moves them together and recovery never pairs a
// new write position with an old read position. Write 100 and read 140 give 140 in the upper half
// and 100 in the lower.
uint64_t packed(size_t write, size_t read) { return uint64_t{read} << 32 | write; }

}  // namespace

SessionInformationTable::SessionInformationTable(iSharedMemory* segment) noexcept : _segment(segment) {}

SessionInformationTable::~SessionInformationTable() { delete _segment; }

// The journal is examined only under the segment's lock; without it, the change it describes could
// still be running in another process.
void SessionInformationTable::lock(qxerr::Status& status) noexcept {
  _segment->lock(status);
  if (!status.isError()) finishInterruptedChange();
}

uint8_t* SessionInformationTable::records() noexcept {
  return static_cast<uint8_t*>(_segment->address()) + kHeaderBytes;
}

uint32_t SessionInformationTable::dataSize() const noexcept {
  const void* contents = _segment->address();
  if (contents == nullptr || _segment->size() < kHeaderBytes) return 0;
  uint32_t size;
  std::memcpy(&size, contents, sizeof size);
  return size;
}

void SessionInformationTable::setDataSize(uint32_t size) noexcept {
  void* contents = _segment->address();
  if (contents == nullptr || _segment->size() < kHeaderBytes) return;
  // Stores before and after a size change must not pass it: a process killed
  // at any point leaves only valid records inside the size. An exchange
  // orders both sides.
  if (reinterpret_cast<uintptr_t>(contents) % alignof(uint32_t) == 0) {
    std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(contents)).exchange(size, std::memory_order_acq_rel);
  } else {
    std::memcpy(contents, &size, sizeof size);
  }
}

void SessionInformationTable::storeDataSize(uint32_t size) noexcept {
  announce(_segment->address(), kHeaderBytes, false);
  setDataSize(size);
}

void SessionInformationTable::announce(void* bytes, size_t length, bool tearable) noexcept {
  if (_observer != nullptr) _observer->beforeWrite(bytes, length, tearable);
}

// Limits the stored size to what the mapping can hold: with 4096 bytes mapped, a stored 5000
// counts as 4092.
size_t SessionInformationTable::boundedDataSize() const noexcept {
  const size_t mapped = _segment->size();
  if (_segment->address() == nullptr || mapped < kHeaderBytes) return 0;
  const size_t size = dataSize();
  return size < mapped - kHeaderBytes ? size : mapped - kHeaderBytes;
}

// Cuts the table back to the leading run of records that validRecordsLength() accepts. The result
// is compared with the unbounded size, so a stored size that reaches beyond the mapping is
// corrected too.
bool SessionInformationTable::repair() noexcept {
  if (_segment->address() == nullptr || _segment->size() < kHeaderBytes) return false;
  const size_t valid = validRecordsLength(records(), boundedDataSize());
  if (valid == dataSize()) return false;
  setDataSize(static_cast<uint32_t>(valid));
  return true;
}

bool SessionInformationTable::isValid() const noexcept {
  auto* self = const_cast<SessionInformationTable*>(this);
  if (_segment->address() == nullptr || _segment->size() < kHeaderBytes) return true;
  const size_t size = dataSize();
  return size == boundedDataSize() && validRecordsLength(self->records(), size) == size;
}

uint8_t* SessionInformationTable::begin() noexcept { return records(); }

uint8_t* SessionInformationTable::end() noexcept { return records() + boundedDataSize(); }

uint8_t* SessionInformationTable::next(uint8_t* record) noexcept {
  return record + readField<uint32_t>(record, recordOffset::kLength);
}

// ---- Journaled changes ------------------------------------------------------

uint8_t* SessionInformationTable::journal() noexcept {
  auto* contents = static_cast<uint8_t*>(_segment->address());
  const size_t mapped = _segment->size();
  if (contents == nullptr || mapped < kJournalRoom) return nullptr;
  auto at = reinterpret_cast<uintptr_t>(contents + mapped - kJournalBytes);
  at -= at % alignof(uint64_t);
  return reinterpret_cast<uint8_t*>(at);
}

// Records may reach up to the journal but not into it. With 4096 bytes mapped at a page boundary
// the journal starts at 4064, which leaves 4060 bytes for records.
bool SessionInformationTable::hasJournalRoom(size_t size) noexcept {
  const uint8_t* at = journal();
  return at != nullptr && size <= static_cast<size_t>(at - records());
}

// Starts dropping `length` bytes at `first` out of `size` bytes of data. On false the records and
// their size are unchanged and the status holds the error. Making room may remap the segment, so
// earlier record pointers must not be used after this call.
bool SessionInformationTable::beginChange(size_t size, size_t first, uint32_t length, qxerr::Status& status) noexcept {
  if (!hasJournalRoom(size)) {
    _segment->ensureSize(kHeaderBytes + size + kJournalRoom, status);
    if (status.isError()) return false;
    if (!hasJournalRoom(size)) {
      reportOversized(status);
      return false;
    }
  }
  // Written while nobody reads them, then published by one store.
  uint8_t* at = journal();
  announce(at, kJournalBytes, true);
  uint8_t fields[kJournalBytes] = {};
  const auto before = static_cast<uint32_t>(size);
  const auto lowered = static_cast<uint32_t>(first);
  writeField(fields, journalOffset::kCheck, journalCheck(before, lowered));
  writeField(fields, journalOffset::kSize, before);
  writeField(fields, journalOffset::kLowered, lowered);
  writeField(fields, journalOffset::kProgress, packed(first, first + length));
  std::memcpy(at, fields, sizeof fields);
  _changing = true;
  announce(at + journalOffset::kInProgress, sizeof(uint32_t), false);
  word(at, journalOffset::kInProgress).store(kJournalMagic, std::memory_order_seq_cst);
  // The journal has to be published before this store: a process killed with the size lowered and
  // no journal would lose the records behind the gap.
  storeDataSize(lowered);
  return true;
}

// Slides the bytes up to readEnd down to the write position. With write 100, read 140 and readEnd
// 240 the pieces are 40, 40 and 20 bytes, ending at write 200 and read 240. The read position must
// be ahead of the write position, or the piece would be empty and the loop would not end.
void SessionInformationTable::keepUntil(size_t readEnd) noexcept {
  uint8_t* at = journal();
  auto [write, read] = progressOf(at);
  while (read < readEnd) {
    // No longer than the gap: the piece never overlaps its source, which
    // stays untouched until the progress passes it.
    const size_t gap = read - write;
    const size_t piece = gap < readEnd - read ? gap : readEnd - read;
    uint8_t* base = records();
    announce(base + write, piece, true);
    std::memcpy(base + write, base + read, piece);
    write += piece;
    read += piece;
    announce(at + journalOffset::kProgress, sizeof(uint64_t), false);
    progressWord(at).store(packed(write, read), std::memory_order_release);
  }
}

// Only the read position moves: the gap widens by the dropped record and no bytes are copied.
void SessionInformationTable::dropNext(uint32_t length) noexcept {
  uint8_t* at = journal();
  const tProgress now = progressOf(at);
  announce(at + journalOffset::kProgress, sizeof(uint64_t), false);
  progressWord(at).store(packed(now.write, now.read + length), std::memory_order_release);
}

void SessionInformationTable::endChange() noexcept {
  uint8_t* at = journal();
  // The final size is stored before the mark is cleared. After a kill in between, the next lock()
  // finds a size other than the lowered one and just clears the mark; if the two are equal,
  // nothing is left to move and repeating the end is harmless.
  storeDataSize(static_cast<uint32_t>(progressOf(at).write));
  announce(at + journalOffset::kInProgress, sizeof(uint32_t), false);
  word(at, journalOffset::kInProgress).store(0, std::memory_order_seq_cst);
  _changing = false;
}

void SessionInformationTable::finishInterruptedChange() noexcept {
  uint8_t* at = journal();
  // While _changing is set the journal belongs to this object's own running change, not to an
  // interrupted one.
  if (_changing || at == nullptr ||
      word(at, journalOffset::kInProgress).load(std::memory_order_acquire) != kJournalMagic) {
    return;
  }
  const auto size = readField<uint32_t>(at, journalOffset::kSize);
  const auto lowered = readField<uint32_t>(at, journalOffset::kLowered);
  const tProgress progress = progressOf(at);
  // A journal is finished only while the data size is the lowered one, the
  // state its process left it in; in any other state the change either never
  // touched the records or completed, and only the journal goes.
  const bool consistent = readField<uint32_t>(at, journalOffset::kCheck) == journalCheck(size, lowered) &&
                          lowered <= progress.write && progress.write < progress.read && progress.read <= size &&
                          hasJournalRoom(size);
  _changing = true;
  if (consistent && dataSize() == lowered) {
    // Everything not yet read is kept, including records that an interrupted removeIf() had not
    // examined.
    keepUntil(size);
    endChange();
    return;
  }
  announce(at + journalOffset::kInProgress, sizeof(uint32_t), false);
  word(at, journalOffset::kInProgress).store(0, std::memory_order_seq_cst);
  _changing = false;
}

// Returns the address where the following record now lies, or the end of the data if the last
// record was dropped.
uint8_t* SessionInformationTable::erase(uint8_t* record, qxerr::Status& status) noexcept {
  if (status.isError()) return record;
  const size_t size = boundedDataSize();
  const auto offset = static_cast<size_t>(record - records());
  const uint32_t length = readField<uint32_t>(record, recordOffset::kLength);
  if (offset >= size || length == 0 || length > size - offset) {
    reportOversized(status);
    return record;
  }
  if (offset + length == size) {
    // The last record: one store.
    storeDataSize(static_cast<uint32_t>(offset));
    return record;
  }
  if (!beginChange(size, offset, length, status)) return records() + offset;
  keepUntil(size);
  endChange();
  return records() + offset;
}

void SessionInformationTable::append(const uint8_t* record, uint32_t length, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  const uint64_t size = boundedDataSize();
  if (size + length > UINT32_MAX) {
    reportOversized(status);
    return;
  }
  // With room for a journal behind the new record.
  _segment->ensureSize(static_cast<size_t>(kHeaderBytes + size + length + kJournalRoom), status);
  if (status.isError()) return;
  announce(records() + size, length, true);
  std::memcpy(records() + size, record, length);
  // This store makes the record part of the table. A process killed earlier leaves the new bytes
  // beyond the size, where they do not count.
  storeDataSize(static_cast<uint32_t>(size + length));
}

// Drops the records that `drop` accepts in one pass and under one journal. With records of 40, 40
// and 60 bytes and the second dropped, the change starts with write 40 and read 80; keeping the
// third moves 40 and then 20 bytes, and the final size is 100. Records before the first dropped
// one stay where they are.
void SessionInformationTable::removeIf(tDropFn drop, void* user, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  repair();
  const size_t size = boundedDataSize();
  bool changing = false;
  size_t read = 0;
  while (read < size) {
    const uint8_t* record = records() + read;
    const uint32_t length = readField<uint32_t>(record, recordOffset::kLength);
    if (drop(record, user)) {
      if (changing) {
        dropNext(length);
      } else if (beginChange(size, read, length, status)) {
        changing = true;
      } else {
        return;
      }
    } else if (changing) {
      keepUntil(read + length);
    }
    read += length;
  }
  if (changing) endChange();
}

}  // namespace qxslid
