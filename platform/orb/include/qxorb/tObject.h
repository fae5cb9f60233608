#pragma once
// tObject: the virtual base of every class the registry creates by name.
//
// Registry members of a class C (the pattern every registered class follows):
//   static void* ___classID;   its address is C's identity (tClassID)
//   static tClass staticGetClass(int32_t& status);   C's registration
//   static void* ___CPPKRLCast(C* object, tClassID id);   and a const form:
//       the object itself (as C) for C's own id, else the casts of C's direct
//       bases in declaration order, the first non-null result; tObject's cast
//       ends every chain
//   virtual ___CPPKRLDynamicCast(id) (and const): C's ___CPPKRLCast on this
//   virtual getClass(status): the object's record (getTObjectClass); when it
//       has no registration attached and the status holds no error, C's
//       registration is attached first
//   virtual ___ORBGetTObject(): the tObject base
// The casts return the object as the class of the id, or null; callers
// static_cast the result to that class.
//
// Every tObject is allocated through the platform allocator by its class's
// operator new (inherited from here): null on failure, never an exception.

#include <cstddef>
#include <cstdint>

#include "qxorb/export.h"
#include "qxorb/tClass.h"

namespace nQXORB100 {

class QXORB_API tObject {
 public:
  static void* ___classID;
  static tClass staticGetClass(int32_t& status) noexcept;
  static void* ___CPPKRLCast(tObject* object, tClassID id) noexcept;
  static const void* ___CPPKRLCast(const tObject* object, tClassID id) noexcept;

  virtual void* ___CPPKRLDynamicCast(tClassID id);
  virtual const void* ___CPPKRLDynamicCast(tClassID id) const;
  virtual tClass getClass(int32_t& status) const;
  virtual tObject* ___ORBGetTObject();
  virtual ~tObject();

  // The object's class record; empty until a getClass attaches one.
  tClass& getTObjectClass() const noexcept { return _class; }

  static void* operator new(size_t size) noexcept;
  // As above; a failure is also recorded in `status` by the allocator (its
  // code -52000, unless the status already holds an error):
  // `new (status) C(...)`.
  static void* operator new(size_t size, int32_t& status) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, int32_t& status) noexcept;

 protected:
  tObject() noexcept = default;
  // A copy starts without a class record of its own.
  tObject(const tObject&) noexcept : _class() {}
  tObject& operator=(const tObject&) noexcept { return *this; }

 private:
  mutable tClass _class;
};

// Cast chain of a class with direct bases Bases... (in declaration order),
// for writing a class's ___CPPKRLCast.
template <class Self, class... Bases>
void* castChain(Self* object, tClassID id) noexcept {
  if (object == nullptr) return nullptr;
  if (id == &Self::___classID) return object;
  void* result = nullptr;
  ((result = result != nullptr ? result : Bases::___CPPKRLCast(static_cast<Bases*>(object), id)), ...);
  return result;
}

}  // namespace nQXORB100
