#pragma once
// How many times a library has been loaded into the process since it
// started (the dynamic loader's count, which a library already loaded does
// not raise), to tell whether an operation loaded one.

#include <link.h>

namespace qxtest {

inline unsigned long long libraryLoads() {
  unsigned long long loads = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        *static_cast<unsigned long long*>(out) = info->dlpi_adds;
        return 1;
      },
      &loads);
  return loads;
}

}  // namespace qxtest
