// The catalogue through its three entry points, as a reader loads it: the
// documented edge cases, every class against the tests' own transcription,
// and the two searches against linear scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "catalogueLibrary.h"
#include "expectedCatalogue.h"

namespace {

using qxslsdc_test::classFacts;
using qxslsdc_test::expectedAttribute;
using qxslsdc_test::factsOf;

// Preset in the type and count outputs, so that an output the library left alone can be told from
// one it wrote. It must differ from the real types and from the counts -1 and 1.
constexpr int32_t kCanary = 0x5A5A5A5A;

// GoogleTest builds a new fixture for each test, so each one loads and closes the library itself.
// The fatal assertion in SetUp() keeps a test body from calling through null pointers.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library.ready()); }

  struct tLookup {
    const void* value;
    int32_t type = kCanary;
    int32_t count = kCanary;
  };
  tLookup lookup(const void* guid, uint32_t id) const {
    tLookup result{};
    result.value = library.getClassAttribute(guid, nullptr, id, &result.type, &result.count);
    return result;
  }
  // factsOf() throws std::invalid_argument for a name it does not hold, so a misspelt class fails
  // the test instead of passing as an unknown GUID.
  tLookup lookupByName(const std::string& className, uint32_t id) const {
    return lookup(factsOf(className).guid.bytes, id);
  }

  tCatalogueLibrary library;
};

// The count is both input and output: 0 asks for the number of classes, 21 asks for the GUIDs, and
// another value is answered with kCatalogueBadCount.
TEST_F(Catalogue, TheCountProtocolAnswersZeroWith21FillsExactly21GuidsAndRejectsOtherCounts) {
  uint32_t count = 0;
  library.getAllClasses(&count, nullptr);
  EXPECT_EQ(count, 21u);

  // One byte more than the GUIDs need; it must keep its 0xEE, which shows that the fill stops in
  // time.
  std::vector<uint8_t> room(kCatalogueGuidRoom + 1, 0xEE);
  library.getAllClasses(&count, room.data());
  EXPECT_EQ(count, 21u);
  EXPECT_EQ(room.back(), 0xEE) << "the byte after the room";
  // The comparison is by position, so classFacts() must list its rows in the library's order. GUID
  // 2, for example, occupies bytes 32 to 47.
  for (std::size_t c = 0; c < 21; ++c) {
    EXPECT_EQ(std::memcmp(room.data() + 16 * c, classFacts()[c].guid.bytes, 16), 0) << classFacts()[c].name;
  }

  // One too few, one too many and the largest value. The buffer has to stay as it was, so a wrong
  // count must not lead to a partial fill.
  for (uint32_t wrong : {20u, 22u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> untouched(kCatalogueGuidRoom, 0xEE);
    count = wrong;
    library.getAllClasses(&count, untouched.data());
    EXPECT_EQ(count, kCatalogueBadCount) << wrong;
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t b) { return b == 0xEE; })) << wrong;
  }
}

TEST_F(Catalogue, DocumentedLookups) {
  struct tCase {
    const char* className;
    uint32_t id;
    bool found;
    int32_t type;   // kCanary: untouched
    int32_t count;  // kCanary: untouched
  };
  // A known class without the attribute gives a null value, leaves the type alone and still sets
  // the count to -1. That is why the rows that are not found pair kCanary with -1.
  const tCase cases[] = {
      {"CQXSLDMMPCIBus", 8989, true, 3, -1},    // first class of the table
      {"CQXSLDMMPCIeBus", 10746, true, 8, -1},  // last class of the table
      {"CQXSLPXIV31B", 8989, true, 3, -1},      // first attribute of a class
      {"CQXSLPXIV31B", 12497, true, 3, -1},     // its last
      {"CQXSLPXIV31A", 8989, true, 3, -1},         {"CQXSLDMMDevice", 10825, true, 15, 1},
      {"CQXSLPXIV31A", 10817, false, kCanary, -1},  // carried by other classes only
      {"CQXSLPXIV31A", 0, false, kCanary, -1},     {"CQXSLPXIV31A", 0xFFFFFFFF, false, kCanary, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.id));
    const auto result = lookupByName(c.className, c.id);
    EXPECT_EQ(result.value != nullptr, c.found);
    EXPECT_EQ(result.type, c.type);
    EXPECT_EQ(result.count, c.count);
  }

  // A number is stored at the returned address itself, while a text list is an array of pointers
  // to char32_t texts, hence the two different casts.
  EXPECT_EQ(*static_cast<const int32_t*>(lookupByName("CQXSLPXIV31A", 8989).value), 11728);
  const auto* panels = static_cast<const char32_t* const*>(lookupByName("CQXSLDMMDevice", 10825).value);
  EXPECT_EQ(std::u32string(panels[0]), U"QX-DMM Soft Front Panel.exe");
}

