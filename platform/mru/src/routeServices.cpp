/*
 * Plays the part of the routing library for tests: specifiers, their optional primitive settings,
 * and a facade whose connects and disconnects are only recorded. One tState behind one mutex holds
 * a record per specifier, the scripted control operations, the failures to inject and the facade's
 * calls; the functions of qxmru_test set it up and read it back. A specifier is initialized with a
 * manager, given its values, compiled and released, and it copies its fields to its record along
 * the way. updateRecord and findOperation take the mutex themselves, so they must be called
 * without it, while take and findRecord expect it held.
 */
#include <cstring>
#include <mutex>

#include "qxmrl/identifiers.h"
#include "qxmru/codes.h"
#include "qxmru/iMRUFacade.h"
#include "qxmru/routing.h"
#include "qxmru/testing.h"
#include "qxpalu/fork.h"
#include "qxpalu/memory.h"
#include "qxpalu/standin.h"
#include "routeServices.h"

namespace nQXMRU220 {

// The settings a specifier deploys in the tests' manager mode: {ID,
// identity} for the supervisor "nQXMRU220::tRoutePrimitiveSupervisor".
class tSpecifierPrimitive final : public nQXMRL100::tPrimitiveSettings {
 public:
  static constexpr const char* kSupervisorClassName = "nQXMRU220::tRoutePrimitiveSupervisor";

  explicit tSpecifierPrimitive(const nQXORB100::tGUID& device) noexcept : _device(device) {}
  tSpecifierPrimitive(const tSpecifierPrimitive& other) noexcept
      : nQXORB100::tObject(other), nQXMRL100::tPrimitiveSettings(other), _device(other._device) {}
  ~tSpecifierPrimitive() override = default;

  // Makes nothing when the status already holds an error; otherwise the copy carries the same
  // device.
  nQXORB100::iCloneable* clone(int32_t& status) const override {
    return status < 0 ? nullptr : new (status) tSpecifierPrimitive(*this);
  }
  // Reads the base part first and the device second, the order in which writeExternal writes them;
  // the two must change together.
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override {
    if (status < 0) return;
    nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
    _device.readExternal(reader, status);
  }
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override {
    if (status < 0) return;
    nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
    _device.writeExternal(writer, status);
  }
  // The same text that compile passes to addPrimitiveSettings, so both name one supervisor.
  const char* getSupervisorClassName(nQXMDBG100::tStatus2&) const override { return kSupervisorClassName; }

 private:
  nQXORB100::tGUID _device;
};

}  // namespace nQXMRU220

