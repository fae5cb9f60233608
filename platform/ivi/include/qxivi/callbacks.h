/*
 * Declares the function pointer types through which the engine reads, writes, checks, coerces and
 * compares attribute values, plus one that supplies a range table. A macro makes the five shapes
 * for each fixed-size value type; the string shapes are written by hand because their read and
 * coerce forms differ. Each callback returns a ViStatus and is told the session, channel name and
 * attribute, so one function can serve several attributes.
 */
#pragma once
/* Attribute callback shapes. Only read and write callbacks get the I/O
   session, which is always 0 here. String read and coerce callbacks hand
   their text back through Ivi_SetValInStringCallback; without that call the
   read gives the stored text and the coercion keeps the value. */

#include "qxivi/types.h"
#include "qxivi/valueTables.h"

/* T is the value's type and Name the text pasted into the type names: with ViInt32 for both, the
   read shape becomes ReadAttrViInt32_CallbackPtr and takes a ViInt32* to fill. Read and coerce
   return their value through a pointer, while write and check receive it by value. */
#define QXIVI_CALLBACK_TYPES(T, Name)                                                                              \
  typedef ViStatus (*ReadAttr##Name##_CallbackPtr)(ViSession vi, ViSession io, ViConstString channelName,          \
                                                   ViAttr attributeId, T * value);                                 \
  typedef ViStatus (*WriteAttr##Name##_CallbackPtr)(ViSession vi, ViSession io, ViConstString channelName,         \
                                                    ViAttr attributeId, T value);                                  \
  typedef ViStatus (*CheckAttr##Name##_CallbackPtr)(ViSession vi, ViConstString channelName, ViAttr attributeId,   \
                                                    T value);                                                      \
  typedef ViStatus (*CoerceAttr##Name##_CallbackPtr)(ViSession vi, ViConstString channelName, ViAttr attributeId,  \
                                                     T value, T * coercedValue);                                   \
  typedef ViStatus (*CompareAttr##Name##_CallbackPtr)(ViSession vi, ViConstString channelName, ViAttr attributeId, \
                                                      T coercedNewValue, T cacheValue, ViInt32 * result);

/* Each use declares five types, and the macro is undefined after the last one so that it does not
   leak into including files. */
QXIVI_CALLBACK_TYPES(ViInt32, ViInt32)
QXIVI_CALLBACK_TYPES(ViInt64, ViInt64)
QXIVI_CALLBACK_TYPES(ViReal64, ViReal64)
QXIVI_CALLBACK_TYPES(ViBoolean, ViBoolean)
QXIVI_CALLBACK_TYPES(ViSession, ViSession)
QXIVI_CALLBACK_TYPES(ViAddr, ViAddr)

#undef QXIVI_CALLBACK_TYPES

/* cacheValue: the stored text; the callback may read it only during the call. */
typedef ViStatus (*ReadAttrViString_CallbackPtr)(ViSession vi, ViSession io, ViConstString channelName,
                                                 ViAttr attributeId, ViConstString cacheValue);
typedef ViStatus (*WriteAttrViString_CallbackPtr)(ViSession vi, ViSession io, ViConstString channelName,
                                                  ViAttr attributeId, ViConstString value);
typedef ViStatus (*CheckAttrViString_CallbackPtr)(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                  ViConstString value);
/* Unlike the macro's coerce shape, this has no coercedValue pointer. */
typedef ViStatus (*CoerceAttrViString_CallbackPtr)(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                   ViConstString value);
/* The coerced new value comes before the cached one; both have the same type, so the compiler
   cannot catch a swap. */
typedef ViStatus (*CompareAttrViString_CallbackPtr)(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                    ViConstString coercedNewValue, ViConstString cacheValue,
                                                    ViInt32* result);

/* Carries no attribute value, so one shape serves every value type; the table comes back through
   the pointer. */
typedef ViStatus (*RangeTableCallbackPtr)(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                          IviRangeTablePtr* rangeTablePtr);
