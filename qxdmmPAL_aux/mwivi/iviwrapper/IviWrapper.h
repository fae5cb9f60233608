#pragma once
// The facade over the engine for one session (see IviWrapperInterface.h).
// It does not own the session: neither building nor destroying a facade calls
// the engine, and session 0 is allowed.

#include "mwivi/iviwrapper/IviWrapperInterface.h"

namespace mwivi {

class IviWrapper : public IviWrapperInterface {
 public:
  explicit IviWrapper(ViSession session) noexcept : session(session) {}

  ViSession getSession() const noexcept override { return session; }

#define MWIVI_DECLARE_OPERATION(name, kind, use, result, params) result name(MWIVI_PARAMETERS(kind, params)) override;
  QXIVI_FUNCTIONS(MWIVI_DECLARE_OPERATION)
#undef MWIVI_DECLARE_OPERATION

  const ViSession session;
};

class IviWrapperFactory : public IviWrapperFactoryInterface {
 public:
  IviWrapperInterface* create(ViSession session) override;
};

// The source an engine error names: the facade's fixed unit path, and line
// kFirstOperationLine + the operation's position in the table (from 0), so
// every operation has a line of its own.
inline constexpr char kIviWrapperUnit[] = "includes/mwivi/iviwrapper/IviWrapper";
inline constexpr uint32_t kFirstOperationLine = 100;

}  // namespace mwivi
