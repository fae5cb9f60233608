#pragma once
/* Range tables and string-value tables. */

#include "qxivi/types.h"

/* Range-table kinds. */
#define IVI_VAL_DISCRETE 0
#define IVI_VAL_RANGED 1
#define IVI_VAL_COERCED 2

typedef struct IviRangeTableEntry {
  ViReal64 discreteOrMinValue;
  ViReal64 maxValue;
  ViReal64 coercedValue;
  ViConstString cmdString;
  ViInt32 cmdValue;
} IviRangeTableEntry;

typedef struct IviRangeTable {
  ViInt32 type;
  ViBoolean hasMin;
  ViBoolean hasMax;
  const IviRangeTableEntry* rangeValues;
} IviRangeTable;

typedef IviRangeTable* IviRangeTablePtr;

/* The end row is recognised by its text, compared by content, so the macro
   stays a constant initialiser in C and C++ and tables in different units
   need not share one literal. A row is the end row when its three values and
   its command value are 0 and its command text equals this text. */
#define IVI_RANGE_TABLE_END_STRING "\x01IVI range table end"
#define IVI_RANGE_TABLE_LAST_ENTRY \
  { 0.0, 0.0, 0.0, IVI_RANGE_TABLE_END_STRING, 0 }

/* Rows a table may hold before its end row; lookups stop there and
   Ivi_ValidateRangeTable refuses a table without an end row within it. */
#define IVI_RANGE_TABLE_MAX_ENTRIES 4096

/* A table of codes and texts ends with the row whose text is null. */
typedef struct IviStringValueEntry {
  ViInt32 value;
  ViConstString string;
} IviStringValueEntry;
