#include <gtest/gtest.h>

#include <thread>

#include "mrlTestSupport.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/codes.h"
#include "qxmrl/driverProxy.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"
#include "qxpalu/timer.h"

namespace {

using mrltest::guidOf;
using nQXMDBG100::tStatus2;
using nQXMRL100::tFixedSizeControlParameterBlock;
using nQXMRL120::tDriverProxy;

class DriverProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmrl_test::reset();
    qxmhwcf_test::clearDevices();
    // Device 1 carries the simulation mark and device 2 does not; other GUIDs are unknown to the
    // store. The expected answers to code 24 rest on this.
    qxmhwcf_test::addDevice({guidOf(1), "Dev1", 11728, true});
    qxmhwcf_test::addDevice({guidOf(2), "Dev2", 29492, false});
  }
  void TearDown() override {
    // Goes first so that a refusal left armed by a test that stopped early cannot hit the cleanup.
    qxpalu_test::disarm();
    qxmrl_test::reset();
    qxmhwcf_test::clearDevices();
  }
};

TEST_F(DriverProxy, ControlTwentyFourAnswersTheStoresSimulationMark) {
  struct tCase {
    nQXORB100::tGUID device;
    int32_t mark;
  };
  // The third GUID is not in the store: it answers 0 like an unmarked device and does not fail.
  for (const tCase& c : {tCase{guidOf(1), 1}, tCase{guidOf(2), 0}, tCase{guidOf(9), 0}}) {
    tDriverProxy proxy(c.device, "");
    tStatus2 status;
    tFixedSizeControlParameterBlock out(4, status);
    EXPECT_EQ(proxy.control(24, nullptr, &out, status), 0);
    EXPECT_EQ(out.readI32(status), c.mark);
  }
}

TEST_F(DriverProxy, RecordsEveryCallAndAnswersUnscriptedCodesWithZeroOutput) {
  tDriverProxy proxy(guidOf(2), "Dev2");
  tStatus2 status;
  uint8_t byte = 0xA5;
  tFixedSizeControlParameterBlock in(&byte, 1);
  tFixedSizeControlParameterBlock out(8, status);
  proxy.control(0, &in, nullptr, status);
  proxy.control(4, nullptr, &out, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(out.readU64(status), 0u);

  // An error status: nothing happens and nothing is recorded.
  tStatus2 failed;
  failed.code = -3;
  // control() returns the code already in the status, and the event count of 2 below shows that
  // the call left no record.
  EXPECT_EQ(proxy.control(9, nullptr, nullptr, failed), -3);

  auto events = qxmrl_test::events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, qxmrl_test::tEventKind::proxyControl);
  EXPECT_EQ(events[0].device, guidOf(2));
  EXPECT_EQ(events[0].code, 0u);
  EXPECT_EQ(events[0].input, std::vector<uint8_t>{0xA5});
  EXPECT_LT(events[0].sequence, events[1].sequence);
  EXPECT_EQ(qxmrl_test::proxyCodes(guidOf(2)), (std::vector<uint32_t>{0, 4}));
}

TEST_F(DriverProxy, ScriptedRepliesAnswerInOrderAndAreUsedUp) {
  // Replies queue up per device and code. The last field of a tReply is the number of calls it
  // answers: the 2 covers the second and third call of 16, the fourth falls back to zero output,
  // and the 0 on code 24 never runs out. Without that script, device 1 would answer 1 to code 24.
  qxmrl_test::scriptControl(guidOf(1), 16, qxmrl_test::failureReply(-233905));
  qxmrl_test::scriptControl(guidOf(1), 16, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u16(0x0304).bytes(), 2});
  qxmrl_test::scriptControl(guidOf(1), 24, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().i32(0).bytes(), 0});
  tDriverProxy proxy(guidOf(1), "Dev1");
  struct tExpected {
    uint32_t code;
    int32_t result;
    uint16_t output;
  };
  const tExpected expected[] = {{16, -233905, 0}, {16, 0, 0x0304}, {16, 0, 0x0304}, {16, 0, 0},
                                {24, 0, 0},       {24, 0, 0}};  // the script overrides the mark, every time
  for (const tExpected& e : expected) {
    tStatus2 status;
    tFixedSizeControlParameterBlock out(4, status);
    EXPECT_EQ(proxy.control(e.code, nullptr, &out, status), e.result);
    EXPECT_EQ(out.readU16(status), e.output);
  }

  // A reply that does not fit the output block fails without overrunning it.
  qxmrl_test::scriptControl(guidOf(1), 5, qxmrl_test::tReply{0, std::vector<uint8_t>(8, 0xFF), 1});
  // The block is told of 4 of the 6 bytes, so the last two act as a guard: an 8-byte reply of 0xFF
  // written past the end would change buffer[4].
  uint8_t buffer[6] = {};
  tFixedSizeControlParameterBlock small(buffer, 4);
  tStatus2 status;
  proxy.control(5, nullptr, &small, status);
  EXPECT_EQ(status.code, nQXMRL100::kBlockOverflow);
  EXPECT_EQ(buffer[4], 0);
}

