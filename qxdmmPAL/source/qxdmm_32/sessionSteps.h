#pragma once
// Steps the open, the set-up and the close share.

#include <cstdint>

#include "exportParameters.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace qxdmmPAL {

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

// The description buffer of a graphical host's wrapper and its size, with
// the parameters they are.
struct tDescription {
  ViInt32 size;
  ViChar* buffer;
  tParameter sizeParameter;
  tParameter bufferParameter;
};

// 0 for a description the wrapper can write: a size of 0 (no description)
// or a positive size with a buffer. Otherwise the refusal, recorded for the
// thread before the wrapper does anything: 0xBFFA0010 for a negative size,
// 0xBFFA000F for a null buffer.
ViStatus refuseDescription(const tDescription& description) noexcept;

// The description that the graphical hosts' wrappers return with a negative
// result: the thread's error information, described into the buffer. When
// all of it fits the description takes it; a description too short for it
// gets what fits, and the thread keeps the whole, as it does for size 0.
// When the thread's information does not hold the result (nothing was
// recorded, or an older error stayed), the result itself is recorded and
// described, so the wrapper never answers a failure with success or with
// another error.
ViStatus describeFailure(ViStatus result, const tDescription& description) noexcept;

}  // namespace qxdmmPAL
