#pragma once
// The engine's locks that every fork holds. The engine links no platform
// library: it keeps a list of its own (qxneutral/forkList.h), which a fork
// takes through pthread_atfork; the registry's and the logical names' records
// are added when the library loads.

#include "qxneutral/forkList.h"

namespace qxivi {

qxneutral::tForkList& forkList() noexcept;

}  // namespace qxivi
