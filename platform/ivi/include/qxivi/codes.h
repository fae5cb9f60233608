#pragma once
/* Status codes the engine returns. Every code has a message text
   (Ivi_GetErrorMessage). */

#include "qxivi/types.h"

#define IVI_ERROR_BASE ((ViStatus)0xBFFA0000)
/* Unknown attribute, attribute flagged not supported (0x1), or a channel the
   attribute does not accept in the validation functions. */
#define IVI_ERROR_INVALID_ATTRIBUTE ((ViStatus)0xBFFA000C)
#define IVI_ERROR_ATTR_NOT_WRITABLE ((ViStatus)0xBFFA000D)
#define IVI_ERROR_ATTR_NOT_READABLE ((ViStatus)0xBFFA000E)
#define IVI_ERROR_NULL_POINTER ((ViStatus)0xBFFA000F)
/* Invalid value, no matching range-table entry, index out of range. */
#define IVI_ERROR_INVALID_VALUE ((ViStatus)0xBFFA0010)
#define IVI_ERROR_FUNCTION_NOT_SUPPORTED ((ViStatus)0xBFFA0011)
#define IVI_ERROR_ATTRIBUTE_EXISTS ((ViStatus)0xBFFA0014)
#define IVI_ERROR_TYPES_DO_NOT_MATCH ((ViStatus)0xBFFA0015)
/* Unlock by a thread that does not hold the session lock. */
#define IVI_ERROR_LOCK_NOT_HELD ((ViStatus)0xBFFA0016)
/* Ivi_RangeTableFree of a table that an attribute still has installed. */
#define IVI_ERROR_RANGE_TABLE_IN_USE ((ViStatus)0xBFFA0017)
/* Channel or repeated-capability name the attribute does not accept, or an
   unknown repeated capability. */
#define IVI_ERROR_BAD_CHANNEL_NAME ((ViStatus)0xBFFA0020)
#define IVI_ERROR_BAD_OPTION_NAME ((ViStatus)0xBFFA004B)
#define IVI_ERROR_BAD_OPTION_VALUE ((ViStatus)0xBFFA004C)
#define IVI_ERROR_OUT_OF_MEMORY ((ViStatus)0xBFFA0056)
#define IVI_ERROR_INVALID_SESSION_HANDLE ((ViStatus)0xBFFA1190)

/* Ivi_ParamPositionError(n) for n = 1..9. */
#define IVI_ERROR_PARAMETER1 ((ViStatus)0xBFFC0001)
#define IVI_ERROR_PARAMETER2 ((ViStatus)0xBFFC0002)
#define IVI_ERROR_PARAMETER3 ((ViStatus)0xBFFC0003)
#define IVI_ERROR_PARAMETER4 ((ViStatus)0xBFFC0004)
#define IVI_ERROR_PARAMETER5 ((ViStatus)0xBFFC0005)
#define IVI_ERROR_PARAMETER6 ((ViStatus)0xBFFC0006)
#define IVI_ERROR_PARAMETER7 ((ViStatus)0xBFFC0007)
#define IVI_ERROR_PARAMETER8 ((ViStatus)0xBFFC0008)
#define IVI_ERROR_PARAMETER9 ((ViStatus)0xBFFC0009)

/* Message lookups of a code the engine does not know: empty text. */
#define IVI_WARN_UNKNOWN_STATUS ((ViStatus)0x3FFF0085)
