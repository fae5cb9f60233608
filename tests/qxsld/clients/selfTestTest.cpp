// The V31x internal self test on the test clock: its two phases around the
// "selftest" program, the wait of at least 500 ms between control 3 and
// control 6, and what a failure at each stage leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "clientsFixture.h"
#include "codes.h"
#include "qxsld/tV31ADriverClient.h"
#include "qxmdbg/tStatus2Description.h"
#include "qxpalu/timer.h"

namespace {

using namespace clientstest;
using nQXSLD110::tV31ADriverClient;
using Strings = std::vector<std::string>;

// Runs the V31A client's internal self test against a simulated device and a scripted clock, then
// compares the recorded controls with the expected order. A full run has two phases, 3 to 7 and 5
// to 7, with the self-test program loaded between them and the acquisition program loaded at the
// end. The cases break this run at different points and check two things: which error is reported,
// and that a phase once opened is closed and the acquisition program restored. Events must be
// cleared before a run, since timelines and times are read from the whole recording.
constexpr uint64_t kMs = 1000000;
const std::string kSelfTestProgram = "5000 PXIV31A/selftest";
const Strings kFullSelfTest = {"3", "4", "7", kSelfTestProgram, "5", "6", "7", kAcq};

// Time starts at 1000 ms and not at zero, which leaves room for scripted readings that lie before
// the start. Such readings are used first; after them the clock advances by the step.
qxpalu_test::tTestClock clock(uint64_t step, std::vector<uint64_t> readings = {}) {
  qxpalu_test::tTestClock c;
  c.startNanoseconds = 1000 * kMs;
  c.stepNanoseconds = step;
  c.readings = std::move(readings);
  return c;
}

// Returns the time of the first matching control. When there is none it records a failure and
// returns 0, so the caller's later comparisons may fail as well; the first message is the one to
// read.
uint64_t timeOfCode(const nQXORB100::tGUID& device, uint32_t code) {
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::proxyControl && e.device == device && e.code == code) return e.time;
  }
  ADD_FAILURE() << "no control " << code;
  return 0;
}

class V31ASelfTest : public Clients {
 protected:
  void SetUp() override {
    Clients::SetUp();
    // The client needs the devices the base fixture sets up, and making it may leave events
    // behind, which is why the recording is cleared last.
    _client = std::make_unique<tBrokerClient<tV31ADriverClient>>(kPXIV31A);
    ASSERT_NE(_client->get(), nullptr);
    qxmrl_test::clearEvents();
  }
  void TearDown() override {
    // The client must be released while the base fixture it depends on still stands.
    _client.reset();
    Clients::TearDown();
  }
  tV31ADriverClient& client() { return **_client; }

 private:
  std::unique_ptr<tBrokerClient<tV31ADriverClient>> _client;
};

