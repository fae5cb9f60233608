/*
 * Drives the generation of declarations and wrappers from one macro table. QXIVI_FUNCTIONS hands
 * each engine function to a caller-supplied macro X as a row of five columns, and the per-type
 * helpers above it paste a type name into a row pattern so that families of functions share one
 * text. X then walks the parameter column with QXIVI_JOIN, which counts the type and name pairs,
 * picks the matching QXIVI_JOIN_n and applies a small formatting macro to each pair. Everything
 * happens in the preprocessor and there is no run-time state. The order of rows is part of the
 * contract, so a row inserted in the middle moves the slot of every later one.
 */
#pragma once
/* The engine's function list: 224 Ivi_ functions, then the 8 class-driver
   functions, in slot order. One row per function:

     X(name, kind, session use, result type, (type, name, type, name, ...))

   The last column lists the parameters after the session as type and name
   pairs; a function without a session lists all of its parameters. The
   declarations of engine.h are generated from this table, and so can any
   facade that forwards to the engine:

     QXIVI_JOIN(QXIVI_PARAM_DECL, params)   ->  , type name, type name
     QXIVI_JOIN(QXIVI_PARAM_NAME, params)   ->  , name, name
     QXIVI_TAIL(...)                         drops the leading comma

   Size-returning functions follow one protocol: buffer size 0 returns the
   size the text needs (with its NUL); a size below that writes size - 1
   characters and a NUL and returns the needed size; a size at least that
   large, or negative, writes everything and returns 0. A null buffer with a
   non-zero size gives IVI_ERROR_NULL_POINTER. */

#include "qxivi/callbacks.h"
#include "qxivi/types.h"
#include "qxivi/valueTables.h"

/* Tells a generated facade how to treat the value that comes back. QXIVI_DECLARE in engine.h takes
   this column but does not use it, so changing a row's kind leaves the declarations as they are
   and affects only code that reads the column. */
typedef enum IviFunctionKind {
  /* Rows of this kind all have ViStatus in the result column and deliver their data through
     pointer parameters, so the result can be tested as a plain status. */
  kIviStatusTesting = 0, /* returns ViStatus */
  /* A positive result is normally a size, not a warning, so a wrapper that treats non-zero as
     failure would break the sizing call. For the text "VOLTS", which needs 6 with its NUL, size 0
     returns 6, size 4 writes "VOL" and returns 6, and size 6 writes it all and returns 0. In each
     row of this kind the last two parameters are the ViInt32 bufSize and the ViChar* buffer, in
     that order. */
  kIviSizeReturning = 1, /* returns ViStatus, or the needed size (see above) */
  /* The type has to come from the row's result column, because it varies within this kind:
     ViBoolean, ViSession and ViReal64* occur, and so does ViStatus, for example in
     Ivi_DisposeInvalidationList and the class-driver rows. A wrapper cannot assume a status here. */
  kIviPassThrough = 2    /* returns its natural type; false, 0 or null on error */
} IviFunctionKind;

/* The enumerator names matter as spelling, not only as values: QXIVI_DECLARE pastes the column
   onto QXIVI_PARAMS_ to choose between a list that starts with "ViSession vi" and one without it.
   A row must therefore hold the bare name, and renaming an enumerator means renaming the matching
   QXIVI_PARAMS_ macro in engine.h. The column speaks of vi alone; a further session such as io in
   Ivi_viWrite is an ordinary entry of the parameter list. */
typedef enum IviSessionUse { kIviNoSession = 0, kIviSession = 1 } IviSessionUse;

/* The extra level lets the arguments expand before they are pasted. QXIVI_JOIN_N passes a count
   that is still spelled as a QXIVI_NPAIRS call; with ## applied there directly, the paste would
   give QXIVI_JOIN_QXIVI_NPAIRS instead of, say, QXIVI_JOIN_2. */
#define QXIVI_CAT(a, b) QXIVI_CAT_(a, b)
/* Pastes its operands exactly as spelled, so it is meant to be reached through QXIVI_CAT. */
#define QXIVI_CAT_(a, b) a##b
/* Used without parentheses of its own, directly before a parenthesised list: "QXIVI_UNPAREN
   (ViAttr, attributeId)" becomes a call and leaves "ViAttr, attributeId". An empty "()" leaves
   nothing. */
#define QXIVI_UNPAREN(...) __VA_ARGS__
/* Two levels are needed because the argument is usually a QXIVI_JOIN call. It is expanded here
   first, and only then do the commas it produced separate the arguments of QXIVI_TAIL_. */
#define QXIVI_TAIL(...) QXIVI_TAIL_(__VA_ARGS__)
/* Since the joined text begins with a comma, "first" is the empty piece in front of it. ", ViInt32
   value, ViInt32* type" thus becomes "ViInt32 value, ViInt32* type". Text without a leading comma
   would lose its first item. */
#define QXIVI_TAIL_(first, ...) __VA_ARGS__

/* The comma comes first so that the result can follow "ViSession vi" directly: (ViAttr,
   attributeId, ViInt32, flags) gives ", ViAttr attributeId, ViInt32 flags", and an empty list adds
   nothing and leaves no stray comma. The name is written straight after the type, so
   function-pointer types must enter the table as typedefs, as the _CallbackPtr types do. */
#define QXIVI_PARAM_DECL(t, n) , t n
/* Builds the arguments of a forwarding call from the same list that built the declaration, which
   keeps both in the same order: the pairs above give ", attributeId, flags", ready to follow vi. */
#define QXIVI_PARAM_NAME(t, n) , n
/* Gives the types alone, as needed for a function-pointer type: the same pairs yield ", ViAttr,
   ViInt32". */
#define QXIVI_PARAM_TYPE(t, n) , t

