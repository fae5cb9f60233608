/*
 * Simulates a runtime that deploys primitives from change lists, on one shared state behind a
 * lock. A change list serializes settings into entries. Applying the list copies those entries and
 * adds, updates or removes primitives one by one. A runtime must then go through prepareReserve()
 * and reserve() before control() accepts operations, which move a primitive between its states
 * and, for non-volatile storage, work on a private copy of the device's image. Calls leave event
 * records in the shared state, and failures can be injected through it. Settings and registered
 * supervisors are client code, so they run with the lock released.
 */
#include "runtime.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "qxmrl/codes.h"
#include "qxorb/tMemoryStreams.h"
#include "qxpalu/memory.h"

namespace qxmrl {

namespace {

using qxmrl_test::tCall;
using qxmrl_test::tEventKind;
using qxmrl_test::tPrimitiveState;
using qxmrl_test::tSettingsKind;

// These two names are handed to setError() and setCode() as the place an error comes from.
constexpr char kRuntimeFile[] = "tRuntime";
constexpr char kChangeListFile[] = "tRuntimeSpecificationChangeList";

// Codes 1 to 4 move a primitive between its states in transition(). Codes from 257 on are the
// storage operations of storageOperation() and match no row of the transition table, so they leave
// the state alone.
constexpr uint32_t kOpCommit = 1;
constexpr uint32_t kOpStart = 2;
constexpr uint32_t kOpStop = 3;
constexpr uint32_t kOpUncommit = 4;
constexpr uint32_t kOpWrite = 257;
constexpr uint32_t kOpRead = 258;
constexpr uint32_t kOpSet = 259;
constexpr uint32_t kOpFlush = 260;
constexpr uint32_t kOpReload = 261;

// Starts at the highest byte and shifts it up: the bytes 34 12 with width 2 give 0x12, then
// 0x1234. The caller must have checked that `width` bytes are there, and a width above 4 would
// push the top bytes out.
uint32_t littleEndian(const uint8_t* p, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// The sum is made in 64 bits, so a length near 2^32 cannot wrap round to a small end address. An
// address equal to the size passes when the length is 0.
bool fitsEEPROM(uint32_t address, uint32_t length) {
  return static_cast<uint64_t>(address) + length <= qxmrl_test::kEEPROMSize;
}

// What an event records of a change-list entry (its supervisor aside).
void recordEntry(tEventRecord& e, const tEntry& entry) {
  e.primitiveID = entry.id;
  e.environmentKind = entry.environmentKind;
  e.environmentName = entry.environmentName;
  e.flag = entry.flag;
  e.input = entry.bytes;
}

// Takes the primitive's supervisor object out into `held` (a release or a
// removal takes at most one), for deleteObject.
void takeObject(tPrimitive& primitive, tHeldObject& held) {
  // With no object, `held` stays as the caller made it. `registered` is a view of the same object,
  // so both pointers are cleared together; one left behind would outlive the object.
  if (primitive.object == nullptr) return;
  held = tHeldObject{primitive.object, primitive.objectClass};
  primitive.object = nullptr;
  primitive.registered = nullptr;
}

// Deletes a taken object through its class; called without the lock.
void deleteObject(const tHeldObject& held) {
  // An empty holder is accepted, so callers can call this whether or not anything was taken.
  if (held.object == nullptr) return;
  int32_t status = 0;
  held.objectClass.deleteInstance(held.object, status);
}

// The settings of an entry, made again by their class name and read back
// from the bytes the change list serialized; null (with the code in
// `status`) when they cannot be. Called without the lock: the settings are
// the client's code. The caller deletes them through `cls`.
nQXMRL100::iPrimitiveSettings* rebuildSettings(const tEntry& entry, nQXORB100::tClass& cls,
                                               nQXORB100::tObject*& object, nQXMDBG100::tStatus2& status) {
  // Cleared before the first early return, so that deleteSettings() can be called after a failure
  // too.
  object = nullptr;
  int32_t code = 0;
  // The code of the lookup is not looked at; whether the class has an implementation decides.
  cls = nQXORB100::tClass::forName(entry.settingsClass.c_str(), code);
  if (!cls.hasImplementation()) {
    setError(status, nQXMRL100::kMalformedSettings, kRuntimeFile, __LINE__);
    return nullptr;
  }
  code = 0;
  object = cls.newInstance(code);
  // A class made by name may be of some other kind. The cast then gives null, but `object` stays
  // set for the caller to delete.
  auto* settings = object != nullptr ? static_cast<nQXMRL100::iPrimitiveSettings*>(
                                           object->___CPPKRLDynamicCast(&nQXMRL100::iPrimitiveSettings::___classID))
                                     : nullptr;
  if (settings == nullptr) {
    setError(status, code < 0 ? code : nQXMRL100::kMalformedSettings, kRuntimeFile, __LINE__);
    return nullptr;
  }
  nQXORB100::tMemoryReader reader(entry.bytes.data(), entry.bytes.size());
  code = 0;
  settings->readExternal(reader, code);
  // The ID getter reports into a scratch status, so only the comparison of the IDs decides. A
  // positive code from readExternal() and bytes left unread count as malformed as well.
  nQXMDBG100::tStatus2 scratch;
  if (code < 0) {
    setError(status, code, kRuntimeFile, __LINE__);
  } else if (code != 0 || reader.remaining() != 0 || settings->getRuntimePrimitiveID(scratch) != entry.id) {
    // Bytes the settings do not read back exactly as they wrote them.
    setError(status, nQXMRL100::kMalformedSettings, kRuntimeFile, __LINE__);
  }
  // A null result does not mean that nothing was made: `object` may still hold an instance which
  // the caller has to delete.
  return status.isFatal() ? nullptr : settings;
}

// Takes the object and not the settings pointer, because rebuildSettings() can return null and
// still leave an object behind.
void deleteSettings(const nQXORB100::tClass& cls, nQXORB100::tObject* object) {
  if (object == nullptr) return;
  int32_t status = 0;
  cls.deleteInstance(object, status);
}

}  // namespace

// ---- change list

void* tChangeList::operator new(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void tChangeList::operator delete(void* p) noexcept { _memDelete(p); }

tChangeList::tChangeList(uint64_t serialNumber) noexcept : serial(serialNumber) {}

// Once off the list of live change lists, this one is no longer found by applyChangeList(), which
// looks lists up by address. A list that never got its place there is handled too, as the erase
// then removes nothing.
tChangeList::~tChangeList() {
  tState& s = state();
  tLock lock(s);
  s.changeLists.erase(std::remove(s.changeLists.begin(), s.changeLists.end(), this), s.changeLists.end());
}

// The common path of add, remove and update: ask for an injected failure, serialize the settings,
// record the event, then keep the entry. The lock is taken twice, with the client's settings
// called in between. A refused call is recorded with its code but adds no entry, and running out
// of memory turns into kMemoryFull.
void tChangeList::enter(tEntry entry, const nQXMRL100::iPrimitiveSettings& settings, tCall call, tEventKind kind,
                        nQXMDBG100::tStatus2& status) try {
  if (status.isFatal()) return;
  tState& s = state();
  int32_t injected = 0;
  bool fails;
  {
    tLock lock(s);
    fails = takeFailure(s, call, injected);
  }
  if (fails) {
    setError(status, injected, kChangeListFile, __LINE__);
  } else {
    // Serialized now, outside the lock: the settings are the caller's code.
    entry.id = settings.getRuntimePrimitiveID(status);
    // A removal is matched by its ID alone, so its class name and bytes stay empty.
    if (entry.kind != tEntryKind::remove) {
      int32_t lookup = 0;
      entry.settingsClass = settings.getClass(lookup).getName();
      nQXORB100::tMemoryWriter writer;
      int32_t code = 0;
      settings.writeExternal(writer, code);
      // Any code but 0 reaches the status. Only one that makes the status fatal keeps the entry
      // off the list below.
      if (code != 0) status.setCode(code, kComponent, kChangeListFile, __LINE__);
      if (writer.size() != 0) entry.bytes.assign(writer.data(), writer.data() + writer.size());
    }
  }
  tLock lock(s);
  // Recorded before the entry is stored: if the recording runs out of memory, the exception leaves
  // the list as it was.
  tEventRecord& e = record(s, kind);
  e.changeList = serial;
  recordEntry(e, entry);
  e.supervisor = entry.supervisor;
  e.result = status.code;
  if (status.isNotFatal()) entries.push_back(std::move(entry));
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kChangeListFile, __LINE__);
}

void tChangeList::addPrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, const char* supervisorClassName,
                                       const nQXMRL100::tEnvironmentID& environment, nQXMDBG100::tStatus2& status) try {
  tEntry entry;
  entry.kind = tEntryKind::add;
  // A null name is stored as an empty one. The name is not checked here; an unknown supervisor
  // shows up only when the list is applied.
  entry.supervisor = supervisorClassName != nullptr ? supervisorClassName : "";
  entry.environmentKind = environment.getKind();
  entry.environmentName = environment.getName();
  enter(std::move(entry), settings, tCall::changeListAdd, tEventKind::changeListAdd, status);
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kChangeListFile, __LINE__);
}

