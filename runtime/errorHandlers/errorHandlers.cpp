#include "qxsecm/errorHandlers.h"

#include <string>

#include "qxmsg/messageLookup.h"
#include "qxmsg/statusCodes.h"

namespace nQXSECM100 {

// The registration unit fills in the registrations of the library that links it.
#define QXSECM_DEFINE_HANDLER_MEMBERS(Class)                                                                    \
  void* Class::___classID = nullptr;                                                                            \
  ::nQXORB100::tClassImplementation* Class::___registration = nullptr;                                          \
  ::nQXORB100::tClass Class::staticGetClass(int32_t&) noexcept { return ::nQXORB100::tClass(___registration); } \
  void* Class::___CPPKRLCast(Class* object, ::nQXORB100::tClassID id) noexcept {                                \
    return ::nQXORB100::castChain<Class, iErrorHandler>(object, id);                                            \
  }                                                                                                             \
  const void* Class::___CPPKRLCast(const Class* object, ::nQXORB100::tClassID id) noexcept {                    \
    return ___CPPKRLCast(const_cast<Class*>(object), id);                                                       \
  }                                                                                                             \
  void* Class::___CPPKRLDynamicCast(::nQXORB100::tClassID id) { return ___CPPKRLCast(this, id); }               \
  const void* Class::___CPPKRLDynamicCast(::nQXORB100::tClassID id) const { return ___CPPKRLCast(this, id); }   \
  ::nQXORB100::tClass Class::getClass(int32_t& status) const {                                                  \
    ::nQXORB100::tClass& own = getTObjectClass();                                                               \
    if (!own.hasImplementation() && status >= 0) own.setImplementation(___registration);                        \
    return own;                                                                                                 \
  }                                                                                                             \
  ::nQXORB100::tObject* Class::___ORBGetTObject() { return this; }                                              \
  ::nQXORB100::tObject* Class::create(int32_t& status) noexcept {                                               \
    if (status < 0) return nullptr;                                                                             \
    Class* object = new (status) Class();                                                                       \
    return object;                                                                                              \
  }                                                                                                             \
  void Class::destroy(::nQXORB100::tObject* object, int32_t& status) noexcept {                                 \
    if (status < 0 || object == nullptr) return;                                                                \
    delete object;                                                                                              \
  }                                                                                                             \
  ::nQXORB100::iCloneable* Class::clone(int32_t& status) const {                                                \
    if (status < 0) return nullptr;                                                                             \
    return new (status) Class(*this);                                                                           \
  }                                                                                                             \
  Class::~Class() = default;

// Interface members without the interface's own registration, which only
// the registration unit makes.
void* iErrorHandler::___classID = nullptr;
::nQXORB100::tClassImplementation* iErrorHandler::___registration = nullptr;
::nQXORB100::tClass iErrorHandler::staticGetClass(int32_t&) noexcept { return ::nQXORB100::tClass(___registration); }
void* iErrorHandler::___CPPKRLCast(iErrorHandler* object, ::nQXORB100::tClassID id) noexcept {
  return ::nQXORB100::castChain<iErrorHandler, ::nQXORB100::iCloneable>(object, id);
}
const void* iErrorHandler::___CPPKRLCast(const iErrorHandler* object, ::nQXORB100::tClassID id) noexcept {
  return ___CPPKRLCast(const_cast<iErrorHandler*>(object), id);
}
iErrorHandler::~iErrorHandler() = default;

QXSECM_DEFINE_HANDLER_MEMBERS(tNullErrorHandler)
QXSECM_DEFINE_HANDLER_MEMBERS(tGenericErrorHandler)
QXSECM_DEFINE_HANDLER_MEMBERS(tErrorNotRegisteredHandler)

tNullErrorHandler::tNullErrorHandler(const tNullErrorHandler& other) noexcept
    : nQXORB100::tObject(other), iErrorHandler(other) {}

tErrorHandlerResult tNullErrorHandler::handleError(nQXMERC100::tErrorReporter&, const nQXMDBG100::tStatus2&, int32_t) {
  qxstd::wstring text;
  text.assign(L"null");
  return tErrorHandlerResult(0, 0, static_cast<qxstd::wstring&&>(text));
}

tGenericErrorHandler::tGenericErrorHandler(const tGenericErrorHandler& other) noexcept
    : nQXORB100::tObject(other), iErrorHandler(other), _code(other._code), _flags(other._flags) {}

tErrorHandlerResult tGenericErrorHandler::handleError(nQXMERC100::tErrorReporter& reporter,
                                                      const nQXMDBG100::tStatus2& status, int32_t language) {
  qxstd::wstring text;
  if ((_flags & kAddStatusText) != 0) lookupStatusString(status.code, language, "", text, false);
  if ((_flags & kAddErrorReport) != 0) {
    std::wstring report;
    reporter.createErrorReport(status, nullptr, report);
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
  if (classifyStatusCode(status.code) == kStatusKindUnknown) reporter.setDebugMode(1);
  std::wstring report;
  reporter.createErrorReport(status, nullptr, report);
  qxstd::wstring text;
  text.assign(report.data(), report.size());
  return tErrorHandlerResult(code, 0, static_cast<qxstd::wstring&&>(text));
}

}  // namespace nQXSECM100