// An unknown class also leaves the count alone, whereas a known class that lacks the attribute
// sets it to -1. The count therefore tells the two failures apart.
TEST_F(Catalogue, UnknownClassesLeaveTypeAndCountUntouched) {
  std::vector<qxneutral::tGuidBytes> unknown(1, qxneutral::tGuidBytes{});  // all zero
  // The first and last classes of the table are included so that some neighbours fall outside its
  // range. With the zero GUID this makes 1 + 3 * 2 * 2 = 13 unknown GUIDs.
  for (const char* name : {"CQXSLDMMPCIBus", "CQXSLPXIV31A", "CQXSLDMMPCIeBus"}) {
    for (int delta : {-1, 1}) {
      qxneutral::tGuidBytes lastByte = factsOf(name).guid;
      lastByte.bytes[15] = static_cast<uint8_t>(lastByte.bytes[15] + delta);
      unknown.push_back(lastByte);
      qxneutral::tGuidBytes firstWord = factsOf(name).guid;
      // The word is copied out and back because the byte array need not be aligned for a uint32_t.
      // Adding -1 converted to unsigned wraps around and so subtracts one.
      uint32_t word;
      std::memcpy(&word, firstWord.bytes, 4);
      word += static_cast<uint32_t>(delta);
      std::memcpy(firstWord.bytes, &word, 4);
      unknown.push_back(firstWord);
    }
  }
  for (const qxneutral::tGuidBytes& guid : unknown) {
    const auto result = lookup(guid.bytes, 8989);
    EXPECT_EQ(result.value, nullptr);
    EXPECT_EQ(result.type, kCanary);
    EXPECT_EQ(result.count, kCanary);
  }
}

TEST_F(Catalogue, TheIgnoredParameterChangesNothing) {
  int32_t type = 0, count = 0;
  const qxneutral::tGuidBytes& guid = factsOf("CQXSLPXIV31A").guid;
  const void* withNull = library.getClassAttribute(guid.bytes, nullptr, 8989, &type, &count);
  const void* withPointer = library.getClassAttribute(guid.bytes, &type, 8989, &type, &count);
  // This compares addresses, not contents: both calls must return the same stored value.
  EXPECT_EQ(withNull, withPointer);
  EXPECT_EQ(library.getFileAttribute(nullptr, 10789, &type, &count),
            library.getFileAttribute(&count, 10789, &type, &count));
}

TEST_F(Catalogue, FileAttributes) {
  int32_t type = kCanary, count = kCanary;
  const void* version = library.getFileAttribute(nullptr, 10788, &type, &count);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(count, -1);
  // Type 7 has one-byte characters here, but the class attributes of type 7 hold char32_t text, so
  // the type alone does not say how to read the value.
  EXPECT_STREQ(*static_cast<const char* const*>(version), "22.5.0f55") << "one-byte characters";

  type = count = kCanary;
  const void* flag = library.getFileAttribute(nullptr, 10789, &type, &count);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(*static_cast<const int32_t*>(flag), 0);

  // An ID that is not found behaves as in a class lookup: type untouched, count -1. 8989 is a
  // class attribute, which the file lookup must not find.
  for (uint32_t id : {10790u, 10787u, 0u, 8989u}) {
    type = count = kCanary;
    EXPECT_EQ(library.getFileAttribute(nullptr, id, &type, &count), nullptr) << id;
    EXPECT_EQ(type, kCanary) << id;
    EXPECT_EQ(count, -1) << id;
  }
}

