// The runtime's loads and unloads are made under the platform library's load
// lock, which the platform library's fork handlers take.
#include "qxdynlib/dynload.h"
#include "qxpalu/library.h"

void dynlibLockLoads() noexcept { libLockLoads(); }

void dynlibUnlockLoads() noexcept { libUnlockLoads(); }
