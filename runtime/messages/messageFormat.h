#pragma once
// Printing a status code into a message text that comes from a message file.

#include <cstddef>
#include <cstdint>

#include "qxstd/String.h"

namespace qxmsg {

// Printed descriptions and engine texts fill at most this many characters.
inline constexpr size_t kMessageTextCapacity = 1024;

// The text is never handed to a printer as a format: a text with exactly one
// integer conversion (flags, width, hh/h/l/ll/j/z/t and one of d, i, u, x)
// besides "%%" gets the code printed in its place, with "%%" unescaped; any
// other text is kept as it is with a space and the code in decimal appended
// (no space after an empty text). False when `out` cannot grow.
bool printCode(const qxstd::wstring& format, int32_t code, qxstd::wstring& out) noexcept;

}  // namespace qxmsg
