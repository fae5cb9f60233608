// A library that carries its own copy of the capability records, as each of
// the product libraries does. It exports the copy's lookup under a C name.
#include <cstdint>

#include "qxdmmcaps/lookups.h"

extern "C" __attribute__((visibility("default"))) void* qxdmmcapsCopy_findDMMCaps(int32_t deviceId) {
  return nQXDMMCAPS000::findDMMCaps(deviceId);
}
