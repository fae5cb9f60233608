/*
 * Checks how tByteStreamReader turns big-endian bytes back into numbers and strings, and what it
 * does when the bytes run out. One status value is passed by reference through a chain of reads:
 * zero is clean, a positive value is a warning under which reading goes on, and a negative value
 * makes reads leave the stream alone. Hand-built byte vectors reach the reader through readerOver,
 * and tByteStreamWriter serves as the counterpart in the round trips. The position or the bytes
 * remaining are checked beside the values, because a wrong width would otherwise only show up in a
 * later read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "endOfDataReads.h"
#include "qxstreams/tByteStreamReader.h"
#include "qxstreams/tByteStreamWriter.h"
#include "qxpalu/testing.h"
#include "qxrt/ByteBuffer.h"
#include "qxrt/codes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qxdmmPAL::tByteStreamReader;

// The reader gets a pointer and a size, so callers keep the vector in a named variable for as long
// as they read.
tByteStreamReader readerOver(const Bytes& b) { return tByteStreamReader(b.data(), static_cast<uint32_t>(b.size())); }

// A wide string as the stream holds it: the unit count (below 256 here), then
// the units, big-endian.
Bytes wideStringBytes(const std::vector<uint16_t>& units) {
  Bytes bytes{0, 0, 0, static_cast<uint8_t>(units.size())};
  for (uint16_t u : units) {
    // High byte first: the single unit 0xD83D gives 0, 0, 0, 1, 0xD8, 0x3D.
    bytes.push_back(static_cast<uint8_t>(u >> 8));
    bytes.push_back(static_cast<uint8_t>(u));
  }
  return bytes;
}

// Copies by size and not up to a NUL, so that the comparison covers the whole text.
std::wstring wide(const nQXORB100::tWString& s) { return std::wstring(s.data(), s.size()); }

// The stream holds no type tags, so the reads must repeat the widths and the order of the writes
// exactly.
TEST(ByteStreamReader, ReadsBackEveryValueTheWriterWrote) {
  qxrt::ByteBuffer buffer;
  qxdmmPAL::tByteStreamWriter writer(buffer);
  int32_t status = 0;
  writer.writeI8(-5, status);
  writer.writeU8(200, status);
  writer.writeI16(-12345, status);
  writer.writeU16(54321, status);
  writer.writeI32(0x01020304, status);
  writer.writeU32(0xFEDCBA98, status);
  writer.writeI64(INT64_MIN, status);
  writer.writeU64(UINT64_MAX - 1, status);
  writer.writeF32(-1.5f, status);
  writer.writeF64(NAN, status);
  writer.writeBlock("text", 4, status);
  // The 3 counts wchar_t characters, which needs a wchar_t wide enough for U+1F600. The stream
  // then holds 4 units, because that character is written as a pair.
  writer.writeWideString(L"a\U0001F600\u00E9", 3, status);
  ASSERT_EQ(status, 0);

  tByteStreamReader reader(buffer.begin, static_cast<uint32_t>(buffer.size()));
  EXPECT_EQ(reader.readI8(status), -5);
  EXPECT_EQ(reader.readU8(status), 200);
  EXPECT_EQ(reader.readI16(status), -12345);
  EXPECT_EQ(reader.readU16(status), 54321);
  EXPECT_EQ(reader.readI32(status), 0x01020304);
  EXPECT_EQ(reader.readU32(status), 0xFEDCBA98u);
  EXPECT_EQ(reader.readI64(status), INT64_MIN);
  EXPECT_EQ(reader.readU64(status), UINT64_MAX - 1);
  EXPECT_EQ(reader.readF32(status), -1.5f);
  // NaN compares unequal to itself, so EXPECT_EQ could not pass here.
  EXPECT_TRUE(std::isnan(reader.readF64(status)));
  nQXORB100::tString text;
  reader.readString(text, status);
  EXPECT_EQ(std::string(text.data(), text.size()), "text");
  nQXORB100::tWString wtext;
  reader.readWideString(wtext, status);
  EXPECT_EQ(wide(wtext), L"a\U0001F600\u00E9");
  EXPECT_EQ(status, 0);
  // Nothing left over shows that each read took as many bytes as its write produced, length fields
  // included.
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteStreamReader, ReadPastEndGivesZeroBytesAndOneWarning) {
  Bytes two{0xAA, 0xBB};
  auto reader = readerOver(two);
  int32_t status = 0;
  // The bytes present keep their places at the top of the value and the missing low ones count as
  // zero: 0xAA, 0xBB gives 0xAABB0000, not 0x0000AABB.
  EXPECT_EQ(reader.readU32(status), 0xAABB0000u);
  EXPECT_EQ(status, qxrt::kReadPastEnd);
  // The position stops at the end of the data, at 2, and does not move on by the full width of 4.
  EXPECT_EQ(reader.position(), 2u);
  // Reads go on after the warning and yield 0.
  EXPECT_EQ(reader.readU16(status), 0u);
  EXPECT_EQ(status, qxrt::kReadPastEnd);

  // A warning already held is not replaced.
  auto again = readerOver(two);
  int32_t warning = 5;
  EXPECT_EQ(again.readU64(warning), 0xAABB000000000000u);
  EXPECT_EQ(warning, 5);

  // A negative status reads nothing.
  auto untouched = readerOver(two);
  int32_t error = -7;
  EXPECT_EQ(untouched.readU8(error), 0u);
  nQXORB100::tString s;
  untouched.readString(s, error);
  EXPECT_EQ(error, -7);
  EXPECT_EQ(untouched.position(), 0u);
}

// Every width read where the data ends, with no byte left (an 8-byte value
// once shifted by 64 bits there) and with part of the value there.
TEST(ByteStreamReader, EveryWidthAtTheEndOfTheDataReadsItsMissingBytesAsZero) {
  for (const qxtest::tEndOfDataRead& row : qxtest::endOfDataReads()) {
    SCOPED_TRACE(testing::Message() << row.width << " with " << row.left.size() << " bytes left");
    // The leading byte is read first, so the read under test starts at a position other than 0,
    // and the data is not empty even when the row leaves no bytes.
    Bytes data{0x5A};
    data.insert(data.end(), row.left.begin(), row.left.end());
    auto reader = readerOver(data);
    int32_t status = 0;
    ASSERT_EQ(reader.readU8(status), 0x5A);
    EXPECT_EQ(row.read(reader, status), row.expected);
    EXPECT_EQ(status, qxrt::kReadPastEnd);
    EXPECT_EQ(reader.position(), data.size());
    // The first read used up what was left, so the same width now finds no bytes at all.
    EXPECT_EQ(row.read(reader, status), 0u);
    EXPECT_EQ(status, qxrt::kReadPastEnd);
  }
}

TEST(ByteStreamReader, NarrowStrings) {
  struct tCase {
    const char* what;
    Bytes input;
    std::string expected;
    int32_t status;
    uint32_t position;
  };
  // The position counts the 4 length bytes plus the text really there. "cut short" claims 5
  // characters but has 2, so it ends at 4 + 2 = 6. In "length cut" the missing length bytes read
  // as zero, which leaves an empty text and position 2.
  const tCase cases[] = {
      {"length 0", {0, 0, 0, 0, 'x'}, "", 0, 4},
      {"whole", {0, 0, 0, 3, 'a', 'b', 'c', 'x'}, "abc", 0, 7},
      {"cut short", {0, 0, 0, 5, 'a', 'b'}, "ab", qxrt::kReadPastEnd, 6},
      {"forged length", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}, "abc", qxrt::kReadPastEnd, 7},
      {"length cut", {0, 0}, "", qxrt::kReadPastEnd, 2},
  };
  for (const auto& c : cases) {
    auto reader = readerOver(c.input);
    nQXORB100::tString out;
    // Old content shows that the read replaces the text, even where the result is empty or cut
    // short.
    ASSERT_TRUE(out.assign("previous", 8));
    int32_t status = 0;
    reader.readString(out, status);
    EXPECT_EQ(std::string(out.data(), out.size()), c.expected) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(reader.position(), c.position) << c.what;
  }
}

TEST(ByteStreamReader, WideStringsJoinPairsAndKeepLoneSurrogates) {
  struct tCase {
    const char* what;
    std::vector<uint16_t> units;
    std::wstring expected;
  };
  // A pair joins as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00), so 0xD83D, 0xDE00 gives
  // 0x10000 + 0xF400 + 0x200 = 0x1F600. With two high surrogates in a row the first stays alone
  // and the second joins the low one: 0xD801, 0xDC00 gives 0x10400.
  const tCase cases[] = {
      {"pair", {0xD83D, 0xDE00}, L"\U0001F600"},
      {"pairs between text", {0x41, 0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0x42}, L"A\U00010000\U0010FFFFB"},
      {"high surrogate last", {0x41, 0xD83D}, std::wstring{L'A', wchar_t(0xD83D)}},
      {"high surrogate before text", {0x41, 0xD83D, 0x42, 0x43}, std::wstring{L'A', wchar_t(0xD83D), L'B', L'C'}},
      {"two high surrogates", {0xD800, 0xD801, 0xDC00}, std::wstring{wchar_t(0xD800), L'\U00010400'}},
      {"high surrogate before a character", {0xD800, 0x41}, std::wstring{wchar_t(0xD800), L'A'}},
      {"lone low surrogate kept", {0xDC00, 0x41}, std::wstring{wchar_t(0xDC00), L'A'}},
      {"empty", {}, L""},
  };
  for (const auto& c : cases) {
    const Bytes input = wideStringBytes(c.units);
    auto reader = readerOver(input);
    nQXORB100::tWString out;
    int32_t status = 0;
    reader.readWideString(out, status);
    EXPECT_EQ(wide(out), c.expected) << c.what;
    // A lone surrogate is neither an error nor a warning.
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(reader.remaining(), 0u) << c.what;
  }
}

// Units read and written again come out unchanged, whatever halves they hold:
// every sequence of up to four units over a set of pair halves and text.
TEST(ByteStreamReader, WideStringUnitsSurviveAReadWriteRoundTrip) {
  // Both ends of the high range and of the low range, with an ordinary letter and the largest unit
  // as text.
  const uint16_t alphabet[] = {0x41, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF};
  std::vector<std::vector<uint16_t>> sequences{{}};
  for (size_t length = 1; length <= 4; ++length) {
    // New sequences are collected apart, because inserting into the vector being looped over would
    // invalidate its iterators.
    std::vector<std::vector<uint16_t>> longer;
    for (const auto& s : sequences) {
      // Shorter sequences were extended in an earlier round; taking them again would add
      // duplicates. In all there are 1 + 6 + 36 + 216 + 1296 = 1555 sequences.
      if (s.size() != length - 1) continue;
      for (uint16_t u : alphabet) {
        longer.push_back(s);
        longer.back().push_back(u);
      }
    }
    sequences.insert(sequences.end(), longer.begin(), longer.end());
  }
  for (const auto& units : sequences) {
    const Bytes input = wideStringBytes(units);
    auto reader = readerOver(input);
    nQXORB100::tWString text;
    int32_t status = 0;
    reader.readWideString(text, status);
    qxrt::ByteBuffer buffer;
    qxdmmPAL::tByteStreamWriter writer(buffer);
    writer.writeWideString(text.data(), text.size(), status);
    ASSERT_EQ(status, 0);
    // The count is compared too: 0xD800, 0xDC00 is read as one character and must be written with
    // a count of 2 again.
    EXPECT_EQ(Bytes(buffer.begin, buffer.end), input) << testing::PrintToString(units);
  }
}

TEST(ByteStreamReader, WideStringCutShortKeepsTheWholeUnitsThere) {
  // Nine units are claimed but five bytes follow: two whole units and half of a third. The odd
  // byte is consumed without adding a character.
  Bytes input{0, 0, 0, 9, 0, 'a', 0, 'b', 0};
  auto reader = readerOver(input);
  nQXORB100::tWString out;
  int32_t status = 0;
  reader.readWideString(out, status);
  EXPECT_EQ(wide(out), L"ab");
  EXPECT_EQ(status, qxrt::kReadPastEnd);
  EXPECT_EQ(reader.remaining(), 0u);
}

// A forged length must not reserve more than the bytes that are left: with
// room for them already there, reading allocates nothing at all.
TEST(ByteStreamReader, ForgedLengthsReserveNoMoreThanTheBytesLeft) {
  Bytes narrow{0x7F, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'};
  Bytes wideInput{0x7F, 0xFF, 0xFF, 0xFF, 0, 'a', 0, 'b'};
  nQXORB100::tString s;
  nQXORB100::tWString w;
  ASSERT_TRUE(s.reserve(16));
  ASSERT_TRUE(w.reserve(16));
  // Taken after the two reserves, so that the comparison covers just the reads.
  auto before = qxpalu_test::counters().allocations;
  int32_t status = 0;
  auto r1 = readerOver(narrow);
  r1.readString(s, status);
  int32_t wideStatus = 0;
  auto r2 = readerOver(wideInput);
  r2.readWideString(w, wideStatus);
  EXPECT_EQ(qxpalu_test::counters().allocations, before);
  EXPECT_EQ(std::string(s.data(), s.size()), "abc");
  EXPECT_EQ(wide(w), L"ab");
  EXPECT_EQ(status, qxrt::kReadPastEnd);
  EXPECT_EQ(wideStatus, qxrt::kReadPastEnd);
}

TEST(ByteStreamReader, AllocationFailureSweepKeepsTheOldText) {
  // "hello", then three units that make two characters, the pair for U+1F600 and a z.
  Bytes input{0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 3, 0xD8, 0x3D, 0xDE, 0x00, 0, 'z'};
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        auto reader = readerOver(input);
        nQXORB100::tString s;
        nQXORB100::tWString w;
        int32_t status = 0;
        // Armed around the two reads alone, so the setup and the checks are not what fails.
        fail.arm();
        reader.readString(s, status);
        reader.readWideString(w, status);
        fail.disarm();
        if (status == 0) {
          EXPECT_EQ(std::string(s.data(), s.size()), "hello");
          EXPECT_EQ(wide(w), L"\U0001F600z");
        } else {
          // Whichever read ran out of memory, w must still be empty as it started. Nothing is
          // asked of s, which may already hold "hello" when the second read fails.
          EXPECT_EQ(w.size(), 0u);
        }
        return status;
      },
      {qxrt::kStatus2MemoryFull});
}

}  // namespace