// The settings serve only to give the ID, so supervisor and environment stay at their defaults.
void tChangeList::removePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, nQXMDBG100::tStatus2& status) {
  tEntry entry;
  entry.kind = tEntryKind::remove;
  enter(std::move(entry), settings, tCall::changeListRemove, tEventKind::changeListRemove, status);
}

// The entry names no supervisor, since an update goes to the one the primitive was deployed with.
// The flag is only kept and copied into the events here; no step of the deployment acts on it.
void tChangeList::updatePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings,
                                          const nQXMRL100::tEnvironmentID& environment, uint32_t flag,
                                          nQXMDBG100::tStatus2& status) try {
  tEntry entry;
  entry.kind = tEntryKind::update;
  entry.environmentKind = environment.getKind();
  entry.environmentName = environment.getName();
  entry.flag = flag;
  enter(std::move(entry), settings, tCall::changeListUpdate, tEventKind::changeListUpdate, status);
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kChangeListFile, __LINE__);
}

// An injected failure leaves the entries in place; the event is recorded in both cases.
void tChangeList::clear(nQXMDBG100::tStatus2& status) try {
  if (status.isFatal()) return;
  tState& s = state();
  tLock lock(s);
  int32_t injected = 0;
  if (takeFailure(s, tCall::changeListClear, injected)) {
    setError(status, injected, kChangeListFile, __LINE__);
  } else {
    entries.clear();
  }
  tEventRecord& e = record(s, tEventKind::changeListClear);
  e.changeList = serial;
  e.result = status.code;
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kChangeListFile, __LINE__);
}

// Deploys nothing: the call is recorded, and its result is the code already in the status unless a
// failure is injected.
void tChangeList::runPostDeploymentStep(nQXMDBG100::tStatus2& status) try {
  if (status.isFatal()) return;
  tState& s = state();
  tLock lock(s);
  int32_t injected = 0;
  if (takeFailure(s, tCall::postDeployment, injected)) setError(status, injected, kChangeListFile, __LINE__);
  tEventRecord& e = record(s, tEventKind::postDeployment);
  e.changeList = serial;
  e.result = status.code;
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kChangeListFile, __LINE__);
}

// Takes the lock because enter() may be growing the vector on another thread.
uint32_t tChangeList::getEntryCount() const noexcept {
  tState& s = state();
  tLock lock(s);
  return static_cast<uint32_t>(entries.size());
}

// ---- runtime

