#pragma once
// Class registry: classes registered by name, created and deleted through
// their registration.
//
// A class is identified by the address of its `___classID` (tClassID). A
// library registers each class by constructing one tClassImplementation (name,
// create function, delete function, class id) when it loads and destroying it
// when it unloads. Registrations are kept in construction order; when several
// live registrations share a name, the earliest one answers forName. The name
// is not copied: it must live as long as the registration (a literal does).
//
// tClass is a small handle on a registration. It is valid while the
// registration lives. Registering, unregistering and looking up are
// thread-safe.
//
// Statuses are plain int32 codes (negative error, positive warning). The
// registry forwards create and delete to the registered functions whatever the
// status holds: the functions apply their own rules (a concrete create returns
// null on an error status, an abstract one reports kAbstractClass unless the
// status already holds an error).

#include <atomic>
#include <cstdint>

#include "qxorb/codes.h"
#include "qxorb/export.h"

namespace nQXORB100 {

class tObject;
class tClassImplementation;

// Address of a class's `___classID`.
using tClassID = void* const*;

using tCreateFunction = tObject* (*)(int32_t& status);
using tDeleteFunction = void (*)(tObject* object, int32_t& status);

class QXORB_API tClass {
 public:
  constexpr tClass() noexcept : _implementation(nullptr) {}
  constexpr explicit tClass(tClassImplementation* implementation) noexcept : _implementation(implementation) {}

  // The earliest live registration of the name. An unknown or null name gives
  // kClassNotFound (unless the status already holds an error) and a class
  // without registration; nothing is looked up on an error status.
  static tClass forName(const char* name, int32_t& status) noexcept;

  // The registration's create function. A class without registration gives
  // null and kClassNotFound (unless the status holds an error).
  tObject* newInstance(int32_t& status) const noexcept;
  // The registration's delete function. A class without registration reports
  // kClassNotFound (unless the status holds an error) and deletes nothing.
  void deleteInstance(tObject* object, int32_t& status) const noexcept;

  tClassImplementation* getImplementation() const noexcept { return _implementation; }
  void setImplementation(tClassImplementation* implementation) noexcept { _implementation = implementation; }
  bool hasImplementation() const noexcept { return _implementation != nullptr; }
  // The registered name, "" without registration.
  const char* getName() const noexcept;

  // Identity: both refer to the same registration. Two classes without
  // registration are not equal.
  bool operator==(const tClass& other) const noexcept {
    return _implementation != nullptr && _implementation == other._implementation;
  }

 private:
  tClassImplementation* _implementation;
};

class QXORB_API tClassImplementation {
 public:
  // Registers the class. `name` and `classID` must be non-null for the
  // registration to be found.
  tClassImplementation(const char* name, tCreateFunction create, tDeleteFunction destroy, tClassID classID) noexcept;
  // Unregisters it.
  ~tClassImplementation();
  tClassImplementation(const tClassImplementation&) = delete;
  tClassImplementation& operator=(const tClassImplementation&) = delete;

  const char* getName() const noexcept { return _name; }
  tClassID getClassID() const noexcept { return _classID; }
  tClass getClass() noexcept { return tClass(this); }

  // Create and delete functions of an abstract class: kAbstractClass, kept
  // behind an error the status already holds; nothing is created or deleted.
  static tObject* createAbstract(int32_t& status) noexcept;
  static void deleteAbstract(tObject* object, int32_t& status) noexcept;

 private:
  friend class tClass;
  friend struct tRegistry;

  const char* _name;
  tCreateFunction _create;
  tDeleteFunction _delete;
  tClassID _classID;
  tClassImplementation* _previous = nullptr;
  tClassImplementation* _next = nullptr;
  // Successful newInstance calls minus deleteInstance calls that ended
  // without an error; read by tests through qxorb/testing.h.
  std::atomic<int64_t> _liveInstances{0};
};

}  // namespace nQXORB100
