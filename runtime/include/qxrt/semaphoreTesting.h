#pragma once
// Test-only look at the semaphore's timed waits and named opens; exists only
// in the runtime build that the tests link, so a test sees which clock a
// wait's deadline is on without setting the system's clocks, and changes
// what a name holds between a caller's checks and the open.

#ifndef QX_RUNTIME_TESTING
#error "semaphoreTesting.h is for the runtime's tests only"
#endif

#include <time.h>

// tSemaphore::wait with a limit hands the clock and the deadline of its wait
// to the observer before it waits; null stops that.
using tSemaphoreDeadlineObserver = void (*)(clockid_t clock, const timespec& deadline) noexcept;
void observeSemaphoreDeadlinesForTesting(tSemaphoreDeadlineObserver observer) noexcept;

// tSemaphore::open hands the name it is about to open ("/" and the name) to
// the observer just before sem_open; null stops that.
using tSemaphoreOpenObserver = void (*)(const char* name) noexcept;
void observeSemaphoreOpensForTesting(tSemaphoreOpenObserver observer) noexcept;
