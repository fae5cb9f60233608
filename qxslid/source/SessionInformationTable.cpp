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

void reportOversized(qxerr::Status& status) {
  recordError(status, kOversized).addUsageElaboration("Oversized session information table data section");
}

}  // namespace

SessionInformationTable::SessionInformationTable(iSharedMemory* segment) noexcept : _segment(segment) {}

SessionInformationTable::~SessionInformationTable() { delete _segment; }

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

size_t SessionInformationTable::boundedDataSize() const noexcept {
  const size_t mapped = _segment->size();
  if (_segment->address() == nullptr || mapped < kHeaderBytes) return 0;
  const size_t size = dataSize();
  return size < mapped - kHeaderBytes ? size : mapped - kHeaderBytes;
}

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

uint8_t* SessionInformationTable::erase(uint8_t* record, qxerr::Status& status) noexcept {
  if (status.isError()) return record;
  const size_t size = boundedDataSize();
  const auto offset = static_cast<size_t>(record - records());
  const uint32_t length = readField<uint32_t>(record, recordOffset::kLength);
  if (offset >= size || length == 0 || length > size - offset) {
    reportOversized(status);
    return record;
  }
  setDataSize(static_cast<uint32_t>(offset));
  std::memmove(record, record + length, size - offset - length);
  setDataSize(static_cast<uint32_t>(size - length));
  return record;
}

void SessionInformationTable::append(const uint8_t* record, uint32_t length, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  const uint64_t size = boundedDataSize();
  if (size + length > UINT32_MAX) {
    reportOversized(status);
    return;
  }
  _segment->ensureSize(static_cast<size_t>(kHeaderBytes + size + length), status);
  if (status.isError()) return;
  std::memcpy(records() + size, record, length);
  setDataSize(static_cast<uint32_t>(size + length));
}

void SessionInformationTable::removeIf(tDropFn drop, void* user) noexcept {
  const size_t size = boundedDataSize();
  uint8_t* base = records();
  size_t read = 0;
  size_t write = 0;
  bool lowered = false;
  while (read < size) {
    uint8_t* record = base + read;
    const uint32_t length = readField<uint32_t>(record, recordOffset::kLength);
    if (length == 0 || length > size - read) break;
    if (drop(record, user)) {
      if (!lowered) {
        setDataSize(static_cast<uint32_t>(write));
        lowered = true;
      }
    } else {
      if (write != read) std::memmove(base + write, record, length);
      write += length;
    }
    read += length;
  }
  if (lowered) setDataSize(static_cast<uint32_t>(write));
}

}  // namespace qxslid
