#pragma once
// The one-line traces of the capability functions.

#include <cstdint>

namespace nQXDMMCAPS000::family {

// Every copy of the records traces under this component.
inline constexpr char kTraceComponent[] = "DMMCaps20u";

inline constexpr char kNewRowMissing[] = "Error: new MRZ combination does not map to a front end configuration!";
inline constexpr char kPreviousRowMissing[] =
    "Error: previous MRZ combination does not map to a front end configuration!";

void traceLine(const char* source, uint32_t line, const char* text) noexcept;

}  // namespace nQXDMMCAPS000::family
