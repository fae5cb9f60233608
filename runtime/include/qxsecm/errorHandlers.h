#pragma once
// The error handlers that the outside status services create by name:
//   "nQXSECM100::iErrorHandler"              the interface (create and delete
//                                           give -88306)
//   "nQXSECM100::tNullErrorHandler"          code 0, text "null"
//   "nQXSECM100::tGenericErrorHandler"       the status text and/or the error
//                                           report, under a code of its own
//   "nQXSECM100::tErrorNotRegisteredHandler" the error report, with the code
//                                           moved into the driver's range
// They are the object library qx_error_handlers: the library that offers them
// (libqxdmm20) links it beside its runtime copy and registers them when it
// loads. The virtual operations keep this order: the two casts, getClass, the
// complete object, the destructors, clone, handleError, then (generic
// handler only) getCode and addsErrorReport.

#include <cstdint>

#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmerc/tErrorReporter.h"
#include "qxorb/iCloneableExternalizable.h"
#include "qxsecm/tErrorHandlerResult.h"

namespace nQXSECM100 {

class iErrorHandler : public nQXORB100::iCloneable {
  QX_REGISTERED_ABSTRACT_CLASS(iErrorHandler)
 public:
  ~iErrorHandler() override;
  virtual tErrorHandlerResult handleError(nQXMERC100::tErrorReporter& reporter, const nQXMDBG100::tStatus2& status,
                                          int32_t language) = 0;
};

class tNullErrorHandler final : public iErrorHandler {
  QX_REGISTERED_CLASS(tNullErrorHandler)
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
  QX_REGISTERED_CLASS(tGenericErrorHandler)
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
  QX_REGISTERED_CLASS(tErrorNotRegisteredHandler)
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

}  // namespace nQXSECM100
