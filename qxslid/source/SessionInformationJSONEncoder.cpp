/*
 * Turns session records into a JSON text and hands it to the caller's buffer. The entry point
 * takes the manager's lock, collects the records of one device and encodes them before the lock is
 * released. The encoder writes into a growing text of its own and copies it out only when
 * complete, so a failure leaves the caller's buffer untouched. A write cursor is threaded through
 * the JSON calls, and a null cursor stands for lack of memory until the end, where it becomes an
 * error.
 */
#include "qxslid/SessionInformationJSONEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qxerr/Status.h"
#include "qxhtl/allocatorReports.h"
#include "qxjson/json.h"
#include "qxrt/memory.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/SessionInformationManagerSingleton.h"
#include "slidStatus.h"

namespace qxslid {
namespace {

constexpr uint32_t kFormatVersion = 2;
constexpr size_t kInitialCapacity = 256;
constexpr tErrorSite kBufferTooSmall{kIviOutOfMemory, kIviOutOfMemoryConstant, "SessionInformationJSONEncoder", 97};

// The document's text in platform memory, doubled when an insert needs room.
class tText {
 public:
  tText() noexcept : _bytes(static_cast<char*>(memAllocate(kInitialCapacity))), _capacity(kInitialCapacity) {}
  ~tText() { memFree(_bytes); }
  tText(const tText&) = delete;
  tText& operator=(const tText&) = delete;

  // Null when the first allocation failed; the encoder then reports it through its final cursor
  // check.
  char* root() noexcept { return _bytes != nullptr ? jsonInitBuffer(_bytes, _capacity, "{}") : nullptr; }
  const char* c_str() const noexcept { return _bytes; }
  // The handler keeps a pointer to this object, so it must not be used after the text is gone.
  jsonGrowHandler handler() noexcept { return {&tText::grow, this}; }

 private:
  // Moves the text to a block twice as large and returns the same position there: offset 200 of
  // 256 bytes becomes offset 200 of 512. Older pointers into the text are dead afterwards, so
  // callers must go on with the returned cursor. On failure the old block stays in place.
  static char* grow(char* position, void* user) {
    auto* self = static_cast<tText*>(user);
    if (self->_capacity > SIZE_MAX / 2) return nullptr;
    const size_t capacity = self->_capacity * 2;
    auto* bytes = static_cast<char*>(memAllocate(capacity));
    if (bytes == nullptr) return nullptr;
    const size_t offset = static_cast<size_t>(position - self->_bytes);
    if (jsonInitBuffer(bytes, capacity, self->_bytes) == nullptr) {
      memFree(bytes);
      return nullptr;
    }
    memFree(self->_bytes);
    self->_bytes = bytes;
    self->_capacity = capacity;
    return bytes + offset;
  }