namespace {

using qxmru_test::tPhase;
using qxmru_test::tSpecifierKind;
using qxpalu_standin::tVector;
using qxpalu_standin::tWideText;

constexpr char kComponent[] = "qxmruu";
constexpr char kFile[] = "tSpecifier";
// Stands for "no primitive" in records and in control operations.
constexpr uint32_t kNoID = 0xFFFFFFFF;
constexpr uint32_t kEnvironmentKind = 2;

// A specifier as the stand-in keeps it: the test view's head, its texts on
// the stand-in's own allocator.
struct tRecord : qxmru_test::tSpecifierHead {
  // A route fills source and destination, a terminal operation fills terminal; the texts of the
  // other kind stay empty.
  tWideText source;
  tWideText destination;
  tWideText terminal;
};

// One scripted answer, looked up by kind and phase. The primitive ID may be kOwnPrimitiveID, which
// findOperation replaces with the asking specifier's own ID.
struct tScript {
  tSpecifierKind kind;
  tPhase phase;
  uint32_t primitiveID;
  uint32_t operation;
};

struct tFailure {
  int32_t code = 0;
  uint32_t times = 0;
};

// A disconnect is stored with connect false and modifiers 0.
struct tFacadeRecord {
  uint64_t sequence;
  bool connect;
  tWideText source;
  tWideText destination;
  uint32_t modifiers;
};

struct tState {
  // A session's device is made with its specifiers.
  tPalForkMutex mutex{"route services"};
  // The last serial given out. A reset leaves it alone, so a specifier that outlives the reset
  // can't be taken for a newer one.
  uint64_t serial = 0;
  // Counts existing specifiers, with or without a record; a reset doesn't change it because they
  // still exist.
  int live = 0;
  bool managerMode = false;
  tVector<tRecord> records;
  tVector<tScript> scripts;
  // Here and for compile, slot 0 is for routes and slot 1 for terminal operations, as index gives
  // them.
  tFailure initializeFailures[2];
  tFailure compileFailures[2];
  tVector<tFacadeRecord> facadeCalls;
  tFailure connectFailures;
};

// Hands out the shared state unlocked; each user locks its mutex before touching the fields.
tState& state() {
  static tState* s = qxpalu_standin::createImmortal<tState>();
  return *s;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (state(), true);

size_t index(tSpecifierKind kind) { return kind == tSpecifierKind::route ? 0 : 1; }

tSpecifierKind testKind(nQXMRU220::tSpecifier::tKind kind) {
  return kind == nQXMRU220::tSpecifier::tKind::route ? tSpecifierKind::route : tSpecifierKind::terminalOperation;
}

// Uses up one injected failure; 0 when none.
int32_t take(tFailure& f) {
  // With code -50000 and times 2, two calls return -50000 and the third returns 0. The count
  // changes here, so the caller must hold the state's mutex.
  if (f.times == 0) return 0;
  --f.times;
  return f.code;
}

// The pointer leads into the vector, so it is good only while the mutex is held and no record is
// added or erased. Null is a normal result: the record may never have been made, or a reset may
// have cleared it.
tRecord* findRecord(tState& s, uint64_t serial) {
  for (tRecord& r : s.records) {
    if (r.serial == serial) return &r;
  }
  return nullptr;
}

// Callers pass their own __LINE__, so the status names the place of the failure and not this
// helper.
void setError(nQXMDBG100::tStatus2& status, int32_t code, int line) {
  status.setCode(code, kComponent, kFile, line);
}

std::wstring toStd(const tWideText& text) { return std::wstring(text.begin(), text.end()); }

tWideText copyOf(const nQXDMXS100::tCaseInsensitiveWString& text) { return tWideText(text.c_str(), text.size()); }

// Keeps no data of its own: calls and failures are in the shared state, where the test functions
// reach them.
class tFacade final : public nQXMRU220::iMRUFacade {
 public:
  void connect(const nQXDMXS100::tCaseInsensitiveWString& source,
               const nQXDMXS100::tCaseInsensitiveWString& destination, uint32_t signalModifiers,
               nQXMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    tState& s = state();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    if (qxpalu_standin::recording()) {
      qxpalu_standin::ranShort([&] {
        s.facadeCalls.push_back(tFacadeRecord{qxpalu_standin::nextEventSequence(), true, copyOf(source),
                                              copyOf(destination), signalModifiers});
      });
    }
    // Taken after the recording step, so a connect that is made to fail is still recorded, and
    // taken even when recording is off.
    const int32_t failure = take(s.connectFailures);
    if (failure != 0) setError(status, failure, __LINE__);
  }
  // Unlike connect, it has no injected failures.
  void disconnect(const nQXDMXS100::tCaseInsensitiveWString& source,
                  const nQXDMXS100::tCaseInsensitiveWString& destination, nQXMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    tState& s = state();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    if (!qxpalu_standin::recording()) return;
    qxpalu_standin::ranShort([&] {
      s.facadeCalls.push_back(
          tFacadeRecord{qxpalu_standin::nextEventSequence(), false, copyOf(source), copyOf(destination), 0});
    });
  }
};

}  // namespace

namespace qxmru {

// Also drops the records of specifiers that still exist; their later updates and their destruction
// find no record and leave the recording alone.
void resetRouteServices() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.records.clear();
  s.scripts.clear();
  for (tFailure& f : s.initializeFailures) f = tFailure();
  for (tFailure& f : s.compileFailures) f = tFailure();
  s.managerMode = false;
  s.facadeCalls.clear();
  s.connectFailures = tFailure();
}

}  // namespace qxmru

