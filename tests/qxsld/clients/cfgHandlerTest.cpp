// The firmware container reader over a table of files, what it leaves open
// and what it allocates.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "clientsFixture.h"
#include "codes.h"
#include "heldDescriptor.h"
#include "qxsld/tCFGHandler.h"

namespace {

using namespace clientstest;
using nQXSLD110::tCFGHandler;

// A file of big-endian words followed by raw bytes.
std::vector<uint8_t> fileOf(const std::vector<uint32_t>& words, const std::vector<uint8_t>& tail = {}) {
  // Each word goes through u32 in big-endian order, so the first word 0xDFC00006 becomes the bytes
  // DF C0 00 06 at the start of the file; the tail follows without padding.
  qxsldtest::tBytes bytes;
  for (uint32_t w : words) bytes.u32(w);
  std::vector<uint8_t> file = bytes.bytes();
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

// Reading /proc/self/fd opens a descriptor of its own, which is counted too. The number is
// therefore only good for comparing with another result of this function, where the extra one
// cancels out.
size_t openDescriptors() {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// A line column is compared only when its code column is not 0, and the payload columns count only
// in rows where `parsed` is true.
struct tRow {
  const char* what;
  bool exists;
  std::vector<uint8_t> file;
  int32_t parseCode;
  int32_t parseLine;
  bool parsed;
  // Words read before a check refuses the file stay visible, so the "version 0" row still expects
  // 0xDFC00000, 12 and 0. A w8 of 256 is reported as it stands, while 1024 is expected as 0.
  std::vector<uint32_t> fields;  // w0, w1, w2, w3, has w4, w4 to w7, w8 after a parse
  int32_t payloadCode;
  int32_t payloadLine;
  std::vector<uint8_t> payload;
};

TEST(CFGHandler, ParsesTheHeaderAndReadsThePayloadAsEachFileAllows) {
  constexpr int32_t kInvalid = nQXSLD110::kFirmwareFileInvalid;
  // In the first row nine words fill 36 bytes, so offset 36 is the first byte after the header.
  // The two rows that point past the end are chosen to wrap in 32 bits: 16 + 0xFFFFFFF0 and
  // 0xFFFFFFFF + 1 both give 0, which a bounds check on a 32-bit sum would accept.
  const tRow rows[] = {
      {"DF C0 00 06 with offset 36 and length 4",
       true,
       fileOf({0xDFC00006, 36, 4, 7, 1, 2, 3, 4, 256}, {0xDE, 0xAD, 0xBE, 0xEF}),
       0,
       0,
       true,
       {0xDFC00006, 36, 4, 7, 1, 1, 2, 3, 4, 256},
       0,
       0,
       {0xDE, 0xAD, 0xBE, 0xEF}},
      {"version 0",
       true,
       fileOf({0xDFC00000, 12, 0}),
       kInvalid,
       95,
       false,
       {0xDFC00000, 12, 0, 0, 0, 0, 0, 0, 0, 0},
       0,
       0,
       {}},
      {"another mark",
       true,
       fileOf({0xDFC10001, 12, 0}),
       kInvalid,
       86,
       false,
       {0xDFC10001, 12, 0, 0, 0, 0, 0, 0, 0, 0},
       0,
       0,
       {}},
      {"version 2: a 16-byte header",
       true,
       fileOf({0xDFC00002, 16, 3, 9}, {1, 2, 3}),
       0,
       0,
       true,
       {0xDFC00002, 16, 3, 9, 0, 0, 0, 0, 0, 0},
       0,
       0,
       {1, 2, 3}},
      {"version 6 in 20 bytes",
       true,
       fileOf({0xDFC00006, 20, 0, 0, 0}),
       kInvalid,
       419,
       true,
       {0xDFC00006, 20, 0, 0, 1, 0, 0, 0, 0, 0},
       kInvalid,
       419,
       {}},
      {"w4 low bits 2",
       true,
       fileOf({0xDFC00004, 20, 0, 0, 0x00000002}),
       kInvalid,
       111,
       false,
       {0xDFC00004, 20, 0, 0, 1, 2, 0, 0, 0, 0},
       0,
       0,
       {}},
      {"w8 1024 and high w4 bits",
       true,
       fileOf({0xDFC00006, 36, 1, 0, 0xFFF00001, 0, 0, 0, 1024}, {0x42}),
       0,
       0,
       true,
       {0xDFC00006, 36, 1, 0, 1, 0xFFF00001, 0, 0, 0, 0},
       0,
       0,
       {0x42}},
      {"payload past the end",
       true,
       fileOf({0xDFC00003, 16, 0xFFFFFFF0, 0}, {1, 2}),
       0,
       0,
       true,
       {0xDFC00003, 16, 0xFFFFFFF0, 0, 0, 0, 0, 0, 0, 0},
       kInvalid,
       179,
       {}},
      {"payload offset past the end",
       true,
       fileOf({0xDFC00003, 0xFFFFFFFF, 1, 0}),
       0,
       0,
       true,
       {0xDFC00003, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0, 0, 0},
       kInvalid,
       179,
       {}},
      {"no file", false, {}, kInvalid, 67, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, {}},
  };
  // Taken before the first row and compared after the last, when each row's handler is gone, so a
  // descriptor left open on a success path or an error path shows up.
  const size_t descriptors = openDescriptors();
  const std::string path = dataRoot() + "/table.cfg";
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows share one path. Without this the "no file" row would find the container of the row
    // before it.
    std::filesystem::remove(path);
    if (row.exists) writeFile(path, row.file);
    tCFGHandler handler;
    tStatus2 status;
    handler.parse(path.c_str(), status);
    EXPECT_EQ(status.code, row.parseCode);
    if (row.parseCode != 0) {
      EXPECT_EQ(status.getLine(), row.parseLine);
    }
    // The path is kept even when the parse fails, the missing file included.
    EXPECT_STREQ(handler.getPath(), path.c_str());
    EXPECT_EQ(handler.isParsed(), row.parsed);
    const std::vector<uint32_t> fields = {handler.getFormatWord(),    handler.getPayloadOffset(),
                                          handler.getPayloadLength(), handler.getW3(),
                                          handler.hasW4() ? 1u : 0u,  handler.getW4To7(0),
                                          handler.getW4To7(1),        handler.getW4To7(2),
                                          handler.getW4To7(3),        handler.getW8()};
    EXPECT_EQ(fields, row.fields);
    // Reading a payload without a parsed header has its own test, ThePayloadNeedsAParsedHeader.
    if (!row.parsed) continue;

    // The payload is read on the parse's status, as the firmware download
    // does: after a parse error nothing is read.
    qxrt::ByteBuffer payload;
    // Counted after the parse, so that what the handler itself holds is already in the number and
    // only blocks from readPayload can change it.
    const int64_t liveBefore = qxpalu_test::counters().liveBlocks;
    // When the parse has already left an object in the status, clearing it would release memory
    // that liveBefore includes, and the comparison below would not balance. Such a row skips it.
    const bool described = status.hasImplementationObject();
    handler.readPayload(payload, status);
    EXPECT_EQ(status.code, row.payloadCode);
    if (row.payloadCode != 0) {
      EXPECT_EQ(status.getLine(), row.payloadLine);
      // A header that promises more than the file holds allocates nothing:
      // what is left is the status's account of the failure.
      EXPECT_EQ(payload.capacity(), 0u);
      if (!described) {
        status.clear();
        EXPECT_EQ(qxpalu_test::counters().liveBlocks, liveBefore);
      }
      continue;
    }
    EXPECT_EQ(std::vector<uint8_t>(payload.begin, payload.end), row.payload);
  }
  EXPECT_EQ(openDescriptors(), descriptors);
}

// A program the host starts from another thread during a firmware load must
// not inherit the container's descriptor.
TEST(CFGHandler, TheContainerIsOpenedCloseOnExec) {
  const std::string path = dataRoot() + "/held.cfg";
  std::filesystem::remove(path);
  // Four words make the complete 16-byte header of version 2, and the length word is 0, so the
  // parse can succeed without a payload.
  const std::vector<uint8_t> file = fileOf({0xDFC00002, 16, 0, 0});
  tCFGHandler handler;
  tStatus2 status;
  const qxtest::tHeldDescriptor held =
      qxtest::whileReading(path, std::string(file.begin(), file.end()), [&] { handler.parse(path.c_str(), status); });
  std::filesystem::remove(path);
  // The close-on-exec flag says something only if the descriptor was seen while the parse held it,
  // so this is checked along with it.
  EXPECT_TRUE(held.seen);
  EXPECT_TRUE(held.closeOnExec);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(handler.isParsed());
}

// Covers both ways to have no usable header: a handler that never parsed, and one whose parse was
// refused.
TEST(CFGHandler, ThePayloadNeedsAParsedHeader) {
  tCFGHandler handler;
  qxrt::ByteBuffer payload;
  tStatus2 status;
  handler.readPayload(payload, status);
  EXPECT_EQ(status.code, nQXSLD110::kFirmwareNotParsed);
  EXPECT_EQ(status.getLine(), 159);
  EXPECT_STREQ(status.getFile(), "includes/qxdriverutils/cfg/tCFGHandler");

  // A parse that failed its checks leaves the header unparsed.
  const std::string path = dataRoot() + "/unparsed.cfg";
  writeFile(path, fileOf({0x12345678, 0, 0}));
  tStatus2 parse;
  handler.parse(path.c_str(), parse);
  // A fresh status is needed here. On the failed status of the parse nothing would be read, and
  // the code found would be the parse's own instead of kFirmwareNotParsed.
  tStatus2 read;
  handler.readPayload(payload, read);
  EXPECT_EQ(read.code, nQXSLD110::kFirmwareNotParsed);
}

TEST(CFGHandler, AnAllocationFailureWhileReadingThePayloadIsReported) {
  const std::string path = dataRoot() + "/sweep.cfg";
  writeFile(path, fileOf({0xDFC00006, 36, 5, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}));
  tCFGHandler handler;
  tStatus2 parsed;
  handler.parse(path.c_str(), parsed);
  ASSERT_EQ(parsed.code, 0);
  auto result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        // Buffer and status are new in each run while the handler, parsed once outside the sweep,
        // is reused. Arming right before the call and disarming right after it keeps the
        // allocations of the test itself out of the sweep.
        qxrt::ByteBuffer payload;
        tStatus2 status;
        fail.arm();
        handler.readPayload(payload, status);
        fail.disarm();
        // A run that reports success must hold all five bytes, so a failed allocation cannot pass
        // as a short payload.
        if (status.code == 0) {
          EXPECT_EQ(std::vector<uint8_t>(payload.begin, payload.end), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
        }
        return status.code;
      },
      {qxrt::kStatus2MemoryFull});
  // Exactly one failed run is expected, so a change in how often readPayload allocates can break
  // this line.
  EXPECT_EQ(result.failedRuns, 1u);
}

}  // namespace
