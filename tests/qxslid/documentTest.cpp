// The open-sessions document: its exact text for sets of records, and the
// size protocol of the export's body.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/SessionInformationJSONEncoder.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationManagerSingleton.h"
#include "stateTestSupport.h"

namespace {

using qxslid::SessionInformationEntry;
using qxslid::tSessionRecordFields;

// The comparison is exact, so member order and the lack of spaces count. The text has 67
// characters, and the size test takes its limits from that length.
constexpr char kEmpty[] = R"({"formatVersion":2,"oldestCompatibleFormatVersion":2,"sessions":[]})";

// The tables below fill this by position, so a reordered field would shift values without an error
// wherever the types still convert. In mask each bit is a channel, and count is the number of
// channels the device has.
struct tRecordSpec {
  const char* name;
  const char* linkedName;
  uint64_t linkedSession;
  int32_t coexistence;
  int32_t autoClose;
  uint64_t mask;
  uint64_t count;
  int32_t priority;
  uint64_t owner;
};

// Records as the table holds them, and the pointers the encoder reads.
class tRecords {
 public:
  // Each entry sits in its own allocation, so the pointers already collected stay valid while the
  // vector of entries grows. They are valid only as long as this object lives.
  explicit tRecords(const std::vector<tRecordSpec>& specs) {
    for (const tRecordSpec& s : specs) {
      // The owner is used for both process ids, each with start time 1. The last token is above
      // 2147483647, so the document shows whether tokens are written as unsigned numbers.
      const tSessionRecordFields fields{
          {},         {1, s.owner, 1, s.owner, 1}, s.linkedSession, s.coexistence, s.autoClose, 0, s.mask, s.count,
          s.priority, {{1, 2, 3, 4000000000u}}};
      _entries.push_back(std::make_unique<SessionInformationEntry>(fields, s.name, s.linkedName, _status));
      const uint8_t* bytes = _entries.back()->bytes();
      // Appends one pointer: the range starts at the local variable and ends just past it.
      _pointers.insert(_pointers.size(), &bytes, &bytes + 1, _status);
    }
  }
  const qxslid::SessionInformationManager::tRecords& pointers() const { return _pointers; }

