// The DMA source on the buffer-stream services' stand-in.

#include <gtest/gtest.h>

#include "deviceRuntime.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxmrl/codes.h"
#include "qxmsrl/bufferInputStream.h"
#include "qxpalu/testing.h"
#include "streams/tMXStreamReader.h"

namespace {

using nQXDMM220::tMXStreamReader;
using nQXMDBG100::tStatus2;

using MXStreamReader = qxtest::tBoundReaderTest<tMXStreamReader, &tMXStreamReader::setBufferStreamID,
                                                 &qxtest::tDeviceRuntime::streamID>;

// The reader under test and the scripted device come from the fixture, which hands the reader the
// device's streamID through setBufferStreamID. One read has to bind the stream, return the words
// and pass count and time-out on unchanged.
TEST_F(MXStreamReader, ReadsTheStreamOfTheBufferStreamSupervisor) {
  // Four samples and code 0: a complete read with no error from the stream.
  qxmsrl_test::scriptStreamRead({{1, 2, 3, 4}, 0});
  tStatus2 status;
  uint32_t* words = nullptr;
  EXPECT_EQ(reader.read(&words, 4, 250, status), 4u);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(reader.bound());
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[3], 4u);
  const auto reads = qxmsrl_test::streamReads();
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].count, 4u);
  EXPECT_EQ(reads[0].timeout, 250u);
  // Four words of four bytes each give the 16 bytes.
  EXPECT_EQ(reads[0].writerBytes, 16u) << "the writer covers exactly the words asked for";
  EXPECT_EQ(reader.capacity(), 16u) << "buffers hold at least 16 words";
}

// The stream's outcomes and what the reader makes of them.
TEST_F(MXStreamReader, StreamCodes) {
  // Each row holds the scripted reply (samples and stream code), then the count and status that a
  // read of four words must give.
  const struct {
    std::vector<uint32_t> samples;
    int32_t code;
    uint32_t returned;
    int32_t result;
  } cases[] = {
      {{7, 8, 9, 10}, 0, 4, 0},
      {{7, 8}, 0, 2, nQXDMM220::kMaxTimeExceeded},                             // short read
      {{7, 8}, nQXMSRL100::kStreamTimeout, 2, nQXDMM220::kMaxTimeExceeded},
      {{}, nQXMSRL100::kStreamEnded, 0, nQXDMM220::kMaxTimeExceeded},
      {{7}, nQXMSRL100::kStreamBufferOverflow, 1, nQXDMM220::kStreamOverflow},
      {{7, 8, 9, 10, 11}, 0, 0, nQXDMM220::kMaxTimeExceeded},  // more than asked: the writer takes nothing
      {{7, 8, 9, 10}, -5, 4, -5},
  };
  // A fresh status for each row keeps one row's error from reaching the next read; the reader
  // itself is shared by the rows.
  for (const auto& c : cases) {
    qxmsrl_test::scriptStreamRead({c.samples, c.code});
    tStatus2 status;
    uint32_t* words = nullptr;
    // Samples that did arrive are counted even when the read ends in an error: two with the
    // time-out, one with the overflow, and all four with the unmapped code -5, which passes
    // through unchanged.
    EXPECT_EQ(reader.read(&words, 4, 10, status), c.returned) << c.code;
    EXPECT_EQ(status.code, c.result) << c.code;
  }
}

TEST_F(MXStreamReader, BuffersGrowOnlyAndResetForgetsTheStream) {
  // One reply for each of the three reads below, in the same order: 100, 40 and 100 words.
  for (uint32_t n : {100u, 40u, 100u}) qxmsrl_test::scriptStreamRead({std::vector<uint32_t>(n, 1), 0});
  tStatus2 status;
  uint32_t* words = nullptr;
  reader.read(&words, 100, 10, status);
  // Taken after the first read has made room for 100 words, so the 40-word read must manage with
  // the buffer already there.
  const uint64_t before = qxpalu_test::counters().allocations;
  reader.read(&words, 40, 10, status);
  EXPECT_EQ(qxpalu_test::counters().allocations, before);
  EXPECT_EQ(status.code, 0);
  // Reset drops the binding and the buffer but not the stream's ID: the next read binds again
  // without another setBufferStreamID.
  reader.reset(status);
  EXPECT_FALSE(reader.bound());
  EXPECT_EQ(reader.capacity(), 0u);
  EXPECT_EQ(reader.read(&words, 100, 10, status), 100u);
  EXPECT_TRUE(reader.bound());
}

TEST_F(MXStreamReader, ASupervisorThatIsNoBufferStream) {
  tStatus2 status;
  tMXStreamReader onFifo(2, device.runtime);
  onFifo.setBufferStreamID(device.fifoID, status);
  uint32_t* words = nullptr;
  EXPECT_EQ(onFifo.read(&words, 4, 10, status), 0u);
  EXPECT_EQ(status.code, nQXDMM220::kNoConnection);

  // A second status is needed because the first already holds kNoConnection. This reader was never
  // given an ID, so its read reports an unknown primitive instead.
  tStatus2 unknown;
  tMXStreamReader unbound(2, device.runtime);
  EXPECT_EQ(unbound.read(&words, 4, 10, unknown), 0u);
  EXPECT_EQ(unknown.code, nQXMRL100::kUnknownPrimitive);
}

TEST_F(MXStreamReader, AcquisitionStatusPumpsAnEmptyStream) {
  device.scriptStatus(qxmrl_test::acquisitionStatusReply(0, 0));
  qxmsrl_test::setStreamAvailable(0);
  qxmsrl_test::scriptStreamRead({{}, nQXMSRL100::kStreamTimeout});
  tStatus2 status;
  // Start values that differ from the expected zeros show that both outputs are really written.
  int16_t state = -1;
  uint32_t available = 99;
  reader.getAcqStatus(&state, &available, status);
  EXPECT_EQ(status.code, 0) << "the pump's time-out is no error";
  EXPECT_EQ(state, 0);
  EXPECT_EQ(available, 0u);
  const auto reads = qxmsrl_test::streamReads();
  ASSERT_EQ(reads.size(), 1u);
  // The pump is a read of zero words with a short time-out of 10, so it cannot take samples away
  // from a later read.
  EXPECT_EQ(reads[0].count, 0u);
  EXPECT_EQ(reads[0].timeout, 10u);

  device.scriptStatus(qxmrl_test::acquisitionStatusReply(5, 0));
  qxmsrl_test::setStreamAvailable(1234);
  reader.getAcqStatus(&state, &available, status);
  EXPECT_EQ(state, 5);
  EXPECT_EQ(available, 1234u);
  // The record still holds just the first call's pump; a second entry would mean that the stream
  // was read although 1234 samples were waiting.
  EXPECT_EQ(qxmsrl_test::streamReads().size(), 1u) << "no pump with samples waiting";
}

TEST_F(MXStreamReader, SupervisorObjectsLiveWithTheirPrimitive) {
  tStatus2 status;
  uint32_t* words = nullptr;
  qxmsrl_test::scriptStreamRead({{1}, 0});
  reader.read(&words, 1, 10, status);
  EXPECT_EQ(qxmsrl_test::liveSupervisors(), 1);
  // The reader is still alive and bound here, so the supervisor object must go with its primitive
  // and not wait for the reader's end.
  device.runtime->releaseRuntimePrimitiveID(device.streamID, status);
  EXPECT_EQ(qxmsrl_test::liveSupervisors(), 0);
}

}  // namespace
