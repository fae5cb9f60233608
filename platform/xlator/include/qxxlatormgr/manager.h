#pragma once
// The outside translator manager "libqxxlator.so.1", loaded by name: it
// creates translators of other libraries by registration name.

#include <cstdint>

#include "qxxlatormgr/xlatorInterface.h"

inline constexpr char kXlatorManagerLibrary[] = "libqxxlator.so.1";

extern "C" {
// A manager session; null and an error in the status on failure.
void* qxxlatormgr_createSession(qxerr::Status* status);
// Destroys what the session still holds and the session.
void qxxlatormgr_destroySession(void* session);
// The translator registered as `name`; null and an error in the status when
// none can be created. `flags` is 0.
tXlatorInterface* qxxlatormgr_createXlator(void* session, const char* name, qxerr::Status* status, uint32_t flags);
void qxxlatormgr_destroyXlator(void* session, tXlatorInterface* translator);
}

using tXlatorMgrCreateSession = decltype(&qxxlatormgr_createSession);
using tXlatorMgrDestroySession = decltype(&qxxlatormgr_destroySession);
using tXlatorMgrCreateXlator = decltype(&qxxlatormgr_createXlator);
using tXlatorMgrDestroyXlator = decltype(&qxxlatormgr_destroyXlator);
