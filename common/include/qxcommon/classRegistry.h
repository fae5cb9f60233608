#pragma once
// Registry members of every class a library registers by name, written once.
//
// In the class, first thing in its body (the virtual members then take their
// slots in this order: the two dynamic casts, getClass, ___ORBGetTObject):
//
//   class tWidget : public virtual nQXORB100::tObject, public iGadget {
//     QX_REGISTERED_CLASS(tWidget)            // created by name
//    public:
//     ...
//   };
//   class tShape : public virtual nQXORB100::tObject {
//     QX_REGISTERED_ABSTRACT_CLASS(tShape)    // getClass and ___ORBGetTObject
//    public:                                  // stay pure, for the concrete
//     ...                                     // class to supply
//   };
//
// In one source file of the library, at global scope, with the registered
// name and the direct bases in declaration order (the cast tries them in that
// order after the class's own id):
//
//   QX_DEFINE_CLASS(nQXW100::tWidget, "nQXW100::tWidget", nQXORB100::tObject, nQXW100::iGadget)
//   QX_DEFINE_ABSTRACT_CLASS(nQXW100::tShape, "nQXW100::tShape", nQXORB100::tObject)
//
// A definition registers the class when the library loads and unregisters it
// when the library unloads. A concrete class registers a create function (null
// on an error status or a failed allocation, whose code the allocator leaves in
// the status) and a delete function (deletes a non-null object on a status
// without error); it needs a default constructor. An abstract class registers
// functions that report kAbstractClass, keeping an earlier error.
//
// The member names are those the class registry and its users call; they are
// reserved identifiers, which is deliberate.

#include <cstdint>

#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxorb/tObject.h"

namespace qxcommon {

// The object as the class of `id`: Self's own id gives the object itself,
// otherwise the first non-null cast of the direct bases, in order.
template <class Self, class... Bases>
void* castThroughBases(Self* object, nQXORB100::tClassID id) noexcept {
  if (object == nullptr) return nullptr;
  if (id == &Self::___classID) return object;
  void* result = nullptr;
  ((result = result != nullptr ? result : Bases::___CPPKRLCast(static_cast<Bases*>(object), id)), ...);
  return result;
}

template <class Class>
nQXORB100::tObject* createInstance(int32_t& status) noexcept {
  if (status < 0) return nullptr;
  Class* object = new (status) Class();
  return object;
}

inline void deleteInstance(nQXORB100::tObject* object, int32_t& status) noexcept {
  if (status < 0 || object == nullptr) return;
  delete object;
}

inline nQXORB100::tObject* createAbstractInstance(int32_t& status) noexcept {
  if (status >= 0) status = nQXORB100::kAbstractClass;
  return nullptr;
}

inline void deleteAbstractInstance(nQXORB100::tObject*, int32_t& status) noexcept {
  if (status >= 0) status = nQXORB100::kAbstractClass;
}

// The class record of an object: its own, with `registration` attached first
// when none is and the status holds no error.
inline nQXORB100::tClass attachClass(const nQXORB100::tObject& object, nQXORB100::tClassImplementation& registration,
                                     int32_t status) noexcept {
  nQXORB100::tClass& record = object.getTObjectClass();
  if (!record.hasImplementation() && status >= 0) record.setImplementation(&registration);
  return record;
}

}  // namespace qxcommon

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the registry's member names

#define QX_REGISTRY_STATIC_MEMBERS_I(Class)                                                 \
 public:                                                                                    \
  static void* ___classID;                                                                  \
  static ::nQXORB100::tClass staticGetClass(int32_t& status) noexcept;                      \
  static void* ___CPPKRLCast(Class* object, ::nQXORB100::tClassID id) noexcept;             \
  static const void* ___CPPKRLCast(const Class* object, ::nQXORB100::tClassID id) noexcept; \
  void* ___CPPKRLDynamicCast(::nQXORB100::tClassID id) override;                            \
  const void* ___CPPKRLDynamicCast(::nQXORB100::tClassID id) const override;

#define QX_REGISTERED_CLASS(Class)                              \
  QX_REGISTRY_STATIC_MEMBERS_I(Class)                           \
  ::nQXORB100::tClass getClass(int32_t& status) const override; \
  ::nQXORB100::tObject* ___ORBGetTObject() override;            \
                                                                \
 private:

#define QX_REGISTERED_ABSTRACT_CLASS(Class)                         \
  QX_REGISTRY_STATIC_MEMBERS_I(Class)                               \
  ::nQXORB100::tClass getClass(int32_t& status) const override = 0; \
  ::nQXORB100::tObject* ___ORBGetTObject() override = 0;            \
                                                                    \
 private:

#define QX_CAT_I(a, b) a##b
#define QX_CAT(a, b) QX_CAT_I(a, b)

#define QX_DEFINE_CLASS_COMMON_I(Class, registration, ...)                                               \
  void* Class::___classID = nullptr;                                                                     \
  ::nQXORB100::tClass Class::staticGetClass(int32_t&) noexcept { return registration.getClass(); }       \
  void* Class::___CPPKRLCast(Class* object, ::nQXORB100::tClassID id) noexcept {                         \
    return ::qxcommon::castThroughBases<Class, __VA_ARGS__>(object, id);                                 \
  }                                                                                                      \
  const void* Class::___CPPKRLCast(const Class* object, ::nQXORB100::tClassID id) noexcept {             \
    return Class::___CPPKRLCast(const_cast<Class*>(object), id);                                         \
  }                                                                                                      \
  void* Class::___CPPKRLDynamicCast(::nQXORB100::tClassID id) { return Class::___CPPKRLCast(this, id); } \
  const void* Class::___CPPKRLDynamicCast(::nQXORB100::tClassID id) const { return Class::___CPPKRLCast(this, id); }

#define QX_DEFINE_CLASS_I(Class, name, registration, ...)                                                 \
  static ::nQXORB100::tClassImplementation registration(name, &::qxcommon::createInstance<Class>,         \
                                                        &::qxcommon::deleteInstance, &Class::___classID); \
  QX_DEFINE_CLASS_COMMON_I(Class, registration, __VA_ARGS__)                                              \
  ::nQXORB100::tClass Class::getClass(int32_t& status) const {                                            \
    return ::qxcommon::attachClass(*this, registration, status);                                          \
  }                                                                                                       \
  ::nQXORB100::tObject* Class::___ORBGetTObject() { return this; }

#define QX_DEFINE_ABSTRACT_CLASS_I(Class, name, registration, ...)                                                \
  static ::nQXORB100::tClassImplementation registration(name, &::qxcommon::createAbstractInstance,                \
                                                        &::qxcommon::deleteAbstractInstance, &Class::___classID); \
  QX_DEFINE_CLASS_COMMON_I(Class, registration, __VA_ARGS__)

#define QX_DEFINE_CLASS(Class, name, ...) \
  QX_DEFINE_CLASS_I(Class, name, QX_CAT(qxClassRegistration, __COUNTER__), __VA_ARGS__)
#define QX_DEFINE_ABSTRACT_CLASS(Class, name, ...) \
  QX_DEFINE_ABSTRACT_CLASS_I(Class, name, QX_CAT(qxClassRegistration, __COUNTER__), __VA_ARGS__)

// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
