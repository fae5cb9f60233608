#pragma once
// Constants that differ between the libraries' copies of the runtime beyond
// the component. Each library defines them in its generated unit (its runtime
// profile, chosen in qx_add_deliverable); they are hidden like the component.

#include <cstdint>

namespace qxrt {

struct tRuntimeProfile {
  // Source of the warning a byte reader records when it runs out of bytes.
  const char* readPastEndFile;
  uint32_t readPastEndLine;
};

extern const tRuntimeProfile kRuntimeProfile __attribute__((visibility("hidden")));

}  // namespace qxrt
