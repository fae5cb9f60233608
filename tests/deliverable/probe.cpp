// Probe library for the deliverable helper: built twice from this source, for
// two components, and loaded together by the test.
#include <cstring>

#include "qxerr/Status.h"
#include "qxhtl/allocatorReports.h"
#include "qxrt/component.h"

namespace qxprobe {

__attribute__((visibility("default"))) const char* component() { return qxrt::kComponent; }

// The detail of this copy's memory-full report.
__attribute__((visibility("default"))) bool memoryFullDetail(char* out, size_t size) {
  qxerr::Status status;
  if (reportAllocatorMemoryFull(status) == 0 || std::strlen(status.detail) >= size) return false;
  std::strcpy(out, status.detail);
  return true;
}

}  // namespace qxprobe
