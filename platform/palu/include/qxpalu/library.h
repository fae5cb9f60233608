#pragma once
// Library loading by locator.
//
//   int32_t status = 0;
//   iLib* lib = libLoad(iLib::tParamLoad{kLibLoadByLocator, "palltp://localhost/qxdmm20", 0}, &status);
//   auto* entry = lib != nullptr ? lib->getFunctionPointer("getFunctionPtrs", &status) : nullptr;
//   libUnload(lib, nullptr);
//
// A locator is "palltp://localhost/" followed by a library base name of
// letters, digits and '_', so it can never name a path. The library is the
// file "lib<name>.so" of the first directory of the platform's search list
// that holds it, opened RTLD_NOW | RTLD_LOCAL. Each file has one
// reference-counted library object: every successful libLoad adds a
// reference, every libUnload removes one, and the file is closed when the
// last goes. All operations are thread-safe.
//
// Every load and unload runs under the process's load lock (libLockLoads),
// which a fork takes first: a child never inherits a library half loaded or
// half unloaded, nor a lock a loading thread held.
//
// Statuses are int32 codes: a new code reaches a status that holds 0, or a
// warning when the code is an error. A null status pointer is allowed.

#include <cstdint>

#include "qxpalu/export.h"

// The load record names a locator.
inline constexpr int32_t kLibLoadByLocator = 1;
// A load record of another kind, a null or malformed locator, a null name.
inline constexpr int32_t kLibInvalidParameter = -52005;
// No directory of the search list holds the library, or it has no such symbol.
inline constexpr int32_t kLibNotFound = -52006;
// The file exists but cannot be loaded.
inline constexpr int32_t kLibLoadFailed = -52008;
// The library object cannot be allocated.
inline constexpr int32_t kLibMemoryFull = -52000;

class QXPALU_API iLib {
 public:
  struct tParamLoad {
    int32_t kind;
    const char* locator;
    int32_t reserved;
  };

  // The locator of the first load.
  virtual const char* getLocator() const noexcept = 0;
  // The file that was opened.
  virtual const char* getPath() const noexcept = 0;
  // Loads not yet unloaded.
  virtual uint32_t getReferenceCount() const noexcept = 0;
  // The library base name of the locator.
  virtual const char* getBaseName() const noexcept = 0;
  // The address of an exported symbol; null with kLibNotFound when the
  // library has none, kLibInvalidParameter for a null name.
  virtual void* getFunctionPointer(const char* name, int32_t* status) noexcept = 0;

 protected:
  // Library objects are released through libUnload only.
  ~iLib() = default;
};

// The library of the locator with one more reference, or null with the
// reason in `status`. Nothing is loaded when `status` already holds an error.
QXPALU_API iLib* libLoad(const iLib::tParamLoad& param, int32_t* status) noexcept;
// Removes one reference; null is accepted and does nothing.
QXPALU_API void libUnload(iLib* library, int32_t* status) noexcept;
// Why the calling thread's last failed libLoad failed, for a person: the
// dynamic loader's own message for a file that cannot be loaded, the
// directories searched for a library none of them holds. "" before any
// failure.
QXPALU_API const char* libLoadFailureText() noexcept;

// The load lock. libLoad and libUnload hold it; every other dlopen and
// dlclose of the libraries is made under it too. A thread may take it again
// while it holds it (a library's initializers load others). A fork takes it
// before the locks registered for forks (qxpalu/fork.h).
QXPALU_API void libLockLoads() noexcept;
QXPALU_API void libUnlockLoads() noexcept;
