// Every test program records the stand-ins' calls, so that its tests can read
// what the code under test did (and that nothing was done): a stand-in keeps
// no recording unless asked, as a long-running host needs. A test that
// measures what a stand-in keeps switches recording off for its own run.
#include "qxpalu/testing.h"

namespace {

__attribute__((constructor(101))) void recordTheStandIns() { qxpalu_test::setRecording(true); }

}  // namespace
