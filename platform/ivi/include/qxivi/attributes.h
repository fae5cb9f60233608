#pragma once
/* Attribute ids, flags, option flags and type codes of the engine. */

#include "qxivi/types.h"

/* Inherent attributes of every session. The names are also the names the
   engine reports through Ivi_GetAttributeName. */
#define IVI_ATTR_RANGE_CHECK ((ViAttr)1050002)
#define IVI_ATTR_QUERY_INSTRUMENT_STATUS ((ViAttr)1050003)
#define IVI_ATTR_CACHE ((ViAttr)1050004)
#define IVI_ATTR_SIMULATE ((ViAttr)1050005)
#define IVI_ATTR_RECORD_COERCIONS ((ViAttr)1050006)
#define IVI_ATTR_DRIVER_SETUP ((ViAttr)1050007)
#define IVI_ATTR_INTERCHANGE_CHECK ((ViAttr)1050021)
#define IVI_ATTR_PRIMARY_ERROR ((ViAttr)1050101)
#define IVI_ATTR_SECONDARY_ERROR ((ViAttr)1050102)
#define IVI_ATTR_ERROR_ELABORATION ((ViAttr)1050103)
#define IVI_ATTR_SPECIFIC_DRIVER_PREFIX ((ViAttr)1050302)
#define IVI_ATTR_IO_RESOURCE_DESCRIPTOR ((ViAttr)1050304)
#define IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS ((ViAttr)1050327)
#define IVI_ATTR_GROUP_CAPABILITIES ((ViAttr)1050401)
#define IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION ((ViAttr)1050503)
#define IVI_ATTR_SPECIFIC_DRIVER_MINOR_VERSION ((ViAttr)1050504)
#define IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION ((ViAttr)1050510)
#define IVI_ATTR_INSTRUMENT_MANUFACTURER ((ViAttr)1050511)
#define IVI_ATTR_INSTRUMENT_MODEL ((ViAttr)1050512)
#define IVI_ATTR_SPECIFIC_DRIVER_VENDOR ((ViAttr)1050513)
#define IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION ((ViAttr)1050514)
#define IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION ((ViAttr)1050515)
#define IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION ((ViAttr)1050516)
#define IVI_ATTR_SPECIFIC_DRIVER_REVISION ((ViAttr)1050551)

/* Attribute flags. Only these five bits change behaviour; every other bit is
   stored and reported unchanged (0x80 does not make an attribute repeated). */
#define IVI_VAL_NOT_SUPPORTED 0x1
#define IVI_VAL_NOT_READABLE 0x2
#define IVI_VAL_NOT_WRITABLE 0x4
#define IVI_VAL_NOT_USER_READABLE 0x8  /* only for calls with option bit 1 */
#define IVI_VAL_NOT_USER_WRITABLE 0x10 /* only for calls with option bit 1 */

/* Option flags of the typed attribute calls; other bits are ignored. */
#define IVI_VAL_DIRECT_USER_CALL 0x1
#define IVI_VAL_DONT_MARK_AS_SET_BY_USER 0x4

/* Attribute types (Ivi_GetAttributeType). */
#define IVI_VAL_INT32 1
#define IVI_VAL_INT64 2
#define IVI_VAL_REAL64 4
#define IVI_VAL_STRING 5
#define IVI_VAL_ADDR 10
#define IVI_VAL_SESSION 11
#define IVI_VAL_BOOLEAN 13

/* Callback kinds of Ivi_SetAttrCallback and Ivi_GetAttrCallback. */
#define IVI_VAL_READ_CALLBACK 0
#define IVI_VAL_WRITE_CALLBACK 1
#define IVI_VAL_CHECK_CALLBACK 2
#define IVI_VAL_COERCE_CALLBACK 3
#define IVI_VAL_COMPARE_CALLBACK 4
#define IVI_VAL_RANGE_TABLE_CALLBACK 5

/* Channel name that Ivi_InvalidateAttribute takes for every instance. */
#define IVI_ALL_CHANNELS "IVI_ALL_CHANNELS"
/* The repeated capability that the channel functions work on. */
#define IVI_CHANNEL_REP_CAP "Channel"

/* Ivi_GetViReal64Type classes; also the indexes of
   Ivi_GetPtrToSpecialViReal64Value (1 is the NaN 0xFFF8000000000001). */
#define IVI_VAL_TYPE_NORMAL 0
#define IVI_VAL_TYPE_NAN 1
#define IVI_VAL_TYPE_PINF 2
#define IVI_VAL_TYPE_NINF 3

/* Compare precision in significant digits; 0 stands for the default. */
#define IVI_VAL_DEFAULT_COMPARE_PRECISION 14
#define IVI_VAL_MAX_COMPARE_PRECISION 15
