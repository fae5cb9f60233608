// The hardware-entry encoders: field placement, masking and byte halves.
#include <gtest/gtest.h>

#include <array>

#include "entryFixture.h"

namespace {

using namespace slgenTest;

// Two helpers set attributes on an entry from id and value pairs, let writeHW encode it and return
// the words, sixteen for the V31x devices and thirteen for V22A. The tests compare those words
// with worked values. The helpers' buffers start as 0xA5A5 so that a word writeHW does not write
// shows up. A status passed in is used for the encoding alone; the attributes are set under the
// fixture's own, so an error case still has real values to encode. V31x splits wide values low
// half first, V22A high half first.
std::array<uint16_t, 16> encodeV31x(int32_t deviceId, std::initializer_list<std::pair<int32_t, int32_t>> values,
                                    tStatus2* status = nullptr) {
  tEntryFixture f(deviceId);
  for (const auto& [id, v] : values) f.set(id, v);
  std::array<uint16_t, 16> words;
  words.fill(0xA5A5);
  f.entry->writeHW(words.data(), status != nullptr ? *status : f.status);
  return words;
}

TEST(V31xEncoder, PlacesEachFieldInItsWordAndMasksWideValues) {
  // Each row checks one word. Mode 5 with width 1 gives 0x1005, the width landing in bit 12, while
  // mode 0x41 loses bit 6, which the 0x0040 of the auto-zero field uses. Input Z 2 moves up five
  // bits to 0x40 and joins range 3 as 0x43; an input Z of 7 keeps two bits, 0x60. Repeat 0x12345
  // needs two rows, 0x2345 in word 11 and the upper 1 in word 12.
  const struct {
    std::initializer_list<std::pair<int32_t, int32_t>> values;
    size_t word;
    uint16_t expected;
  } cases[] = {
      {{{kSLEMode, 5}, {kSLEDataTransferWidth, 1}}, 0, 0x1005},
      {{{kSLEMode, 0x41}}, 0, 0x0001},
      {{{kSLEAZAddSub, 3}}, 0, 0x0040},
      {{{kSLERange, 3}, {kSLEInputZ, 2}}, 1, 0x0043},
      {{{kSLERange, 0x25}, {kSLEInputZ, 7}}, 1, 0x0065},
      {{{kSLEWindowType, 2}}, 2, 0x1000},
      {{{kSLESA, 1}, {kSLEVMC, 1}, {kSLEGhost, 1}, {kSLEJump, 1}}, 2, 0x001E},
      {{{kSLEAZAccum, 1}, {kSLEGetOffset, 1}, {kSLESetOffset, 1}, {kSLESync, 1}, {kSLEQuit, 1}}, 2, 0x03E0},
      {{{kSLEOhmsOffset, 1}, {kSLEGetGain, 1}, {kSLESetGain, 1}}, 2, 0xE000},
      {{{kSLEOffset, 0x12345}}, 9, 0x2345},
      {{{kSLEGain, 510}}, 10, 0x01FE},
      {{{kSLERepeat, 0x12345}}, 11, 0x2345},
      {{{kSLERepeat, 0x12345}}, 12, 0x0001},
      {{{kSLEJumpPtr, -2}}, 13, 0xFFFE},
      {{{kSLEDecimationRate, 0x30005}}, 14, 0x0005},
      {{{kSLEDecimationRate, 0x30005}}, 15, 0x0003},
  };
  for (const auto& c : cases) {
    const std::array<uint16_t, 16> words = encodeV31x(kPXIV31A, c.values);
    EXPECT_EQ(words[c.word], c.expected) << "word " << c.word;
  }
}

TEST(V31xEncoder, CountsAreWrittenLowHalfFirst) {
  tEntryFixture f(kPXIV31A);
  // Dividing a tick count by kClock gives the seconds that encode back to it, so the switch time
  // comes out as 0x12340: 0x2340 in word 3 and 1 in word 4.
  f.setF(kSLESwitchTime, 0x12340 / kClock);
  f.setF(kSLESettleTime, 0x56780 / kClock);
  f.setF(kSLEMeasureTime, 0x9ABC0 / kClock);
  std::array<uint16_t, 16> words{};
  f.entry->writeHW(words.data(), f.status);
  EXPECT_EQ(words[3], 0x2340);
  EXPECT_EQ(words[4], 0x0001);
  EXPECT_EQ(words[5], 0x6780);
  EXPECT_EQ(words[6], 0x0005);
  EXPECT_EQ(words[7], 0xABC0);
  EXPECT_EQ(words[8], 0x0009);
}

TEST(V31xEncoder, OnlyTheV31CWritesItsCalculationModeInControlBitTen) {
  EXPECT_EQ(encodeV31x(kPXIV31A, {{kSLECalcMode, 1}})[2], 0x0000);
  EXPECT_EQ(encodeV31x(kPXIV31B, {{kSLECalcMode, 1}})[2], 0x0000);
  EXPECT_EQ(encodeV31x(kPXIV31C, {{kSLECalcMode, 1}})[2], 0x0400);
  // Mode 2 leaves the bit clear, and nothing spills into bit 11 beside it.
  EXPECT_EQ(encodeV31x(kPXIV31C, {{kSLECalcMode, 2}})[2], 0x0000);
}

TEST(V31xEncoder, AnErrorStatusWritesAllSixteenWordsAsZero) {
  tStatus2 error;
  error.setCode(-3, "test", "here", 1);
  const std::array<uint16_t, 16> words = encodeV31x(kPXIV31A, {{kSLEMode, 5}, {kSLEJumpPtr, -2}}, &error);
  // Zeros replace the 0xA5A5 fill here, whereas the V22A encoder leaves the buffer alone on error.
  for (uint16_t w : words) EXPECT_EQ(w, 0);
  EXPECT_EQ(error.code, -3);
}

std::array<uint16_t, 13> encodeV22A(int32_t deviceId, std::initializer_list<std::pair<int32_t, int32_t>> values,
                                    double switchSeconds = 0.0, tStatus2* status = nullptr) {
  tEntryFixture f(deviceId);
  for (const auto& [id, v] : values) f.set(id, v);
  f.setF(kSLESwitchTime, switchSeconds);
  std::array<uint16_t, 13> words;
  words.fill(0xA5A5);
  f.entry->writeHW(words.data(), status != nullptr ? *status : f.status);
  return words;
}

TEST(V22AEncoder, PlacesEachFieldHighHalfFirst) {
  const auto sw = encodeV22A(kPXIV22A, {}, 74560 / kClock);
  // 74560 is 65536 + 9024, hence 1 in word 1 and 9024 in word 2.
  EXPECT_EQ(sw[1], 1);
  EXPECT_EQ(sw[2], 9024);
  const auto registers = encodeV22A(kPXIV22A, {{kSLEFrontEndReg, 0x13C},
                                               {kSLEModeGainReg, 0x38},
                                               {kSLEMinorConfigReg, 0x15},
                                               {kSLEltcAD2440Ratio, 0x1F},
                                               {kSLEADCSamples, 0x10002}});
  EXPECT_EQ(registers[5], 0x1F);
  EXPECT_EQ(registers[6], 0x15);
  EXPECT_EQ(registers[7], 0x38);
  EXPECT_EQ(registers[8], 0x13C);
  EXPECT_EQ(registers[9], 0x0002);
  EXPECT_EQ(encodeV22A(kPXIV22A, {{kSLEWaitForStart, 1}, {kSLESA, 1}})[0], 0x0003);
  EXPECT_EQ(encodeV22A(kPXIV22A, {{kSLEGhost, 1}, {kSLEVMC, 1}, {kSLEQuit, 1}, {kSLEUpdateFrontEnd, 1}})[0], 0x0074);
}

TEST(V22AEncoder, RepeatCounterIsTheRepeatCount) {
  // A positive repeat is written plus one, so 1 becomes 2 and 0x1FFFF carries into the high word
  // as 0x20000, while 0 and -1 both give 0.
  const struct {
    int32_t repeat;
    uint16_t high, low;
  } cases[] = {{0, 0, 0}, {1, 0, 2}, {4, 0, 5}, {0x1FFFF, 2, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    const auto words = encodeV22A(kPXIV22A, {{kSLERepeat, c.repeat}});
    EXPECT_EQ(words[10], c.high) << c.repeat;
    EXPECT_EQ(words[11], c.low) << c.repeat;
  }
}

TEST(V22AEncoder, JumpsAreAbsoluteAddressesFromTheEntrysStart) {
  // The target is start + 13 * (jumpPtr + 1), thirteen being the words per entry: from 130, -1
  // returns to 130 and -2 gives 117. Without a jump the word is 0xFFFF, and a start of 0x1FFFF is
  // cut to its low 16 bits.
  const struct {
    int32_t jump, jumpPtr, start;
    uint16_t word;
  } cases[] = {
      {1, -1, 130, 130}, {1, -2, 130, 117}, {0, -1, 130, 0xFFFF}, {1, 1, 0, 26}, {1, -1, 0x1FFFF, 0xFFFF},
  };
  for (const auto& c : cases) {
    tEntryFixture f(kPXIV22A);
    f.set(kSLEJump, c.jump);
    f.set(kSLEJumpPtr, c.jumpPtr);
    f.set(kSLEhwsleAbsStartAddress, c.start);
    std::array<uint16_t, 13> words{};
    f.entry->writeHW(words.data(), f.status);
    EXPECT_EQ(words[12], c.word) << c.jump << " " << c.jumpPtr << " " << c.start;
  }
}

TEST(V22AEncoder, TheUSBClassWritesTheSameWords) {
  const std::initializer_list<std::pair<int32_t, int32_t>> values = {
      {kSLEFrontEndReg, 0xAB}, {kSLEModeGainReg, 0x12}, {kSLEMinorConfigReg, 0xC3},     {kSLESA, 1},
      {kSLEJump, 1},           {kSLEJumpPtr, -2},       {kSLEhwsleAbsStartAddress, 52}, {kSLERepeat, 7},
      {kSLEADCSamples, 9},     {kSLEltcAD2440Ratio, 4},
  };
  EXPECT_EQ(encodeV22A(kPXIV22A, values, 0.005), encodeV22A(kUSBV22A, values, 0.005));
}

TEST(V22AEncoder, AnErrorStatusLeavesTheOutputUntouched) {
  tStatus2 error;
  error.setCode(-3, "test", "here", 1);
  for (uint16_t w : encodeV22A(kPXIV22A, {{kSLESA, 1}, {kSLERepeat, 4}}, 0.005, &error)) EXPECT_EQ(w, 0xA5A5);
}

}  // namespace
