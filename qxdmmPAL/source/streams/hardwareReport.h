#pragma once
// What the device reported with the last point of a read: the range that
// measured it, its hardware status and the scan-list entry that failed. The
// status extractor decodes it from the point's status word, the read hands it
// up, and the fetch that asked for the read records it in the session.

#include <cstdint>

namespace nQXDMM220 {

struct tHardwareReport {
  // A status word was decoded into the three fields below.
  bool decoded = false;
  double rangeValue = 0.0;
  int32_t hardwareStatus = 0;
  int32_t scanListEntry = -1;
  // A filter explained a reading by a hardware status of its own (which it
  // has recorded in the session); that status stands for the decoded one.
  bool explained = false;
  int32_t explainedStatus = 0;

  int32_t status() const noexcept { return explained ? explainedStatus : hardwareStatus; }
};

}  // namespace nQXDMM220