  char* _bytes;
  size_t _capacity;
};

const char* coexistenceName(int32_t value) {
  switch (value) {
    case kRespectAutoCloseBehavior:
      return "respectAutoCloseBehavior";
    case kAllowSessionOverlapSameProcess:
      return "allowSessionOverlapSameProcess";
    default:
      return "";
  }
}

const char* autoCloseName(int32_t value) {
  switch (value) {
    case kAutoCloseNever:
      return "never";
    case kAutoCloseFromSameProcess:
      return "fromSameProcess";
    case kAutoCloseFromAnyProcess:
      return "fromAnyProcess";
    default:
      return "";
  }
}

// A linked session is described by its linked name and gets no channel items, as its object stands
// for the whole group and not for one record.
char* addSession(char* list, const tRecordView& view, const jsonGrowHandler* grow) {
  const bool linked = view.linkedSession() != kNoLinkedSession;
  char* object = jsonAddObject(list, nullptr, grow);
  object = jsonAddString(object, "resourceName", linked ? view.linkedName() : view.name(), grow);
  if (!linked) {
    char* channels = jsonAddArray(object, "channels", grow);
    uint64_t mask = view.channelMask();
    // Bit positions become channel names: mask 5 gives "0" and "2".
    for (int index = 0; mask != 0 && channels != nullptr; ++index, mask >>= 1) {
      if ((mask & 1) == 0) continue;
      char text[12];
      std::snprintf(text, sizeof text, "%d", index);
      channels = jsonAddString(channels, nullptr, text, grow);
    }
    object = jsonEndArray(channels);
    // Compares the number of set bits with the channel count: mask 5 is all channels of a
    // 2-channel device, but not of a 4-channel one.
    const auto used = static_cast<uint64_t>(__builtin_popcountll(view.channelMask()));
    object = jsonAddBool(object, "usesAllChannels", used == view.channelCount(), grow);
  }
  object = jsonAddString(object, "coexistenceBehavior", coexistenceName(view.coexistence()), grow);
  object = jsonAddString(object, "autoCloseBehavior", autoCloseName(view.autoCloseBehavior()), grow);
  char* tokens = jsonAddArray(object, "tokens", grow);
  for (size_t i = 0; i < 4; ++i) tokens = jsonAddUInt32(tokens, nullptr, view.token(i), grow);
  object = jsonEndArray(tokens);
  object = jsonAddInt32(object, "priority", view.priority(), grow);
  const tSessionKey key = view.key();
  // Only the low 32 bits of the id are written.
  object = jsonAddInt32(object, "processID", static_cast<int32_t>(static_cast<uint32_t>(key.ownerProcessId)), grow);
  return jsonEndObject(object);
}

}  // namespace

void SessionInformationJSONEncoder::encode(const SessionInformationManager::tRecords& records, char* buffer,
                                           uint64_t bufferSize, uint64_t* requiredSize,
                                           qxerr::Status& status) noexcept {
  if (status.isError()) return;
  tText text;
  jsonGrowHandler grow = text.handler();
  qxhtl::Vector<uint64_t> linkedSeen;
  char* at = text.root();
  at = jsonAddUInt32(at, "formatVersion", kFormatVersion, &grow);
  at = jsonAddUInt32(at, "oldestCompatibleFormatVersion", kFormatVersion, &grow);
  char* list = jsonAddArray(at, "sessions", &grow);
  for (size_t i = 0; i < records.size() && list != nullptr; ++i) {
    const tRecordView view(records.data()[i]);
    const uint64_t linked = view.linkedSession();
    if (linked != kNoLinkedSession) {
      const uint64_t* seen = linkedSeen.data();
      // Records sharing a linked session yield one object, made from the first of them: linked ids
      // 7, 7, 9 give two.
      if (std::find(seen, seen + linkedSeen.size(), linked) != seen + linkedSeen.size()) continue;
      if (!linkedSeen.insert(linkedSeen.size(), &linked, &linked + 1, status)) return;
    }
    list = addSession(list, view, &grow);
  }
  if (list == nullptr) {
    reportAllocatorMemoryFull(status);
    return;
  }
  const uint64_t length = std::strlen(text.c_str());
  // Set before the buffer is checked, so a call with size 0 or too small a buffer still learns the
  // length. The terminator is not counted: a text of 300 needs a buffer of 301.
  if (requiredSize != nullptr) *requiredSize = length;
  if (bufferSize == 0) return;
  if (bufferSize < length + 1 || buffer == nullptr) {
    recordError(status, kBufferTooSmall);
    return;
  }
  std::memcpy(buffer, text.c_str(), length + 1);
}

void getOpenSessionsInformation(const nQXORB100::tGUID& device, char* buffer, uint64_t bufferSize,
                                uint64_t* requiredSize, qxerr::Status& status) noexcept {
  SessionInformationManager* manager = SessionInformationManagerSingleton::getInstance(status);
  if (manager == nullptr) return;
  // Declared before the records, so it is released after they are destroyed.
  ScopedLock lock(*manager, status);
  if (!lock.locked()) return;
  SessionInformationManager::tRecords records;
  manager->getSessionsOfDevice(lock, device, records, status);
  SessionInformationJSONEncoder().encode(records, buffer, bufferSize, requiredSize, status);
}

}  // namespace qxslid
