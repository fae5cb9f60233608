// Session records: the byte layout other builds share, the validator, and
// tables whose contents were corrupted.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationTable.h"
#include "stateTestSupport.h"
#include "tableStack.h"

namespace {

using qxslid::SessionInformationEntry;
using qxslid::tSessionRecordFields;

using tBytes = std::vector<uint8_t>;

// Little-endian bytes of `value` in `width` bytes.
tBytes le(uint64_t value, size_t width) {
  // The lowest byte comes first: le(142, 4) gives 8E 00 00 00. The width may be at most 8, since a
  // shift by 64 bits or more is undefined.
  tBytes bytes;
  for (size_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return bytes;
}

// Sixteen bytes that count up from `first`, so device(0x10) holds 10 to 1F and a byte out of place
// shows.
nQXORB100::tGUID device(uint8_t first) {
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return nQXORB100::tGUID(bytes);
}

tSessionRecordFields goldenFields() {
  // The ids and start times differ in every byte, so swapped fields or a wrong byte order cannot
  // pass. The priority is negative to pin down how its sign is stored.
  return {device(0x10),
          {0x11223344, 0xA1A2A3A4A5A6A7A8, 0xB1B2B3B4B5B6B7B8, 0xC1C2C3C4C5C6C7C8, 0xD1D2D3D4D5D6D7D8},
          qxslid::kNoLinkedSession,
          1,
          2,
          7,
          0x8000000000000001,
          0x40,
          -5,
          {{0xE1E2E3E4, 2, 3, 4}}};
}

tBytes bytesOf(const SessionInformationEntry& entry) { return tBytes(entry.bytes(), entry.bytes() + entry.length()); }

// Offsets and widths as the layout is published, held against the builder's bytes.
TEST(SessionInformationEntry, GoldenBytesOfARecordWithAFourCharacterName) {
  qxerr::Status status;
  // A null linked name is stored like an empty one: it still takes its NUL and has an offset.
  SessionInformationEntry entry(goldenFields(), "Dev1", nullptr, status);
  ASSERT_EQ(status.code, 0);
  ASSERT_EQ(entry.length(), 142u);  // 136 + "Dev1" + NUL + empty linked name + NUL
  const tBytes record = bytesOf(entry);
  struct tField {
    const char* what;
    size_t offset;
    tBytes bytes;
  };
  tBytes guid;
  for (int i = 0; i < 16; ++i) guid.push_back(static_cast<uint8_t>(0x10 + i));
  // The linked session is 8 bytes wide but holds only 32 set bits, so its upper half must be zero
  // and not filled with the sign. Name offsets count from byte 136, where the names start: "Dev1"
  // and its NUL take 5 bytes, so the linked name is at 5. The priority -5 is stored as FB FF FF
  // FF.
  const tField fields[] = {
      {"length", 0, le(142, 4)},
      {"reserved", 4, le(0, 4)},
      {"device", 8, guid},
      {"session", 24, le(0x11223344, 8)},
      {"owner id", 32, le(0xA1A2A3A4A5A6A7A8, 8)},
      {"owner start", 40, le(0xB1B2B3B4B5B6B7B8, 8)},
      {"registrar id", 48, le(0xC1C2C3C4C5C6C7C8, 8)},
      {"registrar start", 56, le(0xD1D2D3D4D5D6D7D8, 8)},
      {"linked session", 64, le(0xFFFFFFFF, 8)},
      {"coexistence", 72, le(1, 4)},
      {"auto-close behaviour", 76, le(2, 4)},
      {"usage class", 80, le(7, 4)},
      {"reserved", 84, le(0, 4)},
      {"channel mask", 88, le(0x8000000000000001, 8)},
      {"channel count", 96, le(0x40, 8)},
      {"priority", 104, le(static_cast<uint32_t>(-5), 4)},
      {"token 0", 108, le(0xE1E2E3E4, 4)},
      {"token 1", 112, le(2, 4)},
      {"token 2", 116, le(3, 4)},
      {"token 3", 120, le(4, 4)},
      {"name offset", 124, le(0, 4)},
      {"linked name offset", 128, le(5, 4)},
      {"reserved", 132, le(0, 4)},
      {"names", 136, {'D', 'e', 'v', '1', 0, 0}},
  };
  size_t covered = 0;
  for (const tField& f : fields) {
    EXPECT_EQ(tBytes(record.begin() + f.offset, record.begin() + f.offset + f.bytes.size()), f.bytes) << f.what;
    // Each field must start where the one before it ended, so a gap or an overlap in the list
    // fails: the device at 8 takes 16 bytes, and the session must follow at 24. The rows therefore
    // have to stay in order of offset.
    EXPECT_EQ(f.offset, covered) << f.what << " does not follow the field before it";
    covered = f.offset + f.bytes.size();
  }
  EXPECT_EQ(covered, record.size());

  // The next record of a table starts 142 bytes later.
  qxtest::tTableStack stack("RecordGolden");
  ASSERT_TRUE(stack.ok());
  // Held to the end of the test, so the table cannot change between the appends and the reads
  // below.
  qxslid::ScopedLock lock(*stack.table, status);
  stack.table->append(entry.bytes(), entry.length(), status);
  stack.table->append(entry.bytes(), entry.length(), status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(stack.table->dataSize(), 284u);
  const auto* contents = static_cast<const uint8_t*>(stack.table->segment().address());
  // Records begin 4 bytes into the segment, so the second one covers bytes 146 to 287. It follows
  // without padding, although 142 is no multiple of 4, so fields of a later record may be
  // unaligned.
  EXPECT_EQ(tBytes(contents + 4 + 142, contents + 4 + 284), record);
  EXPECT_EQ(qxslid::SessionInformationTable::next(stack.table->begin()), stack.table->begin() + 142);
}

TEST(SessionInformationEntry, ALinkedNameFollowsTheName) {
  qxerr::Status status;
  SessionInformationEntry entry(goldenFields(), "PXI1Slot2", "Group", status);
  // "PXI1Slot2" takes 9 bytes and its NUL, "Group" 5 and its NUL: 136 + 10 + 6 = 152.
  ASSERT_EQ(entry.length(), 136u + 10 + 6);
  const qxslid::tRecordView view(entry.bytes());
  EXPECT_STREQ(view.name(), "PXI1Slot2");
  EXPECT_STREQ(view.linkedName(), "Group");
  EXPECT_EQ(qxslid::validRecordsLength(entry.bytes(), entry.length()), entry.length());
}

// Two records; the second is spoiled in each row. Only what precedes the
// first invalid record is valid.
TEST(ValidRecords, TheFirstInvalidRecordEndsTheTable) {
  qxerr::Status status;
  SessionInformationEntry first(goldenFields(), "Dev1", nullptr, status);
  // This record is 136 + 5 + 5 = 146 bytes long. It starts at 142, right after the first, and the
  // whole table is 288 bytes.
  SessionInformationEntry second(goldenFields(), "Slot", "Link", status);
  tBytes table = bytesOf(first);
  const tBytes tail = bytesOf(second);
  table.insert(table.end(), tail.begin(), tail.end());
  const size_t at = first.length();
  const size_t whole = table.size();
  // Copied with memcpy because the second record starts at 142, so its words are not aligned to 4
  // bytes.
  auto setWord = [](tBytes& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); };

  // The data size is given apart from the bytes, so a row can cut the table short without changing
  // its contents.
  struct tCase {
    const char* what;
    std::function<void(tBytes&)> spoil;
    size_t dataSize;
    size_t valid;
  };
  // The smallest record is 138 bytes, the fixed part and two NULs, so 137 is just too short. The
  // length past the data is 147 where 146 bytes are left. A linked name offset of 4 points at the
  // NUL of "Slot": that would read as an empty string inside the record, but only 5, right after
  // that NUL, is accepted. With a data size of 137 not even the first record fits, so nothing is
  // valid.
  const tCase cases[] = {
      {"both valid", [](tBytes&) {}, whole, whole},
      {"length 0", [&](tBytes& b) { setWord(b, at, 0); }, whole, at},
      {"length 137", [&](tBytes& b) { setWord(b, at, 137); }, whole, at},
      {"length past the data", [&](tBytes& b) { setWord(b, at, static_cast<uint32_t>(whole - at + 1)); }, whole, at},
      {"name offset not 0", [&](tBytes& b) { setWord(b, at + 124, 1); }, whole, at},
      {"name without its NUL", [&](tBytes& b) { std::memset(&b[at + 136], 'x', whole - at - 136); }, whole, at},
      {"linked name offset wrong", [&](tBytes& b) { setWord(b, at + 128, 4); }, whole, at},
      {"linked name without its NUL", [&](tBytes& b) { b[whole - 1] = 'x'; }, whole, at},
      {"data size cuts the record", [](tBytes&) {}, whole - 1, at},
      {"data size below a record", [](tBytes&) {}, 137, 0},
  };
  for (const tCase& c : cases) {
    // Each row spoils a fresh copy, so no damage carries over to the next one.
    tBytes spoiled = table;
    c.spoil(spoiled);
    EXPECT_EQ(qxslid::validRecordsLength(spoiled.data(), c.dataSize), c.valid) << c.what;
  }
  // Like the parsers of the stat line, the validator takes a null pointer with a length other than
  // 0 and answers 0.
  EXPECT_EQ(qxslid::validRecordsLength(nullptr, 500), 0u);
}

// Whatever another process left in the table, every operation returns and
// leaves only valid records.
TEST(SessionInformationManager, CorruptTablesAreRepairedByEveryOperation) {
  qxtest::tTableStack stack("RecordCorrupt");
  ASSERT_TRUE(stack.ok());
  qxslid::SessionInformationManager& manager = *stack.manager;
  qxerr::Status status;
  const qxslid::tProcessIdentity me = stack.checker.currentIdentity(status);
  tSessionRecordFields fields = goldenFields();
  // The record names this running process as owner and registrar, so it is a live session that the
  // repair has to keep. The ids of the golden record would not do for that.
  fields.key = {9, static_cast<uint64_t>(me.processId), me.startTime, static_cast<uint64_t>(me.processId),
                me.startTime};
  fields.autoCloseBehavior = qxslid::kAutoCloseNever;
  fields.usageClass = 0;
  SessionInformationEntry valid(fields, "Good", nullptr, status);
  const nQXORB100::tGUID dev = fields.device;
  const qxslid::tSessionTokens tokens{};

  using tOperation = std::function<void(const qxslid::ScopedLock&, qxerr::Status&)>;
  // The valid record is session 9. The operations remove 77, which is not in the table, and add
  // 78, so none of them is asked to take the record out. The purge lambda leaves the lock unused,
  // but it too runs while the loop below holds it.
  const std::pair<const char*, tOperation> operations[] = {
      {"isDeviceOpen", [&](auto& l, auto& s) { manager.isDeviceOpen(l, dev, s); }},
      {"isDeviceOpenWith", [&](auto& l, auto& s) { manager.isDeviceOpenWith(l, dev, 0, 0, 1, s); }},
      {"getChannelMasks",
       [&](auto& l, auto& s) {
         qxslid::SessionInformationManager::tMasks masks;
         manager.getChannelMasks(l, dev, masks, s);
       }},
      {"getSessionsOfDevice",
       [&](auto& l, auto& s) {
         qxslid::SessionInformationManager::tRecords records;
         manager.getSessionsOfDevice(l, dev, records, s);
       }},
      {"canRegister", [&](auto& l, auto& s) { manager.canRegister(l, dev, me, 1, 2, 0, 0, s); }},
      {"checkConflicts", [&](auto& l, auto& s) { manager.checkConflicts(l, dev, me, 0, 1, 2, 0, 0, s); }},
      {"detachLinkedSession", [&](auto& l, auto& s) { manager.detachLinkedSession(l, 9, s); }},
      {"removeSession", [&](auto& l, auto& s) { manager.removeSession(l, 77, me, s); }},
      {"addSession",
       [&](auto& l, auto& s) { manager.addSessionHere(l, dev, 78, 0xFFFFFFFF, 0, 0, 1, 4, 1, 0, tokens, "N", "", s); }},
      {"purge", [&](auto&, auto& s) { manager.purge(s); }},
  };
  struct tSpoil {
    const char* what;
    uint32_t dataSize;  // 0: the length of what is written
    tBytes garbage;
  };
  // After the zero length a walk that steps by length would never move on. The random bytes read
  // as a length of 255 with only 8 bytes there. A data size of 100 is below the smallest record,
  // so it cuts into the only one.
  const tSpoil spoils[] = {
      {"a zero length after the record", 0, tBytes(200, 0)},
      {"random bytes", 0, tBytes{0xff, 0x00, 0x00, 0x00, 0x13, 0x37, 0xde, 0xad}},
      {"a data size past the mapping", 0xFFFFFFFF, {}},
      {"a data size inside the record", 100, {}},
  };
  for (const auto& [name, operation] : operations) {
    for (const tSpoil& spoil : spoils) {
      SCOPED_TRACE(std::string(name) + ": " + spoil.what);
      qxerr::Status own;
      // Taken anew in each pass and released at its end, so every operation starts with the lock
      // held and a fresh status.
      qxslid::ScopedLock lock(manager, own);
      ASSERT_TRUE(lock.locked());
      auto* contents = static_cast<uint8_t*>(stack.table->segment().address());
      // Clears what the pass before left behind, such as the record added by addSession, so that
      // only the bytes written here follow the valid record.
      std::memset(contents, 0, stack.table->segment().size());
      std::memcpy(contents + 4, valid.bytes(), valid.length());
      if (!spoil.garbage.empty()) {
        std::memcpy(contents + 4 + valid.length(), spoil.garbage.data(), spoil.garbage.size());
      }
      // "Good" makes a record of 142 bytes, so the written length is 342 with the 200 zero bytes
      // and 150 with the 8 random ones.
      const uint32_t written = valid.length() + static_cast<uint32_t>(spoil.garbage.size());
      stack.table->setDataSize(spoil.dataSize != 0 ? spoil.dataSize : written);
      operation(lock, own);
      // Corruption is repaired without an error: the caller gets its normal answer and cannot tell
      // from the status that records were dropped.
      EXPECT_EQ(own.code, 0);
      EXPECT_TRUE(stack.table->isValid());
      // With a data size of 100 the record is cut, so it need not survive, and for purge only a
      // valid table is asked. The size is a lower bound because addSession may put its record
      // after this one.
      if (spoil.dataSize != 100 && std::string(name) != "purge") {
        ASSERT_GE(stack.table->dataSize(), valid.length());
        // The surviving record must stay at its place and unchanged byte for byte; the repair may
        // only drop what follows it.
        EXPECT_EQ(std::memcmp(contents + 4, valid.bytes(), valid.length()), 0);
      }
      // Empties the table while the lock is still held, so nobody who takes it next finds the
      // leftovers of this pass.
      stack.table->setDataSize(0);
    }
  }
}

}  // namespace
