// A library with a lock that every fork holds, loaded and unloaded by the
// fork tests.
#include "qxpalu/fork.h"

namespace {

tPalForkMutex gProbeMutex{"palu fork probe"};

}  // namespace

extern "C" __attribute__((visibility("default"))) void forkProbeTouch() {
  gProbeMutex.lock();
  gProbeMutex.unlock();
}
