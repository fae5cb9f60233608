// The route services' topography decompressor and interfaces.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "qxmru/codes.h"
#include "qxmru/iTopography.h"
#include "qxmru/tDecompressor.h"
#include "qxmru/testing.h"
#include "qxorb/codes.h"
#include "qxpalu/testing.h"

namespace {

using nQXMRU230::tDecompressor;

// Builds the uncompressed bytes of a topography: the words 1 and 0, a terminal count, the
// terminals, then graph words up to the end. Both methods append and return the object, so a test
// writes a blob as one chain in the order of its layout.
class tExpanded {
 public:
  // The low byte goes first whatever the byte order of the host, so 200 becomes C8 00 00 00.
  tExpanded& word(uint32_t w) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return *this;
  }
  // A terminal is its name length, the name without a closing zero, then its ID. "High" with ID 21
  // takes 4 + 4 + 4 = 12 bytes.
  tExpanded& terminal(const std::string& name, uint32_t id) {
    word(static_cast<uint32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    return word(id);
  }
  std::vector<uint8_t> bytes;
};

// compress2 takes the capacity from length and writes back the bytes it used. The final resize to
// that number matters, because bytes left after the stream count as kTopographyCorrupt.
std::vector<uint8_t> deflated(const std::vector<uint8_t>& bytes) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(length);
  EXPECT_EQ(compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), 9), Z_OK);
  out.resize(length);
  return out;
}

const std::vector<uint8_t>& sampleExpanded() {
  // These are 49 bytes: 12 for the header and count, 12 for "High", 17 for "PXI_Trig0" and 8 for
  // the two graph words. The vector is shared between tests, so a test that alters it works on a
  // copy.
  static const std::vector<uint8_t> bytes =
      tExpanded().word(1).word(0).word(2).terminal("High", 21).terminal("PXI_Trig0", 2).word(31).word(102).bytes;
  return bytes;
}

// What one call hands back. After a success, information and handle must go to
// cleanupTopographyDecompression, or TearDown still counts a live expansion.
struct tResult {
  const nQXMRU210::tTopographyInformation* information = nullptr;
  void* handle = nullptr;
  int32_t status = 0;
};

// The status goes in as well as out: a negative value given here reaches the decompressor as an
// error that already happened.
tResult decompress(const std::vector<uint8_t>& blob, uint32_t sizeWord, int32_t status = 0) {
  // The two arrays run in parallel and match the count of 3 passed below. The last name is null on
  // purpose, to show that a set without a name is accepted.
  static const unsigned int ids[3] = {0, 0x756B776E, 0x756B776E};
  static const char* const names[3] = {"a", "b", nullptr};
  tResult r;
  r.status = status;
  r.information =
      tDecompressor::decompressTopography(tSSVersion(0x01004012), sizeWord, blob.data(),
                                          static_cast<unsigned int>(blob.size()), ids, 3, names, r.handle, r.status);
  return r;
}

class Decompressor : public ::testing::Test {
 protected:
  void SetUp() override { qxmru_test::reset(); }
  void TearDown() override {
    qxpalu_test::disarm();
    // Checked before the reset, so that an expansion a test forgot to clean up, or one leaked on a
    // failure path, fails that test.
    EXPECT_EQ(qxmru_test::liveExpansions(), 0);
    qxmru_test::reset();
  }
};

