#ifndef QXIVI_CHANGE_RECORD_H
#define QXIVI_CHANGE_RECORD_H
/* The undo record of a session: an extension of this engine, which no other
   engine of the class has (hence the qxivi_ prefix). C linkage. Every
   function holds the session's lock, as every engine function does; a
   caller opens, keeps and undoes a level under the lock it holds for its
   whole call, so no other thread's changes come between.

   While a level is open, every change the engine makes to an attribute is
   recorded before it is made, whoever makes it (a caller, a callback, the
   engine itself): an instance's stored value, its cached flag and its user
   marks (was set, ever set) by a set, a quiet set
   (IVI_VAL_DONT_MARK_AS_SET_BY_USER), a reset, an invalidation; an
   attribute's stored range table (Ivi_SetStoredRangeTablePtr) and its flags
   (Ivi_SetAttributeFlags). Pointer attributes (IVI_VAL_ADDR) are never
   recorded: they name objects whose ownership a callback may have moved.
   Neither is the error information.

   The first open reserves the room a call's changes take, which the session
   keeps for its life; a change that needs more room than is left takes it
   before anything is stored, and when it cannot be had the change is
   refused with IVI_ERROR_OUT_OF_MEMORY and nothing of it is made. A range
   table the record names is in use (Ivi_RangeTableFree refuses it). The
   record goes with the session. */

#include "qxivi/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a level of the session's record and gives its number (levels nest;
   1 is the outermost). IVI_ERROR_OUT_OF_MEMORY when the room cannot be had:
   nothing is opened. */
QXIVI_API ViStatus qxivi_OpenChangeRecord(ViSession vi, ViInt32* level);

/* Closes the innermost level, `level`, keeping its changes: an enclosing
   level may still undo them; when the outermost closes they are forgotten.
   IVI_ERROR_INVALID_VALUE for any other level. */
QXIVI_API ViStatus qxivi_KeepChanges(ViSession vi, ViInt32 level);

/* Puts back, newest first, every change recorded since the innermost level,
   `level`, opened, except those of the attributes in `kept` (which an
   enclosing level still holds), and closes it. Runs no callback and needs no
   memory. IVI_ERROR_INVALID_VALUE for any other level or a negative count;
   IVI_ERROR_INVALID_ATTRIBUTE, once everything else is back and the level
   closed, when an attribute deleted since had changed. */
QXIVI_API ViStatus qxivi_UndoChanges(ViSession vi, ViInt32 level, const ViAttr* kept, ViInt32 keptCount);

#ifdef __cplusplus
}
#endif

#endif /* QXIVI_CHANGE_RECORD_H */
