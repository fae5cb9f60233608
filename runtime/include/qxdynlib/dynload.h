#pragma once
// Dynamic loading that reports failures into a qxerr::Status: -52005
// "qxapalerr_invalidParameter" with the loader's own message in the detail.

#include "qxerr/tElaborationWriter.h"
#include "qxneutral/forkList.h"

namespace qxerr {
class Status;
}

// dlopen with the flags passed through; null, and nothing done, when the
// status already holds an error.
void* qxdynlib_load(const char* path, int flags, qxerr::Status& status) noexcept;
// dlsym; null, and nothing done, when the status already holds an error.
void* qxdynlib_symbol(void* handle, const char* name, qxerr::Status& status) noexcept;
// dlclose; -1 for a null handle.
int dynlibClose(void* handle) noexcept;

// The lock both are made under, which a fork takes first, so that a child
// never inherits a library half loaded or half unloaded: the platform
// library's load lock (libLockLoads); in the auxiliary library's set, which
// links no platform library, a lock of its own with its own fork handlers.
// A thread may take it again while it holds it.
void dynlibLockLoads() noexcept;
void dynlibUnlockLoads() noexcept;

// The locks every fork holds after that one (qxneutral/forkList.h): the
// platform library's list (qxpalu/fork.h); in the auxiliary library's set a
// list of its own. A record of static storage is removed before its library
// unloads (a namespace-scope owner's destructor).
void dynlibRegisterForkHandlers(qxneutral::tForkHandlers& handlers) noexcept;
void dynlibUnregisterForkHandlers(qxneutral::tForkHandlers& handlers) noexcept;
// The auxiliary set's list, for its tests (that set only).
qxneutral::tForkList& dynlibAuxForkList() noexcept;

// Appends "internal_error": {"api":"dlerror","string":<dlerror text or "">}
// and clears the loader's error state.
tElaborationWriter& dynlibErrorElaboration(tElaborationWriter& writer) noexcept;
