#pragma once
/* Scalar types of the IVI engine interface. C99 or later, or C++11 or
   later. */

#include <stdint.h>

typedef int16_t ViInt16;
typedef uint16_t ViUInt16;
typedef int32_t ViInt32;
typedef uint32_t ViUInt32;
typedef int64_t ViInt64;
typedef double ViReal64;
typedef ViUInt16 ViBoolean;
typedef char ViChar;
typedef ViChar* ViString;
typedef const ViChar* ViConstString;
typedef ViInt32 ViStatus;
typedef ViUInt32 ViSession;
typedef ViInt32 ViAttr;
typedef void* ViAddr;

#define VI_TRUE ((ViBoolean)1)
#define VI_FALSE ((ViBoolean)0)
#define VI_NULL 0
#define VI_SUCCESS ((ViStatus)0)