TEST_F(DriverProxy, DuplicatesReachTheSameDeviceUnderTheSameName) {
  tStatus2 status;
  // On the heap so that it can be deleted before its duplicate is used; the duplicate must not
  // lean on the original for its name or device.
  auto* proxy = new tDriverProxy(guidOf(1), "Dev1");
  nQXMRL120::iDriverProxy* copy = proxy->duplicate(status);
  ASSERT_NE(copy, nullptr);
  delete proxy;
  EXPECT_EQ(copy->getDeviceGUID(status), guidOf(1));
  nQXORB100::tString name;
  copy->getDeviceName(name, status);
  EXPECT_STREQ(name.data(), "Dev1");
  copy->control(22, nullptr, nullptr, status);
  EXPECT_EQ(qxmrl_test::proxyCodes(guidOf(1)), std::vector<uint32_t>{22});
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 1);
  delete copy;
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 0);

  // On an error status nothing is asked.
  status.code = -1;
  tDriverProxy stack(guidOf(1), "Dev1");
  EXPECT_EQ(stack.duplicate(status), nullptr);
  EXPECT_TRUE(stack.getDeviceGUID(status).isNil());

  nQXMDBG100::tStatus2 older;
  EXPECT_EQ(nQXMRL100::tDriverProxy(guidOf(2)).getDeviceGUID(older), guidOf(2));
}

TEST_F(DriverProxy, AProxyWhoseNameCouldNotBeCopiedReportsMemoryFull) {
  // The constructor takes no status, so a refused name copy stays unseen until the first control()
  // call, which reports it and records nothing.
  qxpalu_test::failAllocation(1);
  tDriverProxy proxy(guidOf(1), "Dev1");
  qxpalu_test::disarm();
  tStatus2 status;
  proxy.control(24, nullptr, nullptr, status);
  EXPECT_EQ(status.code, nQXMRL100::kMemoryFull);
  EXPECT_TRUE(qxmrl_test::events().empty());

  tDriverProxy fine(guidOf(1), "Dev1");
  tStatus2 duplicated;
  // duplicate() does have a status, so the same refusal shows at once, along with a null result.
  qxpalu_test::failAllocation(1);
  EXPECT_EQ(fine.duplicate(duplicated), nullptr);
  qxpalu_test::disarm();
  EXPECT_EQ(duplicated.code, nQXMRL100::kMemoryFull);
}

TEST_F(DriverProxy, ProxiesOfManyThreadsRecordEveryCall) {
  std::vector<std::thread> threads;
  for (uint8_t t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      tDriverProxy proxy(guidOf(static_cast<uint8_t>(20 + t)), "");
      for (uint32_t i = 0; i < 200; ++i) {
        tStatus2 status;
        // Cycles through codes 3 to 7. Each thread uses its own device, 20 to 23, so a record lost
        // between threads leaves one device's list short of 200.
        proxy.control(3 + i % 5, nullptr, nullptr, status);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (uint8_t t = 0; t < 4; ++t) EXPECT_EQ(qxmrl_test::proxyCodes(guidOf(static_cast<uint8_t>(20 + t))).size(), 200u);
}

TEST_F(DriverProxy, CodesTheDriverDoesNotKnowFailAndAreRecorded) {
  tDriverProxy proxy(guidOf(1), "Dev1");
  // A script does not make an unknown code known.
  qxmrl_test::scriptControl(guidOf(1), 20, qxmrl_test::tReply{0, {1, 2}, 0});
  // 4999 and 5001 sit on either side of the download code 5000, so a driver that accepted a range
  // around it would fail here.
  for (uint32_t code : {20u, 25u, 26u, 27u, 4999u, 5001u}) {
    tStatus2 status;
    EXPECT_EQ(proxy.control(code, nullptr, nullptr, status), nQXMRL100::kUnsupportedControl) << code;
  }
  for (uint32_t code : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 18u, 19u, 21u, 23u}) {
    tStatus2 status;
    EXPECT_EQ(proxy.control(code, nullptr, nullptr, status), 0) << code;
  }
  // The simulation mark needs its 4-byte output block.
  tStatus2 status;
  EXPECT_EQ(proxy.control(24, nullptr, nullptr, status), nQXMRL100::kBlockOverflow);
  // Failed calls count too: 6 unknown codes, 17 known ones and the mark without its block make 24.
  EXPECT_EQ(qxmrl_test::proxyCodes(guidOf(1)).size(), 24u);
}

// The device status word (13): unscripted a zero word, scripted as told.
TEST_F(DriverProxy, TheDeviceStatusWordIsZeroUnlessScripted) {
  tDriverProxy proxy(guidOf(1), "Dev1");
  tStatus2 status;
  tFixedSizeControlParameterBlock unscripted(2, status);
  EXPECT_EQ(proxy.control(13, nullptr, &unscripted, status), 0);
  EXPECT_EQ(unscripted.readU16(status), 0u);
  qxmrl_test::scriptControl(guidOf(1), 13, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u16(0x0040).bytes()});
  tFixedSizeControlParameterBlock scripted(2, status);
  EXPECT_EQ(proxy.control(13, nullptr, &scripted, status), 0);
  EXPECT_EQ(scripted.readU16(status), 0x0040u);
}