namespace nQXMRU220 {

// ---- manager

void* iPrimitiveSettingsManager::___classID = nullptr;

void* iPrimitiveSettingsManager::___CPPKRLCast(iPrimitiveSettingsManager* object, nQXORB100::tClassID id) noexcept {
  return nQXORB100::castChain<iPrimitiveSettingsManager>(object, id);
}
const void* iPrimitiveSettingsManager::___CPPKRLCast(const iPrimitiveSettingsManager* object,
                                                      nQXORB100::tClassID id) noexcept {
  // The const_cast lets both overloads share one lookup; the result goes back as a pointer to
  // const.
  return ___CPPKRLCast(const_cast<iPrimitiveSettingsManager*>(object), id);
}
void* iPrimitiveSettingsManager::___CPPKRLDynamicCast(nQXORB100::tClassID id) { return ___CPPKRLCast(this, id); }
const void* iPrimitiveSettingsManager::___CPPKRLDynamicCast(nQXORB100::tClassID id) const {
  return ___CPPKRLCast(this, id);
}
iPrimitiveSettingsManager::~iPrimitiveSettingsManager() = default;

// ---- specifiers

// A specifier that memory is too short to record goes without a record.
tSpecifier::tSpecifier(tKind kind) noexcept : _kind(kind) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // Serial and live count advance before the recording step, so they are right even when no record
  // can be made.
  _serial = ++s.serial;
  ++s.live;
  qxpalu_standin::ranShort([&] {
    // Only the serial and the kind are filled in. updateRecord can't be used here, because it
    // reads fields of the derived class, which aren't built while this constructor runs.
    tRecord r;
    r.serial = _serial;
    r.kind = testKind(kind);
    s.records.push_back(r);
  });
}

tSpecifier::~tSpecifier() {
  // Done before the mutex is taken, so the settings' destructor runs outside it.
  delete _primitive;
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  --s.live;
  tRecord* r = findRecord(s, _serial);
  if (r == nullptr) return;
  // A destroyed specifier stays in the recording only.
  if (qxpalu_standin::recording()) {
    r->live = false;
  } else {
    // The pointer difference is the record's index: for the third record it is 2. Later records
    // move up, so the order of construction is kept.
    s.records.erase(s.records.begin() + (r - s.records.data()));
  }
}

void tSpecifier::initialize(iPrimitiveSettingsManager& manager, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  int32_t injected;
  {
    // The scope ends the lock before updateRecord, which takes the same mutex.
    tState& s = state();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    injected = take(s.initializeFailures[index(testKind(_kind))]);
  }
  if (injected != 0) return setError(status, injected, __LINE__);
  // Only the address is kept, so the manager must outlive the compile and release calls that use
  // it. An injected failure returns before this line and leaves the manager as it was.
  _manager = &manager;
  updateRecord();
}

// The settings object copies the device when compile makes it, so the device has to be set before
// that.
void tSpecifier::setDefaultDevice(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  _device = device;
  updateRecord();
}

// An injected failure comes first, then the check for a manager, then the manager's work. Outside
// manager mode a successful compile only counts itself and updates the record.
void tSpecifier::compile(nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  ++_compiles;
  int32_t injected;
  bool managerMode;
  {
    // Both values are read under one lock and used after it ends, so the manager is called without
    // the mutex and updateRecord can take it again.
    tState& s = state();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    injected = take(s.compileFailures[index(testKind(_kind))]);
    managerMode = s.managerMode;
  }
  if (injected != 0) {
    setError(status, injected, __LINE__);
  } else if (_manager == nullptr) {
    setError(status, nQXMRU230::kNotInitialized, __LINE__);
  } else if (managerMode) {
    nQXMRL100::tEnvironmentID environment(kEnvironmentKind, "", status);
    // The first compile in manager mode makes and adds the settings; later ones update the same
    // object. After a release the pointer is null again, so the next compile starts afresh.
    if (_primitive == nullptr) {
      int32_t code = 0;
      _primitive = new (code) tSpecifierPrimitive(_device);
      // The null pointer alone tells of the failed allocation; the local code isn't looked at.
      if (_primitive == nullptr) {
        setError(status, nQXMRU230::kMemoryFull, __LINE__);
      } else {
        // The ID is set before the settings are added, so the manager receives them with their ID
        // in place.
        uint32_t id = _manager->allocateRuntimePrimitiveID(status);
        _primitive->setRuntimePrimitiveID(id, status);
        _manager->addPrimitiveSettings(*_primitive, tSpecifierPrimitive::kSupervisorClassName, environment, status);
      }
    } else {
      _manager->updatePrimitiveSettings(*_primitive, environment, 0, status);
    }
  }
  // Reached after failures too, so the record counts failed compiles as well.
  updateRecord();
}

