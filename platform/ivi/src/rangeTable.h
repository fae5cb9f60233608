#pragma once
// Pure range-table walks shared by the lookups and the default callbacks.

#include <cstdint>

#include "qxivi/engine.h"

namespace qxivi {

bool isEndRow(const IviRangeTableEntry& row);

// IVI_ERROR_NULL_POINTER for no table, IVI_ERROR_INVALID_VALUE for a table
// of unknown kind or without rows.
ViStatus checkTable(const IviRangeTable* table);

// Rows before the end row; IVI_ERROR_INVALID_VALUE when no end row comes
// within IVI_RANGE_TABLE_MAX_ENTRIES.
ViStatus countRows(const IviRangeTable* table, int32_t& count);

// Equality to `digits` significant digits; 0 compares exactly.
bool sameReal(double a, double b, int digits);

// First row that holds `value`: discrete rows by equality, ranged and
// coerced rows by min <= value <= max.
ViStatus findRowByValue(const IviRangeTable* table, double value, int digits, int32_t& index);

}  // namespace qxivi