/* Number of type and name pairs; "()" counts as none. */
#define QXIVI_NPAIRS(...)                                                                                              \
  QXIVI_NPAIRS_(__VA_ARGS__, 12, QXIVI_ODD_PARAMETER_LIST, 11, QXIVI_ODD_PARAMETER_LIST, 10, QXIVI_ODD_PARAMETER_LIST, \
                9, QXIVI_ODD_PARAMETER_LIST, 8, QXIVI_ODD_PARAMETER_LIST, 7, QXIVI_ODD_PARAMETER_LIST, 6,              \
                QXIVI_ODD_PARAMETER_LIST, 5, QXIVI_ODD_PARAMETER_LIST, 4, QXIVI_ODD_PARAMETER_LIST, 3,                 \
                QXIVI_ODD_PARAMETER_LIST, 2, QXIVI_ODD_PARAMETER_LIST, 1, 0, ~)
/* Returns its 25th argument. The caller's k arguments push the descending list to the right, so n
   lands on entry 25 - k of that list. Four arguments (two pairs) select entry 21, which is 2; the
   single empty argument of "()" selects entry 24, which is 0. Three select entry 22, the
   QXIVI_ODD_PARAMETER_LIST marker, which is then pasted into a macro name that does not exist, so
   the build stops with a telling word. The closing ~ gives the trailing "..." something to take
   when k is 1. The limit is 24 arguments, or 12 pairs. */
#define QXIVI_NPAIRS_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, \
                      a22, a23, a24, n, ...)                                                                          \
  n

/* Applies M(type, name) to every pair of a parenthesised parameter list. */
#define QXIVI_JOIN(M, params) QXIVI_JOIN_N(M, QXIVI_NPAIRS params, params)
/* Picks the worker by count and puts M in front of the flattened list, so two pairs end up as
   QXIVI_JOIN_2 and (M, t, n, t, n). The two halves go through QXIVI_JOIN_APPLY because the name
   must be pasted and the list unwrapped before they can form a call. */
#define QXIVI_JOIN_N(M, n, params) QXIVI_JOIN_APPLY(QXIVI_CAT(QXIVI_JOIN_, n), (M, QXIVI_UNPAREN params))
/* Both arguments are fully expanded by the time they stand side by side, and the rescan then sees
   a macro name followed by its parenthesised arguments and calls it. */
#define QXIVI_JOIN_APPLY(f, args) f args
/* Takes the empty remainder of a "()" list and produces nothing, which is what functions such as
   Ivi_Dispose need. */
#define QXIVI_JOIN_0(M, ...)
/* End of the chain. It has no "...", so it accepts exactly one pair. */
#define QXIVI_JOIN_1(M, t, n) M(t, n)
/* Handles the first pair and passes the rest one step down, so M is applied from left to right and
   the parameter order is kept. Each length needs its own macro because the preprocessor does not
   expand a macro again inside its own expansion. For the same reason M must not use QXIVI_JOIN
   itself. */
#define QXIVI_JOIN_2(M, t, n, ...) M(t, n) QXIVI_JOIN_1(M, __VA_ARGS__)
#define QXIVI_JOIN_3(M, t, n, ...) M(t, n) QXIVI_JOIN_2(M, __VA_ARGS__)
#define QXIVI_JOIN_4(M, t, n, ...) M(t, n) QXIVI_JOIN_3(M, __VA_ARGS__)
#define QXIVI_JOIN_5(M, t, n, ...) M(t, n) QXIVI_JOIN_4(M, __VA_ARGS__)
#define QXIVI_JOIN_6(M, t, n, ...) M(t, n) QXIVI_JOIN_5(M, __VA_ARGS__)
#define QXIVI_JOIN_7(M, t, n, ...) M(t, n) QXIVI_JOIN_6(M, __VA_ARGS__)
#define QXIVI_JOIN_8(M, t, n, ...) M(t, n) QXIVI_JOIN_7(M, __VA_ARGS__)
/* The longest list in the table reaches this step: Ivi_AddRepeatedAttributeViReal64 has nine pairs
   after the session. */
#define QXIVI_JOIN_9(M, t, n, ...) M(t, n) QXIVI_JOIN_8(M, __VA_ARGS__)
#define QXIVI_JOIN_10(M, t, n, ...) M(t, n) QXIVI_JOIN_9(M, __VA_ARGS__)
#define QXIVI_JOIN_11(M, t, n, ...) M(t, n) QXIVI_JOIN_10(M, __VA_ARGS__)
/* Upper end of the chain. A thirteenth pair would need three changes together: a QXIVI_JOIN_13,
   the entries 13 and QXIVI_ODD_PARAMETER_LIST at the front of the list in QXIVI_NPAIRS, and two
   more parameters before n in QXIVI_NPAIRS_. */
#define QXIVI_JOIN_12(M, t, n, ...) M(t, n) QXIVI_JOIN_11(M, __VA_ARGS__)

