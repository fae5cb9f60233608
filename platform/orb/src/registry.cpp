/*
 * Keeps a process-wide linked list of class registrations and creates and deletes objects through
 * them. Constructing a tClassImplementation appends it to the list and destroying it unlinks it.
 * tClass::forName searches the list by name and returns a handle, whose newInstance and
 * deleteInstance call the registered functions and keep the count of live objects. One mutex
 * guards the list, while the live counts are changed and read without it. The root class tObject,
 * its cast and its allocation operators are defined here too.
 */
#include <cstring>
#include <mutex>

#include "qxorb/iCloneableExternalizable.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tClass.h"
#include "qxorb/tObject.h"
#include "qxorb/testing.h"
#include "qxpalu/fork.h"
#include "qxpalu/memory.h"

namespace nQXORB100 {

namespace {

// The first error wins; a code replaces only 0 or a warning.
void recordError(int32_t& status, int32_t code) {
  if (status >= 0) status = code;
}

}  // namespace

// Registrations in construction order. The ends of the list are
// constant-initialized and the mutex is usable before it is constructed
// (zero-filled), so libraries may register from their static initializers in
// any load order. Libraries register their classes while they load.
struct tRegistry {
  static tPalForkMutex mutex;
  static tClassImplementation* first;
  static tClassImplementation* last;

  // Takes no lock, so the caller must hold the mutex. When several registrations share a name, the
  // earliest is found, since new ones join at the end.
  static tClassImplementation* find(const char* name) noexcept {
    for (tClassImplementation* c = first; c != nullptr; c = c->_next) {
      if (c->_name != nullptr && std::strcmp(c->_name, name) == 0) return c;
    }
    return nullptr;
  }

  static int64_t liveInstances(const tClassImplementation* c) noexcept {
    return c != nullptr ? c->_liveInstances.load() : 0;
  }