void* tSimulatedRuntime::operator new(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void tSimulatedRuntime::operator delete(void* p) noexcept { _memDelete(p); }

tSimulatedRuntime::tSimulatedRuntime(uint64_t serialNumber) noexcept : serial(serialNumber) {}

// The supervisor objects are taken one at a time and deleted without the
// lock, which needs no memory.
tSimulatedRuntime::~tSimulatedRuntime() {
  // The runtime leaves the list of live runtimes before releaseUnreached() is called, just as a
  // removal erases its primitive before that call.
  tState& s = state();
  {
    tLock lock(s);
    s.runtimes.erase(std::remove(s.runtimes.begin(), s.runtimes.end(), this), s.runtimes.end());
    releaseUnreached(s);
  }
  for (;;) {
    tHeldObject held{};
    {
      tLock lock(s);
      // The search starts afresh in each round, because the lock was given up in between. Clearing
      // the pointer under the lock is what brings the loop to its end.
      auto it =
          std::find_if(primitives.begin(), primitives.end(), [](const tPrimitive& p) { return p.object != nullptr; });
      if (it == primitives.end()) break;
      held = tHeldObject{it->object, it->objectClass};
      it->object = nullptr;
      it->registered = nullptr;
    }
    int32_t ignored = 0;
    held.objectClass.deleteInstance(held.object, ignored);
  }
}

// Needs the lock. The pointer goes into the vector, so it holds only until a primitive is added or
// removed. It is not const even from a const method, which getSupervisor() uses to store an object
// it made.
tPrimitive* tSimulatedRuntime::find(uint32_t id) const {
  for (tPrimitive& p : primitives) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// `ids` holds what this runtime allocated and has not released. An owned ID need not have a
// primitive yet: it gets one when an add is applied.
bool tSimulatedRuntime::owns(uint32_t id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Overwrites copies that exist already, so a reserve() repeated after a memory failure starts
// again from the current device images.
void tSimulatedRuntime::fillCopies(tState& s) {
  for (tPrimitive& p : primitives) {
    if (p.decoded.kind != tSettingsKind::nonVolatileStorage) continue;
    p.copy = deviceImage(s, p.decoded.deviceGUID);
    p.hasCopy = true;
  }
}

void tSimulatedRuntime::dropCopies() {
  for (tPrimitive& p : primitives) {
    p.copy.clear();
    p.hasCopy = false;
  }
}

// Here `reserved` is the primitive's own starting state, not the runtime's reservation; a
// primitive is put back to it even when the runtime becomes unreserved.
void tSimulatedRuntime::resetStates() {
  for (tPrimitive& p : primitives) p.state = tPrimitiveState::reserved;
}

// Looks the operation up by code and by the state it may start from. Starting (2) a primitive that
// is still reserved meets a row that wants committed: the state stays and illegalTransitions goes
// up, while the caller's status is not touched.
void tSimulatedRuntime::transition(tState& s, tPrimitive& p, uint32_t operation) {
  struct tMove {
    uint32_t operation;
    tPrimitiveState from;
    tPrimitiveState to;
  };
  static constexpr tMove kMoves[] = {
      {kOpCommit, tPrimitiveState::reserved, tPrimitiveState::committed},
      {kOpStart, tPrimitiveState::committed, tPrimitiveState::started},
      {kOpStop, tPrimitiveState::started, tPrimitiveState::committed},
      {kOpUncommit, tPrimitiveState::committed, tPrimitiveState::reserved},
  };
  // There is one row for each operation, so running on after a match cannot move the primitive
  // twice.
  for (const tMove& m : kMoves) {
    if (m.operation != operation) continue;
    if (p.state == m.from) {
      p.state = m.to;
    } else {
      ++s.illegalTransitions;
    }
  }
}

// The counter lies in the shared state, so runtimes do not hand out the same ID, and a released ID
// does not come back.
uint32_t tSimulatedRuntime::allocateRuntimePrimitiveID(nQXMDBG100::tStatus2& status) try {
  if (status.isFatal()) return kNoRuntimePrimitiveID;
  tState& s = state();
  tLock lock(s);
  // The record is made first and filled in below. No other event may be recorded in between while
  // `e` is in use, since that could move it.
  tEventRecord& e = record(s, tEventKind::allocateID);
  e.runtime = serial;
  int32_t injected = 0;
  uint32_t id = kNoRuntimePrimitiveID;
  if (takeFailure(s, tCall::allocateID, injected)) {
    setError(status, injected, kRuntimeFile, __LINE__);
  } else if (s.lastPrimitiveID >= kNoRuntimePrimitiveID - 1) {
    setError(status, nQXMRL100::kNoMoreIDs, kRuntimeFile, __LINE__);
  } else {
    // The test above stops one short of the "no ID" value 0xFFFFFFFF: the last ID given out is
    // 0xFFFFFFFE, and the next call gets kNoMoreIDs.
    id = ++s.lastPrimitiveID;
    ids.push_back(id);
  }
  e.primitiveID = id;
  e.result = status.code;
  return id;
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
  return kNoRuntimePrimitiveID;
}

// 0xFFFFFFFF is what teardown passes for primitives that never got an ID: it
// is recorded and changes nothing. A release needs no memory (but for the
// stand-in's recording of it, when that is on).
void tSimulatedRuntime::releaseRuntimePrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) try {
  if (status.isFatal()) return;
  tState& s = state();
  tHeldObject gone{};
  {
    tLock lock(s);
    releaseUnderLock(s, id, gone, status);
  }
  // The object left its primitive under the lock and is deleted after the lock's block, as its
  // class may be the client's.
  deleteObject(gone);
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
}

// The caller holds the lock and gets the supervisor object, if there was one, in `gone`. Releasing
// an ID whose primitive is still deployed removes the primitive with it. An ID released twice is
// no longer owned and gives kUnknownPrimitive.
void tSimulatedRuntime::releaseUnderLock(tState& s, uint32_t id, tHeldObject& gone, nQXMDBG100::tStatus2& status) {
  tEventRecord& e = record(s, tEventKind::releaseID);
  e.runtime = serial;
  e.primitiveID = id;
  int32_t injected = 0;
  // Tested before takeFailure(), so a failure injected for releases is not asked for on behalf of
  // an ID that does not exist.
  if (id == kNoRuntimePrimitiveID) {
    // nothing to give back
  } else if (takeFailure(s, tCall::releaseID, injected)) {
    setError(status, injected, kRuntimeFile, __LINE__);
  } else if (!owns(id)) {
    setError(status, nQXMRL100::kUnknownPrimitive, kRuntimeFile, __LINE__);
  } else {
    ids.erase(std::find(ids.begin(), ids.end(), id));
    // The object has to be taken before the primitive is erased, as the primitive holds the only
    // pointer to it.
    if (tPrimitive* p = find(id)) takeObject(*p, gone);
    primitives.erase(
        std::remove_if(primitives.begin(), primitives.end(), [id](const tPrimitive& p) { return p.id == id; }),
        primitives.end());
    releaseUnreached(s);
  }
  e.result = status.code;
}

// Chooses the way for one entry while it holds the lock, then runs client code after letting it
// go. Adds whose supervisor is not built in go to deployRegistered(), updates of primitives with a
// registered supervisor to updateRegistered(). The rest, removals of both kinds included, is done
// by applyUnderLock().
void tSimulatedRuntime::applyEntry(tState& s, uint64_t listSerial, const tEntry& entry,
                                   nQXMDBG100::tStatus2& status) {
  tHeldObject gone{};
  bool registeredAdd = false;
  nQXMRL100::iPrimitiveSupervisor* target = nullptr;
  {
    tLock lock(s);
    tPrimitive* deployed = find(entry.id);
    // findSupervisor() knows the built-in supervisors. A name it does not find is taken for a
    // registered class, and deployRegistered() reports it if there is no such class.
    if (entry.kind == tEntryKind::add && findSupervisor(entry.supervisor.c_str()) == nullptr) {
      // An update of an ID that is not deployed or not owned fails the test below and falls
      // through to applyUnderLock(), which reports it.
      registeredAdd = true;
    } else if (entry.kind == tEntryKind::update && deployed != nullptr && deployed->registered != nullptr &&
               owns(entry.id)) {
      target = deployed->registered;
    } else {
      applyUnderLock(s, listSerial, entry, gone, status);
    }
  }
  if (registeredAdd) deployRegistered(s, listSerial, entry, status);
  if (target != nullptr) updateRegistered(s, listSerial, entry, *target, status);
  deleteObject(gone);
}

// The caller holds the lock. Checks run from ownership through deployment to the settings, and the
// primitive changes only once they have passed. The event is recorded for a refused entry too,
// with the code it was refused with.
void tSimulatedRuntime::applyUnderLock(tState& s, uint64_t listSerial, const tEntry& entry, tHeldObject& gone,
                                       nQXMDBG100::tStatus2& status) {
  tEventKind kind = entry.kind == tEntryKind::add      ? tEventKind::deploy
                    : entry.kind == tEntryKind::update ? tEventKind::update
                                                       : tEventKind::remove;
  tEventRecord& e = record(s, kind);
  e.runtime = serial;
  e.changeList = listSerial;
  recordEntry(e, entry);
  tPrimitive* deployed = find(entry.id);
  // Only an add names its supervisor; an update uses the one stored in the primitive.
  const tSupervisor* supervisor = entry.kind == tEntryKind::add ? findSupervisor(entry.supervisor.c_str())
                                  : deployed != nullptr         ? deployed->supervisor
                                                                : nullptr;
  // The stored name covers primitives of a registered supervisor, which have no built-in one. The
  // next line overrides it, so an add refused with kAlreadyDeployed shows the supervisor it asked
  // for.
  if (deployed != nullptr) e.supervisor = deployed->supervisorName;
  if (supervisor != nullptr) e.supervisor = supervisor->name;
  tDecoded decoded;
  // The branches below rely on this test: past it, a removal or an update has a primitive.
  // `supervisor` is set where it is used, because applyEntry() sends adds with an unknown name and
  // updates of registered primitives elsewhere.
  if (!owns(entry.id) || (entry.kind != tEntryKind::add && deployed == nullptr)) {
    setError(status, nQXMRL100::kUnknownPrimitive, kRuntimeFile, __LINE__);
  } else if (entry.kind == tEntryKind::add && deployed != nullptr) {
    setError(status, nQXMRL100::kAlreadyDeployed, kRuntimeFile, __LINE__);
  } else if (entry.kind == tEntryKind::remove) {
    takeObject(*deployed, gone);
    // Turns the pointer into an index for the erase. `deployed` is not valid after this line.
    primitives.erase(primitives.begin() + (deployed - primitives.data()));
    releaseUnreached(s);
  } else if (!decodeSettings(*supervisor, entry.bytes, decoded) || decoded.runtimePrimitiveID != entry.id) {
    setError(status, nQXMRL100::kMalformedSettings, kRuntimeFile, __LINE__);
  } else {
    e.device = decoded.deviceGUID;
    e.hasSettings = true;
    // Copied into the event before `decoded` is moved into the primitive below.
    e.settings = decoded;
    if (entry.kind == tEntryKind::add) {
      tPrimitive p;
      p.id = entry.id;
      p.supervisor = supervisor;
      p.supervisorName = supervisor->name;
      primitives.push_back(std::move(p));
      // push_back() may have moved the vector, so the pointer is taken from the new last element.
      deployed = &primitives.back();
    }
    deployed->decoded = std::move(decoded);
    deployed->environmentKind = entry.environmentKind;
    deployed->environmentName = entry.environmentName;
    // An update may move the primitive to another device.
    if (entry.kind == tEntryKind::update) releaseUnreached(s);
    // A primitive deployed while the runtime is already reserved was not there when fillCopies()
    // ran, so it gets its copy now. Without one, storageOperation() would have no bytes to work
    // on.
    if (deployed->decoded.kind == tSettingsKind::nonVolatileStorage && reservation == tReservation::reserved &&
        !deployed->hasCopy) {
      deployed->copy = deviceImage(s, deployed->decoded.deviceGUID);
      deployed->hasCopy = true;
    }
  }
  e.result = status.code;
}

// The event for primitives with a registered supervisor. The caller holds the lock and calls this
// last, because the status is copied as it stands. Settings are recorded undecoded, as raw bytes,
// and only for an entry that went through.
void tSimulatedRuntime::recordRegistered(tState& s, uint64_t listSerial, const tEntry& entry,
                                         nQXMDBG100::tStatus2& status) {
  tEventRecord& e = record(s, entry.kind == tEntryKind::add ? tEventKind::deploy : tEventKind::update);
  e.runtime = serial;
  e.changeList = listSerial;
  recordEntry(e, entry);
  e.supervisor = entry.supervisor;
  // An add carries the supervisor's name in its entry; an update does not, so the name comes from
  // the primitive.
  tPrimitive* deployed = entry.kind == tEntryKind::update ? find(entry.id) : nullptr;
  if (deployed != nullptr) e.supervisor = deployed->supervisorName;
  if (status.isNotFatal()) {
    e.hasSettings = true;
    e.settings.kind = tSettingsKind::registered;
    e.settings.runtimePrimitiveID = entry.id;
    e.settings.bytes = entry.bytes;
  }
  e.result = status.code;
}

// The supervisor is made by its name and given the settings made again from
// their external form; both are the client's code, called without the lock.
void tSimulatedRuntime::deployRegistered(tState& s, uint64_t listSerial, const tEntry& entry,
                                         nQXMDBG100::tStatus2& status) {
  int32_t code = 0;
  const nQXORB100::tClass supervisorClass = nQXORB100::tClass::forName(entry.supervisor.c_str(), code);
  if (!supervisorClass.hasImplementation()) {
    setError(status, nQXMRL100::kUnknownSupervisor, kRuntimeFile, __LINE__);
  } else {
    // An early check, so that no client object is made for an entry that cannot be deployed. The
    // lock is released again before the supervisor is made.
    tLock lock(s);
    if (!owns(entry.id)) {
      setError(status, nQXMRL100::kUnknownPrimitive, kRuntimeFile, __LINE__);
    } else if (find(entry.id) != nullptr) {
      setError(status, nQXMRL100::kAlreadyDeployed, kRuntimeFile, __LINE__);
    }
  }
  nQXORB100::tObject* object = nullptr;
  nQXMRL100::iPrimitiveSupervisor* supervisor = nullptr;
  if (status.isNotFatal()) {
    code = 0;
    object = supervisorClass.newInstance(code);
    supervisor = object != nullptr ? static_cast<nQXMRL100::iPrimitiveSupervisor*>(object->___CPPKRLDynamicCast(
                                         &nQXMRL100::iPrimitiveSupervisor::___classID))
                                   : nullptr;
    // A registered class that is no primitive supervisor is not one the
    // framework has.
    if (supervisor == nullptr) {
      setError(status, code < 0 ? code : nQXMRL100::kUnknownSupervisor, kRuntimeFile, __LINE__);
    }
  }
  if (status.isNotFatal()) {
    nQXORB100::tClass settingsClass;
    nQXORB100::tObject* settingsObject = nullptr;
    const nQXMRL100::iPrimitiveSettings* settings = rebuildSettings(entry, settingsClass, settingsObject, status);
    // The settings object is deleted right after this call, so a supervisor has to take what it
    // needs from it here and must not keep the pointer.
    if (settings != nullptr) supervisor->bindSettings(settings, status);
    deleteSettings(settingsClass, settingsObject);
  }
  // Tells who owns the object: the primitive once this is true, this method until then.
  bool kept = false;
  {
    tLock lock(s);
    // Asked a second time because the lock was free while client code ran, and another thread may
    // have deployed the same ID.
    if (status.isNotFatal() && find(entry.id) != nullptr) {
      setError(status, nQXMRL100::kAlreadyDeployed, kRuntimeFile, __LINE__);
    }
    // ranShort() tells whether the block ran out of memory. `kept` is set last in it, so it stays
    // false if anything before it throws.
    if (status.isNotFatal() && qxpalu_standin::ranShort([&] {
          tPrimitive p;
          p.id = entry.id;
          p.supervisorName = entry.supervisor;
          p.decoded.kind = tSettingsKind::registered;
          p.decoded.runtimePrimitiveID = entry.id;
          p.decoded.bytes = entry.bytes;
          p.environmentKind = entry.environmentKind;
          p.environmentName = entry.environmentName;
          p.object = object;
          p.objectClass = supervisorClass;
          p.registered = supervisor;
          primitives.push_back(std::move(p));
          kept = true;
        })) {
      setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
    }
    // Comes after the attempt to store the primitive, so the event has the final result, failures
    // included.
    if (qxpalu_standin::ranShort([&] { recordRegistered(s, listSerial, entry, status); })) {
      setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
    }
  }
  // Covers each way to fail after the object was made: wrong class, unreadable settings, a refused
  // bind, a duplicate or no memory. The lock is already released here.
  if (!kept && object != nullptr) {
    int32_t ignored = 0;
    supervisorClass.deleteInstance(object, ignored);
  }
}

// The supervisor is called without the lock, with settings that live only for this call. The
// stored bytes and environment follow only if it accepted them, so after a refusal the primitive
// still shows its former settings.
void tSimulatedRuntime::updateRegistered(tState& s, uint64_t listSerial, const tEntry& entry,
                                         nQXMRL100::iPrimitiveSupervisor& target, nQXMDBG100::tStatus2& status) {
  nQXORB100::tClass settingsClass;
  nQXORB100::tObject* settingsObject = nullptr;
  const nQXMRL100::iPrimitiveSettings* settings = rebuildSettings(entry, settingsClass, settingsObject, status);
  if (settings != nullptr) target.updateSettings(settings, status);
  deleteSettings(settingsClass, settingsObject);
  tLock lock(s);
  // Looked up anew, since primitives may have come or gone while the lock was free.
  tPrimitive* deployed = find(entry.id);
  if (deployed != nullptr && status.isNotFatal()) {
    deployed->decoded.bytes = entry.bytes;
    deployed->environmentKind = entry.environmentKind;
    deployed->environmentName = entry.environmentName;
  }
  recordRegistered(s, listSerial, entry, status);
}

// The entries are taken from the list at the start; each one locks for
// itself, so that a registered supervisor runs without the lock.
void tSimulatedRuntime::applyChangeList(nQXMRL100::iRuntimeSpecificationChangeList& changeList,
                                        nQXMDBG100::tStatus2& status) try {
  if (status.isFatal()) return;
  tState& s = state();
  tVector<tEntry> entries;
  uint64_t listSerial = 0;
  {
    tLock lock(s);
    int32_t injected = 0;
    tChangeList* list = nullptr;
    // Compares addresses only, so a change list of some other implementation is told apart without
    // casting or reading it.
    for (tChangeList* candidate : s.changeLists) {
      if (candidate == &changeList) list = candidate;
    }
    if (takeFailure(s, tCall::applyChangeList, injected)) {
      setError(status, injected, kRuntimeFile, __LINE__);
    } else if (list == nullptr) {
      // Only lists of this framework's factory can be applied.
      setError(status, nQXMRL100::kMalformedOperation, kRuntimeFile, __LINE__);
    } else {
      // A copy, so the list can be changed or cleared while its entries are being applied.
      entries = list->entries;
    }
    // Set even when a failure was injected, so the event still names the list; it stays 0 for a
    // list that was not found.
    if (list != nullptr) listSerial = list->serial;
  }
  for (const tEntry& entry : entries) {
    // The first fatal entry ends the run. Entries applied before it stay in effect; nothing is
    // rolled back.
    if (status.isFatal()) break;
    applyEntry(s, listSerial, entry, status);
  }
  tLock lock(s);
  // Follows the events of the entries themselves, so the list's own event closes the sequence.
  tEventRecord& e = record(s, tEventKind::applyChangeList);
  e.runtime = serial;
  e.changeList = listSerial;
  e.result = status.code;
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
}

// The one path for the four reservation calls. An injected failure comes before the check of the
// current state, and both leave the reservation as it was. `allowed` says from which states the
// call may start, `next` where it leads.
void tSimulatedRuntime::step(tEventKind kind, tCall call, bool (*allowed)(tReservation), tReservation next,
                             nQXMDBG100::tStatus2& status) try {
  if (status.isFatal()) return;
  tState& s = state();
  tLock lock(s);
  int32_t injected = 0;
  if (takeFailure(s, call, injected)) {
    setError(status, injected, kRuntimeFile, __LINE__);
  } else if (!allowed(reservation)) {
    setError(status, nQXMRL100::kRuntimeState, kRuntimeFile, __LINE__);
  } else {
    // The copies first: a reservation that memory is too short for stays
    // where it was.
    if (next == tReservation::reserved) fillCopies(s);
    reservation = next;
    // Copies are dropped only on the way to unreserved, so they last through the releasing state,
    // although control() already refuses operations there.
    if (next == tReservation::unreserved) dropCopies();
    resetStates();
  }
  tEventRecord& e = record(s, kind);
  e.runtime = serial;
  e.result = status.code;
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
}

// The regular round is unreserved, prepared, reserved, releasing and back to unreserved. A call
// out of turn gives kRuntimeState.
void tSimulatedRuntime::prepareReserve(nQXMDBG100::tStatus2& status) {
  step(
      tEventKind::prepareReserve, tCall::prepareReserve, [](tReservation r) { return r == tReservation::unreserved; },
      tReservation::prepared, status);
}

// Allowed only straight after prepareReserve(). This is the step that fills the storage copies, so
// it can also fail for lack of memory.
void tSimulatedRuntime::reserve(nQXMDBG100::tStatus2& status) {
  step(
      tEventKind::reserve, tCall::reserve, [](tReservation r) { return r == tReservation::prepared; },
      tReservation::reserved, status);
}

void tSimulatedRuntime::prepareUnreserve(nQXMDBG100::tStatus2& status) {
  step(
      tEventKind::prepareUnreserve, tCall::prepareUnreserve, [](tReservation r) { return r == tReservation::reserved; },
      tReservation::releasing, status);
}

// Wider than the other steps: a runtime that stopped at prepared can go straight back without
// having been reserved. Only one already unreserved is refused.
void tSimulatedRuntime::unreserve(nQXMDBG100::tStatus2& status) {
  step(
      tEventKind::unreserve, tCall::unreserve, [](tReservation r) { return r != tReservation::unreserved; },
      tReservation::unreserved, status);
}

// Goes to unreserved from whatever state the runtime is in, with no state check and no injected
// failure. Changes in the copies that were not flushed are lost.
void tSimulatedRuntime::recover(nQXMDBG100::tStatus2& status) try {
  if (status.isFatal()) return;
  tState& s = state();
  tLock lock(s);
  reservation = tReservation::unreserved;
  dropCopies();
  resetStates();
  tEventRecord& e = record(s, tEventKind::recover);
  e.runtime = serial;
  e.result = status.code;
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
}

// The caller holds the lock and has checked that the runtime is reserved, so the copy is filled.
// Read uses the copy, set changes only the copy, write changes copy and device. Flush and reload
// carry the whole image one way or the other.
void tSimulatedRuntime::storageOperation(tState& s, tPrimitive& p, uint32_t operation,
                                         nQXMRL100::iControlParameterBlock* input,
                                         nQXMRL100::iControlParameterBlock* output, nQXMDBG100::tStatus2& status) {
  // A reference, so writing through it changes the device's image itself.
  tImage& image = deviceImage(s, p.decoded.deviceGUID);
  switch (operation) {
    case kOpWrite:
    case kOpSet:
    case kOpRead: {
      const uint8_t* in = input != nullptr ? input->getData() : nullptr;
      uint32_t size = input != nullptr ? input->getSize() : 0;
      // The six bytes of the header must be there before they are read below.
      if (in == nullptr || size < 6) {
        setError(status, nQXMRL100::kMalformedOperation, kRuntimeFile, __LINE__);
        return;
      }
      // The input is a 2-byte address, a 4-byte length, then the data. For a write, 10 00 02 00 00
      // 00 AA BB means two bytes at address 16, and the block must be exactly 6 + 2 = 8 bytes
      // long.
      uint32_t address = littleEndian(in, 2);
      uint32_t length = littleEndian(in + 2, 4);
      // Made in 64 bits: with a length of 0xFFFFFFFF, a 32-bit sum would wrap to 5. A read has no
      // data, so its block is the bare header.
      uint64_t expected = operation == kOpRead ? 6 : 6 + static_cast<uint64_t>(length);
      if (size != expected) {
        setError(status, nQXMRL100::kMalformedOperation, kRuntimeFile, __LINE__);
        return;
      }
      if (!fitsEEPROM(address, length)) {
        setError(status, nQXMRL100::kEEPROMOutOfRange, kRuntimeFile, __LINE__);
        return;
      }
      if (operation == kOpRead) {
        // An empty read succeeds even without an output block, which is why this comes before the
        // check for one.
        if (length == 0) return;
        if (output == nullptr) {
          setError(status, nQXMRL100::kBlockOverflow, kRuntimeFile, __LINE__);
          return;
        }
        output->writeBytes(p.copy.data() + address, length, status);
        return;
      }
      if (length == 0) return;
      std::memcpy(p.copy.data() + address, in + 6, length);
      // A set stops at the copy; its bytes reach the device only with a later flush, and a reload
      // discards them.
      if (operation == kOpWrite) std::memcpy(image.data() + address, in + 6, length);
      return;
    }
    case kOpFlush:
      // Replaces the whole image, not just the ranges that were set.
      image = p.copy;
      return;
    case kOpReload:
      p.copy = image;
      return;
    default:
      // Codes such as commit or start have no storage work to do. They succeed here, and control()
      // then moves the state.
      return;
  }
}

// A registered supervisor's operation runs without the lock; its event is
// recorded when the operation starts and gets its result when it ends.
void tSimulatedRuntime::control(nQXMRL100::iControlParameterBlock& operation, nQXMRL100::iControlParameterBlock* input,
                                nQXMRL100::iControlParameterBlock* output, nQXMDBG100::tStatus2& status) try {
  // The operation block is 8 bytes, an ID and a code of 4 bytes each, low byte first: 05 00 00 00
  // 02 01 00 00 is code 258, a read, on primitive 5. Built-in primitives are handled under one
  // lock; for a registered supervisor the lock is released and taken again.
  if (status.isFatal()) return;
  tState& s = state();
  nQXMRL100::iPrimitiveSupervisor* target = nullptr;
  uint64_t sequence = 0;
  uint32_t id = 0;
  uint32_t code = 0;
  {
    tLock lock(s);
    tEventRecord& e = record(s, tEventKind::primitiveControl);
    e.runtime = serial;
    e.input = blockBytes(input);
    e.hasOutput = output != nullptr;
    e.outputSize = output != nullptr ? output->getSize() : 0;
    const uint8_t* op = operation.getData();
    tPrimitive* p = nullptr;
    if (op == nullptr || operation.getSize() != 8) {
      setError(status, nQXMRL100::kMalformedOperation, kRuntimeFile, __LINE__);
    } else {
      e.primitiveID = littleEndian(op, 4);
      e.code = littleEndian(op + 4, 4);
      p = find(e.primitiveID);
      if (p == nullptr) setError(status, nQXMRL100::kUnknownPrimitive, kRuntimeFile, __LINE__);
    }
    if (p != nullptr) {
      e.device = p->decoded.deviceGUID;
      e.supervisor = p->supervisorName;
      int32_t replyCode = 0;
      tVector<uint8_t> reply;
      // The order matters: without a reservation nothing runs, and a scripted reply takes the
      // place of the real operation, for registered supervisors too. A built-in primitive that is
      // not storage simply succeeds.
      if (reservation != tReservation::reserved) {
        setError(status, nQXMRL100::kRuntimeState, kRuntimeFile, __LINE__);
      } else if (takeScript(s, e.device, true, e.code, p->supervisorName.c_str(), replyCode, reply)) {
        applyReply(output, reply, replyCode, kRuntimeFile, __LINE__, status);
      } else if (p->registered != nullptr) {
        target = p->registered;
      } else if (p->decoded.kind == tSettingsKind::nonVolatileStorage) {
        storageOperation(s, *p, e.code, input, output, status);
      }
      // The state moves only after success, a scripted one included. For a registered supervisor
      // this waits until its operation has ended, below.
      if (target == nullptr && reservation == tReservation::reserved && status.isNotFatal()) {
        transition(s, *p, e.code);
      }
    }
    e.result = status.code;
    if (target == nullptr) return;
    // The event is remembered by its sequence number and not by reference, since other events may
    // be recorded while the lock is free and move it.
    sequence = e.sequence;
    id = e.primitiveID;
    code = e.code;
  }
  target->control(code, input, output, status);
  tLock lock(s);
  // Searched from the newest event back. If the record is no longer there, the result is simply
  // not stored.
  for (auto it = s.events.rbegin(); it != s.events.rend(); ++it) {
    if (it->sequence != sequence) continue;
    it->result = status.code;
    break;
  }
  // Primitive and reservation are checked again, as both may have changed during the operation.
  tPrimitive* p = find(id);
  if (p != nullptr && reservation == tReservation::reserved && status.isNotFatal()) transition(s, *p, code);
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
}

// Reads the stored name, so it works for built-in and registered supervisors alike and makes no
// object.
void tSimulatedRuntime::getSupervisorClassName(uint32_t id, nQXORB100::tString& name,
                                               nQXMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  tState& s = state();
  tLock lock(s);
  const tPrimitive* found = find(id);
  if (found == nullptr) {
    setError(status, nQXMRL100::kUnknownPrimitive, kRuntimeFile, __LINE__);
    return;
  }
  if (!name.assign(found->supervisorName.c_str(), found->supervisorName.size())) {
    setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
  }
}

// A built-in supervisor's object is made on the first lookup, by its name,
// without the lock; of two threads that make one at once, the first to store
// it wins and the other deletes its own.
nQXORB100::tObject* tSimulatedRuntime::getSupervisor(uint32_t id, nQXMDBG100::tStatus2& status) const try {
  if (status.isFatal()) return nullptr;
  tState& s = state();
  tText name;
  {
    tLock lock(s);
    const tPrimitive* found = find(id);
    if (found == nullptr) {
      setError(status, nQXMRL100::kUnknownPrimitive, kRuntimeFile, __LINE__);
      return nullptr;
    }
    // A registered supervisor's object exists since its deployment, so its lookup ends here. The
    // runtime keeps the object: the caller must not delete it, and it goes when the primitive
    // does.
    if (found->object != nullptr) return found->object;
    name = found->supervisorName;
  }
  int32_t lookup = 0;
  const nQXORB100::tClass cls = nQXORB100::tClass::forName(name.c_str(), lookup);
  // A supervisor whose class cannot be made gives null without an error, so a caller must test the
  // pointer as well as the status.
  if (lookup < 0 || !cls.hasImplementation()) return nullptr;
  nQXORB100::tObject* made = cls.newInstance(lookup);
  if (made == nullptr) return nullptr;
  nQXORB100::tObject* kept = nullptr;
  {
    tLock lock(s);
    tPrimitive* found = find(id);
    // The primitive may have been removed, or given an object, while the lock was free. If it is
    // gone, the new object is deleted and the result is null.
    if (found != nullptr && found->object == nullptr) {
      found->object = made;
      found->objectClass = cls;
      return made;
    }
    if (found != nullptr) kept = found->object;
  }
  int32_t ignored = 0;
  cls.deleteInstance(made, ignored);
  return kept;
} catch (const std::bad_alloc&) {
  setError(status, nQXMRL100::kMemoryFull, kRuntimeFile, __LINE__);
  return nullptr;
}

// What both factories do: an injected failure records the event with its
// code and makes nothing; otherwise the object gets the next serial and a
// place in `live`, and the event that serial (0, with kMemoryFull, when
// either failed; then nothing is made). An event that memory is too short
// to record is lost.
template <class T>
T* createWithSerial(tCall call, tEventKind kind, uint64_t tState::*lastSerial, tVector<T*> tState::*live,
                    uint64_t qxmrl_test::tEventHead::*eventSerial, const char* factory, int line,
                    nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  tState* state = nullptr;
  // The function is noexcept, so an exception that got out would end the program. Steps that may
  // run out of memory are therefore wrapped in ranShort().
  if (qxpalu_standin::ranShort([&] { state = &qxmrl::state(); })) return nullptr;
  tState& s = *state;
  uint64_t serial;
  {
    tLock lock(s);
    int32_t injected = 0;
    if (takeFailure(s, call, injected)) {
      // An injected code of 0 still makes nothing: the caller gets null with its status unchanged.
      if (injected != 0) setError(status, injected, factory, line);
      qxpalu_standin::ranShort([&] { record(s, kind).result = injected; });
      return nullptr;
    }
    // Used up even if the object cannot be made, so serials may have gaps but are not given out
    // twice.
    serial = ++(s.*lastSerial);
  }
  // The operator new of these classes is noexcept, so a lack of memory gives a null pointer here
  // instead of an exception.
  T* made = new T(serial);
  bool kept = false;
  {
    tLock lock(s);
    // The object counts as made only when it is on the live list, which is where applyChangeList()
    // looks for change lists.
    kept = made != nullptr && !qxpalu_standin::ranShort([&] { (s.*live).push_back(made); });
    qxpalu_standin::ranShort([&] {
      tEventRecord& e = record(s, kind);
      e.*eventSerial = kept ? serial : 0;
      e.result = kept ? 0 : nQXMRL100::kMemoryFull;
    });
  }
  if (kept) return made;
  // Done after the lock's block, because the destructors take the lock themselves.
  delete made;
  return nullptr;
}

}  // namespace qxmrl

namespace nQXMRL110 {

iRuntime::~iRuntime() = default;

iRuntime* tRuntimeFactory::createRuntime(nQXMDBG100::tStatus2& status) noexcept {
  return qxmrl::createWithSerial<qxmrl::tSimulatedRuntime>(
      qxmrl_test::tCall::createRuntime, qxmrl_test::tEventKind::runtimeCreate, &qxmrl::tState::runtimeSerial,
      &qxmrl::tState::runtimes, &qxmrl_test::tEventHead::runtime, "tRuntimeFactory", __LINE__, status);
}

// The location is only checked, with knownLocation() reporting a bad one; the runtime made is the
// same for any accepted location.
iRuntime* tRuntimeFactory::createRuntime(const char* location, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  if (!qxmrl::knownLocation(location, status, "tRuntimeFactory", __LINE__)) return nullptr;
  return createRuntime(status);
}

// The status is ignored, so a runtime is destroyed even after an earlier error. The runtime must
// come from this factory, as the cast relies on it.
void tRuntimeFactory::destroyRuntime(iRuntime* runtime, nQXMDBG100::tStatus2&) noexcept {
  if (runtime == nullptr) return;
  qxmrl::tState& s = qxmrl::state();
  {
    qxmrl::tLock lock(s);
    // Recorded first, because the serial is read from the object. If memory is too short for the
    // event, the runtime is deleted all the same.
    qxpalu_standin::ranShort([&] {
      qxmrl::record(s, qxmrl_test::tEventKind::runtimeDestroy).runtime =
          static_cast<qxmrl::tSimulatedRuntime*>(runtime)->serial;
    });
  }
  delete runtime;
}

}  // namespace nQXMRL110

namespace nQXMRL100 {

iRuntimeSpecificationChangeList::~iRuntimeSpecificationChangeList() = default;

iRuntimeSpecificationChangeList* tRuntimeSpecificationChangeListFactory::createChangeList(
    nQXMDBG100::tStatus2& status) noexcept {
  return qxmrl::createWithSerial<qxmrl::tChangeList>(
      qxmrl_test::tCall::createChangeList, qxmrl_test::tEventKind::changeListCreate, &qxmrl::tState::changeListSerial,
      &qxmrl::tState::changeLists, &qxmrl_test::tEventHead::changeList, "tRuntimeSpecificationChangeListFactory",
      __LINE__, status);
}

// Destroying a list does not touch what was deployed from it, since applying copied the entries.
// As with runtimes, the status is ignored and the event precedes the delete.
void tRuntimeSpecificationChangeListFactory::destroyChangeList(iRuntimeSpecificationChangeList* changeList,
                                                               nQXMDBG100::tStatus2&) noexcept {
  if (changeList == nullptr) return;
  qxmrl::tState& s = qxmrl::state();
  {
    qxmrl::tLock lock(s);
    qxpalu_standin::ranShort([&] {
      qxmrl::record(s, qxmrl_test::tEventKind::changeListDestroy).changeList =
          static_cast<qxmrl::tChangeList*>(changeList)->serial;
    });
  }
  delete changeList;
}

}  // namespace nQXMRL100