// Without settings, as when no compile ran in manager mode, only the released flag and the record
// change. The settings are deleted whatever the manager's calls report.
void tSpecifier::release(nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (_primitive != nullptr && _manager != nullptr) {
    // Read first because the settings object holds the ID and is deleted below. The settings are
    // removed before the ID is given back, so the ID isn't free while they are still registered.
    uint32_t id = _primitive->getRuntimePrimitiveID(status);
    _manager->removePrimitiveSettings(*_primitive, status);
    _manager->releaseRuntimePrimitiveID(id, status);
  }
  delete _primitive;
  _primitive = nullptr;
  _released = true;
  updateRecord();
}

namespace {

// The first script for the kind and phase wins, and it isn't used up, so repeated calls agree. For
// own ID 7, a script of {kOwnPrimitiveID, 3} gives {7, 3} and one of {12, 3} gives {12, 3}.
// Without a match, operation keeps the caller's value.
bool findOperation(tSpecifier::tKind kind, tPhase phase, tControlOperation& operation, uint32_t ownID) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  for (const tScript& script : s.scripts) {
    if (script.kind != testKind(kind) || script.phase != phase) continue;
    operation = {script.primitiveID == qxmru_test::kOwnPrimitiveID ? ownID : script.primitiveID, script.operation};
    return true;
  }
  return false;
}

}  // namespace

// Only the existence of a script matters here, so the operation is dropped and kNoID serves as the
// own ID.
bool tSpecifier::expectsCommitControlOperation() const noexcept {
  tControlOperation operation;
  return findOperation(_kind, tPhase::commit, operation, kNoID);
}

bool tSpecifier::expectsUncommitControlOperation() const noexcept {
  tControlOperation operation;
  return findOperation(_kind, tPhase::uncommit, operation, kNoID);
}

// Gives {kNoID, 0} when nothing is scripted. The own ID is fetched before findOperation takes the
// mutex, and any error from that goes to a local status, since this method has none to report
// through.
tControlOperation tSpecifier::getCommitControlOperation() const noexcept {
  tControlOperation operation{kNoID, 0};
  nQXMDBG100::tStatus2 quiet;
  findOperation(_kind, tPhase::commit, operation,
                _primitive != nullptr ? _primitive->getRuntimePrimitiveID(quiet) : kNoID);
  return operation;
}

tControlOperation tSpecifier::getUncommitControlOperation() const noexcept {
  tControlOperation operation{kNoID, 0};
  nQXMDBG100::tStatus2 quiet;
  findOperation(_kind, tPhase::uncommit, operation,
                _primitive != nullptr ? _primitive->getRuntimePrimitiveID(quiet) : kNoID);
  return operation;
}

void tSpecifier::assignText(nQXORB100::tWString& target, const wchar_t* text, size_t length,
                            nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // Null text means empty text whatever the length says: null with length 5 assigns zero
  // characters, so nothing is read past the empty literal.
  if (text == nullptr) length = 0;
  if (!target.assign(text != nullptr ? text : L"", length)) setError(status, nQXMRU230::kMemoryFull, __LINE__);
}

// The recording is rebuilt from the object; the derived parts are filled by
// the derived classes' setters through the same record.
void tSpecifier::updateRecord() const noexcept {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  tRecord* r = findRecord(s, _serial);
  if (r == nullptr) return;
  // Errors met while recording stay in this local status and never reach the caller's.
  nQXMDBG100::tStatus2 quiet;
  r->initialized = _manager != nullptr;
  r->device = _device;
  r->compiles = _compiles;
  r->released = _released;
  r->primitiveID = _primitive != nullptr ? _primitive->getRuntimePrimitiveID(quiet) : kNoID;
  // Texts that memory is too short for keep their old values.
  qxpalu_standin::ranShort([&] {
    // The casts rest on the kind, which each derived constructor passes to the base to match its
    // own class.
    if (_kind == tKind::route) {
      const auto* route = static_cast<const tRouteSpecifier*>(this);
      r->source.assign(route->getSource());
      r->destination.assign(route->getDestination());
      r->modifiers = route->getSignalModifiers();
    } else {
      const auto* operation = static_cast<const nQXMRU230::tTerminalOperationSpecifier*>(this);
      r->terminal.assign(operation->getTerminal());
      r->whatToDo = operation->getWhatToDo();
    }
  });
}

