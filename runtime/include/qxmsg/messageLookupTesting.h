#pragma once
// Test-only control of the message lookup; exists only in the runtime build
// that the tests link.

#ifndef QX_RUNTIME_TESTING
#error "messageLookupTesting.h is for the runtime's tests only"
#endif

// Empties the message-directory cache, so the next lookup builds it again.
void resetMessageDirectoryForTesting() noexcept;
