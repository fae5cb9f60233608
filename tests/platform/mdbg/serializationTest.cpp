/*
 * Pins down the byte format of a serialized status and what reading does with good, cut, malformed
 * and forged data. The helpers turn a status into a byte vector and back, and a shared set of
 * sample statuses feeds the round trip, prefix and allocation tests. Reading is all or nothing:
 * the target ends up equal to the original or stays exactly as it was. The status argument goes in
 * and out of both directions, so an error already in it suppresses the work, while a warning does
 * not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocationSweep.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/ByteBuffer.h"
#include "qxrt/codes.h"
#include "qxstreams/tByteStreamReader.h"
#include "qxstreams/tByteStreamWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using nQXMDBG100::kStatusSerializationCorrupt;
using nQXMDBG100::tJSONStatusDescription;
using nQXMDBG100::tStatus2;
using nQXMDBG100::tStatus2Description;

Bytes serialize(const tStatus2& s, int32_t& status) {
  qxrt::ByteBuffer buffer;
  qxdmmPAL::tByteStreamWriter writer(buffer);
  s.writeExternal(writer, status);
  // The bytes are copied out because the buffer ends with this function. They are returned
  // whatever the status says, so callers have to check it.
  return Bytes(buffer.begin, buffer.end);
}

Bytes serialize(const tStatus2& s) {
  int32_t status = 0;
  Bytes b = serialize(s, status);
  EXPECT_EQ(status, 0);
  return b;
}

// Reads `bytes` into `target`; returns the reader status.
int32_t deserialize(const Bytes& bytes, tStatus2& target, int32_t status = 0, uint32_t* left = nullptr) {
  qxdmmPAL::tByteStreamReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
  target.readExternal(reader, status);
  // The count of unread bytes lets a test tell a stream that was fully consumed from one that was
  // not touched.
  if (left != nullptr) *left = reader.remaining();
  return status;
}

// Gives read targets a warning with texts of their own. A target that was changed by a failed read
// no longer equals a fresh result of this function.
tStatus2 held() {
  tStatus2 s;
  s.setCode(4, "held", "source/held", 1);
  return s;
}

// The statuses every serialization test walks.
std::vector<tStatus2> samples() {
  std::vector<tStatus2> all(6);
  // Setting the field directly gives a status with a code but no implementation object, which is a
  // separate case in the format.
  all[0].code = -1;
  all[1].setCode(-50352, "qxdmmPAL", "source/file", 123);
  all[2].setCode(88800, "qxdmmPAL", "tArrayReader", -7);
  auto* items = new tStatus2Description();
  const int32_t usage[] = {222, -1};
  EXPECT_TRUE(items->addReportItem(1, L"device \U0001F600 \u00E9"));
  EXPECT_TRUE(items->addReportItem(7, usage, 2));
  EXPECT_TRUE(items->addReportItem(2, L""));
  EXPECT_TRUE(items->addReportItem(3, usage, 0));
  // Holds a low surrogate without its partner and a NUL in the middle. Both have to survive the
  // round trip, so the text cannot be treated as terminated or as valid UTF-16.
  const wchar_t loneLow[] = {L'a', wchar_t(0xDC00), L'\0', L'b'};
  EXPECT_TRUE(items->addReportItem(4, nQXMDBG100::tWideTextReportable::create(loneLow, 4)));
  const uint8_t identity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xFF};
  EXPECT_TRUE(items->addReportItem(1, nQXMDBG100::tGUIDReportable::create(identity)));
  EXPECT_TRUE(items->addReportItem(7, nQXMDBG100::tIntrinsicTypeReportable<int32_t>::create(INT32_MIN)));
  all[2].setDescription(items);
  all[3].setCode(-200020, "qxdmm20", "source/qxdmm20/selfTest", 129);
  auto* json = new tJSONStatusDescription();
  EXPECT_TRUE(json->setJSON("{\"translator\":\"mdbg\",\"line\":1}"));
  EXPECT_TRUE(json->addReportItem(9, L"with items"));
  all[3].setDescription(json);
  all[4].setDescription(new tJSONStatusDescription());  // code 0 with an object and an empty JSON text
  // Both texts are longer than 255 characters, so their lengths need more than the lowest byte of
  // the length field.
  all[5].setCode(-3, std::string(300, 'c').c_str(), std::string(1000, 'f').c_str(), INT32_MIN);
  return all;
}

TEST(Status2Serialization, LayoutOfASimpleStatus) {
  tStatus2 codeOnly;
  codeOnly.code = -1;
  // The layout is format version 1, the code with its highest byte first, and a part byte. Part 0
  // means that nothing follows.
  EXPECT_EQ(serialize(codeOnly), (Bytes{1, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
  tStatus2 withSource;
  withSource.setCode(-50352, "ab", "c", 123);
  // As a 32-bit two's complement number -50352 is 0xFFFF3B50. Part 1 announces the source: each
  // text follows its four-byte length, so "ab" is 0, 0, 0, 2, 'a', 'b', and the line number 123
  // comes last.
  EXPECT_EQ(serialize(withSource),
            (Bytes{1, 0xFF, 0xFF, 0x3B, 0x50, 1, 0, 0, 0, 2, 'a', 'b', 0, 0, 0, 1, 'c', 0, 0, 0, 123}));
}

TEST(Status2Serialization, LayoutOfTheGUIDAndInt32Items) {
  tStatus2 s;
  s.setCode(-1, "", "", 0);
  auto* items = new tStatus2Description();
  uint8_t identity[16];
  for (uint8_t i = 0; i < 16; ++i) identity[i] = static_cast<uint8_t>(0xA0 + i);
  ASSERT_TRUE(items->addReportItem(1, nQXMDBG100::tGUIDReportable::create(identity)));
  ASSERT_TRUE(items->addReportItem(7, nQXMDBG100::tIntrinsicTypeReportable<int32_t>::create(-2)));
  s.setDescription(items);
  Bytes expected{1, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 4};
  expected.insert(expected.end(), identity, identity + 16);
  // The second item has key 7 and value kind 3, followed by -2 as four bytes.
  expected.insert(expected.end(), {0, 0, 0, 7, 3, 0xFF, 0xFF, 0xFF, 0xFE});
  EXPECT_EQ(serialize(s), expected);
}

TEST(Status2Serialization, RoundTripsCodeSourceAndDescriptions) {
  for (const tStatus2& original : samples()) {
    Bytes bytes = serialize(original);
    // The target starts with other contents, so a successful read must replace them, not just fill
    // an empty status.
    tStatus2 restored = held();
    // Starts at 1 so that the check for 0 passes only if the reader's count was stored.
    uint32_t left = 1;
    EXPECT_EQ(deserialize(bytes, restored, 0, &left), 0) << original.code;
    EXPECT_EQ(left, 0u);
    EXPECT_TRUE(restored.equals(original)) << original.code;
    EXPECT_EQ(restored.hasImplementationObject(), original.hasImplementationObject());
    if (original.getDescription() != nullptr) {
      EXPECT_EQ(restored.getDescription()->kind(), original.getDescription()->kind());
    }
    // A warning held by the caller stays when the read succeeds.
    tStatus2 again;
    EXPECT_EQ(deserialize(bytes, again, 5), 5);
    EXPECT_TRUE(again.equals(original));
  }
}

// A truncated stream would otherwise be restored zero-filled with only 88800.
TEST(Status2Serialization, EveryProperPrefixFailsAndChangesNothing) {
  for (const tStatus2& original : samples()) {
    Bytes bytes = serialize(original);
    // Starts with no bytes at all and stops one short of the full length, since the complete
    // stream is valid.
    for (size_t n = 0; n < bytes.size(); ++n) {
      Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      tStatus2 target = held();
      ASSERT_EQ(deserialize(prefix, target), qxrt::kReadPastEnd) << original.code << " cut at " << n;
      ASSERT_TRUE(target.equals(held())) << original.code << " cut at " << n;
      // A held warning would hide 88800: the failure shows as corrupt data.
      ASSERT_EQ(deserialize(prefix, target, 5), kStatusSerializationCorrupt);
      ASSERT_TRUE(target.equals(held()));
    }
  }
}

TEST(Status2Serialization, MalformedDataIsRefusedAndChangesNothing) {
  struct tCase {
    const char* what;
    Bytes bytes;
  };
  // In the part byte, 1 stands for the source and 2 for a description, which needs the source
  // beside it. So 3 is valid, while 2 alone and 4 are refused. A JSON description stores its item
  // count before its text: in the last case four zero bytes give no items, then the length 2
  // covers '{' and the NUL.
  const tCase cases[] = {
      {"unknown format version", {2, 0, 0, 0, 0, 0}},
      {"unknown part", {1, 0, 0, 0, 0, 4}},
      {"description without object", {1, 0xFF, 0xFF, 0xFF, 0xFF, 2}},
      {"NUL in component", {1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"NUL in file", {1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"unknown description kind", {1, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {"unknown value kind",
       {1, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 9}},
      {"NUL in JSON",
       {1, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, '{', 0}},
  };
  for (const auto& c : cases) {
    tStatus2 target = held();
    EXPECT_EQ(deserialize(c.bytes, target), kStatusSerializationCorrupt) << c.what;
    EXPECT_TRUE(target.equals(held())) << c.what;
    // The corrupt-data code replaces the warning 5 that the caller already held.
    EXPECT_EQ(deserialize(c.bytes, target, 5), kStatusSerializationCorrupt) << c.what;
  }
}

TEST(Status2Serialization, ForgedCountsEndAtTheDataWithoutLargeAllocations) {
  // Item count and list count claim four billion entries; the data holds one.
  Bytes bytes{1, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0,
              1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 7, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 222};
  tStatus2 target = held();
  // The counts may not be used to size a buffer up front. The reader takes the entry 222, finds no
  // more data and reports the end of the stream.
  EXPECT_EQ(deserialize(bytes, target), qxrt::kReadPastEnd);
  EXPECT_TRUE(target.equals(held()));
}

TEST(Status2Serialization, ErrorStatusReadsAndWritesNothing) {
  tStatus2 original = samples()[1];
  Bytes bytes = serialize(original);
  tStatus2 target = held();
  uint32_t left = 0;
  EXPECT_EQ(deserialize(bytes, target, -9, &left), -9);
  // The reader still has all its bytes, so nothing was consumed under the error -9.
  EXPECT_EQ(left, bytes.size());
  EXPECT_TRUE(target.equals(held()));
  int32_t status = -9;
  EXPECT_TRUE(serialize(original, status).empty());
}

TEST(Status2Serialization, ForeignReportableKindCannotBeWritten) {
  struct tForeign : nQXMDBG100::iReportable {
    // A kind that the format does not know. A description can hold such a value, but there is no
    // way to write it.
    int32_t kind() const noexcept override { return 99; }
    iReportable* clone() const noexcept override { return new tForeign(); }
    bool equals(const iReportable& other) const noexcept override { return other.kind() == 99; }
  };
  tStatus2 s;
  s.setCode(-1, "c", "f", 1);
  auto* d = new tStatus2Description();
  ASSERT_TRUE(d->addReportItem(1, new tForeign()));
  s.setDescription(d);
  int32_t status = 0;
  // The returned bytes are ignored, because only the status tells that the output is unusable.
  serialize(s, status);
  EXPECT_EQ(status, kStatusSerializationCorrupt);
}

TEST(Status2Serialization, AllocationFailureSweeps) {
  for (const tStatus2& original : samples()) {
    // The fail point is armed just around the call under test, so creating the buffer and the
    // writer is not affected. The list holds the status that a refused allocation may lead to.
    qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          qxrt::ByteBuffer buffer;
          qxdmmPAL::tByteStreamWriter writer(buffer);
          int32_t status = 0;
          fail.arm();
          original.writeExternal(writer, status);
          fail.disarm();
          return status;
        },
        {qxrt::kStatus2MemoryFull});

    Bytes bytes = serialize(original);
    qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          tStatus2 target = held();
          qxdmmPAL::tByteStreamReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
          int32_t status = 0;
          fail.arm();
          target.readExternal(reader, status);
          fail.disarm();
          // Whichever allocation is refused, the target is either the complete original or
          // untouched.
          EXPECT_TRUE(target.equals(status == 0 ? original : held()));
          return status;
        },
        {qxrt::kStatus2MemoryFull});
  }
}

}  // namespace