tRouteSpecifier::tRouteSpecifier() noexcept : tSpecifier(tKind::route) {}
tRouteSpecifier::~tRouteSpecifier() = default;

// The record is updated even if the text was refused; it then just repeats the object's present
// values.
void tRouteSpecifier::setSource(const wchar_t* text, size_t length, nQXMDBG100::tStatus2& status) noexcept {
  assignText(_source, text, length, status);
  updateRecord();
}

void tRouteSpecifier::setDestination(const wchar_t* text, size_t length, nQXMDBG100::tStatus2& status) noexcept {
  assignText(_destination, text, length, status);
  updateRecord();
}

void tRouteSpecifier::setSignalModifiers(uint32_t modifiers, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  _modifiers = modifiers;
  updateRecord();
}

// ---- facade

iMRUFacade::~iMRUFacade() = default;

iMRUFacade* iMRUFacade::getSingleton() noexcept {
  static tFacade* facade = qxpalu_standin::createImmortal<tFacade>();
  return facade;
}

namespace {
// Made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
[[maybe_unused]] const bool gFacadeBuiltAtLoad = (iMRUFacade::getSingleton(), true);
}  // namespace

}  // namespace nQXMRU220

namespace nQXMRU230 {

tTerminalOperationSpecifier::tTerminalOperationSpecifier() noexcept : tSpecifier(tKind::terminalOperation) {}
tTerminalOperationSpecifier::~tTerminalOperationSpecifier() = default;

void tTerminalOperationSpecifier::setTerminal(const wchar_t* text, size_t length,
                                              nQXMDBG100::tStatus2& status) noexcept {
  assignText(_terminal, text, length, status);
  updateRecord();
}

void tTerminalOperationSpecifier::setWhatToDo(uint32_t whatToDo, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  _whatToDo = whatToDo;
  updateRecord();
}

}  // namespace nQXMRU230

namespace qxmru_test {

// Adds to the list: for one kind and phase the earliest script stays in force until
// resetRouteServices clears them.
void scriptControlOperation(tSpecifierKind kind, tPhase phase, uint32_t primitiveID, uint32_t operation) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.scripts.push_back(tScript{kind, phase, primitiveID, operation});
}

// Replaces what was left for the kind rather than adding to it; times 0 cancels it.
void failInitialize(tSpecifierKind kind, int32_t code, uint32_t times) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.initializeFailures[index(kind)] = tFailure{code, times};
}

void failCompile(tSpecifierKind kind, int32_t code, uint32_t times) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.compileFailures[index(kind)] = tFailure{code, times};
}

// Read at each compile, so it also affects specifiers that already exist.
void setManagerMode(bool on) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.managerMode = on;
}

// Returns copies made under the lock, so later changes to the specifiers don't touch them.
// Specifiers destroyed during recording are still listed, with live false.
std::vector<tSpecifierRecord> specifiers() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  std::vector<tSpecifierRecord> result;
  for (const tRecord& r : s.records) {
    tSpecifierRecord out;
    // Copies just the shared head; the texts are converted one by one because the two records use
    // different string types.
    static_cast<tSpecifierHead&>(out) = r;
    out.source = toStd(r.source);
    out.destination = toStd(r.destination);
    out.terminal = toStd(r.terminal);
    result.push_back(std::move(out));
  }
  return result;
}

int liveSpecifiers() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return s.live;
}

std::vector<tFacadeCall> facadeCalls() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  std::vector<tFacadeCall> result;
  for (const tFacadeRecord& r : s.facadeCalls) {
    result.push_back(tFacadeCall{r.sequence, r.connect, toStd(r.source), toStd(r.destination), r.modifiers});
  }
  return result;
}

// Affects connect only, whatever the source and destination.
void failConnect(int32_t code, uint32_t times) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.connectFailures = tFailure{code, times};
}

}  // namespace qxmru_test
