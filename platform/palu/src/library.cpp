/*
 * Loads shared libraries by locator and shares one counted record among the loads that resolve to
 * the same path. libLoad turns a locator into a file in the search path and opens it with the
 * dynamic loader; getFunctionPointer looks symbols up in it, and libUnload closes it when the last
 * reference goes. Load and unload take the load lock first and the state's mutex second. The fork
 * handlers also begin with the load lock, then take the locks in gForkList, and release in the
 * opposite order. The qxpalu_test functions script failures, replace the search path and read the
 * counters under the same mutex.
 */
#include "qxpalu/library.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "qxpalu/fork.h"
#include "qxpalu/memory.h"
#include "qxpalu/standin.h"
#include "qxpalu/testing.h"

#ifndef QXPALU_LIBRARY_DIRS
#define QXPALU_LIBRARY_DIRS ""
#endif
#ifndef QXPALU_BUILD_DIR
#define QXPALU_BUILD_DIR ""
#endif

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* module) noexcept;

namespace {

constexpr char kLocatorPrefix[] = "palltp://localhost/";
// The array's size counts the closing null, so one is taken off: 20 bytes give a prefix of 19
// characters.
constexpr size_t kLocatorPrefixLength = sizeof kLocatorPrefix - 1;
constexpr size_t kMaximumBaseName = 255;

// Follows the status rule of the platform layer: the first error stays, and a warning gives way
// only to an error. With 50202 in the status, -52000 replaces it, while a second warning is
// dropped. A null status is allowed and loses the code.
void setStatus(int32_t* status, int32_t code) {
  if (status == nullptr || code == 0) return;
  if (*status == 0 || (code < 0 && *status > 0)) *status = code;
}

// Spelled out as ranges so the locale has no say. Slashes and dots are refused, which keeps a
// locator from naming a file outside the searched directories.
bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The base name of a well-formed locator, else null.
const char* baseNameOf(const char* locator) {
  if (locator == nullptr || std::strncmp(locator, kLocatorPrefix, kLocatorPrefixLength) != 0) return nullptr;
  // The result points into the locator itself, so it lives no longer than the caller's string.
  const char* name = locator + kLocatorPrefixLength;
  size_t length = 0;
  for (; name[length] != '\0'; ++length) {
    // The limit is tested only when a further character exists: a name of 255 characters ends at
    // index 255 and passes, one of 256 still has a character there and is refused.
    if (!isNameCharacter(name[length]) || length == kMaximumBaseName) return nullptr;
  }
  return length == 0 ? nullptr : name;
}

// One open library, shared by its loads. The references field is guarded by the loader state's
// mutex; the texts do not change after construction, and the handle is set once, before load
// returns the object, so both are read without the lock.
class tLoadedLibrary final : public iLib {
 public:
  // Throws std::bad_alloc when memory is short; the library is opened after.
  tLoadedLibrary(const char* locator, const char* baseName, const qxpalu_standin::tText& path)
      : _locator(locator), _baseName(baseName), _path(path) {}
  // Does not close the handle. libUnload calls dlclose itself before it destroys the record, and a
  // record whose open failed has nothing to close.
  ~tLoadedLibrary() = default;

  const char* getLocator() const noexcept override { return _locator.c_str(); }
  const char* getPath() const noexcept override { return _path.c_str(); }
  uint32_t getReferenceCount() const noexcept override;
  const char* getBaseName() const noexcept override { return _baseName.c_str(); }
  void* getFunctionPointer(const char* name, int32_t* status) noexcept override;

  void* handle() const { return _handle; }
  void setHandle(void* handle) { _handle = handle; }
  // Starts at one for the load that creates the record; each later load of the same path adds one.
  uint32_t references = 1;