 private:
  qxerr::Status _status;
  std::vector<std::unique_ptr<SessionInformationEntry>> _entries;
  qxslid::SessionInformationManager::tRecords _pointers;
};

// Encodes twice, as a caller of the export would: first without a buffer to learn the length, then
// into one with room for the terminator. For the empty document that is 67, then 68 bytes. The
// terminator is checked and removed, so the result compares directly with the expected text.
std::string encode(const std::vector<tRecordSpec>& specs) {
  tRecords records(specs);
  qxerr::Status status;
  uint64_t required = 0;
  qxslid::SessionInformationJSONEncoder().encode(records.pointers(), nullptr, 0, &required, status);
  std::string text(required + 1, '#');
  qxslid::SessionInformationJSONEncoder().encode(records.pointers(), text.data(), text.size(), &required, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(text.back(), '\0');
  text.pop_back();
  EXPECT_EQ(text.size(), required);
  return text;
}

std::string session(const std::string& members) { return "{" + members + "}"; }
std::string document(const std::string& sessions) {
  return R"({"formatVersion":2,"oldestCompatibleFormatVersion":2,"sessions":[)" + sessions + "]}";
}
// Must agree with the tokens that tRecords gives each record. The closing comma lets the priority
// follow directly.
constexpr char kTail[] = R"("tokens":[1,2,3,4000000000],)";

// A record with a linked session is written under its linked name and without channel members. Of
// records that share one, the first supplies the text: for session 9 that is "Group" with process
// 10, and "Other" with process 11 does not appear.
TEST(OpenSessionsDocument, ExactTextsForSetsOfRecords) {
  const uint64_t none = qxslid::kNoLinkedSession;
  struct tCase {
    const char* what;
    std::vector<tRecordSpec> records;
    std::string text;
  };
  // All channels are in use when the number of bits set in the mask equals the count:
  // 0x8000000000000001 has two, which gives true for a count of 2 and false for 3, and an empty
  // mask with count 0 gives true. Behaviour values without a name become empty strings, and the
  // owner 0xFFFFFFFF is written as the signed number -1.
  const tCase cases[] = {
      {"no session", {}, kEmpty},
      {"a record as the open writes it",
       {{"PXI1Slot3", "", none, 0, 1, 1, 1, 0, 4242}},
       document(session(R"("resourceName":"PXI1Slot3","channels":["0"],"usesAllChannels":true,)"
                        R"("coexistenceBehavior":"respectAutoCloseBehavior","autoCloseBehavior":"fromSameProcess",)" +
                        std::string(kTail) + R"("priority":0,"processID":4242)"))},
      {"two records sharing a linked session are written once",
       {{"Dev1", "Group", 9, 1, 2, 1, 4, 3, 10},
        {"Dev2", "Other", 9, 0, 0, 2, 4, 3, 11},
        {"Dev3", "Third", 8, 0, 0, 4, 4, 3, 12}},
       document(session(R"("resourceName":"Group","coexistenceBehavior":"allowSessionOverlapSameProcess",)"
                        R"("autoCloseBehavior":"fromAnyProcess",)" +
                        std::string(kTail) + R"("priority":3,"processID":10)") +
                "," +
                session(R"("resourceName":"Third","coexistenceBehavior":"respectAutoCloseBehavior",)"
                        R"("autoCloseBehavior":"never",)" +
                        std::string(kTail) + R"("priority":3,"processID":12)"))},
      {"mask bits 0 and 63 of two channels",
       {{"Dev", "", none, 0, 0, 0x8000000000000001, 2, 0, 1}},
       document(session(R"("resourceName":"Dev","channels":["0","63"],"usesAllChannels":true,)"
                        R"("coexistenceBehavior":"respectAutoCloseBehavior","autoCloseBehavior":"never",)" +
                        std::string(kTail) + R"("priority":0,"processID":1)"))},
      {"mask bits 0 and 63 of three channels, unknown behaviours, negative values",
       {{"Dev", "", none, 7, -1, 0x8000000000000001, 3, -7, 0xFFFFFFFF}},
       document(session(R"("resourceName":"Dev","channels":["0","63"],"usesAllChannels":false,)"
                        R"("coexistenceBehavior":"","autoCloseBehavior":"",)" +
                        std::string(kTail) + R"("priority":-7,"processID":-1)"))},
      {"a name that needs escaping",
       {{"a\"b\\c", "", none, 0, 0, 0, 0, 0, 2}},
       document(session(R"("resourceName":"a\"b\\c","channels":[],"usesAllChannels":true,)"
                        R"("coexistenceBehavior":"respectAutoCloseBehavior","autoCloseBehavior":"never",)" +
                        std::string(kTail) + R"("priority":0,"processID":2)"))},
  };
  for (const tCase& c : cases) EXPECT_EQ(encode(c.records), c.text) << c.what;
}

TEST(OpenSessionsDocument, TheSizeProtocol) {
  tRecords records({});
  const uint64_t length = std::strlen(kEmpty);
  struct tCase {
    uint64_t size;
    int32_t code;
    bool copied;
  };
  // With a length of 67, size 0 only asks and succeeds, 68 and 167 receive the text, and 67 and 1
  // are refused. The length alone is too small because the terminator needs a byte as well.
  for (const tCase c : {tCase{0, 0, false}, tCase{length + 1, 0, true}, tCase{length + 100, 0, true},
                        tCase{length, qxtest::kIviOutOfMemory, false}, tCase{1, qxtest::kIviOutOfMemory, false}}) {
    SCOPED_TRACE(c.size);
    std::string buffer(length + 100, '#');
    // A value that no call would produce, so the check below proves that the length is stored in
    // every case, refusals included.
    uint64_t required = 12345;
    qxerr::Status status;
    qxslid::SessionInformationJSONEncoder().encode(records.pointers(), buffer.data(), c.size, &required, status);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(required, length);
    if (c.copied) {
      EXPECT_STREQ(buffer.c_str(), kEmpty);
    } else {
      // A refused call must not leave even a part of the text behind, so the whole buffer is
      // compared with its filler.
      EXPECT_EQ(buffer, std::string(length + 100, '#'));
    }
    if (c.code != 0) {
      EXPECT_NE(std::string(status.detail).find(R"("file":"SessionInformationJSONEncoder")"), std::string::npos);
    }
  }
}

// The export's body, on the process's table: 0 reports the size, the size
// plus one receives the document, the size alone is refused untouched.
TEST(OpenSessionsDocument, TheBodyAnswersFromTheTableOfTheProcess) {
  // The session goes into the table of a child process and so stays out of the other tests. Each
  // exit code names the step that failed.
  qxtest::tChild child(
      [] {
        qxerr::Status status;
        qxslid::SessionInformationManager* manager = qxslid::SessionInformationManagerSingleton::getInstance(status);
        if (manager == nullptr) return 1;
        uint8_t bytes[16] = {0xdc};
        const nQXORB100::tGUID device(bytes);
        {
          // The lock is handed to addSessionHere, so it has to be held for that call; the block
          // releases it before the document is asked for.
          qxslid::ScopedLock lock(*manager, status);
          manager->addSessionHere(lock, device, 3, 0xFFFFFFFF, 0, 0, 0, 1, 1, 0, {{1, 2, 3, 4}}, "PXI1Slot3", nullptr,
                                  status);
        }
        if (status.code != 0) return 2;
        // Built inside the child, since the process id in the document is that of the process that
        // added the session.
        const std::string expected =
            document(session(R"("resourceName":"PXI1Slot3","channels":["0"],"usesAllChannels":true,)"
                             R"("coexistenceBehavior":"respectAutoCloseBehavior","autoCloseBehavior":"never",)"
                             R"("tokens":[1,2,3,4],"priority":0,"processID":)" +
                             std::to_string(getpid())));
        uint64_t required = 0;
        qxslid::getOpenSessionsInformation(device, nullptr, 0, &required, status);
        if (status.code != 0 || required != expected.size()) return 3;
        std::string buffer(required + 1, '#');
        qxslid::getOpenSessionsInformation(device, buffer.data(), required + 1, &required, status);
        if (status.code != 0 || std::strcmp(buffer.c_str(), expected.c_str()) != 0) return 4;
        // This buffer holds the text but not its terminator. The call must refuse it, still store
        // the length, and leave all the filler in place.
        std::string exact(required, '#');
        uint64_t stored = 0;
        qxerr::Status refused;
        qxslid::getOpenSessionsInformation(device, exact.data(), required, &stored, refused);
        if (refused.code != qxtest::kIviOutOfMemory || stored != required || exact != std::string(required, '#'))
          return 5;
        return 0;
      },
      qxtest::tChild::tExit::kNormal);
  EXPECT_TRUE(child.succeeded()) << child.exitCode();
}

}  // namespace
