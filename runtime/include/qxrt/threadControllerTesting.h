#pragma once
// Test-only refusal of thread starts; exists only in the runtime build that
// the tests link, so that a test sees what a user at the limit of processes
// and threads sees, whoever runs it.

#ifndef QX_RUNTIME_TESTING
#error "threadControllerTesting.h is for the runtime's tests only"
#endif

// While `refused`, every tThreadController::start fails as pthread_create
// does at that limit (EAGAIN): -52008 and no thread.
void refuseThreadStartsForTesting(bool refused) noexcept;
