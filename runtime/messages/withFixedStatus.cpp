#include "qxmsg/withFixedStatus.h"

#include <cstring>

tFixedStatus status2ToFixedStatus(const nQXMDBG100::tStatus2& status) noexcept {
  tFixedStatus fixed = tFixedStatus::make();
  fixed.setCode(status.code, status.getComponent(), status.getFile(),
                static_cast<uint64_t>(static_cast<int64_t>(status.getLine())));
  return fixed;
}

void mergeFixedStatus(const tFixedStatus& fixed, nQXMDBG100::tStatus2& status) noexcept {
  // The texts are bounded by their fields even when a converter left them
  // unterminated.
  char component[sizeof fixed.component];
  char file[sizeof fixed.file];
  std::memcpy(component, fixed.component, sizeof component - 1);
  component[sizeof component - 1] = '\0';
  std::memcpy(file, fixed.file, sizeof file - 1);
  file[sizeof file - 1] = '\0';
  status.setCode(static_cast<int32_t>(fixed.code), component, file, static_cast<int32_t>(fixed.line));
}
