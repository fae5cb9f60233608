/*
 * Opens the system configuration API on a worker thread and uses the resulting framework to find
 * the one present device that bears an alias. start creates a single manager with its worker,
 * which leaves behind either a framework or an error status; getFramework joins that worker before
 * handing out the result, and findDevice builds on it. Code that needs both sections takes the
 * manager section before the framework section. At exit, unload detaches the manager, waits for
 * the worker and frees everything.
 */
#include "qxslid/SysAPIFrameworkMgr.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <new>

#include "Kodrel/CqxCS.h"
#include "qxerr/tFixedStatus.h"
#include "qxerr/translatorBlock.h"
#include "qxpalu/exitHandler.h"
#include "qxpalu/fork.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxsysapi/sysapi.h"

namespace qxslid {

namespace {

constexpr char kFile[] = "SysAPIFrameworkMgr";
constexpr char kTranslator[] = "mxlator_qxDMM";
constexpr char16_t kSearchPrefix[] = u"//localhost/";
// More items than this for one alias are not looked at.
constexpr uint32_t kMaximumItems = 3;

// Arguments of the API's calls.
constexpr int32_t kFrameworkVersion = 1;
constexpr int32_t kFrameworkReserved = 0;
constexpr int32_t kFrameworkMode = 2;
constexpr int32_t kSearchMode = 2;
constexpr uint32_t kPropertyAlias = 0x101D000;
constexpr uint32_t kPropertyAliasAgain = 0x101F000;
constexpr uint32_t kPropertyPresent = 0x1024000;
constexpr uint32_t kPropertyYields = 0x12000000;

// Positions reported with errors. They are fixed numbers that do not follow the text of the file,
// so moving code leaves them unchanged.
enum tLine : uint32_t {
  kLineNoManager = 60,
  kLineCreate = 70,
  kLineInstantiate = 110,
  kLineNullFramework = 115,
  kLineNoFramework = 150,
  kLineFilter = 160,
  kLineSearch = 175,
  kLineWalk = 190,
  kLineAmbiguous = 215,
};

// Guards the manager pointer and the join of its worker. Forks: held through
// gManagerForkHandlers.
Kodrel::CqxCS gManagerSection;
// Guards the framework, the time stamp and the worker's status. Forks: held
// through gFrameworkForkHandlers.
Kodrel::CqxCS gFrameworkSection;
SysAPIFrameworkMgr* gManager = nullptr;
std::atomic<uint64_t> gWorkersStarted{0};

class tSectionLock {
 public:
  // Taking the section can fail, so the result is kept: the destructor unlocks just what was
  // really taken, and callers can ask through locked().
  explicit tSectionLock(Kodrel::CqxCS& section) noexcept : _section(section), _locked(section.lock()) {}
  ~tSectionLock() {
    if (_locked) _section.unlock();
  }
  tSectionLock(const tSectionLock&) = delete;
  tSectionLock& operator=(const tSectionLock&) = delete;
  bool locked() const noexcept { return _locked; }

