// Objects created through storage writers, the class catalogue, the
// signal-conditioning chassis and the store's injected failures.
#include <atomic>
#include <cwchar>
#include <mutex>

#include "qxmhwcf/storageSession.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmhwcf/testing.h"
#include "qxpalu/fork.h"
#include "table.h"

namespace nQXMHWCF100 {

namespace {

constexpr char kComponent[] = "qxmhwcfu";
constexpr char kFile[] = "tStorageSession";
constexpr int32_t kMemoryFull = -50352;

using qxmhwcf_test::tStoreOperation;

// One class per model, in the order of the models' product numbers.
constexpr qxmhwcf_test::tCatalogueEntry kCatalogue[] = {
    {9376, 14801},  {11712, 14802}, {11728, 14803}, {28886, 14804},
    {28938, 14805}, {29348, 14806}, {29492, 14807}, {29527, 14808},
};

// A failure armed by a test: the next `times` calls of the operation answer `code`. With times at
// 0 nothing is armed.
struct tInjection {
  int32_t code = 0;
  uint32_t times = 0;
};

// The mutex guards failures and chassis. The two counters are atomic and are used without it.
struct tObjectState {
  // Never held together with the table's.
  tPalForkMutex mutex{"store objects"};
  // Indexed by the value of tStoreOperation; kCount gives the size, so a new operation must be
  // added before it.
  tInjection failures[static_cast<int>(tStoreOperation::kCount)];
  qxpalu_standin::tVector<qxmhwcf_test::tChassis> chassis;
  std::atomic<uint64_t> names{0};
  std::atomic<uint64_t> saves{0};
};

// The state is created once and reached through a static pointer, so no destructor runs for it at
// process exit.
tObjectState& objects() {
  static tObjectState* s = qxpalu_standin::createImmortal<tObjectState>();
  return *s;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (objects(), detail::tableMutex(), true);

// Takes an armed failure and puts it in the status; callers return at once on true. The line is
// the caller's __LINE__, so the status tells which operation failed and not this helper.
// Operations call it before they lock the table, which keeps the two mutexes from being held
// together.
bool fails(tStoreOperation operation, nQXMDBG100::tStatus2& status, int line) {
  int32_t code = detail::takeStoreFailure(static_cast<int>(operation));
  if (code == 0) return false;
  status.setCode(code, kComponent, kFile, line);
  return true;
}

// The object's entry, or kUnknownDevice. Callers hold the table mutex.
detail::tEntry* entryOf(const tSSGUID& object, nQXMDBG100::tStatus2& status, int line) {
  // The pointer leads into the table and holds only while the caller keeps the table mutex, since
  // adding or erasing entries can move them.
  detail::tEntry* entry = detail::findByGUID(nQXORB100::tGUID::fromBytes(object.bytes));
  if (entry == nullptr) status.setCode(kUnknownDevice, kComponent, kFile, line);
  return entry;
}

// Narrows a name byte by byte; the generated and test names are ASCII.
bool assignName(qxpalu_standin::tText& out, const wchar_t* name) {
  out.clear();
  for (; *name != L'\0'; ++name) {
    // wchar_t is signed on some platforms, so the lower bound is tested too.
    if (*name < 0 || *name > 0x7F) return false;
    out.push_back(static_cast<char>(*name));
  }
  return true;
}

// Compares character by character, without the locale conversion of nameMatches in store.cpp. Both
// lengths must agree: for a stored "Dev1", L"Dev10" fails when i reaches 4, the stored size, and
// L"Dev" fails because the loop ends with i at 3.
bool nameEquals(const qxpalu_standin::tText& stored, const wchar_t* name) {
  size_t i = 0;
  for (; name[i] != L'\0'; ++i) {
    // The cast to unsigned char keeps a byte above 0x7F from turning into a negative number that
    // would match no character.
    if (i == stored.size() || static_cast<unsigned char>(stored[i]) != static_cast<uint32_t>(name[i])) return false;
  }
  return i == stored.size();
}

}  // namespace

namespace detail {

// Returns the armed code and uses up one of its calls, or returns 0 when none is armed. After
// failStoreOperation(kSave, -5, 2) two calls return -5 and the third returns 0. The index is not
// checked, so it must be a tStoreOperation value below kCount.
int32_t takeStoreFailure(int operation) noexcept {
  tObjectState& s = objects();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  tInjection& injection = s.failures[operation];
  if (injection.times == 0) return 0;
  --injection.times;
  return injection.code;
}

}  // namespace detail

uint32_t tKVELConfiguration::getSavedKVELChassis(uint32_t* chassis, uint32_t capacity,
                                                 nQXMDBG100::tStatus2& status) const noexcept {
  if (status.isFatal()) return 0;
  tObjectState& s = objects();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  uint32_t count = 0;
  for (const auto& c : s.chassis) {
    // Counting goes on after the buffer is full, so the caller learns the size it needs. With
    // three chassis and a capacity of 2, two numbers are written and 3 is returned; a null buffer
    // only counts.
    if (count < capacity && chassis != nullptr) chassis[count] = c.number;
    ++count;
  }
  return count;
}

void tKVELConfiguration::getChassisCommunicator(uint32_t chassis, nQXORB100::tGUID& communicator,
                                                nQXMDBG100::tStatus2& status) const noexcept {
  if (status.isFatal()) return;
  tObjectState& s = objects();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  for (const auto& c : s.chassis) {
    if (c.number == chassis) {
      communicator = c.communicator;
      return;
    }
  }
  // The communicator is left as it was when the chassis is unknown.
  status.setCode(kUnknownDevice, kComponent, "tKVELConfiguration", __LINE__);
}

int32_t tKVELConfiguration::getKVELCommMode(uint32_t chassis, nQXMDBG100::tStatus2& status) const noexcept {
  if (status.isFatal()) return 0;
  tObjectState& s = objects();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  for (const auto& c : s.chassis) {
    if (c.number == chassis) return c.commMode;
  }
  status.setCode(kUnknownDevice, kComponent, "tKVELConfiguration", __LINE__);
  // 0 is also a valid mode, so callers must look at the status to tell an unknown chassis from
  // mode 0.
  return 0;
}

}  // namespace nQXMHWCF100

namespace nQXMS100 {

using nQXMHWCF100::fails;
using nQXMHWCF100::detail::tableMutex;
using qxmhwcf_test::tStoreOperation;

void tStorageSessionReaderWithLock::getAttributeWideText(const tSSGUID& object, uint32_t attribute,
                                                         nQXORB100::tWString& value,
                                                         nQXMDBG100::tStatus2& status) const noexcept {
  if (status.isFatal()) return;
  if (!_locked) {
    status.setCode(kInvalidSession, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  if (fails(tStoreOperation::kGetAttributeWideText, status, __LINE__)) return;
  if (attribute != kAttrDeviceName) {
    status.setCode(kUnknownAttribute, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  // The name is collected in a local string first, so the caller's value is not touched until the
  // whole name has been read and the table mutex released.
  nQXORB100::tWString name;
  bool stored = true;
  {
    std::lock_guard<tPalForkMutex> lock(tableMutex());
    const nQXMHWCF100::detail::tEntry* entry = nQXMHWCF100::entryOf(object, status, __LINE__);
    if (entry == nullptr) return;
    // Names are stored narrow, one byte per character (assignName).
    for (size_t i = 0; i < entry->name.size() && stored; ++i) {
      // Widening through unsigned char keeps bytes above 0x7F positive. A push_back that fails
      // ends the loop through `stored` and is reported as kMemoryFull below.
      stored = name.push_back(static_cast<wchar_t>(static_cast<unsigned char>(entry->name[i])));
    }
  }
  if (!stored || !value.assign(name.data(), name.size())) {
    status.setCode(nQXMHWCF100::kMemoryFull, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
  }
}

bool tStorageSessionReaderWithLock::getObjectGUIDFromName(uint32_t classId, const wchar_t* name, tSSGUID& object,
                                                          nQXMDBG100::tStatus2& status) const noexcept {
  if (status.isFatal()) return false;
  if (!_locked) {
    status.setCode(kInvalidSession, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return false;
  }
  if (fails(tStoreOperation::kGetObjectGUIDFromName, status, __LINE__)) return false;
  // A class other than kClassDeviceNames or a null name skips the search and ends in kUnknownName,
  // just like a name no entry has. If several entries share the name, the first in table order is
  // returned.
  if (classId == kClassDeviceNames && name != nullptr) {
    std::lock_guard<tPalForkMutex> lock(tableMutex());
    for (const auto& e : nQXMHWCF100::detail::table()) {
      if (nQXMHWCF100::nameEquals(e.name, name)) {
        object = tSSGUID::fromBytes(e.guid.getBytes());
        return true;
      }
    }
  }
  status.setCode(kUnknownName, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
  return false;
}

// Removes whichever entry has the identity, whether a writer created it or addDevice put it there.
void tStorageSessionWriterWithLock::deleteObject(const tSSGUID& object, uint32_t,
                                                 nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (!_locked) {
    status.setCode(kInvalidSession, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  if (fails(tStoreOperation::kDeleteObject, status, __LINE__)) return;
  const nQXORB100::tGUID guid = nQXORB100::tGUID::fromBytes(object.bytes);
  bool removed = false;
  {
    std::lock_guard<tPalForkMutex> lock(tableMutex());
    auto& entries = nQXMHWCF100::detail::table();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->guid == guid) {
        entries.erase(it);
        removed = true;
        break;
      }
    }
  }
  if (!removed) {
    status.setCode(nQXMHWCF100::kUnknownDevice, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  // The listeners are told only after the table mutex is released, because they run under a lock
  // of their own and may need the table themselves.
  nQXMHWCF100::detail::tellRemoved(guid);
}

void tStorageSessionWriterWithLock::setSimulation(const tSSGUID& object, uint32_t value,
                                                  nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (!_locked) {
    status.setCode(kInvalidSession, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  if (fails(tStoreOperation::kSetSimulation, status, __LINE__)) return;
  std::lock_guard<tPalForkMutex> lock(tableMutex());
  // entryOf has already set kUnknownDevice when there is no entry, so nothing more is reported
  // here.
  if (auto* entry = nQXMHWCF100::entryOf(object, status, __LINE__)) entry->simulationFlag = value != 0;
}

void tStorageSessionWriterWithLock::setName(const tSSGUID& object, const wchar_t* name, uint32_t,
                                            nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (!_locked) {
    status.setCode(kInvalidSession, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  if (fails(tStoreOperation::kSetName, status, __LINE__)) return;
  std::lock_guard<tPalForkMutex> lock(tableMutex());
  nQXMHWCF100::detail::tEntry* entry = nQXMHWCF100::entryOf(object, status, __LINE__);
  if (entry == nullptr) return;
  bool assigned = false;
  // `assigned` stays false for a null name and for one with a character outside ASCII; both end in
  // kInvalidArgument. Running short of memory is told apart by the result of ranShort and gives
  // kMemoryFull.
  if (name != nullptr && qxpalu_standin::ranShort([&] { assigned = nQXMHWCF100::assignName(entry->name, name); })) {
    status.setCode(nQXMHWCF100::kMemoryFull, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
  } else if (!assigned) {
    status.setCode(kInvalidArgument, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
  }
}

// The other writer operations change the table at once, so there is nothing to write out here. A
// save only counts, and an injected failure is not counted.
void tStorageSessionWriterWithLock::save(nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (!_locked) {
    status.setCode(kInvalidSession, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  if (fails(tStoreOperation::kSave, status, __LINE__)) return;
  nQXMHWCF100::objects().saves.fetch_add(1);
}

namespace nStorageSessionMultiClass {

// Adds an entry with a new identity for the model of that class and returns the identity. The
// entry starts without a name and without simulation; setName and setIVISimulation fill these in
// later. On an error the returned identity is the empty `created`.
tSSGUID createProduct(tStorageSessionWriterWithLock& writer, uint32_t classId, uint32_t,
                      nQXMDBG100::tStatus2& status) noexcept {
  tSSGUID created{};
  if (status.isFatal()) return created;
  if (!writer.holdsLock()) {
    status.setCode(kInvalidSession, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return created;
  }
  if (fails(tStoreOperation::kCreateProduct, status, __LINE__)) return created;
  // 0 stands for a class that is not found, so no catalogue entry may have product number 0. Class
  // 14803, for example, gives 11728.
  uint32_t productNumber = 0;
  for (const auto& entry : nQXMHWCF100::kCatalogue) {
    if (entry.classId == classId) productNumber = entry.productNumber;
  }
  if (productNumber == 0) {
    status.setCode(kInvalidArgument, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return created;
  }
  nQXORB100::tGUID guid = nQXORB100::tGUID::createNew(0);
  std::lock_guard<tPalForkMutex> lock(tableMutex());
  if (qxpalu_standin::ranShort([&] {
        // The last value sets the `created` mark, which liveCreatedObjects counts.
        nQXMHWCF100::detail::table().push_back(
            nQXMHWCF100::detail::tEntry{guid, qxpalu_standin::tText(), productNumber, false, false, true});
      })) {
    status.setCode(nQXMHWCF100::kMemoryFull, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return created;
  }
  return tSSGUID::fromBytes(guid.getBytes());
}

// Only writes a name into the caller's buffer; no entry changes until the caller passes it to
// setName.
void generateDefaultNameForIVISimulation(tStorageSessionWriterWithLock& writer, uint32_t, wchar_t* name,
                                         uint32_t capacity, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (!writer.holdsLock()) {
    status.setCode(kInvalidSession, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  if (fails(tStoreOperation::kGenerateName, status, __LINE__)) return;
  // fetch_add returns the value before the addition, so the first name is IVISimDMM1. A number is
  // used up even when the buffer turns out too small, and the next call goes on from there.
  uint64_t number = nQXMHWCF100::objects().names.fetch_add(1) + 1;
  wchar_t text[64];
  int length = std::swprintf(text, 64, L"IVISimDMM%llu", static_cast<unsigned long long>(number));
  // The length leaves out the terminator, hence >=: the 10 characters of IVISimDMM1 need a
  // capacity of 11, and 10 is refused.
  if (name == nullptr || length < 0 || static_cast<uint32_t>(length) >= capacity) {
    status.setCode(kInvalidArgument, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  std::wmemcpy(name, text, static_cast<size_t>(length) + 1);
}

}  // namespace nStorageSessionMultiClass

namespace nStorageSessionModularInstr {

// Sets the entry's `simulated` mark, which findDevice reports. This is separate from the
// simulationFlag that setSimulation sets.
void setIVISimulation(tStorageSessionWriterWithLock& writer, const tSSGUID& object, uint32_t value,
                      nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (!writer.holdsLock()) {
    status.setCode(kInvalidSession, nQXMHWCF100::kComponent, nQXMHWCF100::kFile, __LINE__);
    return;
  }
  if (fails(tStoreOperation::kSetIVISimulation, status, __LINE__)) return;
  std::lock_guard<tPalForkMutex> lock(tableMutex());
  if (auto* entry = nQXMHWCF100::entryOf(object, status, __LINE__)) entry->simulated = value != 0;
}

}  // namespace nStorageSessionModularInstr

// Needs no session and no lock, as the catalogue is constant. A product number without a class
// returns false and leaves both the status and classId alone, so callers must check the result as
// well as the status.
bool tCapabilitiesAccessor::getClassIDFromProductNumber(const tURL&, uint32_t productNumber, uint32_t& classId,
                                                        nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return false;
  if (fails(tStoreOperation::kGetClassID, status, __LINE__)) return false;
  for (const auto& entry : nQXMHWCF100::kCatalogue) {
    if (entry.productNumber == productNumber) {
      classId = entry.classId;
      return true;
    }
  }
  return false;
}

}  // namespace nQXMS100

namespace qxmhwcf_test {

// An entry stops counting when it is removed, and also when addDevice replaces it, since the
// replacement is not marked as created.
int liveCreatedObjects() {
  std::lock_guard<tPalForkMutex> lock(nQXMHWCF100::detail::tableMutex());
  int count = 0;
  for (const auto& e : nQXMHWCF100::detail::table()) count += e.created ? 1 : 0;
  return count;
}

uint64_t saves() { return nQXMHWCF100::objects().saves.load(); }

void failStoreOperation(tStoreOperation operation, int32_t code, uint32_t times) {
  auto& s = nQXMHWCF100::objects();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // Replaces what was armed for this operation and does not add to it; times 0 disarms it.
  s.failures[static_cast<int>(operation)] = nQXMHWCF100::tInjection{code, times};
}

void clearStoreFailures() {
  auto& s = nQXMHWCF100::objects();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  for (auto& f : s.failures) f = nQXMHWCF100::tInjection{};
}

std::vector<tCatalogueEntry> catalogue() {
  return std::vector<tCatalogueEntry>(std::begin(nQXMHWCF100::kCatalogue), std::end(nQXMHWCF100::kCatalogue));
}

void setKVELChassis(const std::vector<tChassis>& chassis) {
  auto& s = nQXMHWCF100::objects();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // Replaces the whole list, so an empty vector removes the saved chassis.
  s.chassis.assign(chassis.begin(), chassis.end());
}

}  // namespace qxmhwcf_test
