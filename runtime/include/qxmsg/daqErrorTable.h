#pragma once
// Texts of the data-acquisition layer's codes (-10001 to -10943, and 0), in
// the IVI engine's string-table layout: 314 rows, each text its symbolic
// name, ": " and a description, ended by a row with a null text.

#include <cstddef>

#include "qxivi/valueTables.h"

inline constexpr size_t kDaqErrorTableRows = 314;

extern const IviStringValueEntry kDaqErrorTable[kDaqErrorTableRows + 1];
