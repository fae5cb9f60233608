/*
 * Checks the exact bytes tByteStreamWriter appends to a qxrt::ByteBuffer, and how the buffer grows
 * and fails beneath it. Values go out big-endian, and blocks and wide strings get a 32-bit count
 * in front. The writer reports through a status passed by reference: an error already there
 * suppresses the write, while a warning lets it go ahead. A failed allocation is recorded in the
 * buffer itself, so it outlasts the status of the call that met it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "allocationSweep.h"
#include "qxstreams/tByteStreamWriter.h"
#include "qxpalu/testing.h"
#include "qxrt/ByteBuffer.h"
#include "qxrt/codes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qxdmmPAL::tByteStreamWriter;

Bytes contents(const qxrt::ByteBuffer& b) { return Bytes(b.begin, b.end); }

struct tWriteCase {
  const char* what;
  std::function<void(tByteStreamWriter&, int32_t&)> write;
  Bytes expected;
};

TEST(ByteStreamWriter, WritesEachValueMostSignificantByteFirst) {
  // The count before a wide string is in UTF-16 units, not characters, so one character beyond
  // U+FFFF is preceded by a 2. The count before a block is in bytes.
  const tWriteCase cases[] = {
      {"i8 -2", [](auto& w, auto& s) { w.writeI8(-2, s); }, {0xFE}},
      {"u8", [](auto& w, auto& s) { w.writeU8(0x7F, s); }, {0x7F}},
      {"i16 -2", [](auto& w, auto& s) { w.writeI16(-2, s); }, {0xFF, 0xFE}},
      {"u16", [](auto& w, auto& s) { w.writeU16(0x1234, s); }, {0x12, 0x34}},
      {"i32", [](auto& w, auto& s) { w.writeI32(0x01020304, s); }, {0x01, 0x02, 0x03, 0x04}},
      {"u32", [](auto& w, auto& s) { w.writeU32(0xA0B0C0D0, s); }, {0xA0, 0xB0, 0xC0, 0xD0}},
      {"u64 1", [](auto& w, auto& s) { w.writeU64(1, s); }, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"i64 -1", [](auto& w, auto& s) { w.writeI64(-1, s); }, Bytes(8, 0xFF)},
      {"f32 1.0", [](auto& w, auto& s) { w.writeF32(1.0f, s); }, {0x3F, 0x80, 0x00, 0x00}},
      {"f64 -2.0", [](auto& w, auto& s) { w.writeF64(-2.0, s); }, {0xC0, 0, 0, 0, 0, 0, 0, 0}},
      {"block", [](auto& w, auto& s) { w.writeBlock("ab", 2, s); }, {0, 0, 0, 2, 'a', 'b'}},
      {"empty block", [](auto& w, auto& s) { w.writeBlock(nullptr, 0, s); }, {0, 0, 0, 0}},
      {"wide BMP", [](auto& w, auto& s) { w.writeWideString(L"A\u00E9", 2, s); }, {0, 0, 0, 2, 0, 0x41, 0, 0xE9}},
      {"wide U+1F600 as a pair",
       [](auto& w, auto& s) { w.writeWideString(L"\U0001F600", 1, s); },
       {0, 0, 0, 2, 0xD8, 0x3D, 0xDE, 0x00}},
      {"wide U+10FFFF",
       [](auto& w, auto& s) { w.writeWideString(L"\U0010FFFF", 1, s); },
       {0, 0, 0, 2, 0xDB, 0xFF, 0xDF, 0xFF}},
      {"wide lone low surrogate is one unit",
       [](auto& w, auto& s) {
         const wchar_t t[] = {0xDC00};
         w.writeWideString(t, 1, s);
       },
       {0, 0, 0, 1, 0xDC, 0x00}},
      // Beyond U+10FFFF there is no UTF-16 form; the text ends before it.
      {"wide stops at 0x110000",
       [](auto& w, auto& s) {
         // The count in front must be that of the units really written, 1 and not 3, and the b
         // after the bad character is dropped as well. The status stays 0.
         const wchar_t t[] = {L'a', static_cast<wchar_t>(0x110000), L'b'};
         w.writeWideString(t, 3, s);
       },
       {0, 0, 0, 1, 0, 'a'}},
      {"wide stops at 0x1FFFFF",
       [](auto& w, auto& s) {
         // Split into a pair, this value would get the high half 0xD800 + 0x7BF = 0xDFBF, which is
         // itself a low surrogate.
         const wchar_t t[] = {static_cast<wchar_t>(0x1FFFFF), L'b'};
         w.writeWideString(t, 2, s);
       },
       {0, 0, 0, 0}},
      {"wide stops at a negative character",
       [](auto& w, auto& s) {
         // Where wchar_t is signed, comparing with the upper limit alone would let -1 through.
         const wchar_t t[] = {L'x', static_cast<wchar_t>(-1)};
         w.writeWideString(t, 2, s);
       },
       {0, 0, 0, 1, 0, 'x'}},
  };
  for (const auto& c : cases) {
    // A new buffer for each row, so that the expected bytes are the whole content.
    qxrt::ByteBuffer buffer;
    tByteStreamWriter writer(buffer);
    int32_t status = 0;
    c.write(writer, status);
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(contents(buffer), c.expected) << c.what;
  }
}

TEST(ByteStreamWriter, ErrorStatusWritesNothingAndWarningIsKept) {
  qxrt::ByteBuffer buffer;
  tByteStreamWriter writer(buffer);
  int32_t status = -1;
  writer.writeU32(1, status);
  writer.writeBlock("x", 1, status);
  writer.writeWideString(L"x", 1, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(buffer.size(), 0u);

  // A positive status is a warning: the bytes are written and the 5 stays.
  status = 5;
  writer.writeU16(0x0102, status);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(contents(buffer), (Bytes{0x01, 0x02}));
}

// A push into a full buffer doubles it, starting from 0 to 1, hence 1, 2, 4, 4, 8. insertFill
// grows only if the new bytes do not fit, and then adds the larger of the current size and the
// count.
TEST(ByteBuffer, DoublesFromOneByteAndFillGrowsBySizeOrCount) {
  qxrt::ByteBuffer buffer;
  std::vector<size_t> capacities;
  for (int i = 0; i < 5; ++i) {
    buffer.push(static_cast<uint8_t>(i));
    capacities.push_back(buffer.capacity());
  }
  EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8}));
  buffer.insertFill(2, 0xAA);  // fits: 7 of 8
  EXPECT_EQ(buffer.capacity(), 8u);
  buffer.insertFill(3, 0xBB);  // 7 + max(7, 3)
  EXPECT_EQ(buffer.capacity(), 14u);
  buffer.insertFill(20, 0xCC);  // 10 + max(10, 20)
  EXPECT_EQ(buffer.capacity(), 30u);
  EXPECT_EQ(buffer.size(), 30u);
  Bytes expected{0, 1, 2, 3, 4, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB};
  expected.insert(expected.end(), 20, 0xCC);
  EXPECT_EQ(contents(buffer), expected);
  EXPECT_FALSE(buffer.failed);
}

TEST(ByteStreamWriter, FailedGrowthGivesMemoryFullOverAWarningAndStaysFailed) {
  qxrt::ByteBuffer buffer;
  tByteStreamWriter writer(buffer);
  int32_t status = 0;
  // One byte fills the first allocation, so the two-byte write below has to grow the buffer and
  // meets the failure.
  writer.writeU8(1, status);
  ASSERT_EQ(status, 0);

  // Starts from a warning to show that running out of memory replaces it.
  status = 7;
  qxpalu_test::failAllocation(1);
  writer.writeU16(0x0203, status);
  qxpalu_test::disarm();
  EXPECT_EQ(status, qxrt::kStatus2MemoryFull);
  EXPECT_TRUE(buffer.failed);
  // The earlier byte survives and no part of 0x0203 is added.
  EXPECT_EQ(contents(buffer), (Bytes{1}));

  // The flag is sticky: a later writer on the same buffer fails at once.
  int32_t fresh = 0;
  writer.writeU8(9, fresh);
  EXPECT_EQ(fresh, qxrt::kStatus2MemoryFull);
}

TEST(ByteStreamWriter, AllocationFailureSweep) {
  auto result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxrt::ByteBuffer buffer;
        tByteStreamWriter writer(buffer);
        int32_t status = 0;
        fail.arm();
        writer.writeBlock("component text", 14, status);
        writer.writeWideString(L"wide \U0001F600 text", 11, status);
        // Enough data to make the buffer grow several times, which gives the sweep more than one
        // allocation to fail.
        for (int i = 0; i < 40; ++i) writer.writeI64(i, status);
        writer.writeF64(0.5, status);
        fail.disarm();
        if (status == 0) {
          // The wide text has 11 characters but 12 units, since U+1F600 takes two: 18 + 28 + 320 +
          // 8 = 374 bytes.
          EXPECT_EQ(buffer.size(), 4u + 14 + 4 + 2 * 12 + 40 * 8 + 8);
        }
        return status;
      },
      {qxrt::kStatus2MemoryFull});
  // Without this the sweep would also pass if no allocation had ever failed.
  EXPECT_GT(result.failedRuns, 0u);
}

}  // namespace
