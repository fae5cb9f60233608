#ifndef QXIVI_TESTING_H
#define QXIVI_TESTING_H
/* Test control of the IVI engine stand-in. Never included by product code. */

#include "qxivi/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sessions created and not yet disposed of, in the whole process. */
QXIVI_API ViUInt32 qxivi_testLiveSessionCount(void);

/* The engine's locks that every fork holds: how many records there are and
   the name of each, in the order they were registered (null past the end). */
QXIVI_API ViInt32 qxivi_testForkHeldLockCount(void);
QXIVI_API const char* qxivi_testForkHeldLockName(ViInt32 index);
/* Holds every lock of that name, as a fork holds it, while whileHeld(context)
   runs on the calling thread; VI_FALSE, with nothing run, when none has it. */
QXIVI_API ViBoolean qxivi_testHoldForkHeldLock(const char* name, void (*whileHeld)(void* context), void* context);
/* Called on a forking thread with the name of a lock that the fork is about
   to wait for because another thread holds it; null for none. Returns the
   observer it replaced. */
typedef void (*qxivi_tForkWaitObserver)(const char* name);
QXIVI_API qxivi_tForkWaitObserver qxivi_testObserveForkWaits(qxivi_tForkWaitObserver observer);

/* The next Ivi_DeleteAttribute of attributeId on the session answers code
   (an error) and deletes nothing; once. Code 0 takes a refusal back. */
QXIVI_API ViStatus qxivi_testRefuseAttributeDeletion(ViSession vi, ViAttr attributeId, ViStatus code);

/* The undo record (qxivi/changeRecord.h). The nth engine call from now that
   records a change on the session while a level is open (1: the next; a set
   with the invalidations it makes is one) is refused as a shortage: it
   answers IVI_ERROR_OUT_OF_MEMORY and changes nothing; once. 0 takes a
   refusal back. */
QXIVI_API ViStatus qxivi_testRefuseChangeRecording(ViSession vi, ViInt32 nth);
/* The next qxivi_OpenChangeRecord of the session answers code (an error)
   and opens nothing; once. Code 0 takes a refusal back. */
QXIVI_API ViStatus qxivi_testRefuseChangeRecordOpening(ViSession vi, ViStatus code);

#ifdef __cplusplus
}
#endif

#endif /* QXIVI_TESTING_H */
