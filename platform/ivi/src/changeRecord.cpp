// The undo record of a session: its levels, the room its changes take and
// the put-back.
#include "changeRecord.h"

#include <algorithm>
#include <new>
#include <utility>

#include "frame.h"
#include "qxivi/changeRecord.h"
#include "qxivi/testing.h"

namespace qxivi {
namespace {

// The room the first opening reserves, which a configure's changes take many
// times over; a call that needs more grows it.
constexpr size_t kFirstRoom = 256;
constexpr size_t kFirstLevels = 8;

bool levelOpen(const ChangeRecord& r) { return !r.levels.empty(); }

// Levels are numbered from 1 and close innermost first: with two open, only 2 passes. With none
// open every value is refused. Testing `level < 1` first keeps a negative number from turning into
// a huge size in the cast.
ViStatus checkInnermost(const ChangeRecord& r, ViInt32 level) {
  if (level < 1 || static_cast<size_t>(level) != r.levels.size()) return IVI_ERROR_INVALID_VALUE;
  return VI_SUCCESS;
}

// Needs an open level, which callers establish through checkInnermost. Closing an inner level
// drops only its start mark, so its remaining changes then belong to the enclosing one.
void closeLevel(ChangeRecord& r) noexcept {
  r.levels.pop_back();
  // Closing the outermost level forgets what it kept; the room stays.
  if (r.levels.empty()) r.changes.clear();
}

bool isKept(ViAttr id, const ViAttr* kept, ViInt32 keptCount) {
  return std::find(kept, kept + keptCount, id) != kept + keptCount;
}

// A change of `a` of the given kind, what it changes still to be kept.
Change changeOf(const Attribute& a, Change::Kind kind) noexcept {
  Change change;
  change.kind = kind;
  change.id = a.id;
  change.serial = a.serial;
  return change;
}

// False when the attribute is gone (deleted, or another added under its id).
bool putBack(Session& s, Change& change) noexcept {
  auto it = s.attributes.find(change.id);
  // An id can be reused after a delete, so the serial must match too; otherwise an old value would
  // land in an unrelated attribute.
  if (it == s.attributes.end() || it->second->serial != change.serial) return false;
  Attribute& a = *it->second;
  switch (change.kind) {
    case Change::Kind::kInstance:
      a.instances[change.instance] = std::move(change.before);
      break;
    case Change::Kind::kCached:
      // Only the flag goes back; the instance's current value stays.
      a.instances[change.instance].cached = change.before.cached;
      break;
    case Change::Kind::kRangeTable:
      a.rangeTable = change.table;
      break;
    case Change::Kind::kFlags:
      a.flags = change.flags;
      break;
  }
  return true;
}

}  // namespace

// Changes to address-typed attributes and to those backed by the error record are not recorded, so
// an undo leaves them alone.
bool recordedAttribute(const Attribute& a) { return a.type != IVI_VAL_ADDR && a.errorField == ErrorField::kNone; }

// An upper bound for sizing a ChangeRoom: it counts every instance of each recorded target,
// whether or not its cached flag is set.
size_t invalidationCount(const Session& s, const Attribute& a) {
  size_t count = 0;
  for (const Invalidation& invalidation : a.invalidations) {
    auto it = s.attributes.find(invalidation.target);
    if (it != s.attributes.end() && recordedAttribute(*it->second)) count += it->second->instances.size();
  }
  return count;
}

// A recorded change holds just the table's pointer, and an undo may store it back into the
// attribute, so a table found here must stay alive.
bool recordNamesTable(const Session& s, const IviRangeTable* table) {
  return std::any_of(s.record.changes.begin(), s.record.changes.end(), [&](const Change& change) {
    return change.kind == Change::Kind::kRangeTable && change.table == table;
  });
}

// Claims space before the caller changes anything, since this is where growth can throw. Counting
// what other live rooms have claimed keeps their later adds within capacity too.
ChangeRoom::ChangeRoom(Session& s, size_t count) : _s(s) {
  ChangeRecord& r = s.record;
  if (!levelOpen(r) || count == 0) return;
  // A countdown: set to 2, the first claim passes and the second throws. It throws before
  // `claimed` grows, because no destructor runs for a room that failed to construct.
  if (r.refusedRecording != 0 && --r.refusedRecording == 0) throw std::bad_alloc();
  const size_t needed = r.changes.size() + r.claimed + count;
  // At least doubles: with capacity 256, 250 changes, 4 claimed and 10 wanted, 264 are needed and
  // 512 are reserved.
  if (r.changes.capacity() < needed) r.changes.reserve(std::max(needed, 2 * r.changes.capacity()));
  r.claimed += count;
  _left = count;
}

// Gives back the unused part of the claim.
ChangeRoom::~ChangeRoom() { _s.record.claimed -= _left; }

bool ChangeRoom::takes(const Attribute& a) const noexcept {
  return _left > 0 && levelOpen(_s.record) && recordedAttribute(a);
}

void ChangeRoom::add(Change&& change) noexcept {
  // Within the capacity claimed: no reallocation.
  _s.record.changes.push_back(std::move(change));
  // The change moves from claimed to stored, so their sum, on which other rooms rely, stays the
  // same.
  --_left;
  --_s.record.claimed;
}

void ChangeRoom::instance(const Attribute& a, uint32_t index) {
  if (!takes(a)) return;
  Change change = changeOf(a, Change::Kind::kInstance);
  change.instance = index;
  // This copy comes before add, so if it throws, the record is unchanged.
  change.before = a.instances[index];
  add(std::move(change));
}

void ChangeRoom::cached(const Attribute& a, uint32_t index) noexcept {
  if (!takes(a)) return;
  Change change = changeOf(a, Change::Kind::kCached);
  change.instance = index;
  change.before.cached = a.instances[index].cached;
  add(std::move(change));
}

void ChangeRoom::rangeTable(const Attribute& a) noexcept {
  if (!takes(a)) return;
  Change change = changeOf(a, Change::Kind::kRangeTable);
  change.table = a.rangeTable;
  add(std::move(change));
}

void ChangeRoom::flags(const Attribute& a) noexcept {
  if (!takes(a)) return;
  Change change = changeOf(a, Change::Kind::kFlags);
  change.flags = a.flags;
  add(std::move(change));
}

}  // namespace qxivi

