#pragma once
// The thread mutexes of the session table: recursive, with the
// priority-inheritance protocol.

#include <pthread.h>

namespace qxslid {

// Initialises `mutex`; false when an attribute or the init call fails, and
// the mutex must then not be used or destroyed.
bool initRecursiveMutex(pthread_mutex_t& mutex) noexcept;

}  // namespace qxslid
