/*
 * Raises the invalid-handle error outside the class template, so every SessionRegistry<T> and
 * auxRemoveSession throw the same code, text and source position.
 */
#include "mwivi/session/SessionRegistry.h"

#include "atat/translateException/raise.h"
#include "qxivi/codes.h"

namespace mwivi {

namespace {

constexpr char kRegistryUnit[] = "includes/mwivi/session/SessionRegistry";
constexpr uint32_t kInvalidSessionLine = 61;

}  // namespace

void raiseInvalidSessionHandle() {
  atat::raise(IVI_ERROR_INVALID_SESSION_HANDLE, "ivierrors::ERR_INVALID_SESSION_HANDLE",
              {kRegistryUnit, kInvalidSessionLine});
}

}  // namespace mwivi
