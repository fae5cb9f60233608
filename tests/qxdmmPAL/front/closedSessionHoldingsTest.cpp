// What the stand-ins keep of a simulated session once it is closed: nothing.
// A long-running host opens and closes sessions for days, so every count of
// what the driver framework, the route services, the platform layer and the
// configuration store hold must be back where it was, with recording off as
// in a host.
#include <ostream>

#include "frontFixture.h"
#include "qxmrl/testing.h"
#include "qxmru/testing.h"
#include "recordingOff.h"

namespace fronttest {
namespace {

struct tHoldings {
  qxmrl_test::tHeld framework;
  qxmrl_test::tLiveObjects frameworkObjects;
  size_t syncOpens;
  size_t syncWaits;
  size_t decompressions;
  size_t cleanups;
  size_t specifiers;
  size_t facadeCalls;
  int expansions;
  size_t storeDevices;

  static tHoldings now() {
    return tHoldings{qxmrl_test::held(),
                     qxmrl_test::liveObjects(),
                     qxpalu_test::syncOpens().size(),
                     qxpalu_test::syncWaits().size(),
                     qxmru_test::decompressions().size(),
                     qxmru_test::cleanups().size(),
                     qxmru_test::specifiers().size(),
                     qxmru_test::facadeCalls().size(),
                     qxmru_test::liveExpansions(),
                     qxmhwcf_test::devices().size()};
  }
};

bool operator==(const tHoldings& a, const tHoldings& b) {
  const auto& f = a.framework;
  const auto& g = b.framework;
  const auto& o = a.frameworkObjects;
  const auto& p = b.frameworkObjects;
  return f.devices == g.devices && f.images == g.images && f.boundProxies == g.boundProxies &&
         f.events == g.events && f.regiCommands == g.regiCommands && o.runtimes == p.runtimes &&
         o.changeLists == p.changeLists && o.proxies == p.proxies && o.allocatedIDs == p.allocatedIDs &&
         a.syncOpens == b.syncOpens && a.syncWaits == b.syncWaits && a.decompressions == b.decompressions &&
         a.cleanups == b.cleanups && a.specifiers == b.specifiers && a.facadeCalls == b.facadeCalls &&
         a.expansions == b.expansions && a.storeDevices == b.storeDevices;
}

std::ostream& operator<<(std::ostream& out, const tHoldings& h) {
  return out << "framework: devices " << h.framework.devices << ", images " << h.framework.images
             << ", bound proxies " << h.framework.boundProxies << ", events " << h.framework.events
             << ", regi commands " << h.framework.regiCommands << ", runtimes " << h.frameworkObjects.runtimes
             << ", change lists " << h.frameworkObjects.changeLists << ", proxies " << h.frameworkObjects.proxies
             << ", IDs " << h.frameworkObjects.allocatedIDs << "; platform: sync opens " << h.syncOpens
             << ", waits " << h.syncWaits << "; route services: decompressions " << h.decompressions
             << ", clean-ups " << h.cleanups << ", specifiers " << h.specifiers << ", facade calls "
             << h.facadeCalls << ", expansions " << h.expansions << "; store: devices " << h.storeDevices;
}

// Sessions over the family libraries the build made, on the test clock.
class ClosedSessions : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    qxpalu_test::resetLibrarySearchPath();
    qxpalu_test::installTestClock(qxpalu_test::tTestClock{});
  }
};

TEST_F(ClosedSessions, LeaveNothingInTheStandIns) {
  const char* const kSetups[] = {"Model:V31A;BoardType:PXI", "Model:V31C;BoardType:PXI", "Model:V22A;BoardType:PXI"};
  qxtest::tRecordingOff recordingOff;
  for (const char* setup : kSetups) {
    SCOPED_TRACE(setup);
    const tHoldings before = tHoldings::now();
    ViSession vi = openSimulated(setup);
    ASSERT_NE(vi, 0u);
    // While the session is open, the framework holds its device and image.
    EXPECT_GT(qxmrl_test::held().devices, before.framework.devices);
    EXPECT_GT(qxmrl_test::held().images, before.framework.images);
    EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
    ViReal64 reading = 0;
    EXPECT_EQ(qxdmmPAL_Read(vi, 5000, &reading), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    EXPECT_EQ(tHoldings::now(), before);
  }
}

}  // namespace
}  // namespace fronttest
