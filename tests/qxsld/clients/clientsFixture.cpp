/*
 * Merges what one simulated device saw with the pauses taken, and prepares and checks the
 * framework around each driver-client test. Events and sleeps both carry a sequence number, and
 * the timeline is sorted on it. Set-up resets the framework before it adds devices; tear-down
 * resets it again before it checks that no runtime, proxy, session or configuration is left.
 */
#include "clientsFixture.h"

#include <algorithm>

#include "qxmhwcf/testing.h"

namespace clientstest {

std::vector<std::string> timeline(const nQXORB100::tGUID& device) {
  std::vector<std::pair<uint64_t, std::string>> entries;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.device != device) continue;
    if (e.kind == qxmrl_test::tEventKind::proxyControl) {
      std::string entry = std::to_string(e.code);
      if (e.code == 5000 || e.code == 5004) entry += " " + std::string(e.payload.begin(), e.payload.end());
      entries.emplace_back(e.sequence, entry);
    } else if (e.kind == qxmrl_test::tEventKind::primitiveControl) {
      entries.emplace_back(e.sequence, "op" + std::to_string(e.code) + " " + qxmrl_test::supervisorRole(e.supervisor));
    }
  }
  // Sleeps are not filtered by device, so a pause appears in the timeline of whichever device is
  // asked for. 5000000 ns reads "sleep 5ms"; fractions of a millisecond are dropped.
  for (const qxpalu_test::tSleep& s : qxpalu_test::sleeps()) {
    entries.emplace_back(s.sequence, "sleep " + std::to_string(s.nanoseconds / 1000000) + "ms");
  }
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> result;
  for (auto& entry : entries) result.push_back(entry.second);
  return result;
}

void Clients::SetUp() {
  qxsldtest::resetFramework();
  for (const tDevice& d : kDevices) qxsldtest::addDevice(d.guid, d.name, d.productNumber, false);
  installAllFirmware();
  qxpalu_test::installTestClock(qxpalu_test::tTestClock());
}

void Clients::TearDown() {
  qxpalu_test::disarm();
  qxpalu_test::removeTestClock();
  qxsldtest::resetFramework();
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
  EXPECT_EQ(qxmrl_test::liveObjects().changeLists, 0);
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 0);
  EXPECT_EQ(qxmhwcf_test::openSessions(), 0);
  EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
}

}  // namespace clientstest
