#include "qxmdbg/version.h"

namespace nQXMDBG100 {

void getCurrentVersion(uint32_t& result) noexcept { result = kCurrentVersion; }

void getOldestCompatibleVersion(uint32_t& result) noexcept { result = kOldestCompatibleVersion; }

void compareVersion(uint32_t desiredCurrent, uint32_t desiredOldest, int32_t& status, const char*) noexcept {
  if (status < 0) return;
  int32_t result = 0;
  if (desiredCurrent < desiredOldest) {
    result = -50000;
  } else if (desiredCurrent < kOldestCompatibleVersion) {
    result = -50253;
  } else if (desiredOldest > kCurrentVersion) {
    result = -50252;
  }
  if (status == 0 || result != 0) status = result;
}

}  // namespace nQXMDBG100