 private:
  qxpalu_standin::tText _locator;
  qxpalu_standin::tText _baseName;
  qxpalu_standin::tText _path;
  void* _handle = nullptr;
};

// What the loader knows, shared by all threads. The mutex guards the plain members; the counters
// are atomic because lookups is raised without the lock.
struct tLoaderState {
  tPalForkMutex mutex{"library loader"};
  qxpalu_standin::tVector<qxpalu_standin::tText> searchPath;
  // Tells a path that was set to no directories from one not worked out yet.
  bool searchPathSet = false;
  qxpalu_standin::tVector<tLoadedLibrary*> libraries;
  std::atomic<uint64_t> loads{0};
  std::atomic<uint64_t> failedLoads{0};
  std::atomic<uint64_t> unloads{0};
  std::atomic<uint64_t> fileOpens{0};
  std::atomic<uint64_t> fileCloses{0};
  std::atomic<uint64_t> lookups{0};
  // Scripted failures for tests: the code to report and how many more calls get it.
  int32_t loadFailure = 0;
  uint32_t loadFailures = 0;
  int32_t lookupFailure = 0;
  uint32_t lookupFailures = 0;
};

tLoaderState& state() {
  // The static is only a pointer, so leaving the process runs no destructor on the state through
  // it, and calls made during exit still find it.
  static tLoaderState* s = qxpalu_standin::createImmortal<tLoaderState>();
  return *s;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (state(), true);

// The load lock: a plain mutex and the depth of the calling thread's hold, so
// that a forked child's one thread releases what it took before the fork.
// Forks: every fork takes it first (beforeFork).
constinit std::mutex gLoads;
thread_local unsigned tLoadsHeld = 0;

// Holds the load lock for a scope.
class tLoadHold {
 public:
  tLoadHold() noexcept { libLockLoads(); }
  ~tLoadHold() { libUnlockLoads(); }
  tLoadHold(const tLoadHold&) = delete;
  tLoadHold& operator=(const tLoadHold&) = delete;
};

// The locks every fork holds (qxpalu/fork.h).
constinit qxneutral::tForkList gForkList;

constexpr char kLoadLockName[] = "load lock";

// A thread that already holds the load lock, for example one that forks while inside a load, only
// deepens its hold and cannot block on itself. The try_lock comes first so that the observer hears
// of the wait only when another thread has the lock.
void beforeFork() noexcept {
  if (tLoadsHeld++ == 0 && !gLoads.try_lock()) {
    gForkList.observe(kLoadLockName);
    gLoads.lock();
  }
  gForkList.holdAll();
}

// The list's locks go before the load lock, the reverse of how beforeFork took them.
void afterForkInParent() noexcept {
  gForkList.releaseInParent();
  libUnlockLoads();
}

// The child's only thread is a copy of the one that forked, its tLoadsHeld included, so the depth
// counted in beforeFork is still right here.
void afterForkInChild() noexcept {
  gForkList.releaseInChild();
  libUnlockLoads();
}

// Registered when the library loads, before any library that registers here.
const int gForkHandlers = pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);

// The records of static storage leave the list when their library unloads.
void unregisterAtUnload(void* handlers) { palUnregisterForkHandlers(*static_cast<tPalForkHandlers*>(handlers)); }

// The real path of a file or directory, "" when it has none. The C
// library's block goes also when the copy cannot be made.
qxpalu_standin::tText realPathOf(const char* path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path, nullptr), &std::free);
  if (real == nullptr) return {};
  return qxpalu_standin::tText(real.get());
}

// The directory this library was loaded from, "" when it cannot be told.
qxpalu_standin::tText ownDirectory() {
  Dl_info info{};
  // The address of a function defined here makes dladdr report the file that holds this code. The
  // name it gives may be relative or a symbolic link, hence the real path.
  if (dladdr(reinterpret_cast<void*>(&libLoad), &info) == 0 || info.dli_fname == nullptr) return {};
  qxpalu_standin::tText path = realPathOf(info.dli_fname);
  size_t slash = path.rfind('/');
  // "/opt/x/libq.so" gives "/opt/x"; a path without a slash gives "".
  return slash == qxpalu_standin::tText::npos ? qxpalu_standin::tText() : path.substr(0, slash);
}

// Until a test replaces them: in the build tree the configured directories,
// ':'-separated; installed, the directory the loader lies in, where the
// family drivers are installed beside it. Made whole or not at all (memory
// short: std::bad_alloc, and the next call makes it again).
const qxpalu_standin::tVector<qxpalu_standin::tText>& searchPath(tLoaderState& s) {
  // The caller must hold the state's mutex, and the reference is good only while it does, since a
  // test may replace the vector.
  if (!s.searchPathSet) {
    qxpalu_standin::tVector<qxpalu_standin::tText> made;
    qxpalu_standin::tText own = ownDirectory();
    // Both sides are real paths, so a link to the build directory still compares equal. A
    // directory that cannot be told also falls back to the configured list.
    if (!own.empty() && own != realPathOf(QXPALU_BUILD_DIR)) {
      made.push_back(own);
    } else {
      const char* text = QXPALU_LIBRARY_DIRS;
      while (*text != '\0') {
        const char* end = std::strchr(text, ':');
        if (end == nullptr) end = text + std::strlen(text);
        // Empty pieces are skipped: "/a::/b" gives "/a" and "/b".
        if (end != text) made.emplace_back(text, end);
        text = *end == ':' ? end + 1 : end;
      }
    }
    // The swap cannot run short of memory, so the flag is set only once the whole list is in
    // place.
    s.searchPath.swap(made);
    s.searchPathSet = true;
  }
  return s.searchPath;
}

// The text of the thread's last failed load.
thread_local char tLastFailure[512] = "";

