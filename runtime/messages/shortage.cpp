// The thread's note of the first shortage its steps met, one per runtime
// copy.
#include "qxrt/shortage.h"

namespace qxrt {

namespace {

thread_local tShortage tNoted = tShortage::kNone;

}  // namespace

void noteShortage(tShortage shortage) noexcept {
  if (tNoted == tShortage::kNone) tNoted = shortage;
}

tShortage notedShortage() noexcept { return tNoted; }

void clearShortageNote() noexcept { tNoted = tShortage::kNone; }

}  // namespace qxrt
