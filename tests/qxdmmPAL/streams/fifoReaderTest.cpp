// The programmed-I/O source on the driver framework's stand-in.

#include <gtest/gtest.h>

#include <vector>

#include "deviceRuntime.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxmrl/codes.h"
#include "qxpalu/testing.h"
#include "streams/tFIFOReader.h"

namespace {

using nQXDMM220::tFIFOReader;
using nQXMDBG100::tStatus2;
using qxmrl_test::tReplyBytes;

using FIFOReader =
    qxtest::tBoundReaderTest<tFIFOReader, &tFIFOReader::setDataPrimitiveID, &qxtest::tDeviceRuntime::fifoID>;

// The reply to a FIFO read starts with a count word and the data follows, so the reader has to ask
// for one word more than its caller wants. A call for 4 words with a 250 ms timeout therefore
// sends 5 and then 250, in that order, in a single action.
TEST_F(FIFOReader, AsksForCountPlusOneWithTheTimeout) {
  device.scriptFIFO(qxmrl_test::fifoReadReply({1, 2, 3, 4}));
  tStatus2 status;
  uint32_t* words = nullptr;
  EXPECT_EQ(reader.read(&words, 4, 250, status), 4u);
  EXPECT_EQ(status.code, 0);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[3], 4u);
  const auto actions = device.actions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].primitiveID, device.fifoID);
  EXPECT_EQ(actions[0].code, 256u);
  EXPECT_EQ(actions[0].input, tReplyBytes().u32(5).u32(250).bytes());
}

// A count of zero is not short-circuited: the device is still asked, for the count word alone (0 +
// 1 = 1), and a reply claiming nothing matches the request, so the status stays 0.
TEST_F(FIFOReader, AReadOfNothing) {
  device.scriptFIFO(qxmrl_test::fifoReadReply({}));
  tStatus2 status;
  uint32_t* words = nullptr;
  EXPECT_EQ(reader.read(&words, 0, 10, status), 0u);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(device.actions()[0].input, tReplyBytes().u32(1).u32(10).bytes());
}

// Replies whose count word is below, at or above the request: at most the
// request is returned, and any difference is -223908.
TEST_F(FIFOReader, CountWordsDifferingFromTheRequest) {
  // Each row is a request for 4 words. The result is the smaller of the claim and the request: a
  // claim of 2 returns 2, a claim of 9 returns 4. The last row claims exactly 4 but carries five
  // words, so it fails on size before its count matters and returns 0.
  const struct {
    uint32_t claimed;
    std::vector<uint32_t> words;
    uint32_t returned;
    int32_t code;
  } cases[] = {
      {2, {7, 8}, 2, nQXDMM220::kFifoCountMismatch},
      {4, {7, 8, 9, 10}, 4, 0},
      {9, {7, 8, 9, 10}, 4, nQXDMM220::kFifoCountMismatch},        // claims more than the block holds
      {0xFFFFFFFF, {7, 8, 9, 10}, 4, nQXDMM220::kFifoCountMismatch},
      {4, {7, 8, 9, 10, 11}, 0, nQXMRL100::kBlockOverflow},         // longer than the block: nothing written
  };
  for (const auto& c : cases) {
    device.scriptFIFO(qxmrl_test::fifoReadReplyClaiming(c.claimed, c.words));
    tStatus2 status;
    uint32_t* words = nullptr;
    EXPECT_EQ(reader.read(&words, 4, 10, status), c.returned) << c.claimed;
    EXPECT_EQ(status.code, c.code) << c.claimed;
    // Bounded by the returned count, so the row that returns 0 never dereferences the pointer.
    for (uint32_t i = 0; i < c.returned && i < c.words.size(); ++i) EXPECT_EQ(words[i], c.words[i]);
  }
}

