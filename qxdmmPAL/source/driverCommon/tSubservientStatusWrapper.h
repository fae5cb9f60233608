#pragma once
// A family driver's own entry points folded into a status: nothing when the
// status holds an error on entry; otherwise the entry point runs and its
// result is recorded by the setCode rule with the library's component and
// "source/tSubservientStatusWrapper". Each driver defines the members it
// calls: the V31x driver abort, the V22A driver initiate and internalControl.

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

class tSubservientStatusWrapper {
 public:
  // The V31x driver's abort (qxdmm20_Abort).
  static void abort(ViSession vi, nQXMDBG100::tStatus2& status) noexcept;
  // The V22A driver's qxdmm25_Initiate.
  static void initiate(ViSession vi, nQXMDBG100::tStatus2& status) noexcept;
  // The V22A driver's qxdmm25_InternalControl.
  static void internalControl(ViSession vi, ViInt32 kind, ViInt32 option, nQXMDBG100::tStatus2& status) noexcept;
};

}  // namespace nQXDMM220
