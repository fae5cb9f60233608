#pragma once
// A test program that links this unit (as an object) can refuse the creation
// of a process-private synchronization object: the nth recursive mutex with
// priority inheritance or unnamed process-private semaphore that the program
// creates from the arming on. It stands in front of the C library's
// pthread_mutex_init and sem_init; other mutexes and semaphores pass through
// uncounted. A refused mutex answers EAGAIN, a refused semaphore -1 with
// errno ENOSPC.
//
// Creations while libraries load come before main: the environment variable
// QX_TEST_REFUSE_SYNC_CREATION=<n> arms the refusal from the program's start.

#include <cstdint>

namespace qxtest {

void refuseSyncCreation(uint32_t nth);
// Counted creations since the program started.
uint32_t syncCreations();

}  // namespace qxtest
