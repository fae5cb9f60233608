#pragma once
// The database's utility library, which plug-ins load at run time by this
// exact file name.

#include "ozs/records.h"

inline constexpr const char* kOzsUtilsLibrary = "libozsutils.so";
inline constexpr const char* kOzsCreateGuidSymbol = "ozsCreateGuid";

// Writes a new GUID.
using tOzsCreateGuid = void (*)(OzsGUID* guid);
