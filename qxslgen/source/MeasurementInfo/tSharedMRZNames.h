#pragma once
// The process-wide mode, range and impedance name texts that the traces of
// measurement infos and V31x hardware entries print. A lookup and the copy of
// its result happen under one lock, which every fork holds, so two threads
// tracing at once each get the names of their own triple. Static storage
// only (qxpalu/fork.h). A lookup that finds no names (or cannot
// store them) leaves the texts of the previous one.

#include <cstdint>

#include "qxpalu/fork.h"
#include "qxstd/String.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXSLGEN300 {

struct tMRZNameCopy {
  static constexpr size_t kCapacity = 64;
  char mode[kCapacity];
  char range[kCapacity];
  char third[kCapacity];
};

class tSharedMRZNames {
 public:
  tSharedMRZNames();
  tSharedMRZNames(const tSharedMRZNames&) = delete;
  tSharedMRZNames& operator=(const tSharedMRZNames&) = delete;

  // Looks the triple up (a calibration-configuration mode is first turned
  // into its triple) and copies the current texts out.
  void lookUp(nQXDMMCAPS000::tDMMCaps* caps, int32_t mode, int32_t range, int32_t third, tMRZNameCopy& out);

 private:
  tPalForkMutex _mutex{"scan-list trace names"};
  qxstd::string _mode;
  qxstd::string _range;
  qxstd::string _third;
};

}  // namespace nQXSLGEN300