/* Per-type rows, expanded below in the order of the table. */
#define QXIVI_ADD_SCALAR(X, Name, T)                                                                          \
  X(Ivi_AddAttribute##Name, kIviStatusTesting, kIviSession, ViStatus,                                         \
    (ViAttr, attributeId, ViConstString, name, T, defaultValue, ViInt32, flags, ReadAttr##Name##_CallbackPtr, \
     readCallback, WriteAttr##Name##_CallbackPtr, writeCallback))
/* Serves the integer types. Name is pasted into the function name and both callback types, while T
   is the C type of the default value; ViInt32 gives Ivi_AddAttributeViInt32 with
   ReadAttrViInt32_CallbackPtr and WriteAttrViInt32_CallbackPtr, so a new Name needs those typedefs
   first. ViReal64 does not use this helper: its row is written out in the table because it takes a
   comparePrecision after the range table. */
#define QXIVI_ADD_RANGED(X, Name, T)                                                                          \
  X(Ivi_AddAttribute##Name, kIviStatusTesting, kIviSession, ViStatus,                                         \
    (ViAttr, attributeId, ViConstString, name, T, defaultValue, ViInt32, flags, ReadAttr##Name##_CallbackPtr, \
     readCallback, WriteAttr##Name##_CallbackPtr, writeCallback, IviRangeTablePtr, rangeTable))
/* Same list as the non-repeated form with repCapName in front of attributeId. Name and T differ
   for strings, where ViString forms the names and ViConstString is the type passed. */
#define QXIVI_ADD_REPEATED_SCALAR(X, Name, T)                                                              \
  X(Ivi_AddRepeatedAttribute##Name, kIviStatusTesting, kIviSession, ViStatus,                              \
    (ViConstString, repCapName, ViAttr, attributeId, ViConstString, name, T, defaultValue, ViInt32, flags, \
     ReadAttr##Name##_CallbackPtr, readCallback, WriteAttr##Name##_CallbackPtr, writeCallback))
/* Eight pairs after the session, with the range table last. The ViReal64 row is again spelled out
   in the table, since it adds comparePrecision as a ninth. */
#define QXIVI_ADD_REPEATED_RANGED(X, Name, T)                                                                    \
  X(Ivi_AddRepeatedAttribute##Name, kIviStatusTesting, kIviSession, ViStatus,                                    \
    (ViConstString, repCapName, ViAttr, attributeId, ViConstString, name, T, defaultValue, ViInt32, flags,       \
     ReadAttr##Name##_CallbackPtr, readCallback, WriteAttr##Name##_CallbackPtr, writeCallback, IviRangeTablePtr, \
     rangeTable))
/* The value is passed by value, as T. For strings that means a ViConstString pointer under the
   name Ivi_SetAttributeViString, which is why Name and T are separate arguments. */
#define QXIVI_SET(X, Name, T)                                         \
  X(Ivi_SetAttribute##Name, kIviStatusTesting, kIviSession, ViStatus, \
    (ViConstString, channelName, ViAttr, attributeId, ViInt32, optionFlags, T, value))
/* The parameter list matches QXIVI_SET exactly, so a caller can check a value with the same
   arguments it would set it with. Keep the two lists alike when either changes. */
#define QXIVI_CHECK(X, Name, T)                                         \
  X(Ivi_CheckAttribute##Name, kIviStatusTesting, kIviSession, ViStatus, \
    (ViConstString, channelName, ViAttr, attributeId, ViInt32, optionFlags, T, value))
/* The result comes back through a T*, which suits types of fixed size. Strings are left out:
   Ivi_GetAttributeViString has its own row, with a buffer size and a ViChar* buffer, and is the
   one getter of kind kIviSizeReturning. */
#define QXIVI_GET(X, Name, T)                                         \
  X(Ivi_GetAttribute##Name, kIviStatusTesting, kIviSession, ViStatus, \
    (ViConstString, channelName, ViAttr, attributeId, ViInt32, optionFlags, T*, value))
/* Kind is used twice, in the function name and in the callback type, so the two cannot drift
   apart: Read with ViReal64 gives Ivi_SetAttrReadCallbackViReal64 taking a
   ReadAttrViReal64_CallbackPtr. Five kinds times seven types make 35 rows. There is no channel
   parameter, so a callback is installed for the attribute as a whole and not for one instance. */
#define QXIVI_SET_CALLBACK(X, Kind, Name)                                        \
  X(Ivi_SetAttr##Kind##Callback##Name, kIviStatusTesting, kIviSession, ViStatus, \
    (ViAttr, attributeId, Kind##Attr##Name##_CallbackPtr, callback))
/* Takes no optionFlags, unlike QXIVI_CHECK. The table uses it for ViInt32, ViInt64 and ViReal64
   only, the types whose attributes can be added with a range table. */
#define QXIVI_CHECK_DEFAULT(X, Name, T)                                       \
  X(Ivi_DefaultCheckCallback##Name, kIviStatusTesting, kIviSession, ViStatus, \
    (ViConstString, channelName, ViAttr, attributeId, T, value))
/* The input arrives by value and the coerced result leaves through a separate pointer. ViBoolean
   has a row here although it has no default check; strings, sessions and addresses have neither. */
#define QXIVI_COERCE_DEFAULT(X, Name, T)                                       \
  X(Ivi_DefaultCoerceCallback##Name, kIviStatusTesting, kIviSession, ViStatus, \
    (ViConstString, channelName, ViAttr, attributeId, T, value, T*, coercedValue))
/* The limits come with two flags because a limit may be absent and no value of T could mark that.
   A caller should look at hasMin before using minValue, and at hasMax before using maxValue. */
#define QXIVI_MIN_MAX(X, Name, T)                                                                                 \
  X(Ivi_GetAttrMinMax##Name, kIviStatusTesting, kIviSession, ViStatus,                                            \
    (ViConstString, channelName, ViAttr, attributeId, T*, minValue, T*, maxValue, ViBoolean*, hasMin, ViBoolean*, \
     hasMax))
/* Yields five rows per type, one for each search key, and needs no session because the table is
   passed in. An entry field used as the key is dropped from the outputs: the string lookup returns
   no cmdString and the index lookup no tableIndex, while the lookup by value returns all six
   outputs. For ViInt32 many neighbouring pointers share one type, five in a row in
   Ivi_GetViInt32EntryFromString, so the compiler will not notice swapped arguments. All five rows
   of one type come before the next type in slot order. */
#define QXIVI_ENTRY_LOOKUPS(X, Name, T)                                                                              \
  X(Ivi_Get##Name##EntryFromValue, kIviStatusTesting, kIviNoSession, ViStatus,                                       \
    (T, value, IviRangeTablePtr, rangeTable, T*, discreteOrMinValue, T*, maxValue, T*, coercedValue, ViInt32*,       \
     tableIndex, ViConstString*, cmdString, ViInt32*, cmdValue))                                                     \
  X(Ivi_Get##Name##EntryFromString, kIviStatusTesting, kIviNoSession, ViStatus,                                      \
    (ViConstString, cmdString, IviRangeTablePtr, rangeTable, T*, discreteOrMinValue, T*, maxValue, T*, coercedValue, \
     ViInt32*, tableIndex, ViInt32*, cmdValue))                                                                      \
  X(Ivi_Get##Name##EntryFromIndex, kIviStatusTesting, kIviNoSession, ViStatus,                                       \
    (ViInt32, index, IviRangeTablePtr, rangeTable, T*, discreteOrMinValue, T*, maxValue, T*, coercedValue,           \
     ViConstString*, cmdString, ViInt32*, cmdValue))                                                                 \
  X(Ivi_Get##Name##EntryFromCmdValue, kIviStatusTesting, kIviNoSession, ViStatus,                                    \
    (ViInt32, cmdValue, IviRangeTablePtr, rangeTable, T*, discreteOrMinValue, T*, maxValue, T*, coercedValue,        \
     ViInt32*, tableIndex, ViConstString*, cmdString))                                                               \
  X(Ivi_Get##Name##EntryFromCoercedVal, kIviStatusTesting, kIviNoSession, ViStatus,                                  \
    (T, coercedValue, IviRangeTablePtr, rangeTable, T*, discreteOrMinValue, T*, maxValue, ViInt32*, tableIndex,      \
     ViConstString*, cmdString, ViInt32*, cmdValue))
/* Takes the complete function name instead of pasting a type into it, because the type appears
   only as the result. With an empty parameter list the declaration has vi alone, as in "ViBoolean
   Ivi_Simulating(ViSession vi)". As the result is the property itself, a false or 0 from a failed
   call looks the same as a real one. */
#define QXIVI_SESSION_PROPERTY(X, name, T) X(name, kIviPassThrough, kIviSession, T, ())

/* clang-format off */
#define QXIVI_FUNCTIONS(X) \
  /* Session creation and set-up */ \
  X(Ivi_SpecificDriverNew, kIviStatusTesting, kIviNoSession, ViStatus, (ViConstString, driverPrefix, ViConstString, optionString, ViSession*, newVi)) \
  X(Ivi_ApplyDefaultSetup, kIviStatusTesting, kIviSession, ViStatus, ()) \
  X(Ivi_GetSpecificDriverStatusDesc, kIviStatusTesting, kIviSession, ViStatus, (ViStatus, statusCode, ViChar*, messageBuf, const IviStringValueEntry*, additionalTable)) \
  /* Status checking and the instrument's error queue */ \
  X(Ivi_NeedToCheckStatus, kIviPassThrough, kIviSession, ViBoolean, ()) \
  X(Ivi_SetNeedToCheckStatus, kIviStatusTesting, kIviSession, ViStatus, (ViBoolean, needToCheckStatus)) \
  X(Ivi_QueueInstrSpecificError, kIviStatusTesting, kIviSession, ViStatus, (ViInt32, errorCode, ViConstString, errorMessage)) \
  X(Ivi_DequeueInstrSpecificError, kIviStatusTesting, kIviSession, ViStatus, (ViInt32*, errorCode, ViChar*, errorMessage)) \
  X(Ivi_ClearInstrSpecificErrorQueue, kIviStatusTesting, kIviSession, ViStatus, ()) \
  X(Ivi_InstrSpecificErrorQueueSize, kIviStatusTesting, kIviSession, ViStatus, (ViInt32*, queueSize)) \
  /* Instrument input and output */ \
  X(Ivi_ReadToFile, kIviStatusTesting, kIviSession, ViStatus, (ViSession, io, ViConstString, fileName, ViInt32, maxBytesToRead, ViInt32, fileAction, ViInt32*, totalBytesWritten)) \
  X(Ivi_WriteFromFile, kIviStatusTesting, kIviSession, ViStatus, (ViSession, io, ViConstString, fileName, ViInt32, maxBytesToWrite, ViInt32, byteOffset, ViInt32*, totalBytesWritten)) \
  X(Ivi_viWrite, kIviStatusTesting, kIviSession, ViStatus, (ViSession, io, ViConstString, buffer, ViInt32, count, ViInt32*, returnCount)) \
  X(Ivi_viRead, kIviStatusTesting, kIviSession, ViStatus, (ViSession, io, ViInt32, count, ViChar*, buffer, ViInt32*, returnCount)) \
  /* Class drivers */ \
  X(Ivi_PerformClassInterchangeCheck, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, functionName)) \
  X(Ivi_ClassDriverNew, kIviStatusTesting, kIviNoSession, ViStatus, (ViConstString, classPrefix, ViConstString, logicalName, ViConstString, optionString, ViSession*, newVi)) \
  X(Ivi_ClassFunctionCapabilities, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, capabilities)) \
  X(Ivi_GetClassDriverStatusDesc, kIviStatusTesting, kIviSession, ViStatus, (ViStatus, statusCode, ViChar*, messageBuf)) \
  X(Ivi_SpecificDriverSession, kIviPassThrough, kIviSession, ViSession, ()) \
  X(Ivi_SetSpecificDriverSession, kIviStatusTesting, kIviSession, ViStatus, (ViSession, specificVi)) \
  /* Simulation drivers and function pointers */ \
  X(Ivi_LoadSimulationDriver, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, driverName)) \
  X(Ivi_GetSimulationSession, kIviStatusTesting, kIviSession, ViStatus, (ViSession*, simulationVi)) \
  X(Ivi_CloseSimulationSession, kIviStatusTesting, kIviSession, ViStatus, ()) \
  X(Ivi_GetFunctionPtr, kIviStatusTesting, kIviSession, ViStatus, (ViInt32, functionIndex, ViAddr*, functionPtr)) \
  X(Ivi_GetFunctionPtrByName, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, functionName, ViAddr*, functionPtr)) \
  X(Ivi_GetSimulationDriverFunctionPtr, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, functionName, ViAddr*, functionPtr)) \
  X(Ivi_SimulationDriverNew, kIviStatusTesting, kIviNoSession, ViStatus, (ViConstString, driverPrefix, ViConstString, optionString, ViSession*, newVi)) \
  X(Ivi_ApplySimulationDriverDefaultSetup, kIviStatusTesting, kIviSession, ViStatus, ()) \
  /* Session validity, disposal and locking */ \
  X(Ivi_ValidateSession, kIviStatusTesting, kIviSession, ViStatus, ()) \
  X(Ivi_SessionIsAvailable, kIviPassThrough, kIviSession, ViBoolean, ()) \
  X(Ivi_Dispose, kIviStatusTesting, kIviSession, ViStatus, ()) \
  X(Ivi_LockSession, kIviStatusTesting, kIviSession, ViStatus, (ViBoolean*, callerHasLock)) \
  X(Ivi_UnlockSession, kIviStatusTesting, kIviSession, ViStatus, (ViBoolean*, callerHasLock)) \
  /* Channels */ \
  X(Ivi_BuildChannelTable, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelList)) \
  X(Ivi_AddToChannelTable, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelsToAdd)) \
  X(Ivi_RestrictAttrToChannels, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViConstString, channels)) \
  X(Ivi_ValidateAttrForChannel, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId)) \
  X(Ivi_CoerceChannelName, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViConstString*, coercedChannelName)) \
  X(Ivi_GetChannelIndex, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViInt32*, channelIndex)) \
  X(Ivi_GetNthChannelString, kIviStatusTesting, kIviSession, ViStatus, (ViInt32, index, ViConstString*, channelName)) \
  X(Ivi_GetUserChannelName, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, coercedChannelName, ViConstString*, userChannelName)) \
  /* Repeated capabilities */ \
  X(Ivi_BuildRepCapTable, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, repCapName, ViConstString, instanceList)) \
  X(Ivi_AddToRepCapTable, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, repCapName, ViConstString, instancesToAdd)) \
  X(Ivi_RestrictAttrToInstances, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViConstString, instances)) \
  X(Ivi_ValidateAttrForRepCapName, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, repCapIdentifier, ViAttr, attributeId)) \
  X(Ivi_CoerceRepCapName, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, repCapName, ViConstString, repCapIdentifier, ViConstString*, coercedName)) \
  X(Ivi_GetRepCapIndex, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, repCapName, ViConstString, repCapIdentifier, ViInt32*, index)) \
  X(Ivi_GetNthRepCapName, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, repCapName, ViInt32, index, ViConstString*, repCapIdentifier)) \
  X(Ivi_GetAttributeRepCapName, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViConstString*, repCapName)) \
  /* Attribute administration */ \
  X(Ivi_ValidateAttribute, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId)) \
  X(Ivi_AttributeIsAvailable, kIviPassThrough, kIviSession, ViBoolean, (ViAttr, attributeId)) \
  X(Ivi_ResetAttribute, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId)) \
  X(Ivi_DeleteAttribute, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId)) \
  /* Adding attributes */ \
  QXIVI_ADD_RANGED(X, ViInt32, ViInt32) \
  QXIVI_ADD_RANGED(X, ViInt64, ViInt64) \
  X(Ivi_AddAttributeViReal64, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViConstString, name, ViReal64, defaultValue, ViInt32, flags, ReadAttrViReal64_CallbackPtr, readCallback, WriteAttrViReal64_CallbackPtr, writeCallback, IviRangeTablePtr, rangeTable, ViInt32, comparePrecision)) \
  QXIVI_ADD_SCALAR(X, ViString, ViConstString) \
  QXIVI_ADD_SCALAR(X, ViBoolean, ViBoolean) \
  QXIVI_ADD_SCALAR(X, ViSession, ViSession) \
  QXIVI_ADD_SCALAR(X, ViAddr, ViAddr) \
  QXIVI_ADD_REPEATED_RANGED(X, ViInt32, ViInt32) \
  QXIVI_ADD_REPEATED_RANGED(X, ViInt64, ViInt64) \
  X(Ivi_AddRepeatedAttributeViReal64, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, repCapName, ViAttr, attributeId, ViConstString, name, ViReal64, defaultValue, ViInt32, flags, ReadAttrViReal64_CallbackPtr, readCallback, WriteAttrViReal64_CallbackPtr, writeCallback, IviRangeTablePtr, rangeTable, ViInt32, comparePrecision)) \
  QXIVI_ADD_REPEATED_SCALAR(X, ViString, ViConstString) \
  QXIVI_ADD_REPEATED_SCALAR(X, ViBoolean, ViBoolean) \
  QXIVI_ADD_REPEATED_SCALAR(X, ViSession, ViSession) \
  QXIVI_ADD_REPEATED_SCALAR(X, ViAddr, ViAddr) \
  /* Setting attributes */ \
  QXIVI_SET(X, ViInt32, ViInt32) \
  QXIVI_SET(X, ViInt64, ViInt64) \
  QXIVI_SET(X, ViReal64, ViReal64) \
  QXIVI_SET(X, ViString, ViConstString) \
  QXIVI_SET(X, ViBoolean, ViBoolean) \
  QXIVI_SET(X, ViSession, ViSession) \
  QXIVI_SET(X, ViAddr, ViAddr) \
  /* Checking attributes */ \
  QXIVI_CHECK(X, ViInt32, ViInt32) \
  QXIVI_CHECK(X, ViInt64, ViInt64) \
  QXIVI_CHECK(X, ViReal64, ViReal64) \
  QXIVI_CHECK(X, ViString, ViConstString) \
  QXIVI_CHECK(X, ViBoolean, ViBoolean) \
  QXIVI_CHECK(X, ViSession, ViSession) \
  QXIVI_CHECK(X, ViAddr, ViAddr) \
  /* Getting attributes */ \
  QXIVI_GET(X, ViInt32, ViInt32) \
  QXIVI_GET(X, ViInt64, ViInt64) \
  QXIVI_GET(X, ViReal64, ViReal64) \
  X(Ivi_GetAttributeViString, kIviSizeReturning, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId, ViInt32, optionFlags, ViInt32, bufSize, ViChar*, value)) \
  QXIVI_GET(X, ViBoolean, ViBoolean) \
  QXIVI_GET(X, ViSession, ViSession) \
  QXIVI_GET(X, ViAddr, ViAddr) \
  /* Invalidation */ \
  X(Ivi_InvalidateAttribute, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId)) \
  X(Ivi_InvalidateAllAttributes, kIviStatusTesting, kIviSession, ViStatus, ()) \
  X(Ivi_AddAttributeInvalidation, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViAttr, attributeToInvalidate, ViBoolean, allChannels)) \
  X(Ivi_DeleteAttributeInvalidation, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViAttr, attributeToInvalidate)) \
  X(Ivi_GetInvalidationList, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32*, numAttributes, ViAttr**, attributeList)) \
  X(Ivi_DisposeInvalidationList, kIviPassThrough, kIviNoSession, ViStatus, (ViAttr*, attributeList)) \
  /* Cache and coercion */ \
  X(Ivi_AttributeIsCached, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId, ViBoolean*, isCached)) \
  X(Ivi_GetCoercedValViInt32, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId, ViInt32, value, ViInt32*, coercedValue)) \
  X(Ivi_GetCoercedValViReal64, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId, ViReal64, value, ViReal64*, coercedValue)) \
  X(Ivi_GetNextCoercionInfo, kIviStatusTesting, kIviSession, ViStatus, (ViAttr*, attributeId, ViChar*, channelName, ViChar*, desiredValue, ViChar*, coercedValue)) \
  X(Ivi_GetNextCoercionString, kIviSizeReturning, kIviSession, ViStatus, (ViInt32, bufSize, ViChar*, coercionRecord)) \
  /* Range-table callback and default callbacks */ \
  X(Ivi_SetAttrRangeTableCallback, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, RangeTableCallbackPtr, rangeTableCallback)) \
  QXIVI_CHECK_DEFAULT(X, ViInt32, ViInt32) \
  QXIVI_COERCE_DEFAULT(X, ViInt32, ViInt32) \
  QXIVI_CHECK_DEFAULT(X, ViInt64, ViInt64) \
  QXIVI_COERCE_DEFAULT(X, ViInt64, ViInt64) \
  QXIVI_CHECK_DEFAULT(X, ViReal64, ViReal64) \
  QXIVI_COERCE_DEFAULT(X, ViReal64, ViReal64) \
  X(Ivi_DefaultCompareCallbackViReal64, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId, ViReal64, coercedNewValue, ViReal64, cacheValue, ViInt32*, result)) \
  QXIVI_COERCE_DEFAULT(X, ViBoolean, ViBoolean) \
  /* Read callbacks */ \
  QXIVI_SET_CALLBACK(X, Read, ViInt32) \
  QXIVI_SET_CALLBACK(X, Read, ViInt64) \
  QXIVI_SET_CALLBACK(X, Read, ViReal64) \
  QXIVI_SET_CALLBACK(X, Read, ViString) \
  QXIVI_SET_CALLBACK(X, Read, ViBoolean) \
  QXIVI_SET_CALLBACK(X, Read, ViSession) \
  QXIVI_SET_CALLBACK(X, Read, ViAddr) \
  /* Write callbacks */ \
  QXIVI_SET_CALLBACK(X, Write, ViInt32) \
  QXIVI_SET_CALLBACK(X, Write, ViInt64) \
  QXIVI_SET_CALLBACK(X, Write, ViReal64) \
  QXIVI_SET_CALLBACK(X, Write, ViString) \
  QXIVI_SET_CALLBACK(X, Write, ViBoolean) \
  QXIVI_SET_CALLBACK(X, Write, ViSession) \
  QXIVI_SET_CALLBACK(X, Write, ViAddr) \
  /* Check callbacks */ \
  QXIVI_SET_CALLBACK(X, Check, ViInt32) \
  QXIVI_SET_CALLBACK(X, Check, ViInt64) \
  QXIVI_SET_CALLBACK(X, Check, ViReal64) \
  QXIVI_SET_CALLBACK(X, Check, ViString) \
  QXIVI_SET_CALLBACK(X, Check, ViBoolean) \
  QXIVI_SET_CALLBACK(X, Check, ViSession) \
  QXIVI_SET_CALLBACK(X, Check, ViAddr) \
  /* Coerce callbacks; ViAddr comes before ViSession in this group */ \
  QXIVI_SET_CALLBACK(X, Coerce, ViInt32) \
  QXIVI_SET_CALLBACK(X, Coerce, ViInt64) \
  QXIVI_SET_CALLBACK(X, Coerce, ViReal64) \
  QXIVI_SET_CALLBACK(X, Coerce, ViString) \
  QXIVI_SET_CALLBACK(X, Coerce, ViBoolean) \
  QXIVI_SET_CALLBACK(X, Coerce, ViAddr) \
  QXIVI_SET_CALLBACK(X, Coerce, ViSession) \
  /* Compare callbacks */ \
  QXIVI_SET_CALLBACK(X, Compare, ViInt32) \
  QXIVI_SET_CALLBACK(X, Compare, ViInt64) \
  QXIVI_SET_CALLBACK(X, Compare, ViReal64) \
  QXIVI_SET_CALLBACK(X, Compare, ViString) \
  QXIVI_SET_CALLBACK(X, Compare, ViBoolean) \
  QXIVI_SET_CALLBACK(X, Compare, ViSession) \
  QXIVI_SET_CALLBACK(X, Compare, ViAddr) \
  /* Session properties */ \
  QXIVI_SESSION_PROPERTY(X, Ivi_IOSession, ViSession) \
  QXIVI_SESSION_PROPERTY(X, Ivi_RangeChecking, ViBoolean) \
  QXIVI_SESSION_PROPERTY(X, Ivi_QueryInstrStatus, ViBoolean) \
  QXIVI_SESSION_PROPERTY(X, Ivi_Simulating, ViBoolean) \
  QXIVI_SESSION_PROPERTY(X, Ivi_UseSpecificSimulation, ViBoolean) \
  QXIVI_SESSION_PROPERTY(X, Ivi_Spying, ViBoolean) \
  QXIVI_SESSION_PROPERTY(X, Ivi_InterchangeCheck, ViBoolean) \
  /* Attribute information */ \
  X(Ivi_SetAttrComparePrecision, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32, comparePrecision)) \
  X(Ivi_GetAttrComparePrecision, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32*, comparePrecision)) \
  X(Ivi_GetNumAttributes, kIviStatusTesting, kIviSession, ViStatus, (ViInt32*, numAttributes)) \
  X(Ivi_GetNthAttribute, kIviStatusTesting, kIviSession, ViStatus, (ViInt32, index, ViAttr*, attributeId)) \
  X(Ivi_GetAttributeFlags, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32*, flags)) \
  X(Ivi_SetAttributeFlags, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32, flags)) \
  X(Ivi_GetAttributeType, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32*, attributeType)) \
  X(Ivi_GetAttributeName, kIviSizeReturning, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32, bufSize, ViChar*, attributeName)) \
  QXIVI_MIN_MAX(X, ViInt32, ViInt32) \
  QXIVI_MIN_MAX(X, ViInt64, ViInt64) \
  QXIVI_MIN_MAX(X, ViReal64, ViReal64) \
  X(Ivi_AttributeWasSetByUser, kIviPassThrough, kIviSession, ViBoolean, (ViConstString, channelName, ViAttr, attributeId)) \
  X(Ivi_AttributeEverSetByUser, kIviPassThrough, kIviSession, ViBoolean, (ViConstString, channelName, ViAttr, attributeId)) \
  /* Error information */ \
  X(Ivi_SetErrorInfo, kIviStatusTesting, kIviSession, ViStatus, (ViBoolean, overwrite, ViStatus, primaryError, ViStatus, secondaryError, ViConstString, errorElaboration)) \
  X(Ivi_GetErrorInfo, kIviStatusTesting, kIviSession, ViStatus, (ViStatus*, primaryError, ViStatus*, secondaryError, ViChar*, errorElaboration)) \
  X(Ivi_ClearErrorInfo, kIviStatusTesting, kIviSession, ViStatus, ()) \
  X(Ivi_GetErrorMessage, kIviStatusTesting, kIviNoSession, ViStatus, (ViStatus, statusCode, ViChar*, messageBuf)) \
  /* Range tables */ \
  X(Ivi_GetAttrRangeTable, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId, IviRangeTablePtr*, rangeTable)) \
  X(Ivi_ValidateRangeTable, kIviStatusTesting, kIviNoSession, ViStatus, (IviRangeTablePtr, rangeTable)) \
  X(Ivi_GetRangeTableNumEntries, kIviStatusTesting, kIviNoSession, ViStatus, (IviRangeTablePtr, rangeTable, ViInt32*, numEntries)) \
  QXIVI_ENTRY_LOOKUPS(X, ViInt32, ViInt32) \
  QXIVI_ENTRY_LOOKUPS(X, ViInt64, ViInt64) \
  QXIVI_ENTRY_LOOKUPS(X, ViReal64, ViReal64) \
  X(Ivi_GetStoredRangeTablePtr, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, IviRangeTablePtr*, rangeTable)) \
  X(Ivi_SetStoredRangeTablePtr, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, IviRangeTablePtr, rangeTable)) \
  X(Ivi_RangeTableNew, kIviStatusTesting, kIviSession, ViStatus, (ViInt32, numEntries, ViInt32, typeOfTable, ViBoolean, hasMin, ViBoolean, hasMax, IviRangeTablePtr*, rangeTable)) \
  X(Ivi_RangeTableFree, kIviStatusTesting, kIviSession, ViStatus, (IviRangeTablePtr, rangeTable)) \
  X(Ivi_SetRangeTableEntry, kIviStatusTesting, kIviNoSession, ViStatus, (IviRangeTablePtr, rangeTable, ViInt32, index, ViReal64, discreteOrMinValue, ViReal64, maxValue, ViReal64, coercedValue, ViConstString, cmdString, ViInt32, cmdValue)) \
  X(Ivi_SetRangeTableEntryViInt64, kIviStatusTesting, kIviNoSession, ViStatus, (IviRangeTablePtr, rangeTable, ViInt32, index, ViInt64, discreteOrMinValue, ViInt64, maxValue, ViInt64, coercedValue, ViConstString, cmdString, ViInt32, cmdValue)) \
  X(Ivi_SetRangeTableEnd, kIviStatusTesting, kIviNoSession, ViStatus, (IviRangeTablePtr, rangeTable, ViInt32, index)) \
  /* Configuration store and logical names */ \
  X(Ivi_GetConfigStoreHandle, kIviStatusTesting, kIviNoSession, ViStatus, (ViAddr*, configStoreHandle)) \
  X(Ivi_AttachToConfigStoreHandle, kIviStatusTesting, kIviNoSession, ViStatus, (ViAddr, configStoreHandle)) \
  X(Ivi_GetInfoFromResourceName, kIviStatusTesting, kIviNoSession, ViStatus, (ViConstString, resourceName, ViConstString, optionString, ViChar*, newResourceName, ViChar*, newOptionString, ViBoolean*, isLogicalName)) \
  X(Ivi_GetLogicalNamesList, kIviStatusTesting, kIviNoSession, ViStatus, (ViAddr*, logicalNamesList, ViInt32*, numLogicalNames)) \
  X(Ivi_GetNthLogicalName, kIviSizeReturning, kIviNoSession, ViStatus, (ViAddr, logicalNamesList, ViInt32, index, ViInt32, bufSize, ViChar*, logicalName)) \
  X(Ivi_DisposeLogicalNamesList, kIviPassThrough, kIviNoSession, ViStatus, (ViAddr, logicalNamesList)) \
  /* Interchangeability checking */ \
  X(Ivi_GetNextInterchangeCheckString, kIviSizeReturning, kIviSession, ViStatus, (ViInt32, bufSize, ViChar*, interchangeWarning)) \
  X(Ivi_ClearInterchangeWarnings, kIviStatusTesting, kIviSession, ViStatus, ()) \
  X(Ivi_ResetInterchangeCheck, kIviStatusTesting, kIviSession, ViStatus, ()) \
  X(Ivi_LogInterchangeWarning, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, warning)) \
  /* Memory */ \
  X(Ivi_Alloc, kIviStatusTesting, kIviSession, ViStatus, (ViInt32, memBlockSize, ViAddr*, memBlock)) \
  X(Ivi_Free, kIviStatusTesting, kIviSession, ViStatus, (ViAddr, memBlock)) \
  X(Ivi_FreeAll, kIviStatusTesting, kIviSession, ViStatus, ()) \
  /* Value conversion and range checks */ \
  X(Ivi_SetValInStringCallback, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViConstString, value)) \
  X(Ivi_GetStringFromTable, kIviStatusTesting, kIviNoSession, ViStatus, (const IviStringValueEntry*, table, ViInt32, value, ViConstString*, string)) \
  X(Ivi_GetValueFromTable, kIviStatusTesting, kIviNoSession, ViStatus, (const IviStringValueEntry*, table, ViConstString, string, ViInt32*, value)) \
  X(Ivi_CheckNumericRange, kIviStatusTesting, kIviNoSession, ViStatus, (ViReal64, value, ViReal64, lowerLimit, ViReal64, upperLimit, ViStatus, errorCode)) \
  X(Ivi_CheckBooleanRange, kIviStatusTesting, kIviNoSession, ViStatus, (ViBoolean, value, ViInt32, parameterPosition)) \
  X(Ivi_CoerceBoolean, kIviStatusTesting, kIviNoSession, ViStatus, (ViBoolean, value, ViBoolean*, coercedValue)) \
  X(Ivi_CompareWithPrecision, kIviStatusTesting, kIviNoSession, ViStatus, (ViInt32, comparePrecision, ViReal64, a, ViReal64, b, ViInt32*, result)) \
  X(Ivi_GetViReal64Type, kIviStatusTesting, kIviNoSession, ViStatus, (ViReal64, value, ViInt32*, type)) \
  X(Ivi_GetPtrToSpecialViReal64Value, kIviPassThrough, kIviNoSession, ViReal64*, (ViInt32, whichValue)) \
  /* Class-session locks, generic callbacks, localized messages, interchange checks */ \
  X(Ivi_LockSession_Class, kIviStatusTesting, kIviSession, ViStatus, (ViBoolean*, callerHasLock)) \
  X(Ivi_UnlockSession_Class, kIviStatusTesting, kIviSession, ViStatus, (ViBoolean*, callerHasLock)) \
  X(Ivi_SetAttrCallback, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32, callbackType, ViAddr, callback)) \
  X(Ivi_GetAttrCallback, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32, callbackType, ViAddr*, callback)) \
  X(Ivi_GetErrorMessageLocalized, kIviSizeReturning, kIviNoSession, ViStatus, (ViStatus, statusCode, ViInt32, languageId, ViInt32, bufSize, ViChar*, message)) \
  X(Ivi_GetSpyingFromLogicalName, kIviStatusTesting, kIviNoSession, ViStatus, (ViConstString, logicalName, ViBoolean*, spying)) \
  X(Ivi_LogInterchangeWarning2, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViConstString, warning)) \
  X(Ivi_ParamPositionError, kIviStatusTesting, kIviNoSession, ViStatus, (ViInt32, parameterPosition)) \
  X(Ivi_InterchangeCheckAttribute, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, channelName, ViAttr, attributeId)) \
  X(Ivi_PerformInterchangeCheck, kIviStatusTesting, kIviSession, ViStatus, (ViConstString, functionName)) \
  X(Ivi_SetInterchangeCheckMethod, kIviStatusTesting, kIviSession, ViStatus, (ViAttr, attributeId, ViInt32, method)) \
  /* Class-driver functions */ \
  X(IviDCPwr_InterchangeCheck, kIviPassThrough, kIviSession, ViStatus, (ViConstString, functionName)) \
  X(IviDmm_InterchangeCheck, kIviPassThrough, kIviSession, ViStatus, (ViConstString, functionName)) \
  X(IviFgen_InterchangeCheck, kIviPassThrough, kIviSession, ViStatus, (ViConstString, functionName)) \
  X(IviScope_InterchangeCheck, kIviPassThrough, kIviSession, ViStatus, (ViConstString, functionName)) \
  X(IviSwtch_InterchangeCheck, kIviPassThrough, kIviSession, ViStatus, (ViConstString, functionName)) \
  X(IviDmm_DisableUnusedExtensions, kIviPassThrough, kIviSession, ViStatus, ()) \
  X(IviFgen_DisableUnusedExtensions, kIviPassThrough, kIviSession, ViStatus, ()) \
  X(IviScope_DisableUnusedExtensions, kIviPassThrough, kIviSession, ViStatus, ())
/* clang-format on */