  // Takes the mutex itself, unlike find. A null name matches nothing and gives 0.
  static int count(const char* name) noexcept {
    std::lock_guard<tPalForkMutex> lock(mutex);
    int n = 0;
    for (tClassImplementation* c = first; c != nullptr; c = c->_next) {
      if (c->_name != nullptr && name != nullptr && std::strcmp(c->_name, name) == 0) ++n;
    }
    return n;
  }
};

tPalForkMutex tRegistry::mutex{"class registry"};
// constinit makes the compiler reject an initializer that would run at load time; such a run could
// reset the list after another library had registered.
constinit tClassImplementation* tRegistry::first = nullptr;
constinit tClassImplementation* tRegistry::last = nullptr;

tClassImplementation::tClassImplementation(const char* name, tCreateFunction create, tDeleteFunction destroy,
                                           tClassID classID) noexcept
    : _name(name), _create(create), _delete(destroy), _classID(classID) {
  // The fields are filled before the lock is taken and the record linked, so a search never meets
  // a half-built one.
  std::lock_guard<tPalForkMutex> lock(tRegistry::mutex);
  _previous = tRegistry::last;
  if (tRegistry::last != nullptr) {
    tRegistry::last->_next = this;
  } else {
    tRegistry::first = this;
  }
  tRegistry::last = this;
}

// A missing neighbour means this record is an end of the list, and that end moves instead. With A,
// B, C, destroying B joins A and C; destroying a sole record sets both ends to null.
tClassImplementation::~tClassImplementation() {
  std::lock_guard<tPalForkMutex> lock(tRegistry::mutex);
  if (_previous != nullptr) {
    _previous->_next = _next;
  } else {
    tRegistry::first = _next;
  }
  if (_next != nullptr) {
    _next->_previous = _previous;
  } else {
    tRegistry::last = _previous;
  }
}

// Create function for classes that cannot be instantiated. The null result keeps newInstance from
// counting an object.
tObject* tClassImplementation::createAbstract(int32_t& status) noexcept {
  recordError(status, kAbstractClass);
  return nullptr;
}

void tClassImplementation::deleteAbstract(tObject*, int32_t& status) noexcept { recordError(status, kAbstractClass); }

tClass tClass::forName(const char* name, int32_t& status) noexcept {
  if (status < 0) return tClass();
  tClassImplementation* found = nullptr;
  if (name != nullptr) {
    std::lock_guard<tPalForkMutex> lock(tRegistry::mutex);
    found = tRegistry::find(name);
  }
  // A null name and an unknown one end the same way: kClassNotFound and an empty handle, on which
  // newInstance returns null.
  if (found == nullptr) recordError(status, kClassNotFound);
  return tClass(found);
}

tObject* tClass::newInstance(int32_t& status) const noexcept {
  if (_implementation == nullptr) {
    recordError(status, kClassNotFound);
    return nullptr;
  }
  // Without a create function the result is null and the status is left as it was, so callers must
  // check the pointer too.
  if (_implementation->_create == nullptr) return nullptr;
  tObject* object = _implementation->_create(status);
  if (object != nullptr) _implementation->_liveInstances.fetch_add(1);
  return object;
}

void tClass::deleteInstance(tObject* object, int32_t& status) const noexcept {
  if (_implementation == nullptr) {
    recordError(status, kClassNotFound);
    return;
  }
  // Decided before the delete function runs, because that may change the status. A null object or
  // an error already present leaves the count alone, though the delete function is still called;
  // an error it reports leaves the count alone as well.
  bool counts = object != nullptr && status >= 0;
  if (_implementation->_delete != nullptr) _implementation->_delete(object, status);
  if (counts && status >= 0) _implementation->_liveInstances.fetch_sub(1);
}

const char* tClass::getName() const noexcept {
  return _implementation != nullptr && _implementation->_name != nullptr ? _implementation->_name : "";
}

void* tObject::___classID = nullptr;

// Must stay below the mutex in this file: static objects of one file are constructed in order, and
// this constructor locks it.
static tClassImplementation gObjectRegistration("nQXORB100::tObject", &tClassImplementation::createAbstract,
                                                &tClassImplementation::deleteAbstract, &tObject::___classID);

tClass tObject::staticGetClass(int32_t&) noexcept { return gObjectRegistration.getClass(); }

void* tObject::___CPPKRLCast(tObject* object, tClassID id) noexcept {
  return object != nullptr && id == &tObject::___classID ? object : nullptr;
}

const void* tObject::___CPPKRLCast(const tObject* object, tClassID id) noexcept {
  return object != nullptr && id == &tObject::___classID ? object : nullptr;
}

void* tObject::___CPPKRLDynamicCast(tClassID id) { return ___CPPKRLCast(this, id); }
const void* tObject::___CPPKRLDynamicCast(tClassID id) const { return ___CPPKRLCast(this, id); }

tClass tObject::getClass(int32_t&) const { return _class; }

tObject* tObject::___ORBGetTObject() { return this; }

tObject::~tObject() = default;

// Being noexcept, a null result makes the new expression skip the constructor and yield null.
void* tObject::operator new(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }

void* tObject::operator new(size_t size, int32_t& status) noexcept { return _memNewUsingCRT(size, 0, &status); }

void tObject::operator delete(void* p) noexcept { _memDelete(p); }
// Matches the new (status) form; the language calls it if a constructor throws after that
// allocation.
void tObject::operator delete(void* p, int32_t&) noexcept { _memDelete(p); }

iCloneable::~iCloneable() = default;
iExternalizable::~iExternalizable() = default;
iCloneableExternalizable::~iCloneableExternalizable() = default;

}  // namespace nQXORB100

QXORB_DEFINE_INTERFACE(nQXORB100::iCloneable, "nQXORB100::iCloneable", nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXORB100::iExternalizable, "nQXORB100::iExternalizable", nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXORB100::iCloneableExternalizable, "nQXORB100::iCloneableExternalizable",
                       nQXORB100::iCloneable, nQXORB100::iExternalizable)

namespace qxorb_test {

// An unknown name gives an empty handle, whose null implementation counts as 0, so the local
// status can be dropped.
int64_t liveInstanceCount(const char* name) {
  int32_t status = 0;
  return liveInstanceCount(nQXORB100::tClass::forName(name, status));
}

int64_t liveInstanceCount(const nQXORB100::tClass& cls) {
  return nQXORB100::tRegistry::liveInstances(cls.getImplementation());
}

int registrationCount(const char* name) { return nQXORB100::tRegistry::count(name); }

}  // namespace qxorb_test