// A count word claiming more than the reply carries and more than was asked:
// the words the reply did not write are 0, not those of the read before.
TEST_F(FIFOReader, WordsAReplyDidNotWriteAreZero) {
  // The first reply fills the buffer with values that are easy to recognise, so leftovers would
  // show up in the second read.
  device.scriptFIFO(qxmrl_test::fifoReadReply({0xDEAD0001, 0xDEAD0002, 0xDEAD0003, 0xDEAD0004}));
  device.scriptFIFO(qxmrl_test::fifoReadReplyClaiming(9, {7, 8}));
  tStatus2 status;
  uint32_t* words = nullptr;
  ASSERT_EQ(reader.read(&words, 4, 10, status), 4u);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(reader.read(&words, 4, 10, status), 4u);
  EXPECT_EQ(status.code, nQXDMM220::kFifoCountMismatch);
  // The call reports min(9, 4) = 4 words although two arrived, so the caller will look at all four
  // and the tail has to be zeroed.
  EXPECT_EQ(std::vector<uint32_t>(words, words + 4), (std::vector<uint32_t>{7, 8, 0, 0}));
}

TEST_F(FIFOReader, AFailedReadHandsOutNoEarlierWords) {
  // The second read fails on the device after a good one has already filled the buffer. The zero
  // return is what tells the caller that nothing there belongs to this read.
  device.scriptFIFO(qxmrl_test::fifoReadReply({1, 2}));
  device.scriptFIFO(qxmrl_test::failureReply(-50400));
  tStatus2 status;
  uint32_t* words = nullptr;
  EXPECT_EQ(reader.read(&words, 2, 10, status), 2u);
  EXPECT_EQ(reader.read(&words, 2, 10, status), 0u);
  EXPECT_EQ(status.code, -50400);
}

TEST_F(FIFOReader, SteadyReadsAllocateNothing) {
  for (uint32_t n : {100u, 100u, 60u}) device.scriptFIFO(qxmrl_test::fifoReadReply(std::vector<uint32_t>(n, 5)));
  tStatus2 status;
  uint32_t* words = nullptr;
  reader.read(&words, 100, 10, status);
  // Sampled after the first read, which is the one that has to grow the buffer. The repeat of 100
  // and the shorter read of 60 must then leave the counter unchanged; capacity stays at 100 until
  // reset drops it to 0.
  const uint64_t before = qxpalu_test::counters().allocations;
  reader.read(&words, 100, 10, status);
  reader.read(&words, 60, 10, status);
  EXPECT_EQ(qxpalu_test::counters().allocations, before) << "the reader's buffer serves smaller reads too";
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(reader.capacity(), 100u);
  reader.reset(status);
  EXPECT_EQ(reader.capacity(), 0u);
}

TEST_F(FIFOReader, RequestsBeyond32BitsFailFirst) {
  tStatus2 status;
  uint32_t* words = nullptr;
  // 0x40000000 words of 4 bytes are 2^32 bytes, one more than 32 bits can hold. The check comes
  // before both the allocation and the device call, hence no action and a capacity of 0.
  EXPECT_EQ(reader.read(&words, 0x40000000u, 10, status), 0u);
  EXPECT_EQ(status.code, nQXDMM220::kInvalidValue);
  EXPECT_TRUE(device.actions().empty());
  EXPECT_EQ(reader.capacity(), 0u);
}

TEST_F(FIFOReader, AllocationFailureIsReported) {
  device.scriptFIFO(qxmrl_test::fifoReadReply({1}));
  tStatus2 status;
  uint32_t* words = nullptr;
  // Armed right before the read and disarmed right after, so only the reader's own allocation is
  // hit. No action is recorded because the buffer is obtained before the device is asked.
  qxpalu_test::failAllocation(1);
  EXPECT_EQ(reader.read(&words, 1, 10, status), 0u);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, -52000);
  EXPECT_TRUE(device.actions().empty());
}

TEST_F(FIFOReader, AcquisitionStatusIsTwoWords) {
  device.scriptStatus(qxmrl_test::acquisitionStatusReply(3, 1234));
  tStatus2 status;
  // Starts at a value the reply does not contain, so the 3 must have been written by the call. The
  // query goes to the controller's primitive rather than the FIFO's and carries no input.
  int16_t state = -1;
  uint32_t available = 0;
  reader.getAcqStatus(&state, &available, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(state, 3);
  EXPECT_EQ(available, 1234u);
  EXPECT_EQ(device.actions()[0].primitiveID, device.controllerID);
  EXPECT_TRUE(device.actions()[0].input.empty());
}

}  // namespace
