/*
 * Answers device searches from a list held in memory, which the test functions at the end fill and
 * disturb with injected results and delays. A caller opens a framework, has it create a filter,
 * sets an alias on it and searches; the matching records are copied into an enumeration, which
 * wraps them one by one in items that answer property reads. All of this draws on one process-wide
 * state, guarded by its mutex except for the atomic counters. Objects start with one reference,
 * owned by the caller who receives them. Shortage of memory inside the API calls is turned into a
 * result code, since those calls are noexcept.
 */
#include "qxsysapi/sysapi.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "qxneutral/monotonicSleep.h"
#include "qxpalu/fork.h"
#include "qxpalu/memory.h"
#include "qxpalu/standin.h"
#include "qxsysapi/testing.h"

namespace {

using qxpalu_standin::tText;
using qxsys::tResult;

// Property identifiers the items answer.
enum tProperty : uint32_t {
  // Meant for the filter: an item asked for it answers kNoSuchProperty.
  kPropertyAlias = 0x101D000,
  kPropertyAliasAgain = 0x101F000,
  kPropertyPresent = 0x1024000,
  kPropertyYields = 0x12000000,
  kPropertyIdentity = 0x1022000,
  kPropertyComposition = 0x1002000,
  kPropertyPart0 = 0x1018000,
  kPropertyPart1 = 0x1019000,
  kPropertyPart2 = 0x101A000,
  kPropertyProduct = 0x103E000,
  kPropertyLegacyProduct = 0x1005000,
  kPropertySimulated = 0x1009000,
  kPropertySerial = 0x1007000,
};

// A device as the state keeps it. Enumerations and items hold copies of their own, so setDevices
// or reset does not alter the results of a search already made.
struct tRecord {
  tText alias;
  bool present;
  bool yields;
  bool hasGUID;
  uint8_t guid[16];
  // Governs compositionFlag as well as parts: without it, all four integers read as absent.
  bool hasParts;
  uint32_t compositionFlag;
  uint32_t parts[3];
  uint32_t productNumber;
  bool productAsLegacyProperty;
  bool simulated;
  tText serialNumber;
};

// A result to answer for the next `times` calls. The default value means no injection, which reset
// relies on.
struct tInjection {
  tResult result = 0;
  uint32_t times = 0;
};

// An entry whose count has run out stays in the list and does nothing until failProperty fills it
// again or reset removes it.
struct tPropertyInjection {
  uint32_t property;
  tInjection injection;
};

struct tState {
  // A device lookup reads the devices.
  tPalForkMutex mutex{"system configuration"};
  qxpalu_standin::tVector<tRecord> devices;
  tInjection instantiation;
  tInjection search;
  qxpalu_standin::tVector<tPropertyInjection> properties;
  bool nullFramework = false;
  uint32_t delayMilliseconds = 0;
  tText lastFrameworkList;
  tText lastSearchPath;
  // The counters are atomic because they change outside the mutex, for example when an object is
  // released on some thread.
  std::atomic<uint64_t> instantiations{0};
  std::atomic<uint64_t> searches{0};
  std::atomic<int64_t> liveObjects{0};
};

tState& state() {
  static tState* s = qxpalu_standin::createImmortal<tState>();
  return *s;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (state(), true);

// The caller holds the state's mutex, as the count is a plain integer. With `times` 2, two calls
// give the result and the third returns false, leaving `result` untouched.
bool take(tInjection& injection, tResult& result) {
  if (injection.times == 0) return false;
  --injection.times;
  result = injection.result;
  return true;
}

// Null gives an empty text. Growing the output can run short of memory, so the API calls use this
// inside ranShort.
tText toUtf8(const char16_t* text) {
  tText out;
  if (text == nullptr) return out;
  for (size_t i = 0; text[i] != 0; ++i) {
    uint32_t c = text[i];
    // Looking one unit ahead stays within the text: at worst it meets the terminator, which fails
    // the range test. A surrogate without its partner is encoded alone, as three bytes.
    if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Joins the ten low bits of each half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two bytes hold 5 + 6 bits: 0xE9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // Four bytes hold 3 + 6 + 6 + 6 bits: 0x1F600 becomes F0 9F 98 80.
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Objects come from the platform allocator, like everything the API hands
// out; null when memory is short.
template <class T, class... Args>
T* create(Args&&... args) noexcept {
  void* block = _memNewUsingCRT(sizeof(T), 0, nullptr);
  if (block == nullptr) return nullptr;
  T* made = nullptr;
  // The constructor may itself need memory, as tItem does to copy its texts. If that fails no
  // object owns the block, so it is given back here.
  if (qxpalu_standin::ranShort([&] { made = new (block) T(std::forward<Args>(args)...); })) {
    _memDelete(block);
    return nullptr;
  }
  // Counted only once construction has succeeded, to pair with the subtraction in release.
  state().liveObjects.fetch_add(1);
  return made;
}

// Reference counting shared by the four kinds of object. The interfaces have no virtual
// destructor, so the one declared here is what lets release destroy the full derived object.
template <class Interface>
class tCounted : public Interface {
 public:
  uint32_t addReference() noexcept override { return _references.fetch_add(1) + 1; }
  uint32_t release() noexcept override {
    // The decision rests on the value this very subtraction returned; reading the counter again
    // could let two threads both see 0.
    uint32_t left = _references.fetch_sub(1) - 1;
    if (left == 0) {
      this->~tCounted();
      // The block came from _memNewUsingCRT in create, so `delete this` would not match. Single
      // inheritance keeps `this` equal to the block's address.
      _memDelete(this);
      state().liveObjects.fetch_sub(1);
    }
    return left;
  }

 protected:
  virtual ~tCounted() = default;

 private:
  std::atomic<uint32_t> _references{1};
};

// Remembers the alias alone; other properties are accepted with 0 and have no effect on a search.
class tFilter final : public tCounted<qxsys::iFilter> {
 public:
  tResult setString(uint32_t property, const char16_t* value) noexcept override {
    if (value == nullptr) return qxsys::kInvalidArgument;
    if (property == kPropertyAlias && qxpalu_standin::ranShort([&] { alias = toUtf8(value); })) {
      return qxsys::kOutOfMemory;
    }
    return 0;
  }
  // Public because findHardware reads it directly. If never set it is empty and matches only
  // devices whose alias is empty.
  tText alias;
};

// One found device. The getters check in the same order: null argument, injected result, then the
// property. A null argument therefore uses up no injection, and an injected result leaves the
// output untouched.
class tItem final : public tCounted<qxsys::iItem> {
 public:
  explicit tItem(const tRecord& record) : _record(record) {}

  tResult getBool(uint32_t property, int16_t* value) noexcept override {
    if (value == nullptr) return qxsys::kInvalidArgument;
    tResult injected;
    if (injectedFor(property, injected)) return injected;
    switch (property) {
      case kPropertyPresent: *value = _record.present ? 1 : 0; return 0;
      case kPropertyYields: *value = _record.yields ? 1 : 0; return 0;
      case kPropertySimulated: *value = _record.simulated ? 1 : 0; return 0;
      default: return kindOf(property);
    }
  }
  tResult getInteger(uint32_t property, uint32_t* value) noexcept override {
    if (value == nullptr) return qxsys::kInvalidArgument;
    tResult injected;
    if (injectedFor(property, injected)) return injected;
    switch (property) {
      case kPropertyComposition: return part(_record.compositionFlag, value);
      case kPropertyPart0: return part(_record.parts[0], value);
      case kPropertyPart1: return part(_record.parts[1], value);
      case kPropertyPart2: return part(_record.parts[2], value);
      case kPropertyProduct:
        // The product number shows under exactly one of the two identifiers; the other answers as
        // if the device lacked it.
        if (_record.productAsLegacyProperty) return qxsys::kNoSuchProperty;
        *value = _record.productNumber;
        return 0;
      case kPropertyLegacyProduct:
        if (!_record.productAsLegacyProperty) return qxsys::kNoSuchProperty;
        *value = _record.productNumber;
        return 0;
      default: return kindOf(property);
    }
  }
  tResult getGUID(uint32_t property, uint8_t* sixteenBytes) noexcept override {
    if (sixteenBytes == nullptr) return qxsys::kInvalidArgument;
    tResult injected;
    if (injectedFor(property, injected)) return injected;
    if (property != kPropertyIdentity) return kindOf(property);
    if (!_record.hasGUID) return qxsys::kNoSuchProperty;
    std::memcpy(sixteenBytes, _record.guid, 16);
    return 0;
  }
  // Builds one block of count, characters and terminator, and returns the address just behind the
  // count. For "AB12" the count is 4 and the block takes 4 + 5 * 4 = 24 bytes; the caller frees it
  // from four bytes before the returned pointer.
  tResult getString(uint32_t property, wchar_t** value) noexcept override {
    if (value == nullptr) return qxsys::kInvalidArgument;
    tResult injected;
    if (injectedFor(property, injected)) return injected;
    if (property != kPropertySerial) return kindOf(property);
    const tText& text = _record.serialNumber;
    uint32_t count = static_cast<uint32_t>(text.size());
    // Plain malloc, not the platform allocator, because the caller releases the block with free().
    auto* block = static_cast<char*>(std::malloc(sizeof count + (count + 1) * sizeof(wchar_t)));
    if (block == nullptr) return qxsys::kOutOfMemory;
    std::memcpy(block, &count, sizeof count);
    auto* characters = reinterpret_cast<wchar_t*>(block + sizeof count);
    // Going through unsigned char keeps a byte such as 0xE9 from being sign-extended to
    // 0xFFFFFFE9.
    for (uint32_t i = 0; i < count; ++i) characters[i] = static_cast<unsigned char>(text[i]);
    characters[count] = L'\0';
    *value = characters;
    return 0;
  }

 private:
  tResult part(uint32_t field, uint32_t* value) const {
    if (!_record.hasParts) return qxsys::kNoSuchProperty;
    *value = field;
    return 0;
  }
  // A known property read as another type, or an unknown one.
  static tResult kindOf(uint32_t property) {
    // Reached once a getter has ruled out its own properties, so a listed identifier here means
    // the wrong getter: getString of kPropertyPresent gives kInvalidArgument. A new property has
    // to be added to this list, or such a read reports it as absent.
    switch (property) {
      case kPropertyPresent: case kPropertyYields: case kPropertySimulated: case kPropertyIdentity:
      case kPropertyComposition: case kPropertyPart0: case kPropertyPart1: case kPropertyPart2:
      case kPropertyProduct: case kPropertyLegacyProduct: case kPropertySerial:
        return qxsys::kInvalidArgument;
      default:
        return qxsys::kNoSuchProperty;
    }
  }
  // Injections belong to the property, not to the item: reads through different items and getters
  // use up the same count. It takes the state's mutex itself, so callers must not hold it.
  static bool injectedFor(uint32_t property, tResult& result) {
    tState& s = state();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    for (auto& entry : s.properties) {
      if (entry.property == property && take(entry.injection, result)) return true;
    }
    return false;
  }

  tRecord _record;
};

// Walks a list that findHardware fills before handing the object out.
class tEnumeration final : public tCounted<qxsys::iEnumeration> {
 public:
  tResult next(uint32_t count, qxsys::iItem** item, uint32_t* fetched) noexcept override {
    if (item == nullptr || fetched == nullptr || count == 0) return qxsys::kInvalidArgument;
    *fetched = 0;
    *item = nullptr;
    // The outputs are already cleared, so the end gives null and 0, and further calls give the
    // same answer.
    if (_position == records.size()) return qxsys::kNothingFound;
    tItem* created = create<tItem>(records[_position]);
    if (created == nullptr) return qxsys::kOutOfMemory;
    // Advances only after the item exists, so a call that ran out of memory can be repeated
    // without skipping a device.
    ++_position;
    *item = created;
    *fetched = 1;
    return 0;
  }
  qxpalu_standin::tVector<tRecord> records;

 private:
  size_t _position = 0;
};

// Has no state of its own, so all frameworks search the same devices, whatever list they were
// opened with.
class tFramework final : public tCounted<qxsys::iFramework> {
 public:
  tResult createFilter(qxsys::iFilter** filter) noexcept override {
    if (filter == nullptr) return qxsys::kInvalidArgument;
    *filter = create<tFilter>();
    return *filter != nullptr ? 0 : qxsys::kOutOfMemory;
  }
  // Only the filter's alias selects devices; the search path is merely recorded for
  // lastSearchPath, and the mode is ignored.
  tResult findHardware(const char16_t* searchPath, int32_t, qxsys::iFilter* filter,
                       qxsys::iEnumeration** found) noexcept override {
    if (filter == nullptr || found == nullptr) return qxsys::kInvalidArgument;
    *found = nullptr;
    tState& s = state();
    s.searches.fetch_add(1);
    // Made first so that matches can be copied straight into it under one lock. From here on, each
    // exit without a result has to release it.
    tEnumeration* enumeration = create<tEnumeration>();
    if (enumeration == nullptr) return qxsys::kOutOfMemory;
    tResult injected = 0;
    bool fails = false;
    const bool shortOfMemory = qxpalu_standin::ranShort([&] {
      std::lock_guard<tPalForkMutex> lock(s.mutex);
      s.lastSearchPath = toUtf8(searchPath);
      fails = take(s.search, injected);
      // Leaves only the callback; the injected code is returned further down, after the lock is
      // gone.
      if (fails) return;
      // Requires a filter made by createFilter, since the cast does not check the type.
      const tText& alias = static_cast<tFilter*>(filter)->alias;
      for (const tRecord& record : s.devices) {
        if (record.alias == alias) enumeration->records.push_back(record);
      }
    });
    // Shortage of memory takes precedence over an injected result.
    if (shortOfMemory || fails) {
      enumeration->release();
      return shortOfMemory ? qxsys::kOutOfMemory : injected;
    }
    if (enumeration->records.empty()) {
      enumeration->release();
      return qxsys::kNothingFound;
    }
    *found = enumeration;
    return 0;
  }
};

// The one field list of a device; tRecord and qxsysapi_test::tDevice differ only in their text type.
template <class tFrom, class tTo>
void copyDevice(const tFrom& from, tTo& to) {
  // Works in both directions, for toRecord and for devices(), because both text types offer
  // c_str() and take a C string. A field added to the structs must be added here, or it is
  // silently lost.
  to.alias = from.alias.c_str();
  to.present = from.present;
  to.yields = from.yields;
  to.hasGUID = from.hasGUID;
  std::memcpy(to.guid, from.guid, sizeof to.guid);
  to.hasParts = from.hasParts;
  to.compositionFlag = from.compositionFlag;
  std::memcpy(to.parts, from.parts, sizeof to.parts);
  to.productNumber = from.productNumber;
  to.productAsLegacyProperty = from.productAsLegacyProperty;
  to.simulated = from.simulated;
  to.serialNumber = from.serialNumber.c_str();
}

tRecord toRecord(const qxsysapi_test::tDevice& device) {
  tRecord record{};
  copyDevice(device, record);
  return record;
}

}  // namespace

extern "C" qxsys::tResult qxsysInstantiateFramework3(int32_t, int32_t, int32_t, const char16_t* frameworkList,
                                                     qxsys::iFramework** framework) noexcept {
  if (framework == nullptr) return qxsys::kInvalidArgument;
  *framework = nullptr;
  uint32_t delay = 0;
  bool nullFramework = false;
  tResult injected = 0;
  bool fails = false;
  tState& s = state();
  s.instantiations.fetch_add(1);
  // Takes all settings in one locked step and releases the lock before the delay, so other threads
  // can use the API while this one sleeps.
  if (qxpalu_standin::ranShort([&] {
        std::lock_guard<tPalForkMutex> lock(s.mutex);
        s.lastFrameworkList = toUtf8(frameworkList);
        delay = s.delayMilliseconds;
        // Good for one call, and used up even when an injected failure decides that call's result.
        nullFramework = std::exchange(s.nullFramework, false);
        fails = take(s.instantiation, injected);
      })) {
    return qxsys::kOutOfMemory;
  }
  // Widened before multiplying: 5000 ms is 5000000000 ns, more than 32 bits hold.
  if (delay != 0) qxneutral::sleepFor(uint64_t{delay} * 1000000u);
  if (fails) return injected;
  if (nullFramework) return 0;
  *framework = create<tFramework>();
  return *framework != nullptr ? 0 : qxsys::kOutOfMemory;
}

namespace qxsysapi_test {

void setDevices(const std::vector<tDevice>& devices) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.devices.clear();
  for (const tDevice& device : devices) s.devices.push_back(toRecord(device));
}

// Aliases need not be unique: a search returns all devices that share one, in the order they were
// added.
void addDevice(const tDevice& device) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.devices.push_back(toRecord(device));
}

std::vector<tDevice> devices() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  std::vector<tDevice> result;
  for (const tRecord& record : s.devices) {
    tDevice device;
    copyDevice(record, device);
    result.push_back(device);
  }
  return result;
}

// Replaces an injection still pending rather than queueing behind it; `times` 0 cancels it.
void failInstantiation(qxsys::tResult result, uint32_t times) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.instantiation = tInjection{result, times};
}