using namespace qxivi;

ViStatus qxivi_OpenChangeRecord(ViSession vi, ViInt32* level) {
  return withSession(vi, [&](Session& s) -> ViStatus {
    if (level == nullptr) return IVI_ERROR_NULL_POINTER;
    *level = 0;
    ChangeRecord& r = s.record;
    // Works once: the exchange returns the code and resets it, so the next opening proceeds.
    if (r.refusedOpening != 0) return std::exchange(r.refusedOpening, 0);
    if (r.levels.capacity() == 0) {
      // The first opening: both or neither.
      std::vector<Change> changes;
      std::vector<size_t> levels;
      changes.reserve(kFirstRoom);
      levels.reserve(kFirstLevels);
      r.changes.swap(changes);
      r.levels.swap(levels);
    }
    // A level is the index where its changes begin, and its number is the resulting depth.
    r.levels.push_back(r.changes.size());
    *level = static_cast<ViInt32>(r.levels.size());
    return VI_SUCCESS;
  });
}

ViStatus qxivi_KeepChanges(ViSession vi, ViInt32 level) {
  return withSession(vi, [&](Session& s) -> ViStatus {
    const ViStatus status = checkInnermost(s.record, level);
    if (status != 0) return status;
    closeLevel(s.record);
    return VI_SUCCESS;
  });
}

ViStatus qxivi_UndoChanges(ViSession vi, ViInt32 level, const ViAttr* kept, ViInt32 keptCount) {
  return withSession(vi, [&](Session& s) -> ViStatus {
    ChangeRecord& r = s.record;
    ViStatus status = checkInnermost(r, level);
    if (status != 0) return status;
    if (keptCount < 0) return IVI_ERROR_INVALID_VALUE;
    if (keptCount > 0 && kept == nullptr) return IVI_ERROR_NULL_POINTER;
    const size_t begin = r.levels.back();
    bool allBack = true;
    // Newest first, so the oldest value wins: after 1 to 2 to 3, the undo restores 2, then 1.
    for (size_t i = r.changes.size(); i > begin; --i) {
      Change& change = r.changes[i - 1];
      // putBack stands left of `&&` so that it still runs after an earlier failure.
      if (!isKept(change.id, kept, keptCount)) allBack = putBack(s, change) && allBack;
    }
    // The kept changes stay, in their order, for an enclosing level.
    size_t end = begin;
    // Compacts in place: of A, B, C with only B kept, B moves to the first slot and the rest is
    // erased.
    for (size_t i = begin; i < r.changes.size(); ++i) {
      if (!isKept(r.changes[i].id, kept, keptCount)) continue;
      if (i != end) r.changes[end] = std::move(r.changes[i]);
      ++end;
    }
    r.changes.erase(r.changes.begin() + static_cast<std::ptrdiff_t>(end), r.changes.end());
    closeLevel(r);
    // The level is closed even when an attribute was gone; the error only reports that something
    // could not be restored.
    return allBack ? VI_SUCCESS : IVI_ERROR_INVALID_ATTRIBUTE;
  });
}

// Only claims made with a level open and a nonzero count are counted; 0 turns the refusal off.
ViStatus qxivi_testRefuseChangeRecording(ViSession vi, ViInt32 nth) {
  return withSession(vi, [&](Session& s) -> ViStatus {
    if (nth < 0) return IVI_ERROR_INVALID_VALUE;
    s.record.refusedRecording = static_cast<uint32_t>(nth);
    return VI_SUCCESS;
  });
}

ViStatus qxivi_testRefuseChangeRecordOpening(ViSession vi, ViStatus code) {
  return withSession(vi, [&](Session& s) -> ViStatus {
    s.record.refusedOpening = code;
    return VI_SUCCESS;
  });
}
