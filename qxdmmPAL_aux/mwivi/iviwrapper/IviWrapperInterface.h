#pragma once
// The auxiliary library reaches the IVI engine only through this facade: one
// object per ViSession with one operation per engine function, named like it,
// generated from the engine's function table (qxivi/functions.h) in the
// table's order. An operation takes the function's parameters without the
// leading session, which the facade supplies; functions without a session get
// their parameters unchanged. By kind of function:
//   status-testing   + int32 noThrow: noThrow != 0 returns the result as it
//                    is; otherwise a negative result is thrown as a
//                    qxerr::Exception, a positive one is recorded in the
//                    facade's session (Ivi_SetErrorInfo) and returned;
//   size-returning   + int32 noThrow: as above, but a result of 0 or more is
//                    returned without recording anything;
//   pass-through     the engine's result in its own type, never tested.

#include <cstdint>

#include "qxivi/engine.h"

// The parameters of one operation.
#define MWIVI_NOTHROW_kIviStatusTesting , int32_t noThrow
#define MWIVI_NOTHROW_kIviSizeReturning , int32_t noThrow
#define MWIVI_NOTHROW_kIviPassThrough
#define MWIVI_PARAMETERS(kind, params) QXIVI_TAIL(~QXIVI_JOIN(QXIVI_PARAM_DECL, params) MWIVI_NOTHROW_##kind)

namespace mwivi {

class IviWrapperInterface {
 public:
  virtual ~IviWrapperInterface() = default;
  virtual ViSession getSession() const noexcept = 0;

#define MWIVI_DECLARE_OPERATION(name, kind, use, result, params) \
  virtual result name(MWIVI_PARAMETERS(kind, params)) = 0;
  QXIVI_FUNCTIONS(MWIVI_DECLARE_OPERATION)
#undef MWIVI_DECLARE_OPERATION
};

class IviWrapperFactoryInterface {
 public:
  virtual ~IviWrapperFactoryInterface() = default;
  // A facade on the heap, owned by the caller; an exhausted heap throws.
  virtual IviWrapperInterface* create(ViSession session) = 0;
};

}  // namespace mwivi
