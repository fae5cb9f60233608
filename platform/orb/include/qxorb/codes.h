#pragma once
// Status codes of the object broker.

#include <cstdint>

namespace nQXORB100 {

// tClass::forName found no live registration of the name, or an operation ran
// on a class that refers to none.
inline constexpr int32_t kClassNotFound = -88301;
// Create or delete asked of a class registered as abstract.
inline constexpr int32_t kAbstractClass = -88306;
// An object created by name is not of the class its user casts it to. The
// registry never reports it itself; users of the registry do.
inline constexpr int32_t kWrongClass = -89000;
// A reader ran past the end of its data (a warning: the value reads as 0).
inline constexpr int32_t kReadPastEnd = 88800;
// Memory for a stream or a text could not be had.
inline constexpr int32_t kMemoryFull = -50352;

}  // namespace nQXORB100