// The board-revision controls: 11 answers a 4-byte block, 0 unless scripted,
// and its scripted replies come in order; 12 takes no blocks.
TEST_F(DriverProxy, TheBoardRevisionControlsAnswerAndAreRecorded) {
  tDriverProxy proxy(guidOf(1), "Dev1");
  qxmrl_test::scriptControl(guidOf(1), 11, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u32(5).bytes()});
  qxmrl_test::scriptControl(guidOf(1), 11, qxmrl_test::failureReply(-7));
  const auto read11 = [&](int32_t expected) {
    tStatus2 status;
    tFixedSizeControlParameterBlock out(4, status);
    EXPECT_EQ(proxy.control(11, nullptr, &out, status), expected);
    // The read gets a second status because the first one holds the error after the scripted
    // failure.
    tStatus2 read;
    return out.readU32(read);
  };
  EXPECT_EQ(read11(0), 5u);
  read11(-7);
  EXPECT_EQ(read11(0), 0u) << "unscripted";
  tStatus2 status;
  EXPECT_EQ(proxy.control(12, nullptr, nullptr, status), 0);
  EXPECT_EQ(qxmrl_test::proxyCodes(guidOf(1)), (std::vector<uint32_t>{11, 11, 11, 12}));
}

TEST_F(DriverProxy, DownloadsAreDecodedIntoTheirPayload) {
  struct tCase {
    uint32_t code;
    std::vector<uint8_t> block;
    int32_t result;
    std::vector<uint8_t> payload;
  };
  // A block starts with a 4-byte length, lowest byte first, and the payload must fill the rest
  // exactly: {3, 0, 0, 0} asks for three bytes and finds AA BB CC. A length of 0 is a valid empty
  // download.
  const tCase cases[] = {
      {5000, {3, 0, 0, 0, 0xAA, 0xBB, 0xCC}, 0, {0xAA, 0xBB, 0xCC}},
      {5004, {0, 0, 0, 0}, 0, {}},
      {5000, {4, 0, 0, 0, 0xAA}, nQXMRL100::kMalformedOperation, {}},  // shorter than its length
      {5004, {1, 0, 0, 0, 1, 2}, nQXMRL100::kMalformedOperation, {}},  // longer
      {5000, {1, 0}, nQXMRL100::kMalformedOperation, {}},              // no length
  };
  tDriverProxy proxy(guidOf(1), "Dev1");
  for (const tCase& c : cases) {
    std::vector<uint8_t> bytes = c.block;
    tFixedSizeControlParameterBlock in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    tStatus2 status;
    EXPECT_EQ(proxy.control(c.code, &in, nullptr, status), c.result);
  }
  tStatus2 status;
  EXPECT_EQ(proxy.control(5000, nullptr, nullptr, status), nQXMRL100::kMalformedOperation);
  auto downloads = qxmrl_test::downloads(guidOf(1));
  // The five cases plus the call with no block: malformed downloads are recorded as well, with an
  // empty payload.
  ASSERT_EQ(downloads.size(), 6u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(downloads[i].code, cases[i].code);
    EXPECT_EQ(downloads[i].payload, cases[i].payload) << i;
  }
}

TEST_F(DriverProxy, EventsCarryTheTestClocksTimeAndDuplicatesTheirDeletion) {
  qxpalu_test::tTestClock clock;
  clock.startNanoseconds = 1000;
  clock.stepNanoseconds = 250;
  qxpalu_test::installTestClock(clock);
  tDriverProxy proxy(guidOf(1), "Dev1");
  tStatus2 status;
  proxy.control(3, nullptr, nullptr, status);
  tTimerTimebasePrecise timebase;
  int32_t timer = 0;
  // One 250 ns step lies between the two control calls, 1000 + 250 = 1250, although this read
  // comes between them. A step for the event and another for this read would give 1500.
  timebase.getCounter(timer);
  nQXMRL120::iDriverProxy* copy = proxy.duplicate(status);
  copy->control(4, nullptr, nullptr, status);
  delete copy;
  // The fixture does not remove the clock, so the test has to, or later tests would run on it.
  qxpalu_test::removeTestClock();

  auto events = qxmrl_test::events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].time, 1000u);
  EXPECT_EQ(events[1].time, 1250u);
  EXPECT_EQ(events[2].kind, qxmrl_test::tEventKind::proxyDelete);
  EXPECT_EQ(events[2].device, guidOf(1));
  // Proxies that were not duplicated leave no record when they go.
  { tDriverProxy other(guidOf(2), "Dev2"); }
  EXPECT_EQ(qxmrl_test::events().size(), 3u);
}

}  // namespace
