#pragma once
// Strings of the system configuration API: a pointer to 32-bit wide
// characters with their 32-bit count in the four bytes in front of them. The
// block starts at the count and is released with free().

#include <cstdint>

#include "qxhtl/BasicString.h"

namespace qxerr {
class Status;
}

using tSysApiString = wchar_t*;

void sysApiStringClear(tSysApiString& handle) noexcept;
// 0 for a null handle.
uint32_t sysApiStringLength(const wchar_t* handle) noexcept;
// The handle's address, as an out parameter of the API.
tSysApiString* sysApiStringOutPtr(tSysApiString& handle) noexcept;
void sysApiStringFree(tSysApiString& handle) noexcept;

// The text up to its terminator in the current locale's multibyte encoding
// (a null handle is the empty text). A character the locale cannot represent
// gives -52003 and leaves `out` unchanged.
void comStringToNarrow(const wchar_t* handle, qxhtl::String& out, qxerr::Status& status) noexcept;
// The text read as a hexadecimal number ("%x"); -52003 when there is none,
// `out` unchanged.
void comStringToInteger(const wchar_t* handle, uint32_t& out, qxerr::Status& status) noexcept;