// Passing the text as an argument keeps a percent sign in a path from being read as a format.
// Longer texts are cut to 511 characters.
void noteFailure(const char* text) { std::snprintf(tLastFailure, sizeof tLastFailure, "%s", text); }

// Takes one scripted failure, if any.
int32_t takeFailure(int32_t& code, uint32_t& times) {
  if (times == 0) return 0;
  --times;
  return code;
}

uint32_t tLoadedLibrary::getReferenceCount() const noexcept {
  tLoaderState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return references;
}

// dlsym runs without the state's mutex, so the caller must keep its reference to the library until
// the call returns. A scripted failure is used up before the name is checked, and a symbol whose
// address is null counts as not found.
void* tLoadedLibrary::getFunctionPointer(const char* name, int32_t* status) noexcept {
  if (status != nullptr && *status < 0) return nullptr;
  tLoaderState& s = state();
  s.lookups.fetch_add(1);
  int32_t failure;
  {
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    failure = takeFailure(s.lookupFailure, s.lookupFailures);
  }
  if (failure != 0) {
    setStatus(status, failure);
    return nullptr;
  }
  if (name == nullptr) {
    setStatus(status, kLibInvalidParameter);
    return nullptr;
  }
  void* symbol = dlsym(_handle, name);
  if (symbol == nullptr) setStatus(status, kLibNotFound);
  return symbol;
}

// libLoad's work; throws std::bad_alloc when the loader's records cannot
// grow, before any library is opened.
iLib* load(const iLib::tParamLoad& param, int32_t* status) {
  tLoaderState& s = state();
  // Taken before the state's mutex, in the order a fork uses; the opposite order could leave a
  // load and a fork waiting for each other.
  tLoadHold loads;
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // Taken whatever the parameters are, so a malformed locator uses up a scripted failure too and
  // reports the scripted code.
  int32_t failure = takeFailure(s.loadFailure, s.loadFailures);
  const char* baseName = param.kind == kLibLoadByLocator ? baseNameOf(param.locator) : nullptr;
  if (failure != 0) noteFailure("the load was made to fail");
  if (failure == 0 && baseName == nullptr) {
    failure = kLibInvalidParameter;
    noteFailure(
        (qxpalu_standin::tText("not a locator: \"") + (param.locator != nullptr ? param.locator : "(null)") + "\"")
            .c_str());
  }
  qxpalu_standin::tText path;
  if (failure == 0) {
    // Assumed until a directory has the file. The first one that does ends the search, so if that
    // file cannot be opened, later directories are not tried.
    failure = kLibNotFound;
    qxpalu_standin::tText searched;
    for (const auto& directory : searchPath(s)) {
      qxpalu_standin::tText candidate = directory + "/lib" + baseName + ".so";
      if (access(candidate.c_str(), F_OK) == 0) {
        path = candidate;
        failure = 0;
        break;
      }
      if (!searched.empty()) searched = searched + ":";
      searched = searched + directory.c_str();
    }
    if (failure != 0) {
      noteFailure((qxpalu_standin::tText("lib") + baseName +
                   ".so is in none of the directories searched: " + (searched.empty() ? "(none)" : searched.c_str()))
                      .c_str());
    }
  }
  if (failure == 0) {
    // Records are matched by path, not by locator. A repeated load returns the same object without
    // calling dlopen, so loads grows while fileOpens does not.
    for (tLoadedLibrary* library : s.libraries) {
      if (std::strcmp(library->getPath(), path.c_str()) == 0) {
        ++library->references;
        s.loads.fetch_add(1);
        return library;
      }
    }
    // The library's record and its place in the list first: nothing can
    // fail once the library is open.
    s.libraries.reserve(s.libraries.size() + 1);
    void* block = _memNewUsingCRT(sizeof(tLoadedLibrary), 0, nullptr);
    tLoadedLibrary* library = nullptr;
    if (block == nullptr) {
      failure = kLibMemoryFull;
      noteFailure("no memory for the library object");
    } else {
      try {
        library = new (block) tLoadedLibrary(param.locator, baseName, path);
      } catch (...) {
        // Placement new does not give the block back when the constructor throws, so it is
        // released here before libLoad turns the exception into a status.
        _memDelete(block);
        throw;
      }
    }
    if (failure == 0) {
      // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
      // keeps the library's symbols from resolving references in libraries loaded later.
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        // Read at once, because a later call into the dynamic loader may replace the message.
        const char* message = dlerror();
        noteFailure(message != nullptr ? message : "the dynamic loader refused the file");
        library->~tLoadedLibrary();
        _memDelete(block);
        failure = kLibLoadFailed;
      } else {
        s.fileOpens.fetch_add(1);
        s.loads.fetch_add(1);
        library->setHandle(handle);
        s.libraries.push_back(library);
        return library;
      }
    }
  }
  s.failedLoads.fetch_add(1);
  setStatus(status, failure);
  return nullptr;
}

}  // namespace

