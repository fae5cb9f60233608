#pragma once
// Platform allocator and halt.

#include <cstddef>
#include <cstdint>

#include "qxpalu/export.h"

// Flag word of the platform allocator; the system always passes 0.
typedef uint32_t tMemAllocationFlags;

// Allocates `size` bytes. Returns null on failure and then writes -52000 into
// `status` when one is given and it does not already hold an error. Never throws.
QXPALU_API void* _memNewUsingCRT(size_t size, tMemAllocationFlags flags, int32_t* status);

// Frees a block of _memNewUsingCRT; null is accepted.
QXPALU_API void _memDelete(void* p);

// Prints the text to stderr and aborts the process.
[[noreturn]] QXPALU_API void ssHalt(const char* text);
