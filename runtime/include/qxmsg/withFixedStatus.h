#pragma once
// Runs a conversion that reports into a tFixedStatus on behalf of a tStatus2:
// the record starts with the status's code, component, file and line, and
// what the conversion leaves in it is merged back under the merge rule.

#include "qxerr/tFixedStatus.h"
#include "qxmdbg/tStatus2.h"

tFixedStatus status2ToFixedStatus(const nQXMDBG100::tStatus2& status) noexcept;
void mergeFixedStatus(const tFixedStatus& fixed, nQXMDBG100::tStatus2& status) noexcept;

template <class Conversion>
void withFixedStatus(Conversion&& conversion, nQXMDBG100::tStatus2& status) noexcept {
  tFixedStatus fixed = status2ToFixedStatus(status);
  conversion(fixed);
  mergeFixedStatus(fixed, status);
}