// On an error status nothing is tried, and the thread's failure text stays as it was.
iLib* libLoad(const iLib::tParamLoad& param, int32_t* status) noexcept {
  if (status != nullptr && *status < 0) return nullptr;
  try {
    return load(param, status);
  } catch (const std::bad_alloc&) {
    noteFailure("no memory for the loader's records");
    setStatus(status, kLibMemoryFull);
    return nullptr;
  }
}

// Gives back one reference. The pointer is only compared with the known records, so null or a
// pointer not in the list does nothing. After two loads of one path, the first call only lowers
// the count and the second closes the file.
void libUnload(iLib* library, int32_t*) noexcept {
  if (library == nullptr) return;
  tLoaderState& s = state();
  tLoadHold loads;
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  for (auto it = s.libraries.begin(); it != s.libraries.end(); ++it) {
    if (*it != library) continue;
    tLoadedLibrary* loaded = *it;
    s.unloads.fetch_add(1);
    if (--loaded->references != 0) return;
    // Erasing ends the iterator's use, so the record is reached through loaded from here on.
    s.libraries.erase(it);
    // Still under the load lock, as the dynamic loader runs the library's own exit handlers here,
    // among them those that take its fork records off the list.
    dlclose(loaded->handle());
    s.fileCloses.fetch_add(1);
    loaded->~tLoadedLibrary();
    _memDelete(loaded);
    return;
  }
}

// The buffer belongs to the calling thread: its next failed load overwrites the text, and a
// successful load does not clear it.
const char* libLoadFailureText() noexcept { return tLastFailure; }

void palRegisterForkHandlers(tPalForkHandlers& handlers) noexcept { gForkList.add(handlers); }

void palUnregisterForkHandlers(tPalForkHandlers& handlers) noexcept { gForkList.remove(handlers); }

// The removal is arranged before the record joins the list. When it cannot be arranged the record
// stays out, for the list would otherwise point into a library that is gone after its unload.
void palRegisterModuleForkHandlers(tPalForkHandlers& handlers, void* module) noexcept {
  if (__cxa_atexit(&unregisterAtUnload, &handlers, module) == 0) gForkList.add(handlers);
}

// May be nested on one thread; only the outermost call touches the mutex, and only the matching
// last unlock frees it.
void libLockLoads() noexcept {
  if (tLoadsHeld++ == 0) gLoads.lock();
}

void libUnlockLoads() noexcept {
  // An unlock without a hold is ignored.
  if (tLoadsHeld > 0 && --tLoadsHeld == 0) gLoads.unlock();
}

namespace qxpalu_test {

void setLibrarySearchPath(const std::vector<std::string>& directories) {
  tLoaderState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // Set even for an empty list, so that searchPath does not fill in the default directories.
  s.searchPathSet = true;
  s.searchPath.clear();
  for (const std::string& directory : directories) s.searchPath.emplace_back(directory.c_str());
}

void resetLibrarySearchPath() {
  tLoaderState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // The next load or query works out the default path again.
  s.searchPathSet = false;
  s.searchPath.clear();
}

// Works out the default path when none is set, just as a load would.
std::vector<std::string> librarySearchPath() {
  tLoaderState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  std::vector<std::string> result;
  for (const auto& directory : searchPath(s)) result.emplace_back(directory.c_str());
  return result;
}

void failLibraryLoad(int32_t code, uint32_t times) {
  tLoaderState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.loadFailure = code;
  s.loadFailures = times;
}

void failSymbolLookup(int32_t code, uint32_t times) {
  tLoaderState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.lookupFailure = code;
  s.lookupFailures = times;
}

tLibraryCounters libraryCounters() {
  // Loads, unloads and opens change under this mutex, so those figures agree with each other; a
  // lookup on another thread may still be counted between the reads.
  tLoaderState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return tLibraryCounters{s.loads.load(),     s.failedLoads.load(), s.unloads.load(), s.fileOpens.load(),
                          s.fileCloses.load(), s.lookups.load(),     static_cast<uint64_t>(s.libraries.size())};
}

std::vector<std::string> forkHeldLocks() {
  std::vector<std::string> names;
  gForkList.forEachName([&names](const char* name) { names.emplace_back(name); });
  return names;
}

bool holdForkHeldLock(const std::string& name, const std::function<void()>& whileHeld) {
  return gForkList.holdNamed(name.c_str(), whileHeld);
}

qxneutral::tForkWaitObserver observeForkWaits(qxneutral::tForkWaitObserver observer) {
  return gForkList.observeWaits(observer);
}

}  // namespace qxpalu_test
