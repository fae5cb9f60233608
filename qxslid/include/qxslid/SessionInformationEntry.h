#pragma once
// One record of the session table. Records follow each other without
// padding, so a record may start at any address: fields are copied in and
// out with memcpy at their offsets, never read through a cast. All integers
// are native-endian; reserved bytes are 0.
//
//   offset  width  field
//        0  u32    length: 136 + name length + 1 + linked name length + 1
//        4  4      reserved
//        8  16     device identity (tGUID bytes)
//       24  u64    session (32-bit handle, zero-extended)
//       32  u64    owner process id
//       40  u64    owner start time
//       48  u64    registrar process id
//       56  u64    registrar start time
//       64  u64    linked session; 0xFFFFFFFF for none
//       72  i32    coexistence behaviour
//       76  i32    auto-close behaviour
//       80  i32    usage class
//       84  4      reserved
//       88  u64    channel mask
//       96  u64    channel count
//      104  i32    priority
//      108  4xu32  tokens
//      124  u32    name offset from byte 136: always 0
//      128  u32    linked name offset from byte 136: name length + 1
//      132  4      reserved
//      136  text   name, NUL-terminated, then the linked name, NUL-terminated
//
// Other builds read and write the same bytes: the layout never changes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qxorb/tGUID.h"
#include "qxslid/SessionKey.h"

namespace qxerr {
class Status;
}

namespace qxslid {

namespace recordOffset {
inline constexpr size_t kLength = 0;
inline constexpr size_t kDevice = 8;
inline constexpr size_t kSession = 24;
inline constexpr size_t kOwnerProcessId = 32;
inline constexpr size_t kOwnerStartTime = 40;
inline constexpr size_t kRegistrarProcessId = 48;
inline constexpr size_t kRegistrarStartTime = 56;
inline constexpr size_t kLinkedSession = 64;
inline constexpr size_t kCoexistence = 72;
inline constexpr size_t kAutoCloseBehavior = 76;
inline constexpr size_t kUsageClass = 80;
inline constexpr size_t kChannelMask = 88;
inline constexpr size_t kChannelCount = 96;
inline constexpr size_t kPriority = 104;
inline constexpr size_t kTokens = 108;
inline constexpr size_t kNameOffset = 124;
inline constexpr size_t kLinkedNameOffset = 128;
inline constexpr size_t kNames = 136;
}  // namespace recordOffset

// The shortest record: two empty names.
inline constexpr uint32_t kMinimumRecordLength = recordOffset::kNames + 2;

enum tCoexistence : int32_t {
  kRespectAutoCloseBehavior = 0,
  kAllowSessionOverlapSameProcess = 1,
};

enum tAutoCloseBehavior : int32_t {
  kAutoCloseNever = 0,
  kAutoCloseFromSameProcess = 1,
  kAutoCloseFromAnyProcess = 2,
};

// Two sessions compete when their classes are equal or one of them is this.
inline constexpr int32_t kUsageClassCompetesWithAll = 2;
inline constexpr uint64_t kNoLinkedSession = 0xFFFFFFFF;
inline constexpr uint64_t kAllChannels = ~uint64_t{0};

struct tSessionTokens {
  uint32_t values[4];
};

// Everything of a record but its names.
struct tSessionRecordFields {
  nQXORB100::tGUID device;
  tSessionKey key;
  uint64_t linkedSession;
  int32_t coexistence;
  int32_t autoCloseBehavior;
  int32_t usageClass;
  uint64_t channelMask;
  uint64_t channelCount;
  int32_t priority;
  tSessionTokens tokens;
};

template <class T>
T readField(const uint8_t* record, size_t offset) noexcept {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

template <class T>
void writeField(uint8_t* record, size_t offset, T value) noexcept {
  std::memcpy(record + offset, &value, sizeof value);
}

// Reads one record of a validated table.
class tRecordView {
 public:
  explicit tRecordView(const uint8_t* at) noexcept : _at(at) {}

  const uint8_t* bytes() const noexcept { return _at; }
  uint32_t length() const noexcept { return readField<uint32_t>(_at, recordOffset::kLength); }
  bool isDevice(const nQXORB100::tGUID& device) const noexcept {
    return std::memcmp(_at + recordOffset::kDevice, device.getBytes(), nQXORB100::tGUID::kSize) == 0;
  }
  nQXORB100::tGUID device() const noexcept { return nQXORB100::tGUID::fromBytes(_at + recordOffset::kDevice); }
  tSessionKey key() const noexcept;
  uint64_t session() const noexcept { return readField<uint64_t>(_at, recordOffset::kSession); }
  uint64_t linkedSession() const noexcept { return readField<uint64_t>(_at, recordOffset::kLinkedSession); }
  int32_t coexistence() const noexcept { return readField<int32_t>(_at, recordOffset::kCoexistence); }
  int32_t autoCloseBehavior() const noexcept { return readField<int32_t>(_at, recordOffset::kAutoCloseBehavior); }
  int32_t usageClass() const noexcept { return readField<int32_t>(_at, recordOffset::kUsageClass); }
  uint64_t channelMask() const noexcept { return readField<uint64_t>(_at, recordOffset::kChannelMask); }
  uint64_t channelCount() const noexcept { return readField<uint64_t>(_at, recordOffset::kChannelCount); }
  int32_t priority() const noexcept { return readField<int32_t>(_at, recordOffset::kPriority); }
  uint32_t token(size_t i) const noexcept {
    return readField<uint32_t>(_at, recordOffset::kTokens + i * sizeof(uint32_t));
  }
  // Valid only in a validated record: both end inside it.
  const char* name() const noexcept { return reinterpret_cast<const char*>(_at + recordOffset::kNames); }
  const char* linkedName() const noexcept { return name() + readField<uint32_t>(_at, recordOffset::kLinkedNameOffset); }

 private:
  const uint8_t* _at;
};

// The number of leading bytes of `records` (`dataSize` bytes) that hold
// valid records. A record is valid when its length is at least 138 and
// within the data, its name offset is 0, its name ends with a NUL inside it
// and its linked name, which starts right after that NUL, does too.
size_t validRecordsLength(const uint8_t* records, size_t dataSize) noexcept;

// A record built from its fields and names (a null linked name is stored as
// an empty one), in memory of its own.
class SessionInformationEntry {
 public:
  // 0xBFFA0056 ("SessionInfoView") when the record cannot be allocated; the
  // entry is then empty.
  SessionInformationEntry(const tSessionRecordFields& fields, const char* name, const char* linkedName,
                          qxerr::Status& status) noexcept;
  ~SessionInformationEntry();
  SessionInformationEntry(const SessionInformationEntry&) = delete;
  SessionInformationEntry& operator=(const SessionInformationEntry&) = delete;

  const uint8_t* bytes() const noexcept { return _bytes; }
  uint32_t length() const noexcept { return _length; }

 private:
  uint8_t* _bytes;
  uint32_t _length;
};

}  // namespace qxslid