TEST_F(V31ASelfTest, ControlSixComesWithTheFirstPollPastFiveHundredMilliseconds) {
  const uint64_t step = 7 * kMs;
  qxpalu_test::installTestClock(clock(step));
  tStatus2 status;
  client().internalSelfTest(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(timeline(kPXIV31A.guid), kFullSelfTest);

  // Control 4 follows the stopwatch's start reading, control 6 its stop
  // reading, one reading after the poll that ended the wait.
  const uint64_t polls = (500 * kMs + step - 1) / step;
  const uint64_t started = timeOfCode(kPXIV31A.guid, 4);
  const uint64_t sixth = timeOfCode(kPXIV31A.guid, 6);
  EXPECT_EQ(timeOfCode(kPXIV31A.guid, 3), 1000 * kMs);
  EXPECT_GE(sixth - started, 500 * kMs);
  // With a 7 ms step, polls is 72, as 71 polls reach only 497 ms and 72 reach 504 ms. The stop
  // reading adds one more step, so control 6 comes 73 * 7 = 511 ms after control 4.
  EXPECT_EQ(sixth - started, (polls + 1) * step);
  // Taking off the stop reading and the last poll leaves 497 ms, still short of the limit: the
  // wait did not run one poll too long.
  EXPECT_LT(sixth - started - 2 * step, 500 * kMs);
  // The poll that ends the wait is not followed by a yield, so 72 polls give 71 yields.
  EXPECT_EQ(qxpalu_test::yields(), polls - 1);
  EXPECT_TRUE(qxpalu_test::sleeps().empty());
}

TEST_F(V31ASelfTest, EachPhaseRunsInAPrivateRuntimeWithTheModelsFIFO) {
  tStatus2 status;
  client().internalSelfTest(status);
  ASSERT_EQ(status.code, 0);
  std::vector<qxmrl_test::tDeployedSettings> deployed;
  int reservations = 0;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::deploy && e.settings) deployed.push_back(*e.settings);
    if (e.kind == qxmrl_test::tEventKind::reserve) ++reservations;
  }
  // One FIFO deployment and one reservation for each of the two phases; sharing a runtime between
  // them would give fewer.
  ASSERT_EQ(deployed.size(), 2u);
  EXPECT_EQ(reservations, 2);
  for (const auto& fifo : deployed) {
    EXPECT_EQ(fifo.kind, qxmrl_test::tSettingsKind::fifo);
    EXPECT_EQ(fifo.deviceGUID, kPXIV31A.guid);
    EXPECT_EQ(fifo.identifier.device, kPXIV31A.guid);
    EXPECT_EQ(fifo.identifier.className, "nQXSLD110::tV31AFIFOPrimitive");
    EXPECT_EQ(fifo.identifier.instance, 1u);
    EXPECT_EQ(fifo.environmentKind, 2u);
    EXPECT_EQ(fifo.environmentName, "");
  }
}

TEST_F(V31ASelfTest, APhaseZeroErrorSkipsTheRestButTheProgramIsReloaded) {
  // Control 3 opens the first phase, so its failure leaves out control 4 and the whole second
  // phase. Control 7 and the reload are still sent.
  qxmrl_test::scriptControl(kPXIV31A.guid, 3, qxmrl_test::failureReply(-7));
  // The reload fails too and cannot hide the first error.
  qxmrl_test::scriptControl(kPXIV31A.guid, 5000, qxmrl_test::failureReply(-8));
  tStatus2 status;
  client().internalSelfTest(status);
  EXPECT_EQ(status.code, -7);
  EXPECT_EQ(timeline(kPXIV31A.guid), (Strings{"3", "7", kAcq}));
}

TEST_F(V31ASelfTest, ASelfTestProgramThatDoesNotLoadIsReportedAsUsageType222) {
  struct tCase {
    const char* why;
    bool fileMissing;
    Strings sent;
  };
  // A missing file stops the load before anything reaches the device, so the program is absent
  // from the first timeline. A refused load was sent and is therefore listed. In both cases the
  // second phase is skipped and the acquisition program restored.
  const tCase cases[] = {
      {"file missing", true, {"3", "4", "7", kAcq}},
      {"device refuses", false, {"3", "4", "7", kSelfTestProgram, kAcq}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.why);
    // The first case removes the self-test file; without reinstalling it the second would fail for
    // the same reason and not reach the device.
    installAllFirmware();
    qxmrl_test::clearEvents();
    if (c.fileMissing) {
      removeFirmware("sharcFiles/qxV31A/", "PXIV31A", "selftest");
    } else {
      qxmrl_test::scriptControl(kPXIV31A.guid, 5000, qxmrl_test::failureReply(-9));
    }
    tStatus2 status;
    client().internalSelfTest(status);
    // The device's -9 is replaced here, unlike an error from a phase's own controls, which is
    // passed on unchanged.
    EXPECT_EQ(status.code, nQXSLD110::kSelfTestFailed);
    EXPECT_EQ(status.getLine(), 129);
    EXPECT_STREQ(status.getComponent(), "qxsldu");
    ASSERT_NE(status.getDescription(), nullptr);
    EXPECT_EQ(status.getDescription()->getUsageTypeAtIndex(0), 222);
    EXPECT_EQ(timeline(kPXIV31A.guid), c.sent);
  }
}