void failFindHardware(qxsys::tResult result, uint32_t times) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.search = tInjection{result, times};
}

void failProperty(uint32_t property, qxsys::tResult result, uint32_t times) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // Reusing the entry keeps at most one per property, so a new call replaces what was left of the
  // old one.
  for (auto& entry : s.properties) {
    if (entry.property == property) {
      entry.injection = tInjection{result, times};
      return;
    }
  }
  s.properties.push_back(tPropertyInjection{property, tInjection{result, times}});
}

void instantiateNullFramework() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.nullFramework = true;
}

void setInstantiationDelay(uint32_t milliseconds) {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.delayMilliseconds = milliseconds;
}

// The counters and the last recorded texts survive, so a test should compare counter values before
// and after rather than expect zero.
void reset() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.devices.clear();
  s.instantiation = {};
  s.search = {};
  s.properties.clear();
  s.nullFramework = false;
  s.delayMilliseconds = 0;
}

// Three separate loads without the mutex: while other threads are at work, the values may belong
// to slightly different moments.
tCounters counters() {
  tState& s = state();
  return tCounters{s.instantiations.load(), s.searches.load(), s.liveObjects.load()};
}

// Empty before the first instantiation, and after one that passed a null list.
std::string lastFrameworkList() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return s.lastFrameworkList.c_str();
}

std::string lastSearchPath() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return s.lastSearchPath.c_str();
}

}  // namespace qxsysapi_test
