#pragma once
// The engine's in-memory model of one session.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "qxivi/engine.h"

namespace qxivi {

using AnyCallback = void (*)();

// One stored value; the attribute's type says which member counts.
struct Value {
  int64_t i = 0;  // ViInt32, ViInt64, ViBoolean, ViSession
  double r = 0;
  void* a = nullptr;
  std::string s;
};

struct Instance {
  Value value;
  bool cached = false;
  bool wasSet = false;
  bool everSet = false;
};

// The three error attributes read the session's error record instead of a value.
enum class ErrorField { kNone, kPrimary, kSecondary, kElaboration };

struct Invalidation {
  ViAttr target;
  bool allChannels;
};

constexpr int kCallbackKinds = 5;  // read, write, check, coerce, compare

struct Attribute {
  ViAttr id = 0;
  // Tells an attribute from one added later under the same id.
  uint64_t serial = 0;
  std::string name;
  ViInt32 type = 0;
  ViInt32 flags = 0;
  int capability = -1;  // index into Session::capabilities, -1 when not repeated
  Value defaultValue;
  AnyCallback callbacks[kCallbackKinds] = {};
  RangeTableCallbackPtr rangeTableCallback = nullptr;
  IviRangeTablePtr rangeTable = nullptr;
  ViInt32 comparePrecision = 0;
  ErrorField errorField = ErrorField::kNone;
  std::vector<Invalidation> invalidations;
  std::vector<uint32_t> allowedInstances;  // empty: every instance
  // One per capability instance; grown on access because capabilities only grow.
  std::vector<Instance> instances;
};

struct Capability {
  std::string name;
  std::deque<std::string> instances;  // a deque keeps handed-out names in place
};

// The room an error record keeps for its text from when it is made (what a
// reader's 1024-byte buffer takes): a text that cannot be copied for lack of
// memory is kept up to that room, so a failure is never lost to the shortage
// it reports.
constexpr size_t kErrorTextRoom = 1023;

struct ErrorRecord {
  ViStatus primary = 0;
  ViStatus secondary = 0;
  std::string elaboration;
};

struct CoercionRecord {
  ViAttr id = 0;
  std::string channel;
  std::string desired;
  std::string coerced;
  std::string text;
};

struct InstrumentError {
  ViInt32 code = 0;
  std::string message;
};

struct OwnedRangeTable {
  IviRangeTable table{};
  std::vector<IviRangeTableEntry> rows;  // capacity + 1, so the table always ends
  std::vector<std::string> texts;        // copies behind rows[i].cmdString
};

// Where a running string read or coerce callback's Ivi_SetValInStringCallback goes.
struct StringSlot {
  ViAttr id;
  std::string* text;
};

// Recursive lock that knows its owner, so a foreign unlock can be refused and
// a disposal can release every waiter.
class SessionLock {
 public:
  // False when the session was disposed before or while waiting.
  bool acquire();
  // False when the calling thread does not hold the lock.
  bool release();
  // Marks the session disposed and drops every hold.
  void dispose();
  bool disposed();

 private:
  // Forks: one per session, which a child does not share with its parent's
  // threads: it opens sessions of its own.
  std::mutex _mutex;
  std::condition_variable _released;
  // Changed under the mutex when the lock changes hands; the owner alone
  // counts its nested holds without it (no other thread changes a held
  // lock: a disposal takes the lock first).
  std::atomic<std::thread::id> _owner{};
  std::atomic<uint32_t> _depth{0};
  bool _disposed = false;
};

// What one change to an attribute found before it was made.
struct Change {
  enum class Kind : uint8_t { kInstance, kCached, kRangeTable, kFlags };
  Kind kind = Kind::kInstance;
  ViAttr id = 0;
  uint64_t serial = 0;
  uint32_t instance = 0;
  Instance before;  // kInstance; kCached holds only before.cached
  IviRangeTablePtr table = nullptr;
  ViInt32 flags = 0;
};

// The session's undo record (qxivi/changeRecord.h).
struct ChangeRecord {
  std::vector<Change> changes;  // oldest first, from the outermost level's opening
  std::vector<size_t> levels;   // where each open level's changes begin
  // Room that engine calls in progress hold for the changes they still make.
  size_t claimed = 0;
  // Test refusals: of the nth recording call from now (0: none), and of the
  // next opening (0: none).
  uint32_t refusedRecording = 0;
  ViStatus refusedOpening = 0;
};

// A deletion a test has the engine refuse (qxivi_testRefuseAttributeDeletion).
struct RefusedDeletion {
  ViAttr id = 0;
  ViStatus code = 0;  // 0: none
};

struct Session {
  ~Session();
  void flushGraveyard() noexcept;

  ViSession handle = 0;
  SessionLock lock;
  int callDepth = 0;  // engine calls in progress on the lock owner's thread

  std::unordered_map<ViAttr, std::unique_ptr<Attribute>> attributes;
  std::vector<ViAttr> order;  // creation order, for enumeration
  uint64_t lastSerial = 0;
  std::deque<Capability> capabilities;

  ErrorRecord error;
  std::list<CoercionRecord> coercions;
  std::list<std::string> interchangeWarnings;
  std::list<InstrumentError> instrumentErrors;
  bool needToCheckStatus = true;

  std::unordered_set<void*> blocks;  // Ivi_Alloc
  std::unordered_map<const IviRangeTable*, std::unique_ptr<OwnedRangeTable>> tables;
  std::vector<StringSlot> stringSlots;

  // Objects a callback deleted while an outer engine call may still use
  // them; freed when the outermost call returns. Each has room for every
  // live object of its kind besides the ones it holds (makeGraveRoom, when
  // an object is made), so a deletion needs no memory.
  std::vector<std::unique_ptr<Attribute>> deletedAttributes;
  std::vector<std::unique_ptr<OwnedRangeTable>> freedTables;

  RefusedDeletion refusedDeletion;
  ChangeRecord record;
};

// Room in `graveyard` for `live` objects besides the ones it holds, grown
// geometrically; throws std::bad_alloc.
template <class T>
void makeGraveRoom(std::vector<T>& graveyard, size_t live) {
  const size_t needed = live + graveyard.size();
  if (graveyard.capacity() < needed) graveyard.reserve(std::max(needed, 2 * graveyard.capacity()));
}

// Process-wide state.
std::shared_ptr<Session> findSession(ViSession vi);
// Gives the session a new handle; handles are never reused.
ViStatus registerSession(const std::shared_ptr<Session>& session);
void unregisterSession(ViSession vi) noexcept;

void registerTable(const IviRangeTable* table, ViSession owner);
void unregisterTable(const IviRangeTable* table) noexcept;
ViSession tableOwner(const IviRangeTable* table);

// The error record of session 0 for the calling thread.
ErrorRecord& threadErrorRecord();

}  // namespace qxivi