TEST_F(Decompressor, ExpandsTerminalsAndGraphWordsAndCleansUp) {
  const std::vector<uint8_t> blob = deflated(sampleExpanded());
  tResult r = decompress(blob, static_cast<uint32_t>(sampleExpanded().size()));
  ASSERT_EQ(r.status, 0);
  ASSERT_NE(r.information, nullptr);
  ASSERT_EQ(r.information->getTerminalCount(), 2u);
  const nQXMRU210::tTerminal* second = r.information->getTerminal(1);
  EXPECT_EQ(std::string(second->name, second->nameLength), "PXI_Trig0");
  EXPECT_EQ(second->id, 2u);
  EXPECT_EQ(r.information->getTerminal(2), nullptr);
  // Terminals end at byte 41 of 49, and the 8 bytes left make two words. The blob holds no count
  // for them.
  ASSERT_EQ(r.information->getGraphWordCount(), 2u);
  EXPECT_EQ(r.information->getGraphWords()[0], 31u);
  EXPECT_EQ(qxmru_test::liveExpansions(), 1);

  std::vector<qxmru_test::tDecompression> calls = qxmru_test::decompressions();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].version, 0x01004012u);
  EXPECT_EQ(calls[0].blob, blob);
  EXPECT_EQ(calls[0].terminalSetIDs, (std::vector<uint32_t>{0, 0x756B776E, 0x756B776E}));
  // The recorder writes the null name as the text "(null)".
  EXPECT_EQ(calls[0].terminalSetNames, (std::vector<std::string>{"a", "b", "(null)"}));

  // The clean-up takes both pointers by reference and sets them to null, so their values are
  // copied first for the comparisons and the second clean-up below.
  const void* information = r.information;
  const void* handle = r.handle;
  int32_t status = 0;
  tDecompressor::cleanupTopographyDecompression(r.information, r.handle, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r.information, nullptr);
  EXPECT_EQ(r.handle, nullptr);
  ASSERT_EQ(qxmru_test::cleanups().size(), 1u);
  EXPECT_EQ(qxmru_test::cleanups()[0].information, information);
  EXPECT_EQ(qxmru_test::cleanups()[0].handle, handle);

  // A second clean-up of the same expansion frees nothing.
  const nQXMRU210::tTopographyInformation* stale = static_cast<const nQXMRU210::tTopographyInformation*>(information);
  void* staleHandle = const_cast<void*>(handle);
  tDecompressor::cleanupTopographyDecompression(stale, staleHandle, status);
  EXPECT_EQ(status, nQXMRU230::kTopographyUnknownExpansion);
}

// A host records nothing: the expansion and its clean-up work as they do
// while recording, and neither is kept.
TEST_F(Decompressor, WithRecordingOffExpandsAndCleansUpWithoutRecording) {
  qxpalu_test::setRecording(false);
  const std::vector<uint8_t> blob = deflated(sampleExpanded());
  tResult r = decompress(blob, static_cast<uint32_t>(sampleExpanded().size()));
  ASSERT_EQ(r.status, 0);
  ASSERT_NE(r.information, nullptr);
  EXPECT_NE(r.handle, nullptr);
  EXPECT_EQ(r.information->getTerminalCount(), 2u);
  EXPECT_EQ(qxmru_test::liveExpansions(), 1);
  tDecompressor::cleanupTopographyDecompression(r.information, r.handle, r.status);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.information, nullptr);
  // The failure path runs with recording off too. The three bytes are no zlib stream, so the size
  // word of 8 does not matter.
  tResult bad = decompress({1, 2, 3}, 8);
  // Recording goes back on before the checks, after both calls under test are done.
  qxpalu_test::setRecording(true);
  EXPECT_EQ(bad.status, nQXMRU230::kTopographyCorrupt);
  EXPECT_TRUE(qxmru_test::decompressions().empty());
  EXPECT_TRUE(qxmru_test::cleanups().empty());
}

