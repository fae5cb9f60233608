// The facade's operations, one per row of the engine's function table.
#include "mwivi/iviwrapper/IviWrapper.h"

#include "atat/translateException/raise.h"

namespace mwivi {

namespace {

// Each operation's position in the table numbers the line its errors name.
enum tOperation : uint32_t {
#define MWIVI_OPERATION_INDEX(name, kind, use, result, params) kOperation_##name,
  QXIVI_FUNCTIONS(MWIVI_OPERATION_INDEX)
#undef MWIVI_OPERATION_INDEX
};

[[noreturn]] void throwEngineError(ViStatus rc, tOperation operation) {
  atat::raise(rc, "error", {kIviWrapperUnit, kFirstOperationLine + operation});
}

ViStatus testStatus(ViSession session, ViStatus rc, int32_t noThrow, tOperation operation) {
  if (noThrow != 0) return rc;
  if (rc < 0) throwEngineError(rc, operation);
  // The warning goes into the session's error information; its own result
  // does not matter to the caller, who gets the warning back.
  if (rc > 0) ::Ivi_SetErrorInfo(session, VI_FALSE, rc, 0, nullptr);
  return rc;
}

ViStatus testSize(ViStatus rc, int32_t noThrow, tOperation operation) {
  if (noThrow == 0 && rc < 0) throwEngineError(rc, operation);
  return rc;
}

}  // namespace

IviWrapperInterface* IviWrapperFactory::create(ViSession session) { return new IviWrapper(session); }

// The engine's arguments: the facade's session first where the function takes one.
#define MWIVI_ARGUMENTS_kIviSession(params) session QXIVI_JOIN(QXIVI_PARAM_NAME, params)
#define MWIVI_ARGUMENTS_kIviNoSession(params) QXIVI_TAIL(~QXIVI_JOIN(QXIVI_PARAM_NAME, params))
#define MWIVI_CALL(name, use, params) ::name(MWIVI_ARGUMENTS_##use(params))

#define MWIVI_BODY_kIviStatusTesting(name, use, params) \
  return testStatus(session, MWIVI_CALL(name, use, params), noThrow, kOperation_##name);
#define MWIVI_BODY_kIviSizeReturning(name, use, params) \
  return testSize(MWIVI_CALL(name, use, params), noThrow, kOperation_##name);
#define MWIVI_BODY_kIviPassThrough(name, use, params) return MWIVI_CALL(name, use, params);

#define MWIVI_DEFINE_OPERATION(name, kind, use, result, params) \
  result IviWrapper::name(MWIVI_PARAMETERS(kind, params)) { MWIVI_BODY_##kind(name, use, params) }
QXIVI_FUNCTIONS(MWIVI_DEFINE_OPERATION)
#undef MWIVI_DEFINE_OPERATION

}  // namespace mwivi
