#ifndef QXDMMPAL_H
#define QXDMMPAL_H
/* The exported functions of the plug-in libqxdmmPAL. C11 and C++. */

#include "qxivi/types.h"

#if defined(__GNUC__)
#define QXDMMPAL_EXPORT __attribute__((visibility("default")))
#else
#define QXDMMPAL_EXPORT
#endif

#ifdef __cplusplus
#define QXDMMPAL_NOEXCEPT noexcept
extern "C" {
#else
#define QXDMMPAL_NOEXCEPT
#endif

/* Closes a session (the session handle as an unsigned long) and returns its
   status. The session table calls it to close a session that another opening
   of the same device may replace: in the owning process's auto-close watcher
   thread when another process asks, or directly in the opening thread. */
typedef long (*CloseFunctionPtr)(unsigned long session);

/* Replaces the process-wide close function that later opens register with
   their sessions. Returns VI_SUCCESS; the pointer is not checked: while it is
   null, opening a session with the auto-close behaviour "AnyProcess" fails. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetCloseFunctionPointer(CloseFunctionPtr closeFunction) QXDMMPAL_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QXDMMPAL_H */
