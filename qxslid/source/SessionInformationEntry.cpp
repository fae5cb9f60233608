/*
 * Builds, checks and reads session records, each one packed block: a length, fixed fields at set
 * offsets, then two null-terminated names back to back. The constructor lays out such a block in
 * memory it allocates and the destructor frees. The validator walks a buffer of records placed end
 * to end and tells how much of it keeps that layout. The builder and the validator must agree on
 * every offset, so a layout change has to touch both.
 */
#include "qxslid/SessionInformationEntry.h"

#include "qxerr/Status.h"
#include "qxrt/memory.h"
#include "slidStatus.h"

namespace qxslid {
namespace {

constexpr tErrorSite kRecordMemory{kIviOutOfMemory, kIviOutOfMemoryConstant, "SessionInfoView", 304};

}  // namespace

// Pairs each process id with its start time, because the system may reuse an id once its process
// has ended.
tSessionKey tRecordView::key() const noexcept {
  return {readField<uint64_t>(_at, recordOffset::kSession), readField<uint64_t>(_at, recordOffset::kOwnerProcessId),
          readField<uint64_t>(_at, recordOffset::kOwnerStartTime),
          readField<uint64_t>(_at, recordOffset::kRegistrarProcessId),
          readField<uint64_t>(_at, recordOffset::kRegistrarStartTime)};
}

// Returns the length of the leading run of well-formed records, or 0 for null. The walk stops at
// the first bad record, since the next one can be found only through its length; a tail shorter
// than the minimum is left out too.
size_t validRecordsLength(const uint8_t* records, size_t dataSize) noexcept {
  if (records == nullptr) return 0;
  size_t offset = 0;
  // Every valid record advances by at least 138 bytes: the walk ends.
  while (dataSize - offset >= kMinimumRecordLength) {
    const uint8_t* record = records + offset;
    const uint32_t length = readField<uint32_t>(record, recordOffset::kLength);
    // Keeps offset from passing dataSize, so the unsigned subtraction in the loop condition cannot
    // wrap.
    if (length < kMinimumRecordLength || length > dataSize - offset) break;
    if (readField<uint32_t>(record, recordOffset::kNameOffset) != 0) break;
    const size_t textBytes = length - recordOffset::kNames;
    const auto* names = record + recordOffset::kNames;
    const auto* nameEnd = static_cast<const uint8_t*>(std::memchr(names, 0, textBytes));
    if (nameEnd == nullptr) break;
    // The linked name must start right after the first terminator: "ab" gives 3. Bytes behind the
    // second terminator are tolerated.
    const auto linkedOffset = static_cast<size_t>(nameEnd - names) + 1;
    if (readField<uint32_t>(record, recordOffset::kLinkedNameOffset) != linkedOffset) break;
    if (linkedOffset >= textBytes || std::memchr(names + linkedOffset, 0, textBytes - linkedOffset) == nullptr) break;
    offset += length;
  }
  return offset;
}

SessionInformationEntry::SessionInformationEntry(const tSessionRecordFields& fields, const char* name,
                                                 const char* linkedName, qxerr::Status& status) noexcept
    : _bytes(nullptr), _length(0) {
  if (status.isError()) return;
  if (name == nullptr) name = "";
  if (linkedName == nullptr) linkedName = "";
  const size_t nameBytes = std::strlen(name) + 1;
  const size_t linkedBytes = std::strlen(linkedName) + 1;
  // Summed in 64 bits so that a length beyond the 32-bit field is seen, not truncated; it then
  // takes the same error path as a failed allocation.
  const uint64_t length = uint64_t{recordOffset::kNames} + nameBytes + linkedBytes;
  if (length <= UINT32_MAX) _bytes = static_cast<uint8_t*>(memAllocate(static_cast<size_t>(length)));
  if (_bytes == nullptr) {
    recordError(status, kRecordMemory);
    return;
  }
  _length = static_cast<uint32_t>(length);
  std::memset(_bytes, 0, _length);
  writeField(_bytes, recordOffset::kLength, _length);
  std::memcpy(_bytes + recordOffset::kDevice, fields.device.getBytes(), nQXORB100::tGUID::kSize);
  writeField(_bytes, recordOffset::kSession, fields.key.session);
  writeField(_bytes, recordOffset::kOwnerProcessId, fields.key.ownerProcessId);
  writeField(_bytes, recordOffset::kOwnerStartTime, fields.key.ownerStartTime);
  writeField(_bytes, recordOffset::kRegistrarProcessId, fields.key.registrarProcessId);
  writeField(_bytes, recordOffset::kRegistrarStartTime, fields.key.registrarStartTime);
  writeField(_bytes, recordOffset::kLinkedSession, fields.linkedSession);
  writeField(_bytes, recordOffset::kCoexistence, fields.coexistence);
  writeField(_bytes, recordOffset::kAutoCloseBehavior, fields.autoCloseBehavior);
  writeField(_bytes, recordOffset::kUsageClass, fields.usageClass);
  writeField(_bytes, recordOffset::kChannelMask, fields.channelMask);
  writeField(_bytes, recordOffset::kChannelCount, fields.channelCount);
  writeField(_bytes, recordOffset::kPriority, fields.priority);
  for (size_t i = 0; i < 4; ++i) {
    writeField(_bytes, recordOffset::kTokens + i * sizeof(uint32_t), fields.tokens.values[i]);
  }
  writeField(_bytes, recordOffset::kNameOffset, uint32_t{0});
  // Counted from the start of the names, not of the record.
  writeField(_bytes, recordOffset::kLinkedNameOffset, static_cast<uint32_t>(nameBytes));
  std::memcpy(_bytes + recordOffset::kNames, name, nameBytes);
  std::memcpy(_bytes + recordOffset::kNames + nameBytes, linkedName, linkedBytes);
}

SessionInformationEntry::~SessionInformationEntry() { memFree(_bytes); }

}  // namespace qxslid
