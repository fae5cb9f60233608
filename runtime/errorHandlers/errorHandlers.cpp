/*
 * Turns a failure status into a result made of a code, a tag and a text. One handler ignores the
 * status and answers with code 0 and a fixed text, one returns its configured code with text
 * chosen by flags, and one derives the code from the status and returns a full error report. The
 * handlers can be cloned through their common interface, and the results carry tag 0.
 */
#include "qxsecm/errorHandlers.h"

#include <string>

#include "qxmsg/messageLookup.h"
#include "qxmsg/statusCodes.h"

namespace nQXSECM100 {

iErrorHandler::~iErrorHandler() = default;

tNullErrorHandler::~tNullErrorHandler() = default;
tGenericErrorHandler::~tGenericErrorHandler() = default;
tErrorNotRegisteredHandler::~tErrorNotRegisteredHandler() = default;

// A negative status means an earlier failure, so nothing is created. The same status is passed on
// to the allocation.
nQXORB100::iCloneable* tNullErrorHandler::clone(int32_t& status) const {
  if (status < 0) return nullptr;
  return new (status) tNullErrorHandler(*this);
}

nQXORB100::iCloneable* tGenericErrorHandler::clone(int32_t& status) const {
  if (status < 0) return nullptr;
  return new (status) tGenericErrorHandler(*this);
}

nQXORB100::iCloneable* tErrorNotRegisteredHandler::clone(int32_t& status) const {
  if (status < 0) return nullptr;
  return new (status) tErrorNotRegisteredHandler(*this);
}

// A base left out of a copy constructor's list would be default-constructed rather than copied, so
// both are named.
tNullErrorHandler::tNullErrorHandler(const tNullErrorHandler& other) noexcept
    : nQXORB100::tObject(other), iErrorHandler(other) {}

tErrorHandlerResult tNullErrorHandler::handleError(nQXMERC100::tErrorReporter&, const nQXMDBG100::tStatus2&, int32_t) {
  qxstd::wstring text;
  text.assign(L"null");
  return tErrorHandlerResult(0, 0, static_cast<qxstd::wstring&&>(text));
}

tGenericErrorHandler::tGenericErrorHandler(const tGenericErrorHandler& other) noexcept
    : nQXORB100::tObject(other), iErrorHandler(other), _code(other._code), _flags(other._flags) {}

// With both flags set the text is the status text, a blank line and the report; with neither it is
// empty and only the code tells the result.
tErrorHandlerResult tGenericErrorHandler::handleError(nQXMERC100::tErrorReporter& reporter,
                                                      const nQXMDBG100::tStatus2& status, int32_t language) {
  qxstd::wstring text;
  if ((_flags & kAddStatusText) != 0) lookupStatusString(status.code, language, "", text, false);
  if ((_flags & kAddErrorReport) != 0) {
    std::wstring report;
    reporter.createErrorReport(status, nullptr, report);
    // The separator depends on the flag, not on whether the lookup produced any text.
    if ((_flags & kAddStatusText) != 0) text.append(L"\n\n");
    text.append(report.data(), report.size());
  }
  return tErrorHandlerResult(_code, 0, static_cast<qxstd::wstring&&>(text));
}

int32_t tGenericErrorHandler::getCode() const noexcept { return _code; }

bool tGenericErrorHandler::addsErrorReport() const noexcept { return (_flags & kAddErrorReport) != 0; }

tErrorNotRegisteredHandler::tErrorNotRegisteredHandler(const tErrorNotRegisteredHandler& other) noexcept
    : nQXORB100::tObject(other), iErrorHandler(other) {}

tErrorHandlerResult tErrorNotRegisteredHandler::handleError(nQXMERC100::tErrorReporter& reporter,
                                                            const nQXMDBG100::tStatus2& status, int32_t) {
  int32_t code = rebaseStatusCode(status.code);
  // Debug mode must be set before the report is created to have an effect on it. It is not set
  // back here, so it stays on in the caller's reporter.
  if (classifyStatusCode(status.code) == kStatusKindUnknown) reporter.setDebugMode(1);
  std::wstring report;
  reporter.createErrorReport(status, nullptr, report);
  qxstd::wstring text;
  text.assign(report.data(), report.size());
  return tErrorHandlerResult(code, 0, static_cast<qxstd::wstring&&>(text));
}

}  // namespace nQXSECM100

// The name strings are the same as those used when the classes are registered, so a rename must
// change both places.
QX_DEFINE_ABSTRACT_CLASS(nQXSECM100::iErrorHandler, "nQXSECM100::iErrorHandler", nQXORB100::iCloneable)
QX_DEFINE_CLASS(nQXSECM100::tNullErrorHandler, "nQXSECM100::tNullErrorHandler", nQXSECM100::iErrorHandler)
QX_DEFINE_CLASS(nQXSECM100::tGenericErrorHandler, "nQXSECM100::tGenericErrorHandler", nQXSECM100::iErrorHandler)
QX_DEFINE_CLASS(nQXSECM100::tErrorNotRegisteredHandler, "nQXSECM100::tErrorNotRegisteredHandler",
                nQXSECM100::iErrorHandler)