// Each call passes one null among otherwise valid arguments for an attribute that exists. The
// output that is not null must keep its canary, so the check has to come before the first write.
TEST_F(Catalogue, NullPointersWriteNothingAndReturnNull) {
  library.getAllClasses(nullptr, nullptr);
  uint32_t count = 21;
  library.getAllClasses(&count, nullptr);
  EXPECT_EQ(count, 21u);

  int32_t type = kCanary, elements = kCanary;
  const qxneutral::tGuidBytes& guid = factsOf("CQXSLPXIV31A").guid;
  EXPECT_EQ(library.getClassAttribute(nullptr, nullptr, 8989, &type, &elements), nullptr);
  EXPECT_EQ(library.getClassAttribute(guid.bytes, nullptr, 8989, nullptr, &elements), nullptr);
  EXPECT_EQ(library.getClassAttribute(guid.bytes, nullptr, 8989, &type, nullptr), nullptr);
  EXPECT_EQ(library.getFileAttribute(nullptr, 10788, nullptr, &elements), nullptr);
  EXPECT_EQ(library.getFileAttribute(nullptr, 10788, &type, nullptr), nullptr);
  EXPECT_EQ(type, kCanary);
  EXPECT_EQ(elements, kCanary);
}

// Every class with every attribute ID of the catalogue, and IDs no class
// has, against the tests' own transcription.
TEST_F(Catalogue, EveryClassAndAttributeMatchesTheTranscription) {
  // A copy, because attributeIDs() returns a shared constant list. Its 51 IDs and the three added
  // ones give 54 lookups for each of the 21 classes.
  std::vector<uint32_t> ids = qxslsdc_test::attributeIDs();
  ids.insert(ids.end(), {0u, 8990u, 0xFFFFFFFFu});
  std::size_t carried = 0;
  for (const qxslsdc_test::tClassFacts& facts : classFacts()) {
    for (uint32_t id : ids) {
      SCOPED_TRACE(std::string(facts.name) + " " + std::to_string(id));
      const auto result = lookup(facts.guid.bytes, id);
      const auto expected = expectedAttribute(facts, id);
      if (!expected) {
        EXPECT_EQ(result.value, nullptr);
        EXPECT_EQ(result.type, kCanary);
        EXPECT_EQ(result.count, -1);
        continue;
      }
      ++carried;
      ASSERT_NE(result.value, nullptr);
      EXPECT_EQ(result.type, expected->type);
      EXPECT_EQ(result.count, expected->count);
      EXPECT_EQ(qxslsdc_test::compareValue(*expected, result.value), "");
    }
  }
  // Guards the comparison itself: an attribute missing from both the library and the transcription
  // would go unnoticed above. Ten IDs are carried by all 21 classes, which gives 210; the other
  // 278 depend on the class.
  EXPECT_EQ(carried, 488u);
}

