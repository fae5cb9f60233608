#pragma once
// Steps the open, the set-up and the close share.

#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxxlator/mxlate.h"

namespace qxdmmPAL {

// How a failure of the open or the close is translated for the error
// information of no session.
using qxxlator::kTranslateStatus;

// For a simulated session: nulls QXDMM_ATTR_IVISIM_DEVICE_PTR and
// QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR, removes the simulated device from the
// configuration store and frees the entry and the identity block. Every
// attribute access and a failed removal from the store are merged into
// `status`.
void removeSimulatedEntry(ViSession session, nQXMDBG100::tStatus2& status) noexcept;

// The session's error information, which its disposal would lose, becomes
// the thread's, where a caller without a session reads it; with `replace` it
// takes the place of what the thread holds. Nothing for session 0.
void moveErrorToThread(ViSession session, bool replace) noexcept;

// The thread's error information as it was made: what the steps that undo
// a failed open record after it is not theirs to keep, so it is
// put back (or the thread's cleared, when it held nothing) as this goes.
class tKeptThreadError {
 public:
  tKeptThreadError() noexcept;
  ~tKeptThreadError();
  tKeptThreadError(const tKeptThreadError&) = delete;
  tKeptThreadError& operator=(const tKeptThreadError&) = delete;

 private:
  ViStatus _primary = 0;
  ViStatus _secondary = 0;
  char _elaboration[1024] = "";
};

// The description that the graphical hosts' wrappers return with a negative
// result: the thread's error information, taken. When that information does
// not hold the result (nothing was recorded, or an older error stayed), the
// result itself is recorded and described, so the wrapper never answers a
// failure with success or with another error.
ViStatus describeFailure(ViStatus result, ViInt32 descriptionSize, ViChar* description) noexcept;

}  // namespace qxdmmPAL
