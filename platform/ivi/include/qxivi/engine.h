#pragma once
/* The IVI engine stand-in: sessions, typed attributes with callbacks and
   range tables, repeated capabilities, error information, message texts and
   a recursive session lock. Every function of functions.h is declared here,
   with C linkage. C11 and C++20.

   Conventions that hold for every function:
   - A session function holds the session's recursive lock for its whole
     run, so callbacks may call the engine again. Handles are never reused;
     an unknown or disposed handle gives IVI_ERROR_INVALID_SESSION_HANDLE.
     Session 0 knows only the error-information functions and the three
     error attributes, which work on a record of the calling thread.
   - No exception leaves a function: a failed allocation gives
     IVI_ERROR_OUT_OF_MEMORY, anything else IVI_ERROR_BASE.
   - Functions that the system never calls for real (instrument I/O,
     class-driver and simulation-driver sessions, function pointers, the
     configuration store, spying) answer IVI_ERROR_FUNCTION_NOT_SUPPORTED,
     accept null arguments and zero their outputs.

   Further choices, documented once here:
   - Channel rules: a non-repeated attribute accepts null or ""; a repeated
     one its instances (case-sensitive), or "" when its capability has
     exactly one instance. Capability tables only grow. GetNth indexes are
     1-based; out of range gives IVI_ERROR_INVALID_VALUE.
   - Set: check (installed callback or the default check through
     Ivi_GetAttrRangeTable), coerce, store and mark cached, write callback,
     invalidations, user marks unless IVI_VAL_DONT_MARK_AS_SET_BY_USER,
     coercion record with IVI_VAL_DIRECT_USER_CALL when record coercions is
     on. A failed write callback restores value, cache state and user marks.
     Range checking is stored only: checks always run.
   - Get pre-fills the value with the stored one; a read callback runs on
     every get and the get never stores.
   - Discrete real tables and Ivi_CompareWithPrecision count significant
     digits: two values are equal when they differ by less than half a unit
     of the last compared digit of the larger one. NaN matches nothing.
   - Range tables of ViInt64 values hold them as ViReal64, exact up to 2^53.
   - Coercion record text: "Attribute <name> (<id>)[ on channel <channel>]
     was coerced from <desired> to <coerced>." Interchange warnings are
     the logged text, prefixed "<channel>: " when a channel is given.
   - Ivi_GetErrorMessage and Ivi_GetErrorMessageLocalized know 0 and the
     codes of codes.h; an unknown code gives an empty text and returns
     IVI_WARN_UNKNOWN_STATUS, whatever the size. The texts are English;
     Ivi_GetErrorMessageLocalized also has French (language 2), German (3)
     and Japanese (4) texts, in UTF-8, for IVI_ERROR_INVALID_ATTRIBUTE,
     IVI_ERROR_NULL_POINTER and IVI_ERROR_INVALID_SESSION_HANDLE; other
     languages and codes give the English text.
   - Ivi_Alloc blocks are zeroed and belong to the session; so do the tables
     of Ivi_RangeTableNew, whose command texts are copied. Ivi_Dispose frees
     both, never the memory behind ViAddr values. */

#include "qxivi/attributes.h"
#include "qxivi/callbacks.h"
#include "qxivi/codes.h"
#include "qxivi/functions.h"
#include "qxivi/types.h"
#include "qxivi/valueTables.h"

#if defined(__GNUC__)
#define QXIVI_API __attribute__((visibility("default")))
#else
#define QXIVI_API
#endif

#define QXIVI_PARAMS_kIviSession(params) ViSession vi QXIVI_JOIN(QXIVI_PARAM_DECL, params)
#define QXIVI_PARAMS_kIviNoSession(params) QXIVI_TAIL(QXIVI_JOIN(QXIVI_PARAM_DECL, params))
#define QXIVI_DECLARE(name, kind, session, result, params) QXIVI_API result name(QXIVI_PARAMS_##session(params));

#ifdef __cplusplus
extern "C" {
#endif

QXIVI_FUNCTIONS(QXIVI_DECLARE)

#ifdef __cplusplus
}
#endif
