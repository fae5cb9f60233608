#pragma once
// Text helpers: the size protocol, bounded copies, list splitting.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qxivi/engine.h"

namespace qxivi {

// The size protocol of the size-returning functions. `whole` tells whether
// the text went out complete.
ViStatus writeSized(const std::string& text, ViInt32 size, ViChar* buffer, bool* whole = nullptr);

// Copies at most capacity - 1 characters and a NUL into a non-null buffer.
void copyBounded(std::string_view text, ViChar* buffer, size_t capacity);

std::string_view trim(std::string_view text);

// The names of a comma-separated list, trimmed, without empty items.
std::vector<std::string> splitList(ViConstString list);

}  // namespace qxivi
