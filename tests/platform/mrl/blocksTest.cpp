/*
 * Checks the byte layout and the limits of two kinds of parameter block, one of a fixed size and
 * one that grows as it is written. Values are read in the order they were written, and reading
 * keeps a position apart from writing. The tests run blocks up to their ends, over a caller's
 * buffer and with allocations refused, and look at both the status code and the bytes left behind.
 * The fixture disarms allocation failures after each test, so none reaches the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxmrl/codes.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxpalu/testing.h"

namespace {

using nQXMDBG100::tStatus2;
using nQXMRL100::tFixedSizeControlParameterBlock;
using nQXMRL100::tGrowableControlParameterBlock;

// Copies the getSize() bytes held now, so the result does not change when the block grows or is
// written again.
std::vector<uint8_t> bytesOf(const nQXMRL100::iControlParameterBlock& b) {
  return std::vector<uint8_t>(b.getData(), b.getData() + b.getSize());
}

class ControlBlocks : public ::testing::Test {
 protected:
  void TearDown() override { qxpalu_test::disarm(); }
};

TEST_F(ControlBlocks, TypedValuesAreLittleEndianAndReadBackInOrder) {
  tStatus2 status;
  // Room for 4 bytes against the 37 written below, so the block has to grow on the way.
  tGrowableControlParameterBlock block(4, status);
  block.writeU8(0xAB, status);
  block.writeU16(0x0102, status);
  block.writeI32(-2, status);
  block.writeU32(0x01020304, status);
  block.writeU64(0x0102030405060708ull, status);
  block.writeF64(1.0, status);
  block.writeText("QX", status);
  // A null text is written like an empty one: a count of 0 and no characters.
  block.writeText(nullptr, status);
  ASSERT_EQ(status.code, 0);
  // For example, -2 is FE FF FF FF, 1.0 is six zero bytes and then F0 3F, and QX is the 32-bit
  // count 2 followed by its two characters without a terminator.
  const std::vector<uint8_t> expected = {0xAB, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 8, 7,
                                         6,    5,    4,    3,    2,    1,    0,    0,    0,    0,    0,    0, 0xF0,
                                         0x3F, 2,    0,    0,    0,    'Q',  'X',  0,    0,    0,    0};
  EXPECT_EQ(bytesOf(block), expected);
  EXPECT_GE(block.getCapacity(), block.getSize());

  EXPECT_EQ(block.readU8(status), 0xAB);
  EXPECT_EQ(block.readU16(status), 0x0102);
  EXPECT_EQ(block.readI32(status), -2);
  EXPECT_EQ(block.readU32(status), 0x01020304u);
  EXPECT_EQ(block.readU64(status), 0x0102030405060708ull);
  EXPECT_EQ(block.readF64(status), 1.0);
  nQXORB100::tString text;
  block.readText(text, status);
  EXPECT_EQ(std::string(text.data(), text.size()), "QX");
  block.readText(text, status);
  EXPECT_EQ(text.size(), 0u);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(block.readU8(status), 0);
  EXPECT_EQ(status.code, nQXMRL100::kBlockOverRead);
}

TEST_F(ControlBlocks, AFixedBlockIsZeroFilledAndNeverWrittenOrReadPastItsEnd) {
  // Inline and allocated storage behave alike.
  for (uint32_t size : {4u, 40u}) {
    tStatus2 status;
    tFixedSizeControlParameterBlock block(size, status);
    ASSERT_EQ(block.getSize(), size);
    EXPECT_EQ(block.readI32(status), 0);  // zero output reads as 0
    // The read above moved the read position, so it goes back to the start; with size 4 the later
    // read-back would otherwise find nothing left.
    block.rewind();
    for (uint32_t i = 0; i + 4 <= size; i += 4) block.writeU32(0x11223344, status);
    EXPECT_EQ(status.code, 0);
    block.writeU8(1, status);
    EXPECT_EQ(status.code, nQXMRL100::kBlockOverflow);
    // The refused byte must not land on the last one, which is the high byte 0x11 of 0x11223344.
    EXPECT_EQ(bytesOf(block).back(), 0x11);
    tStatus2 readStatus;
    for (uint32_t i = 0; i + 4 <= size; i += 4) EXPECT_EQ(block.readU32(readStatus), 0x11223344u);
    EXPECT_EQ(block.readU64(readStatus), 0u);
    EXPECT_EQ(readStatus.code, nQXMRL100::kBlockOverRead);
  }

  // Over a caller's buffer: the block reads the caller's bytes and stops at its size.
  uint8_t buffer[8] = {0x2A, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  tStatus2 status;
  tFixedSizeControlParameterBlock over(buffer, 4);
  EXPECT_EQ(over.readI32(status), 42);
  over.writeU16(0x0102, status);
  // Two of the 4 bytes are left, too few for this value, and no part of it is written: buffer[2]
  // stays 0.
  over.writeU32(0xFFFFFFFF, status);
  EXPECT_EQ(status.code, nQXMRL100::kBlockOverflow);
  EXPECT_EQ(buffer[0], 0x02);
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[4], 0xEE);

  // Byte reads go in order, read nothing on an error status, and end in the
  // same over-read as any typed read.
  uint8_t bytes[3] = {7, 8, 9};
  tFixedSizeControlParameterBlock byBytes(bytes, 3);
  tStatus2 failed;
  failed.setCode(-1, "test", "here", 1);
  // The refused read must not advance, or the loop below would start at 8 instead of 7.
  EXPECT_EQ(byBytes.readU8(failed), 0);
  tStatus2 byteStatus;
  for (uint8_t expected : bytes) EXPECT_EQ(byBytes.readU8(byteStatus), expected);
  EXPECT_EQ(byteStatus.code, 0);
  EXPECT_EQ(byBytes.readU8(byteStatus), 0);
  EXPECT_EQ(byteStatus.code, nQXMRL100::kBlockOverRead);
  tStatus2 typedStatus;
  byBytes.readU32(typedStatus);
  EXPECT_STREQ(byteStatus.getFile(), typedStatus.getFile());
  EXPECT_EQ(byteStatus.getLine(), typedStatus.getLine());
}

TEST_F(ControlBlocks, StorageThatCannotBeHadIsReportedAndNothingIsWritten) {
  tStatus2 fixedStatus;
  qxpalu_test::failAllocation(1);
  tFixedSizeControlParameterBlock small(tFixedSizeControlParameterBlock::kInlineSize, fixedStatus);
  // The first block fits the inline storage and allocates nothing, so the armed failure hits this
  // one, a single byte larger.
  tFixedSizeControlParameterBlock large(tFixedSizeControlParameterBlock::kInlineSize + 1, fixedStatus);
  qxpalu_test::disarm();
  EXPECT_EQ(small.getSize(), tFixedSizeControlParameterBlock::kInlineSize);
  EXPECT_EQ(large.getSize(), 0u);
  EXPECT_EQ(fixedStatus.code, nQXMRL100::kMemoryFull);

  tStatus2 status;
  tGrowableControlParameterBlock block(2, status);
  block.writeU16(7, status);
  qxpalu_test::failAllocation(1);
  // Growing past 2 bytes fails, and the 7 written before must survive.
  block.writeU32(9, status);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, nQXMRL100::kMemoryFull);
  EXPECT_EQ(bytesOf(block), (std::vector<uint8_t>{7, 0}));

  tStatus2 initial;
  qxpalu_test::failAllocation(1);
  tGrowableControlParameterBlock none(64, initial);
  qxpalu_test::disarm();
  EXPECT_EQ(initial.code, nQXMRL100::kMemoryFull);
  EXPECT_EQ(none.getCapacity(), 0u);

  // An error status allocates and writes nothing.
  tStatus2 failed;
  failed.code = -1;
  tGrowableControlParameterBlock untouched(64, failed);
  untouched.writeU8(1, failed);
  EXPECT_EQ(untouched.getSize(), 0u);
  EXPECT_EQ(untouched.getCapacity(), 0u);
}

TEST_F(ControlBlocks, ATextLongerThanTheBytesHeldIsAnOverRead) {
  tStatus2 status;
  tGrowableControlParameterBlock block(8, status);
  // Stands where a text has its count, so it promises 1000 characters while one follows. The text
  // read into must keep its old content.
  block.writeU32(1000, status);
  block.writeU8('x', status);
  nQXORB100::tString text;
  text.assign("kept", 4);
  block.readText(text, status);
  EXPECT_EQ(status.code, nQXMRL100::kBlockOverRead);
  EXPECT_STREQ(text.data(), "kept");
  block.rewind();
  EXPECT_EQ(block.getSize(), 0u);

  // A count far beyond the block allocates nothing for it.
  status.clear();
  tFixedSizeControlParameterBlock reply(8, status);
  reply.writeU32(0xFFFFFFF0, status);
  // Were the count allocated first, the refused allocation would show.
  qxpalu_test::failAllocation(1);
  reply.readText(text, status);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, nQXMRL100::kBlockOverRead);
}

}  // namespace
