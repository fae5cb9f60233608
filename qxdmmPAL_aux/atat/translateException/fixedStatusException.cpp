/*
 * Turns a negative fixed status into a thrown qxerr::Exception; zero and positive codes just
 * return.
 */
#include "atat/translateException/fixedStatusException.h"

#include "atat/translateException/Exception.h"

void throwIfFixedStatusFailed(const tFixedStatus& fixed) {
  if (fixed.code >= 0) return;
  qxerr::Exception failure;
  fixedStatusToStatus(fixed, failure.status);
  throw failure;
}
