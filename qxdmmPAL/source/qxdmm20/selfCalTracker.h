#pragma once
// What an open external calibration may keep in
// QXDMM_ATTR_DEPENDENCY_TRACKER: an object told which constant entries a
// self-calibration renewed, by their selector triples. The sequence sends
// codes 0 and 1 for every DC-voltage and mirror entry, then code 0 for the
// resistance entries derived from them. Nothing in the driver creates one;
// without one nothing is told.

#include <cstdint>

#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

class iSelfCalDependencyTracker {
 public:
  virtual void notify(int32_t code, int32_t mode, int32_t range, int32_t third, nQXMDBG100::tStatus2& status) = 0;

 protected:
  ~iSelfCalDependencyTracker() = default;
};

}  // namespace nQXDMM220