TEST_F(V31ASelfTest, ACounterGoingBackAddsNoWarning) {
  // The start reads 1000 ms; the next polls read before it, then time moves
  // on in steps of 100 ms.
  qxpalu_test::installTestClock(clock(100 * kMs, {1000 * kMs, 990 * kMs, 995 * kMs, 999 * kMs}));
  tStatus2 status;
  client().internalSelfTest(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(timeline(kPXIV31A.guid), kFullSelfTest);
  // In unsigned arithmetic 990 ms minus 1000 ms wraps to a huge elapsed time, which would end the
  // wait at the first poll. The full gap shows that it did not.
  EXPECT_GE(timeOfCode(kPXIV31A.guid, 6) - timeOfCode(kPXIV31A.guid, 4), 500 * kMs);
}

TEST_F(V31ASelfTest, ATimebaseErrorEndsTheWaitAndIsReported) {
  struct tCase {
    uint64_t failFromReading;
    Strings sent;
  };
  // With 1 ms steps, reading 10 falls only a few milliseconds into the 500 ms wait, so the failure
  // hits a poll and not the stop reading. Control 5 has gone out by then; control 6 must not
  // follow, but 7 and the reload must.
  const tCase cases[] = {
      {1, {"3", "7", kAcq}},                                    // the start fails
      {10, {"3", "4", "7", kSelfTestProgram, "5", "7", kAcq}},  // a poll fails
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.failFromReading);
    qxmrl_test::clearEvents();
    qxpalu_test::tTestClock failing = clock(kMs);
    failing.failFromReading = c.failFromReading;
    failing.failCode = -50008;
    qxpalu_test::installTestClock(failing);
    tStatus2 status;
    client().internalSelfTest(status);
    EXPECT_EQ(status.code, -50008);
    EXPECT_EQ(timeline(kPXIV31A.guid), c.sent);
  }
}

TEST_F(V31ASelfTest, AnErrorOnEntrySendsNothing) {
  tStatus2 status = errorStatus(-3);
  client().internalSelfTest(status);
  EXPECT_EQ(status.code, -3);
  // Not even the closing control or the reload is sent, in contrast to an error that arises during
  // the run.
  EXPECT_TRUE(qxmrl_test::events().empty());
}

// Every failure says memory: none is a failed self-test.
TEST_F(V31ASelfTest, AnAllocationFailureAnywhereIsReportedAndCleanedUp) {
  // The library loads its directory table on first use and keeps it for the
  // process; it is loaded here, outside the sweep.
  tStatus2 warmUp;
  client().internalSelfTest(warmUp);
  ASSERT_EQ(warmUp.code, 0);
  auto result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxpalu_test::installTestClock(clock(100 * kMs));
        qxmrl_test::clearEvents();
        int32_t code;
        {
          tStatus2 status;
          // Only the self test runs under the fail point; the setup before it and the checks after
          // it allocate too and must not use up the injected failure.
          fail.arm();
          client().internalSelfTest(status);
          fail.disarm();
          code = status.code;
        }
        // Every phase that reached the device was closed with control 7.
        const Strings sent = timeline(kPXIV31A.guid);
        auto count = [&](const char* code) { return std::count(sent.begin(), sent.end(), code); };
        // Controls 3 and 5 each open a phase, so together they must not outnumber the closing 7.
        EXPECT_GE(count("7"), count("3") + count("5"));
        EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
        EXPECT_EQ(qxmrl_test::liveObjects().changeLists, 0);
        return code;
      },
      {qxrt::kStatus2MemoryFull, -52000});
  // The lower bound keeps the sweep from passing without having injected failures into a
  // substantial part of the run.
  EXPECT_GE(result.failedRuns, 20u);
}

}  // namespace