TEST_F(Decompressor, ReportsEachKindOfBadBlob) {
  const uint32_t size = static_cast<uint32_t>(sampleExpanded().size());
  std::vector<uint8_t> trailing = deflated(sampleExpanded());
  // One byte after a complete stream is enough to be refused, even though the stream itself
  // expands to the right size.
  trailing.push_back(0);
  std::vector<uint8_t> truncated = deflated(sampleExpanded());
  truncated.erase(truncated.end() - 3, truncated.end());
  // One extra byte makes 50, so 9 bytes remain after the terminals, which is not a multiple of 4.
  // The size word is raised to match, or the size check would answer first.
  std::vector<uint8_t> oddGraph = sampleExpanded();
  oddGraph.push_back(7);
  // The single terminal claims a name of 200 bytes while 8 bytes follow its length word.
  std::vector<uint8_t> longName = tExpanded().word(1).word(0).word(1).word(200).word(0).word(0).bytes;
  struct tCase {
    const char* what;
    std::vector<uint8_t> blob;
    uint32_t sizeWord;
    int32_t expected;
  };
  // The expected code tells the stages apart: a wrong size word for a good stream is a mismatch, a
  // damaged stream is corrupt, and well-compressed bytes with a bad layout are malformed. The last
  // row is malformed instead of a mismatch because its size word is refused as too large for a
  // topography.
  const tCase cases[] = {
      {"size word too small", deflated(sampleExpanded()), size - 1, nQXMRU230::kTopographySizeMismatch},
      {"size word too large", deflated(sampleExpanded()), size + 4, nQXMRU230::kTopographySizeMismatch},
      {"bytes after the stream", trailing, size, nQXMRU230::kTopographyCorrupt},
      {"stream cut short", truncated, size, nQXMRU230::kTopographyCorrupt},
      {"no zlib stream", {1, 2, 3, 4, 5}, size, nQXMRU230::kTopographyCorrupt},
      {"header not 1, 0", deflated(tExpanded().word(2).word(0).word(0).word(1).word(2).bytes), 20,
       nQXMRU230::kTopographyMalformed},
      {"name past the end", deflated(longName), static_cast<uint32_t>(longName.size()),
       nQXMRU230::kTopographyMalformed},
      {"graph not whole words", deflated(oddGraph), size + 1, nQXMRU230::kTopographyMalformed},
      {"size word beyond any topography", deflated(sampleExpanded()), 0x7FFFFFFF, nQXMRU230::kTopographyMalformed},
  };
  for (const tCase& c : cases) {
    tResult r = decompress(c.blob, c.sizeWord);
    EXPECT_EQ(r.status, c.expected) << c.what;
    EXPECT_EQ(r.information, nullptr) << c.what;
    EXPECT_EQ(r.handle, nullptr) << c.what;
  }
}

TEST_F(Decompressor, InjectedFailuresErrorStatusesAndMemoryShortage) {
  const std::vector<uint8_t> blob = deflated(sampleExpanded());
  const uint32_t size = static_cast<uint32_t>(sampleExpanded().size());
  // The injected failure is used by the next call, which is still recorded. That is the one record
  // counted below.
  qxmru_test::failDecompress(-1111);
  EXPECT_EQ(decompress(blob, size).status, -1111);

  tResult failed = decompress(blob, size, -5);
  EXPECT_EQ(failed.status, -5);
  EXPECT_EQ(failed.information, nullptr);
  EXPECT_EQ(qxmru_test::decompressions().size(), 1u) << "a call on an error status is not recorded";

  // Fails the first allocation in one round and the second in the next. In the second round
  // something was already allocated, and the live count in TearDown shows that no expansion
  // remains.
  for (uint64_t nth : {1u, 2u}) {
    qxpalu_test::failAllocation(nth);
    tResult r = decompress(blob, size);
    qxpalu_test::disarm();
    EXPECT_EQ(r.status, nQXMRU230::kMemoryFull) << nth;
    EXPECT_EQ(r.information, nullptr);
  }
}

// Both interfaces can be found by name in the class registry, but making an instance gives null
// and kAbstractClass.
TEST(TopographyInterfaces, AreRegisteredAbstract) {
  for (const char* name : {"nQXMRU210::iTopography", "nQXMRU230::iReferenceCountingTopography"}) {
    int32_t status = 0;
    nQXORB100::tClass cls = nQXORB100::tClass::forName(name, status);
    ASSERT_EQ(status, 0) << name;
    EXPECT_EQ(cls.newInstance(status), nullptr);
    EXPECT_EQ(status, nQXORB100::kAbstractClass) << name;
  }
}

}  // namespace
