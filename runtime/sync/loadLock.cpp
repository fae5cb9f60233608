// The runtime's loads and unloads are made under the platform library's load
// lock, which the platform library's fork handlers take, before the locks
// registered with them.
#include "qxdynlib/dynload.h"
#include "qxpalu/fork.h"
#include "qxpalu/library.h"

void dynlibLockLoads() noexcept { libLockLoads(); }

void dynlibUnlockLoads() noexcept { libUnlockLoads(); }

void dynlibRegisterForkHandlers(qxneutral::tForkHandlers& handlers) noexcept { palRegisterForkHandlers(handlers); }

void dynlibUnregisterForkHandlers(qxneutral::tForkHandlers& handlers) noexcept { palUnregisterForkHandlers(handlers); }