TEST_F(Catalogue, EmptyTextsAreOneSharedText) {
  const auto* displayName = static_cast<const char32_t* const*>(lookupByName("CQXSLDMMPCIBus", 10690).value);
  const auto* other = static_cast<const char32_t* const*>(lookupByName("CQXSLPXIV31A", 10722).value);
  const auto* connector = static_cast<const char32_t* const*>(lookupByName("CQXSLPXIV31A", 10837).value);
  ASSERT_NE(displayName, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(connector, nullptr);
  // The pointers are compared, so equal but separately stored empty texts would fail. The
  // connector attribute is a text list, so its first element is the pointer to compare.
  EXPECT_EQ(*displayName, *other);
  EXPECT_EQ(connector[0], *other);
  EXPECT_EQ(**displayName, U'\0');
}

// A linear scan over the listed GUIDs decides what the binary search must
// find: random GUIDs, and every GUID one step from a listed one in any byte.
TEST_F(Catalogue, TheClassSearchAgreesWithALinearScan) {
  uint32_t count = 21;
  std::vector<uint8_t> listed(kCatalogueGuidRoom);
  library.getAllClasses(&count, listed.data());
  auto isListed = [&](const uint8_t* guid) {
    for (std::size_t c = 0; c < 21; ++c) {
      if (std::memcmp(listed.data() + 16 * c, guid, 16) == 0) return true;
    }
    return false;
  };
  std::vector<std::vector<uint8_t>> probes;
  // The fixed seed repeats the same GUIDs in each run, so a failure can be reproduced.
  std::mt19937 random(20240523);
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> guid(16);
    for (uint8_t& b : guid) b = static_cast<uint8_t>(random());
    probes.push_back(guid);
  }
  for (std::size_t c = 0; c < 21; ++c) {
    for (std::size_t b = 0; b < 16; ++b) {
      // Delta 0 probes the listed GUID itself, and the other two wrap within the byte, so 0
      // becomes 255. This adds 21 * 16 * 3 = 1008 probes to the 2000 random ones.
      for (int delta : {-1, 0, 1}) {
        std::vector<uint8_t> guid(listed.begin() + 16 * c, listed.begin() + 16 * (c + 1));
        guid[b] = static_cast<uint8_t>(guid[b] + delta);
        probes.push_back(guid);
      }
    }
  }
  for (const auto& guid : probes) {
    // Attribute 10688 is carried by every class, so a null value can only mean that the class was
    // not found.
    EXPECT_EQ(lookup(guid.data(), 10688).value != nullptr, isListed(guid.data()));
  }
}

TEST_F(Catalogue, TheAttributeSearchAgreesWithALinearScan) {
  std::mt19937 random(977);
  for (const qxslsdc_test::tClassFacts& facts : classFacts()) {
    std::vector<uint32_t> carried;
    for (uint32_t id : qxslsdc_test::attributeIDs()) {
      if (expectedAttribute(facts, id)) carried.push_back(id);
    }
    std::vector<uint32_t> probes;
    // Neighbours may be carried too, as 10688 and 10689 are, so the scan below decides rather than
    // the way the probe was made.
    for (uint32_t id : carried) probes.insert(probes.end(), {id - 1, id, id + 1});
    for (int i = 0; i < 300; ++i) probes.push_back(static_cast<uint32_t>(random()));
    // Values from 8900 to 12899 surround the known IDs, 8989 to 12749. Draws from the full 32-bit
    // range would rarely land among them.
    for (int i = 0; i < 300; ++i) probes.push_back(8900 + static_cast<uint32_t>(random() % 4000));
    for (uint32_t id : probes) {
      const bool listed = std::find(carried.begin(), carried.end(), id) != carried.end();
      EXPECT_EQ(lookup(facts.guid.bytes, id).value != nullptr, listed) << facts.name << " " << id;
    }
  }
}

// No entry point returns the version strings; they must still be in the file.
TEST(CatalogueFile, KeepsItsVersionStrings) {
  std::ifstream file(QXSLSDC_PATH, std::ios::binary);
  ASSERT_TRUE(file);
  // Stream-buffer iterators keep whitespace, which formatted input would skip. The string also
  // holds the zero bytes of the binary, so find() searches past them.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const char* text : {"nQXVersion_ProductName=QXSLSDC", "nQXVersion_OriginalFilename=libqxsl.sdc",
                           "nQXVersion_FileDescription=QX Scan List Static Device Caps",
                           "nQXVersion_InternalName=QXSLSDC 22.5.0f55", "nQXVersion_Comments="}) {
    EXPECT_NE(bytes.find(text), std::string::npos) << text;
  }
}

}  // namespace
