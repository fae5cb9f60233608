#pragma once
// Registry members of the stand-ins' abstract interfaces, written once.
//
//   class QXMRL_API iDriverClient : public virtual nQXORB100::tObject {
//     QXORB_INTERFACE_MEMBERS(iDriverClient)
//     ...
//   };
// and in one source file of the library, at global scope:
//   QXORB_DEFINE_INTERFACE(nQXMRL120::iDriverClient, "nQXMRL120::iDriverClient",
//                          nQXORB100::tObject)
// The definition registers the interface as abstract under the name when the
// library loads (create and delete give kAbstractClass) and casts through the
// listed direct bases in their order. The object's own virtual members
// (___CPPKRLDynamicCast, getClass, ___ORBGetTObject) come from the concrete
// class that implements the interface.
//
// A concrete class that is cast through the registry but registers no class
// of its own declares QXORB_CAST_MEMBERS(Class) in its body and defines them
// in one source file with QXORB_DEFINE_CASTS(Class, direct bases...).

#include <cstdint>

#include "qxorb/tClass.h"
#include "qxorb/tObject.h"

#define QXORB_INTERFACE_MEMBERS(Class)                                                      \
 public:                                                                                    \
  static void* ___classID;                                                                  \
  static ::nQXORB100::tClass staticGetClass(int32_t& status) noexcept;                      \
  static void* ___CPPKRLCast(Class* object, ::nQXORB100::tClassID id) noexcept;             \
  static const void* ___CPPKRLCast(const Class* object, ::nQXORB100::tClassID id) noexcept; \
                                                                                            \
 private:

#define QXORB_CAT_I(a, b) a##b
#define QXORB_CAT(a, b) QXORB_CAT_I(a, b)

#define QXORB_DEFINE_INTERFACE(Class, name, ...) \
  QXORB_DEFINE_INTERFACE_I(Class, name, QXORB_CAT(qxorbInterfaceRegistration, __COUNTER__), __VA_ARGS__)

#define QXORB_DEFINE_INTERFACE_I(Class, name, registration, ...)                                                  \
  void* Class::___classID = nullptr;                                                                              \
  static ::nQXORB100::tClassImplementation registration(name, &::nQXORB100::tClassImplementation::createAbstract, \
                                                        &::nQXORB100::tClassImplementation::deleteAbstract,       \
                                                        &Class::___classID);                                      \
  ::nQXORB100::tClass Class::staticGetClass(int32_t&) noexcept { return registration.getClass(); }                \
  void* Class::___CPPKRLCast(Class* object, ::nQXORB100::tClassID id) noexcept {                                  \
    return ::nQXORB100::castChain<Class, __VA_ARGS__>(object, id);                                                \
  }                                                                                                               \
  const void* Class::___CPPKRLCast(const Class* object, ::nQXORB100::tClassID id) noexcept {                      \
    return Class::___CPPKRLCast(const_cast<Class*>(object), id);                                                  \
  }

#define QXORB_CAST_MEMBERS(Class)                                               \
 public:                                                                        \
  static void* ___classID;                                                      \
  static void* ___CPPKRLCast(Class* object, ::nQXORB100::tClassID id) noexcept; \
  void* ___CPPKRLDynamicCast(::nQXORB100::tClassID id) override;                \
  const void* ___CPPKRLDynamicCast(::nQXORB100::tClassID id) const override;

#define QXORB_DEFINE_CASTS(Class, ...)                                                            \
  void* Class::___classID = nullptr;                                                              \
  void* Class::___CPPKRLCast(Class* object, ::nQXORB100::tClassID id) noexcept {                  \
    return ::nQXORB100::castChain<Class, __VA_ARGS__>(object, id);                                \
  }                                                                                               \
  void* Class::___CPPKRLDynamicCast(::nQXORB100::tClassID id) { return ___CPPKRLCast(this, id); } \
  const void* Class::___CPPKRLDynamicCast(::nQXORB100::tClassID id) const {                       \
    return ___CPPKRLCast(const_cast<Class*>(this), id);                                           \
  }
