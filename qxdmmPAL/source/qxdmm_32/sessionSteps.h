#pragma once
// Steps the open, the set-up and the close share.

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace qxdmmPAL {

// For a simulated session: nulls QXDMM_ATTR_IVISIM_DEVICE_PTR and
// QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR, removes the simulated device from the
// configuration store and frees the entry and the identity block. Every
// attribute access is merged into `status`.
void removeSimulatedEntry(ViSession session, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace qxdmmPAL
