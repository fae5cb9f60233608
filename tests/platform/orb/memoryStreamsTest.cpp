/*
 * Checks the byte format and the error behaviour of tMemoryWriter and tMemoryReader. The round
 * trip writes one value of each kind, compares the raw bytes with a hand-written table, then reads
 * the same bytes back in the same order, because the stream carries no type marks. The other tests
 * cut the data short or make an allocation fail, and follow the status that is passed by reference
 * from call to call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "endOfDataReads.h"
#include "qxorb/tMemoryStreams.h"
#include "qxpalu/testing.h"

namespace {

using nQXORB100::tMemoryReader;
using nQXORB100::tMemoryWriter;

std::vector<uint8_t> bytesOf(const tMemoryWriter& w) { return std::vector<uint8_t>(w.data(), w.data() + w.size()); }

TEST(MemoryStreams, WritesEveryValueMostSignificantByteFirst) {
  tMemoryWriter w;
  int32_t status = 0;
  w.writeU8(0xAB, status);
  w.writeI8(-2, status);
  w.writeU16(0x0102, status);
  w.writeI16(-2, status);
  w.writeU32(0x01020304, status);
  w.writeI32(-2, status);
  w.writeU64(1, status);
  w.writeI64(-2, status);
  // 107 is 1.671875 times 2 to the 6th, so the exponent field is 127 + 6 = 133 and the four bytes
  // are 42 D6 00 00.
  w.writeF32(107.0f, status);
  w.writeF64(1.0, status);
  w.writeBlock("ab", 2, status);
  // The length passed is 2 wchar_t, but the stream counts 16-bit units: U+1F600 becomes the pair
  // D83D DE00, so the prefix written is 3.
  w.writeWideString(L"A\U0001F600", 2, status);
  ASSERT_EQ(status, 0);
  const std::vector<uint8_t> expected = {
      0xAB, 0xFE, 0x01, 0x02, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE,              //
      0,    0,    0,    0,    0,    0,    0,    1,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,  //
      0x42, 0xD6, 0x00, 0x00, 0x3F, 0xF0, 0,    0,    0,    0,    0,    0,                             //
      0,    0,    0,    2,    'a',  'b',                                                               //
      0,    0,    0,    3,    0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00};
  EXPECT_EQ(bytesOf(w), expected);

  tMemoryReader r(w.data(), w.size());
  EXPECT_EQ(r.readU8(status), 0xAB);
  EXPECT_EQ(r.readI8(status), -2);
  EXPECT_EQ(r.readU16(status), 0x0102);
  EXPECT_EQ(r.readI16(status), -2);
  EXPECT_EQ(r.readU32(status), 0x01020304u);
  EXPECT_EQ(r.readI32(status), -2);
  EXPECT_EQ(r.readU64(status), 1u);
  EXPECT_EQ(r.readI64(status), -2);
  EXPECT_EQ(r.readF32(status), 107.0f);
  EXPECT_EQ(r.readF64(status), 1.0);
  nQXORB100::tString text;
  r.readString(text, status);
  EXPECT_EQ(std::string(text.data(), text.size()), "ab");
  nQXORB100::tWString wide;
  r.readWideString(wide, status);
  EXPECT_EQ(std::wstring(wide.data(), wide.size()), L"A\U0001F600");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(MemoryStreams, ReadingPastTheEndGivesZeroAndTheCode) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56};
  struct tCase {
    int32_t before;
    int32_t after;
  };
  // A short read replaces a zero status, keeps the warning 5, and under the error -1 yields 0
  // without using the data. In the first two cases the three bytes fill the high end: 12 34 56
  // gives 0x12345600.
  for (tCase c : {tCase{0, nQXORB100::kReadPastEnd}, tCase{5, 5}, tCase{-1, -1}}) {
    tMemoryReader r(bytes, sizeof bytes);
    int32_t status = c.before;
    uint32_t value = r.readU32(status);
    EXPECT_EQ(status, c.after);
    EXPECT_EQ(value, c.before < 0 ? 0u : 0x12345600u);
    EXPECT_EQ(r.readU8(status), 0);
  }

  // A string longer than the data: the bytes that are there, and the code.
  const uint8_t block[] = {0, 0, 0, 200, 'x', 'y'};
  tMemoryReader r(block, sizeof block);
  int32_t status = 0;
  nQXORB100::tString text;
  r.readString(text, status);
  EXPECT_EQ(status, nQXORB100::kReadPastEnd);
  EXPECT_EQ(std::string(text.data(), text.size()), "xy");

  // A null pointer with a claimed size of 50 must act as empty data, not be read.
  tMemoryReader empty(nullptr, 50);
  status = 0;
  EXPECT_EQ(empty.readU16(status), 0);
  EXPECT_EQ(status, nQXORB100::kReadPastEnd);
}

// Every width read where the data ends, with no byte left (an 8-byte value
// once shifted by 64 bits there) and with part of the value there.
TEST(MemoryStreams, EveryWidthAtTheEndOfTheDataReadsItsMissingBytesAsZero) {
  for (const qxtest::tEndOfDataRead& row : qxtest::endOfDataReads()) {
    SCOPED_TRACE(testing::Message() << row.width << " with " << row.left.size() << " bytes left");
    // The leading byte moves the tested read off offset 0, so the reader has to work from its
    // position and not from the start of the data.
    std::vector<uint8_t> data{0x5A};
    data.insert(data.end(), row.left.begin(), row.left.end());
    tMemoryReader r(data.data(), data.size());
    int32_t status = 0;
    ASSERT_EQ(r.readU8(status), 0x5A);
    EXPECT_EQ(row.read(r, status), row.expected);
    EXPECT_EQ(status, nQXORB100::kReadPastEnd);
    // The position stops at the end and does not advance by the full width, so the second read
    // finds nothing and gives 0.
    EXPECT_EQ(r.position(), data.size());
    EXPECT_EQ(row.read(r, status), 0u);
    EXPECT_EQ(status, nQXORB100::kReadPastEnd);
  }
}

TEST(MemoryStreams, AFailedGrowthFailsThatWriteAndEveryLaterOne) {
  tMemoryWriter w;
  // A warning does not survive a failed write: 7 is replaced by kMemoryFull.
  int32_t status = 7;
  qxpalu_test::failAllocation(1);
  w.writeU32(1, status);
  qxpalu_test::disarm();
  EXPECT_EQ(status, nQXORB100::kMemoryFull);
  EXPECT_TRUE(w.failed());
  EXPECT_EQ(w.size(), 0u);
  // Clearing the caller's status does not revive the writer, which remembers its own failure.
  status = 0;
  w.writeU8(1, status);
  EXPECT_EQ(status, nQXORB100::kMemoryFull);
  EXPECT_EQ(w.size(), 0u);
}

}  // namespace