 private:
  Kodrel::CqxCS& _section;
  bool _locked;
};

// Every fork holds both sections: no start, lookup or unload is under way in
// a child's copy. The child's one thread cannot release a recursive mutex
// that a thread id it does not have took: it makes the sections afresh.
void holdSection(void* section) noexcept { static_cast<Kodrel::CqxCS*>(section)->lock(); }
bool tryHoldSection(void* section) noexcept { return static_cast<Kodrel::CqxCS*>(section)->tryLock(); }
void releaseSection(void* section) noexcept { static_cast<Kodrel::CqxCS*>(section)->unlock(); }
void renewSection(void* section) noexcept { static_cast<Kodrel::CqxCS*>(section)->renewAfterFork(); }
// The section is renewed before the manager pointer behind it is looked at.
void renewManagerSection(void* section) noexcept {
  renewSection(section);
  SysAPIFrameworkMgr::dropUnjoinedInChild();
}

tPalForkHandlers gManagerForkHandlers{&holdSection,         &tryHoldSection,  &releaseSection,
                                      &renewManagerSection, &gManagerSection, "device lookup manager"};
tPalForkHandlers gFrameworkForkHandlers{&holdSection,  &tryHoldSection,    &releaseSection,
                                        &renewSection, &gFrameworkSection, "device lookup framework"};
// The comma expression runs both registrations while the library's statics are initialised, the
// manager section first. The stored value is just true.
const bool gSectionsRegistered = (palRegisterForkHandlersOfThisLibrary(gManagerForkHandlers),
                                  palRegisterForkHandlersOfThisLibrary(gFrameworkForkHandlers), true);

void setSoftwareFault(qxerr::Status& status, uint32_t line) {
  if (!status.setError(qxrt::kSoftwareFault,
                       tApalSourceLocation{kFile, line, qxrt::kComponent, qxrt::kSoftwareFaultConstant}, nullptr))
    return;
  tElaborationWriter writer;
  attachTranslatorInfo(writer, kTranslator, status);
  writer.addUsageElaboration(qxrt::kSoftwareFaultConstant);
}

void setMemoryFull(qxerr::Status& status, uint32_t line) {
  status.setError(qxrt::kMemoryFull, tApalSourceLocation{kFile, line, qxrt::kComponent, qxrt::kMemoryFullConstant},
                  nullptr);
}

size_t length16(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A copy on the runtime's allocator; null when memory is short.
char16_t* concatenate(const char16_t* first, const char16_t* second) {
  // Lengths count char16_t units without the terminator. "//localhost/" has 12, so joining it with
  // a two-unit list allocates 15 units, the last one for the zero.
  size_t a = length16(first);
  size_t b = length16(second);
  auto* out = static_cast<char16_t*>(memAllocate((a + b + 1) * sizeof(char16_t)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, first, a * sizeof(char16_t));
  std::memcpy(out + a, second, b * sizeof(char16_t));
  out[a + b] = 0;
  return out;
}

template <class T>
void releaseObject(T*& object) {
  if (object != nullptr) object->release();
  object = nullptr;
}

// The item's boolean property is 1; a failed read counts as 0 and is recorded.
bool isSet(qxsys::iItem* item, uint32_t property, qxerr::Status& status) {
  int16_t value = 0;
  qxsys::tResult result = item->getBool(property, &value);
  // A missing property is an ordinary "not set" and leaves the status alone. Any other error is
  // recorded, which lets findDevice reject its result at the end even though this function just
  // returns false.
  if (result != 0 && result != qxsys::kNoSuchProperty) recordApiError(status, result, kFile, kLineWalk);
  return result == 0 && value == 1;
}

}  // namespace

void recordApiError(qxerr::Status& status, int32_t code, const char* file, uint32_t line) noexcept {
  if (!status.setCodeAt(code, tApalSourceLocation{file, line, qxrt::kComponent, nullptr}, nullptr)) return;
  tElaborationWriter writer;
  attachTranslatorInfo(writer, kTranslator, status);
  writer.addUsageElaboration("error");
}

SysAPIFrameworkMgr::SysAPIFrameworkMgr(int64_t* timeStamp, char16_t* frameworkList) noexcept
    : _timeStamp(timeStamp), _frameworkList(frameworkList) {}

SysAPIFrameworkMgr::~SysAPIFrameworkMgr() {
  // The join comes first because the worker reads _frameworkList and writes _framework; both must
  // outlive it.
  _worker.join();
  releaseObject(_framework);
  memFree(_frameworkList);
}

uint64_t SysAPIFrameworkMgr::workersStarted() noexcept { return gWorkersStarted.load(); }

void SysAPIFrameworkMgr::unload(void*) noexcept {
  SysAPIFrameworkMgr* manager;
  {
    // The pointer is cleared under the section, but the manager is destroyed after the section is
    // released, so the wait for the worker does not block other callers. They find no manager and
    // get a software fault.
    tSectionLock lock(gManagerSection);
    manager = gManager;
    gManager = nullptr;
  }
  if (manager == nullptr) return;
  // The object was built by placement new in a memAllocate block, so destruction and freeing are
  // two separate steps.
  manager->~SysAPIFrameworkMgr();
  memFree(manager);
}

void SysAPIFrameworkMgr::dropUnjoinedInChild() noexcept {
  static_cast<void>(gSectionsRegistered);
  // A forked child has the manager's memory but not its worker thread, so a join there could not
  // work. An unjoined manager is therefore abandoned without running its destructor, and the child
  // may start a new one. A joined manager stays in use.
  if (gManager != nullptr && !gManager->_joined) gManager = nullptr;
}

void SysAPIFrameworkMgr::start(int64_t* timeStamp, const char16_t* frameworkList, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  tSectionLock lock(gManagerSection);
  if (!lock.locked()) {
    setSoftwareFault(status, kLineCreate);
    return;
  }
  // A second start keeps the existing manager and ignores its own arguments.
  if (gManager != nullptr) return;
  // Appending an empty text makes a private copy, so the caller's list need not outlive this call.
  // The time stamp is kept as a pointer and must stay valid until the worker has finished.
  char16_t* list = concatenate(frameworkList, u"");
  void* block = list != nullptr ? memAllocate(sizeof(SysAPIFrameworkMgr)) : nullptr;
  if (block == nullptr) {
    memFree(list);
    setMemoryFull(status, kLineCreate);
    return;
  }
  auto* manager = new (block) SysAPIFrameworkMgr(timeStamp, list);
  tFixedStatus fixed = statusToFixedStatus(status);
  manager->_worker.startNamed(manager, fixed);
  if (fixed.code < 0) {
    // A user at the limit of processes and threads: the lookup cannot be made.
    if (fixedStatusToStatus(fixed, status)) {
      tElaborationWriter items = initElaborationWithTranslator(kTranslator, status);
      addSetupItems(items, "Worker thread", "the thread that opens the system configuration API",
                    "no thread could be started",
                    "raise this user's limit of processes and threads (ulimit -u) or end some of them, then open "
                    "again");
    }
    manager->~SysAPIFrameworkMgr();
    memFree(manager);
    return;
  }
  gWorkersStarted.fetch_add(1);
  // The worker must not outlive the library that runs it.
  if (palRegisterExitHandler(&SysAPIFrameworkMgr::unload, nullptr) != 0) {
    // The worker is already running here, so the destructor waits for it to end before the block
    // is freed.
    manager->~SysAPIFrameworkMgr();
    memFree(manager);
    setSoftwareFault(status, kLineCreate);
    return;
  }
  // Published last, so other callers see a manager only once its worker has started and its exit
  // handler is registered.
  gManager = manager;
}

void SysAPIFrameworkMgr::run() { instantiateFramework(); }

void SysAPIFrameworkMgr::instantiateFramework() noexcept {
  qxerr::Status status;
  qxsys::iFramework* framework = nullptr;
  qxsys::tResult result =
      qxsysInstantiateFramework3(kFrameworkVersion, kFrameworkReserved, kFrameworkMode, _frameworkList, &framework);
  if (result != 0) {
    recordApiError(status, result, kFile, kLineInstantiate);
  } else if (framework == nullptr) {
    setSoftwareFault(status, kLineNullFramework);
  }
  // The API call above ran without the section, which is held just for handing over the result.
  // The worker must not take the manager section: getFramework holds that one while joining it.
  tSectionLock lock(gFrameworkSection);
  // Stored on success and failure alike, because getFramework merges this status into that of each
  // caller.
  _status.assign(status);
  if (status.isError()) {
    releaseObject(framework);
    return;
  }
  if (_timeStamp != nullptr) *_timeStamp = static_cast<int64_t>(std::time(nullptr));
  releaseObject(_framework);
  _framework = framework;
}

qxsys::iFramework* SysAPIFrameworkMgr::getFramework(qxerr::Status& status) noexcept {
  if (status.isError()) return nullptr;
  tSectionLock lock(gManagerSection);
  if (!lock.locked() || gManager == nullptr) {
    setSoftwareFault(status, kLineNoManager);
    return nullptr;
  }
  // The first caller waits for the worker while holding the manager section; callers arriving
  // meanwhile queue on the section and then find _joined set, so the thread is joined here once.
  if (!gManager->_joined) {
    gManager->_worker.join();
    gManager->_joined = true;
  }
  tSectionLock frameworkLock(gFrameworkSection);
  status.mergeFrom(gManager->_status, nullptr);
  // The manager keeps its own reference and releases it in its destructor, so callers must not
  // release this pointer.
  return gManager->_framework;
}

// On 0, the caller receives the item with its reference and has to release it. On any other
// return, the object is null.
int32_t SysAPIFrameworkMgr::findDevice(const char16_t* name, qxsys::iItem** object, qxerr::Status& status) noexcept {
  *object = nullptr;
  if (status.isError()) return status.code;
  qxsys::iFramework* framework = getFramework(status);
  if (status.isError()) return status.code;
  if (framework == nullptr) {
    setSoftwareFault(status, kLineNoFramework);
    return status.code;
  }
  qxsys::iFilter* filter = nullptr;
  qxsys::tResult result = framework->createFilter(&filter);
  // Both alias properties get the same name. The first failing call skips the rest, so its code is
  // the one recorded.
  if (result == 0) result = filter->setString(kPropertyAlias, name);
  if (result == 0) result = filter->setString(kPropertyAliasAgain, name);
  if (result != 0) {
    recordApiError(status, result, kFile, kLineFilter);
    releaseObject(filter);
    return result;
  }
  char16_t* searchPath = nullptr;
  {
    tSectionLock lock(gManagerSection);
    searchPath = concatenate(kSearchPrefix, gManager != nullptr ? gManager->_frameworkList : u"");
  }
  if (searchPath == nullptr) {
    releaseObject(filter);
    setMemoryFull(status, kLineSearch);
    return status.code;
  }
  qxsys::iEnumeration* found = nullptr;
  result = framework->findHardware(searchPath, kSearchMode, filter, &found);
  memFree(searchPath);
  releaseObject(filter);
  // Finding nothing is returned as a plain code without an error being recorded, unlike the
  // failures below.
  if (result == qxsys::kNothingFound) return result;
  if (result != 0 || found == nullptr) {
    // Success without an enumeration is given an error code, so 0 is never returned without an
    // object.
    if (result == 0) result = kAmbiguousDevice;
    recordApiError(status, result, kFile, kLineSearch);
    releaseObject(found);
    return result;
  }

  qxsys::iItem* candidate = nullptr;
  uint32_t examined = 0;
  for (;;) {
    qxsys::iItem* item = nullptr;
    uint32_t fetched = 0;
    qxsys::tResult next = found->next(1, &item, &fetched);
    if (next == qxsys::kNothingFound || (next == 0 && fetched == 0)) break;
    if (next != 0) {
      result = next;
      break;
    }
    // Items are counted before the presence test, so absent ones use up the limit too: the fourth
    // item ends the search as ambiguous.
    if (++examined > kMaximumItems) {
      releaseObject(item);
      result = kAmbiguousDevice;
      break;
    }
    if (!isSet(item, kPropertyPresent, status)) {
      releaseObject(item);
      continue;
    }
    if (candidate == nullptr) {
      candidate = item;
      continue;
    }
    // Two present items compete, and one whose kPropertyYields is set gives way. If just the
    // candidate yields, the new item replaces it; if just the new item yields, the candidate
    // stays; if neither does, the alias is ambiguous. If both yield, both are released and a third
    // item can still be chosen. The test below relies on releaseObject setting the candidate to
    // null.
    if (isSet(candidate, kPropertyYields, status)) releaseObject(candidate);
    if (isSet(item, kPropertyYields, status)) {
      releaseObject(item);
      continue;
    }
    if (candidate != nullptr) {
      releaseObject(item);
      result = kAmbiguousDevice;
      break;
    }
    candidate = item;
  }
  releaseObject(found);
  // Items were listed but none was left, being absent or having yielded to each other.
  if (result == 0 && candidate == nullptr) result = kAmbiguousDevice;
  // An error recorded while reading a property also lands here with result 0; the candidate is
  // then released and the status code returned.
  if (result != 0 || status.isError()) {
    if (result != 0) recordApiError(status, result, kFile, kLineAmbiguous);
    releaseObject(candidate);
    return result != 0 ? result : status.code;
  }
  *object = candidate;
  return 0;
}

}  // namespace qxslid
