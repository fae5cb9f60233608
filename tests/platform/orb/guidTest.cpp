/*
 * Checks the 16-byte identifier tGUID: nil test, equality, text form, creation of new values and
 * serialization through memory streams. An int32_t status goes through the calls, and one that
 * already holds an error turns toString and the stream write into no-ops.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qxorb/tGUID.h"
#include "qxorb/tMemoryStreams.h"
#include "qxpalu/testing.h"

namespace {

using nQXORB100::tGUID;

// Byte i is i * 0x11, so all differ and a swapped or lost byte shows in the text and in the
// stream.
const uint8_t kBytes[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                            0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

TEST(GUID, NilTestTextAndBytes) {
  EXPECT_TRUE(tGUID().isNil());
  tGUID guid(kBytes);
  EXPECT_FALSE(guid.isNil());
  EXPECT_EQ(tGUID::fromBytes(kBytes), guid);
  EXPECT_NE(tGUID(), guid);

  nQXORB100::tString text;
  int32_t status = 0;
  guid.toString(text, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(text.data(), text.size()), "00112233-4455-6677-8899-aabbccddeeff");

  // With an error held, the nil value is not written and text keeps the earlier result.
  status = -1;
  tGUID().toString(text, status);
  EXPECT_EQ(std::string(text.data()), "00112233-4455-6677-8899-aabbccddeeff");

  status = 0;
  qxpalu_test::failAllocation(1);
  // A new string has no earlier storage to reuse, so toString has to allocate and meets the armed
  // failure.
  nQXORB100::tString fresh;
  guid.toString(fresh, status);
  qxpalu_test::disarm();
  EXPECT_EQ(status, nQXORB100::kMemoryFull);
}

TEST(GUID, NewIdentitiesAreDistinctVersionFourAndNeverNil) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    tGUID guid = tGUID::createNew(0);
    ASSERT_FALSE(guid.isNil());
    // The upper half of byte 6 holds the version; the top two bits of byte 8 must be 10, the
    // standard variant.
    EXPECT_EQ(guid.getBytes()[6] >> 4, 4);
    EXPECT_EQ(guid.getBytes()[8] & 0xC0, 0x80);
    seen.insert(std::string(reinterpret_cast<const char*>(guid.getBytes()), tGUID::kSize));
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(GUID, SerializesAsItsSixteenBytes) {
  tGUID guid(kBytes);
  nQXORB100::tMemoryWriter writer;
  int32_t status = 0;
  guid.writeExternal(writer, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(writer.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(writer.data(), writer.data() + 16), std::vector<uint8_t>(kBytes, kBytes + 16));

  nQXORB100::tMemoryReader reader(writer.data(), writer.size());
  tGUID back;
  back.readExternal(reader, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(back, guid);

  // Too short: the missing bytes read as 0, with the reader's code.
  nQXORB100::tMemoryReader shortReader(kBytes, 10);
  // back still holds the full value, so byte 10 going from 0xAA to 0 shows that missing bytes are
  // overwritten.
  back.readExternal(shortReader, status);
  EXPECT_EQ(status, nQXORB100::kReadPastEnd);
  EXPECT_EQ(back.getBytes()[9], 0x99);
  EXPECT_EQ(back.getBytes()[10], 0);

  // An error status writes and reads nothing.
  status = -2;
  nQXORB100::tMemoryWriter untouched;
  guid.writeExternal(untouched, status);
  EXPECT_EQ(untouched.size(), 0u);
}

}  // namespace
