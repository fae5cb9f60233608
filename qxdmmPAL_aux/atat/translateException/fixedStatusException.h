#pragma once
// Failures recorded in a tFixedStatus (the C-level code: mutexes, semaphores)
// continue as exceptions. The exception's status holds the record's code and,
// from a full record, "file", "line" and "component"; no error constant and no
// translator.

#include <exception>

#include "qxerr/tFixedStatus.h"

// Throws when the record's code is negative.
void throwIfFixedStatusFailed(const tFixedStatus& fixed);

// throwIfFixedStatusFailed at the end of a scope, skipped while an exception
// that started in the scope is already on its way out.
class tThrowIfFixedStatusFailedOnExit {
 public:
  explicit tThrowIfFixedStatusFailedOnExit(const tFixedStatus& fixed) noexcept
      : _fixed(fixed), _uncaught(std::uncaught_exceptions()) {}
  ~tThrowIfFixedStatusFailedOnExit() noexcept(false) {
    if (std::uncaught_exceptions() == _uncaught) throwIfFixedStatusFailed(_fixed);
  }
  tThrowIfFixedStatusFailedOnExit(const tThrowIfFixedStatusFailedOnExit&) = delete;
  tThrowIfFixedStatusFailedOnExit& operator=(const tThrowIfFixedStatusFailedOnExit&) = delete;

 private:
  const tFixedStatus& _fixed;
  int _uncaught;
};
