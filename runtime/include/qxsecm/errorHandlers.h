#pragma once
// The error handlers that the outside status services create by name:
//   "nQXSECM100::iErrorHandler"              the interface (create and delete
//                                           give -88306)
//   "nQXSECM100::tNullErrorHandler"          code 0, text "null"
//   "nQXSECM100::tGenericErrorHandler"       the status text and/or the error
//                                           report, under a code of its own
//   "nQXSECM100::tErrorNotRegisteredHandler" the error report, with the code
//                                           moved into the driver's range
// Every library that carries the runtime has the classes; a library that
// links the registration unit (errorHandlerRegistration.cpp) registers them
// when it loads. Without it, staticGetClass answers a class without
// registration.
//
// The virtual operations keep this order: the two casts, getClass, the
// complete object, the destructors, clone, handleError, then (generic
// handler only) getCode and addsErrorReport.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmerc/tErrorReporter.h"
#include "qxorb/iCloneableExternalizable.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tClass.h"
#include "qxorb/tObject.h"
#include "qxsecm/tErrorHandlerResult.h"

namespace nQXSECM100 {

// Members of a concrete handler class: its identity and registration, its
// cast chain (own id, then iErrorHandler's), the object's virtual registry
// members, and the create and destroy functions of its registration.
#define QXSECM_HANDLER_MEMBERS(Class)                                                       \
 public:                                                                                    \
  static void* ___classID;                                                                  \
  static ::nQXORB100::tClassImplementation* ___registration;                                \
  static ::nQXORB100::tClass staticGetClass(int32_t& status) noexcept;                      \
  static void* ___CPPKRLCast(Class* object, ::nQXORB100::tClassID id) noexcept;             \
  static const void* ___CPPKRLCast(const Class* object, ::nQXORB100::tClassID id) noexcept; \
  void* ___CPPKRLDynamicCast(::nQXORB100::tClassID id) override;                            \
  const void* ___CPPKRLDynamicCast(::nQXORB100::tClassID id) const override;                \
  ::nQXORB100::tClass getClass(int32_t& status) const override;                             \
  ::nQXORB100::tObject* ___ORBGetTObject() override;                                        \
  /* Null when the status holds an error or memory is short (-52000 then). */               \
  static ::nQXORB100::tObject* create(int32_t& status) noexcept;                            \
  /* Deletes a non-null object when the status holds no error. */                           \
  static void destroy(::nQXORB100::tObject* object, int32_t& status) noexcept;              \
                                                                                            \
 private:

class iErrorHandler : public nQXORB100::iCloneable {
  QXORB_INTERFACE_MEMBERS(iErrorHandler)
 public:
  static ::nQXORB100::tClassImplementation* ___registration;

  ~iErrorHandler() override;
  virtual tErrorHandlerResult handleError(nQXMERC100::tErrorReporter& reporter, const nQXMDBG100::tStatus2& status,
                                          int32_t language) = 0;
};

class tNullErrorHandler final : public iErrorHandler {
  QXSECM_HANDLER_MEMBERS(tNullErrorHandler)
 public:
  tNullErrorHandler() noexcept = default;
  tNullErrorHandler(const tNullErrorHandler& other) noexcept;
  ~tNullErrorHandler() override;
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  // {0, 0, "null"}, whatever it is given.
  tErrorHandlerResult handleError(nQXMERC100::tErrorReporter& reporter, const nQXMDBG100::tStatus2& status,
                                  int32_t language) override;
};

class tGenericErrorHandler final : public iErrorHandler {
  QXSECM_HANDLER_MEMBERS(tGenericErrorHandler)
 public:
  static constexpr uint32_t kAddErrorReport = 0x1;
  static constexpr uint32_t kAddStatusText = 0x2;

  // A handler created by name answers code 0 and adds nothing.
  tGenericErrorHandler() noexcept = default;
  tGenericErrorHandler(int32_t code, uint32_t flags) noexcept : _code(code), _flags(flags) {}
  tGenericErrorHandler(const tGenericErrorHandler& other) noexcept;
  ~tGenericErrorHandler() override;
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  // {code, 0, text}: the status's text from the general tables (flag 0x2),
  // then "\n\n" when both flags are set, then the error report (flag 0x1).
  tErrorHandlerResult handleError(nQXMERC100::tErrorReporter& reporter, const nQXMDBG100::tStatus2& status,
                                  int32_t language) override;
  virtual int32_t getCode() const noexcept;
  virtual bool addsErrorReport() const noexcept;

 private:
  int32_t _code = 0;
  uint32_t _flags = 0;
};

class tErrorNotRegisteredHandler final : public iErrorHandler {
  QXSECM_HANDLER_MEMBERS(tErrorNotRegisteredHandler)
 public:
  tErrorNotRegisteredHandler() noexcept = default;
  tErrorNotRegisteredHandler(const tErrorNotRegisteredHandler& other) noexcept;
  ~tErrorNotRegisteredHandler() override;
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  // {the re-based code, 0, the error report}; the reporter is switched to
  // its debug form first when no range knows the code.
  tErrorHandlerResult handleError(nQXMERC100::tErrorReporter& reporter, const nQXMDBG100::tStatus2& status,
                                  int32_t language) override;
};

#undef QXSECM_HANDLER_MEMBERS

}  // namespace nQXSECM100
