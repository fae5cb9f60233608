// Every test program records the stand-ins' calls, so that its tests can read
// what the code under test did (and that nothing was done): a stand-in keeps
// no recording unless asked, as a long-running host needs. A test that
// measures what a stand-in keeps switches recording off for its own run.
// The platform stand-in's switches are watched: a test leaves them as it
// found them (processLeftovers.h).
#include <string>

#include "processLeftovers.h"
#include "qxpalu/testing.h"

namespace {

__attribute__((constructor(101))) void recordTheStandIns() { qxpalu_test::setRecording(true); }

std::string platformSwitches() {
  std::string text = std::string("recording ") + (qxpalu_test::recording() ? "on" : "off");
  if (qxpalu_test::armed()) text += ", an allocation failure armed";
  if (qxpalu_test::bookkeepingArmed()) text += ", a bookkeeping allocation failure armed";
  if (qxpalu_test::testClockInstalled()) text += ", the test clock installed";
  text += ", library search path:";
  for (const std::string& directory : qxpalu_test::librarySearchPath()) text += " " + directory;
  return text;
}

[[maybe_unused]] const bool gPlatformWatched =
    qxtest::watchForLeftovers("the platform stand-in's test switches", platformSwitches);

}  // namespace
