// The four route topographies: their blobs, inflated here with zlib, and the
// reference counting of their shared expansion, through the class registry as
// the route services reach them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "allocationSweep.h"
#include "qxmru/iTopography.h"
#include "qxmru/testing.h"
#include "qxorb/tClass.h"
#include "qxpalu/sync.h"
#include "qxpalu/testing.h"

namespace {

using nQXMRU230::iReferenceCountingTopography;

// Checks four topography classes, each with a compressed blob that is expanded once and shared by
// the objects of that class through a reference count. Tests make objects by registered name with
// create(), take and release references, look at the decompressions and cleanups the simulated
// route services recorded, and give the objects back with destroy(). The first reference of a
// class expands its blob and the last release cleans it up, so a test has to balance the two; the
// fixture checks that no expansion is left.
constexpr const char* kV31xPXI = "nQXV31xPXITopography::tTopography";
constexpr const char* kV31xPCI = "nQXV31xPCITopography::tTopography";
constexpr const char* kV22APXI = "nQXV22APXITopography::tTopography";
constexpr const char* kV22ANoSYNQ = "nQXV22ANoSYNQTopography::tTopography";

// Finds the class by name, makes an instance and casts it by class id; a missing instance comes
// back as null. The caller owns the result and returns it with destroy(). The new object holds no
// reference yet.
iReferenceCountingTopography* create(const char* name) {
  int32_t status = 0;
  nQXORB100::tObject* object = nQXORB100::tClass::forName(name, status).newInstance(status);
  EXPECT_EQ(status, 0) << name;
  if (object == nullptr) return nullptr;
  return static_cast<iReferenceCountingTopography*>(
      object->___CPPKRLDynamicCast(&iReferenceCountingTopography::___classID));
}

// Takes iCloneable so that topographies and clones can both be passed, and accepts null. The
// object's own class deletes it, with a fresh status so that an earlier error in the test has no
// effect here.
void destroy(nQXORB100::iCloneable* topography) {
  if (topography == nullptr) return;
  int32_t status = 0;
  nQXORB100::tObject* object = topography->___ORBGetTObject();
  object->getClass(status).deleteInstance(object, status);
  EXPECT_EQ(status, 0);
}

struct tTerminal {
  std::string name;
  uint32_t id;
  // Compares name and id; std::find and the vector comparisons below rely on it.
  bool operator==(const tTerminal&) const = default;
};

std::ostream& operator<<(std::ostream& out, const tTerminal& t) { return out << t.name << "=" << t.id; }

// The V31x PXI terminals in their stored order.
std::vector<tTerminal> v31xPXITerminals() {
  // The order matters, because one test compares the list element by element. It has 66 terminals,
  // and names can share an id: V31AFPGA/AuxSlot0Sel and External are both 11.
  std::vector<tTerminal> t;
  const std::string fpga = "V31AFPGA/";
  // Appends name0 to name7 with ids 2 to 9, so SYNQ3, PXI_Trig3 and TTL3 all have id 5.
  auto eight = [&](const std::string& name) {
    for (uint32_t i = 0; i < 8; ++i) t.push_back({name + std::to_string(i), 2 + i});
  };
  for (auto [name, id] : {std::pair{"AUXInLine", 28},
                          {"AUXInLineInverted", 29},
                          {"AuxSlot0Sel", 11},
                          {"AuxSyncInverter", 25},
                          {"AuxTrig0", 16},
                          {"AuxTrig1", 12},
                          {"High", 21},
                          {"LBRSyncInverter", 24},
                          {"LBRTrig0", 17},
                          {"LBRTrig1", 13},
                          {"LBRTrig1Inverted", 30},
                          {"Low", 20},
                          {"None", 19},
                          {"PXI_STAR", 10}}) {
    t.push_back({fpga + name, static_cast<uint32_t>(id)});
  }
  eight(fpga + "SYNQ");
  for (auto [name, id] : {std::pair{"SYNQInLine", 26},
                          {"SYNQInLineInverted", 27},
                          {"SYNQSyncInverter", 23},
                          {"SYNQVMCInverter", 22},
                          {"SA", 14},
                          {"Sync", 18},
                          {"VMC", 15}}) {
    t.push_back({fpga + name, static_cast<uint32_t>(id)});
  }
  for (auto [name, id] : {std::pair{"Aux_Trig1", 12},
                          {"External", 11},
                          {"ExternalVMC", 16},
                          {"High", 21},
                          {"kMRUPlaceHolder", 1},
                          {"LBR_Trig0", 17},
                          {"LBR_Trig1", 13},
                          {"Low", 20},
                          {"None", 19},
                          {"PXI_Star", 10}}) {
    t.push_back({name, static_cast<uint32_t>(id)});
  }
  eight("PXI_Trig");
  eight("SYNQ");
  t.push_back({"Scanner Advanced", 14});
  t.push_back({"Sync", 18});
  eight("TTL");
  t.push_back({"Voltmeter Complete", 15});
  return t;
}

// An inflated blob.
struct tContent {
  // Three words; the third is the number of terminals and drives the parsing.
  std::vector<uint32_t> header;
  std::vector<tTerminal> terminals;
  std::vector<uint32_t> graph;
};

// Reads a little-endian word at any offset, since names of varying length precede it. The last
// byte is widened first, because 0x80 or more shifted by 24 would not fit an int. The caller must
// ensure that at + 3 lies inside the vector.
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Inflates the blob independently with zlib and splits it into header, terminals and graph words,
// so the stored data is checked apart from what the route services make of it.
tContent inflateBlob(const std::vector<uint8_t>& blob, uint32_t sizeWord) {
  tContent content;
  EXPECT_GE(blob.size(), 2u);
  EXPECT_EQ(blob[0], 0x78);
  EXPECT_EQ(blob[1], 0xDA) << "level 9";
  // The 16 spare bytes let a slightly longer expansion finish, so the length check below can
  // report the mismatch.
  std::vector<uint8_t> bytes(sizeWord + 16);
  uLongf length = static_cast<uLongf>(bytes.size());
  EXPECT_EQ(uncompress(bytes.data(), &length, blob.data(), static_cast<uLong>(blob.size())), Z_OK);
  EXPECT_EQ(length, sizeWord) << "the size word is the expanded length";
  bytes.resize(length);
  size_t at = 0;
  for (int i = 0; i < 3; ++i, at += 4) content.header.push_back(wordAt(bytes, at));
  for (uint32_t i = 0; i < content.header[2]; ++i) {
    // A terminal is a 4-byte length, the name without a terminator and a 4-byte id. "None" takes 4
    // + 4 + 4 = 12 bytes.
    const uint32_t nameLength = wordAt(bytes, at);
    std::string name(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at + 4 + nameLength));
    content.terminals.push_back({name, wordAt(bytes, at + 4 + nameLength)});
    at += 8 + nameLength;
  }
  for (; at + 4 <= bytes.size(); at += 4) content.graph.push_back(wordAt(bytes, at));
  // One to three stray bytes at the end would leave at short of the size.
  EXPECT_EQ(at, bytes.size());
  return content;
}

class Topography : public ::testing::Test {
 protected:
  void SetUp() override { qxmru_test::reset(); }
  // Looks for leftover expansions before the reset, which could hide them.
  void TearDown() override {
    qxpalu_test::disarm();
    EXPECT_EQ(qxmru_test::liveExpansions(), 0) << "a test left a reference";
    qxmru_test::reset();
  }
};

// Derives the names of three classes from the V31x PXI list: change the prefix where needed, then
// drop what the class lacks. Each class is referenced once, and its recorded blob is inflated and
// compared with the expected names, ids and graph words.
TEST_F(Topography, EveryBlobInflatesToItsTerminalsAndGraphWords) {
  std::vector<std::string> pxiNames;
  for (const tTerminal& t : v31xPXITerminals()) pxiNames.push_back(t.name);
  // Keeps the order of the names. The prefix changes before the removal test, so with v22a set the
  // removed names must use V22AFPGA/. Both prefixes have 9 characters.
  auto without = [](std::vector<std::string> names, const std::set<std::string>& removed, bool v22a) {
    std::vector<std::string> kept;
    for (std::string& name : names) {
      if (v22a && name.rfind("V31AFPGA/", 0) == 0) name.replace(0, 9, "V22AFPGA/");
      if (removed.count(name) == 0) kept.push_back(name);
    }
    return kept;
  };
  // Includes both ends: range("SYNQ", 3, 7) gives the five names SYNQ3 to SYNQ7.
  auto range = [](const std::string& name, int first, int last) {
    std::set<std::string> names;
    for (int i = first; i <= last; ++i) names.insert(name + std::to_string(i));
    return names;
  };
  auto merged = [](std::initializer_list<std::set<std::string>> sets) {
    std::set<std::string> all;
    for (const auto& s : sets) all.insert(s.begin(), s.end());
    return all;
  };
  // Three single names and three ranges of five make 18, and 66 - 18 = 48 terminals remain.
  const std::set<std::string> pciRemoved = merged(
      {{"LBR_Trig0", "LBR_Trig1", "PXI_Star"}, range("PXI_Trig", 3, 7), range("SYNQ", 3, 7), range("TTL", 3, 7)});
  const std::set<std::string> v22aRemoved = {"V22AFPGA/LBRSyncInverter",  "V22AFPGA/LBRTrig0", "V22AFPGA/LBRTrig1",
                                             "V22AFPGA/LBRTrig1Inverted", "LBR_Trig0",         "LBR_Trig1"};
  // The six names of v22aRemoved, PXI_Star and three ranges of eight make 31, so 35 remain. Only
  // the plain SYNQ names go; V22AFPGA/SYNQ0 to V22AFPGA/SYNQ7 stay.
  const std::set<std::string> noSYNQRemoved =
      merged({v22aRemoved, {"PXI_Star"}, range("PXI_Trig", 0, 7), range("SYNQ", 0, 7), range("TTL", 0, 7)});

  struct tCase {
    const char* className;
    uint32_t count;
    std::vector<std::string> names;
    uint32_t firstGraphWord;
    // Ids cannot be derived like the names, since they differ between classes: External is 11 for
    // kV31xPXI, 9 for kV31xPCI and 2 for kV22ANoSYNQ.
    std::vector<tTerminal> spotChecks;
  };
  const tCase cases[] = {
      {kV31xPXI, 66, pxiNames, 31, {}},
      {kV31xPCI,
       48,
       without(pxiNames, pciRemoved, false),
       31,
       {{"External", 9},
        {"V31AFPGA/AuxSlot0Sel", 9},
        {"V31AFPGA/SYNQ3", 14},
        {"V31AFPGA/SYNQ7", 18},
        {"V31AFPGA/PXI_STAR", 19},
        {"Aux_Trig1", 5},
        {"PXI_Trig2", 4},
        {"V31AFPGA/LBRTrig1Inverted", 30}}},
      {kV22APXI,
       60,
       without(pxiNames, v22aRemoved, true),
       27,
       {{"ExternalVMC", 15}, {"V22AFPGA/AUXInLine", 25}, {"None", 17}, {"External", 11}, {"PXI_Star", 10}}},
      {kV22ANoSYNQ,
       35,
       without(pxiNames, noSYNQRemoved, true),
       27,
       {{"None", 8},
        {"V22AFPGA/None", 8},
        {"External", 2},
        {"V22AFPGA/SYNQ0", 11},
        {"V22AFPGA/SYNQ7", 18},
        {"V22AFPGA/PXI_STAR", 19},
        {"V22AFPGA/AUXInLineInverted", 26},
        {"kMRUPlaceHolder", 1}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.className);
    qxmru_test::reset();
    iReferenceCountingTopography* topography = create(c.className);
    ASSERT_NE(topography, nullptr);
    int32_t status = 0;
    topography->addReference(status);
    ASSERT_EQ(status, 0);
    const std::vector<qxmru_test::tDecompression> calls = qxmru_test::decompressions();
    ASSERT_EQ(calls.size(), 1u);
    const qxmru_test::tDecompression& call = calls[0];
    EXPECT_EQ(call.version, 0x01004012u);
    EXPECT_EQ(call.terminalSetIDs, (std::vector<uint32_t>{0, 0x756B776E, 0x756B776E}));
    EXPECT_EQ(call.terminalSetNames, std::vector<std::string>(3, "MRUThisIsNotATerminalSet"));

    const tContent content = inflateBlob(call.blob, call.sizeWord);
    EXPECT_EQ(content.header, (std::vector<uint32_t>{1, 0, c.count}));
    ASSERT_EQ(content.terminals.size(), c.count);
    std::vector<std::string> names;
    for (const tTerminal& t : content.terminals) names.push_back(t.name);
    EXPECT_EQ(names, c.names);
    if (c.className == kV31xPXI) {
      EXPECT_EQ(content.terminals, v31xPXITerminals());
    }
    for (const tTerminal& expected : c.spotChecks) {
      EXPECT_NE(std::find(content.terminals.begin(), content.terminals.end(), expected), content.terminals.end())
          << expected;
    }
    // Two words remain in each blob; the first is 31 for the V31x classes and 27 for the V22A
    // ones.
    EXPECT_EQ(content.graph, (std::vector<uint32_t>{c.firstGraphWord, 102}));

    // What the route services made of it.
    const nQXMRU210::tTopographyInformation* information = topography->getTopographyInformation();
    ASSERT_NE(information, nullptr);
    EXPECT_EQ(information->getTerminalCount(), c.count);
    topography->releaseReference(status);
    EXPECT_EQ(topography->getTopographyInformation(), nullptr);
    destroy(topography);
  }
}

// Takes 11 references through one object, drops 10 through a second and the last through a clone,
// so the count must belong to the class and not to the object. Cloning adds no reference, or the
// eleventh release would not clean up.
TEST_F(Topography, OneExpansionServesEveryReferenceUntilTheLast) {
  iReferenceCountingTopography* first = create(kV31xPXI);
  ASSERT_NE(first, nullptr);
  int32_t status = 0;
  for (int i = 0; i < 11; ++i) first->addReference(status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(qxmru_test::decompressions().size(), 1u);

  // Another object, and a clone, see the same expansion.
  iReferenceCountingTopography* second = create(kV31xPXI);
  nQXORB100::iCloneable* clone = first->clone(status);
  ASSERT_NE(clone, nullptr);
  // This is the object behind clone seen through another interface, so it is destroyed only once,
  // through clone.
  auto* cloned = static_cast<iReferenceCountingTopography*>(
      clone->___ORBGetTObject()->___CPPKRLDynamicCast(&iReferenceCountingTopography::___classID));
  ASSERT_NE(cloned, nullptr);
  EXPECT_NE(cloned, first);
  EXPECT_EQ(second->getTopographyInformation(), first->getTopographyInformation());
  EXPECT_EQ(cloned->getTopographyInformation(), first->getTopographyInformation());
  int32_t classStatus = 0;
  EXPECT_STREQ(clone->___ORBGetTObject()->getClass(classStatus).getName(), kV31xPXI);

  for (int i = 0; i < 10; ++i) second->releaseReference(status);
  EXPECT_TRUE(qxmru_test::cleanups().empty());
  EXPECT_EQ(qxmru_test::decompressions().size(), 1u);
  cloned->releaseReference(status);
  ASSERT_EQ(status, 0);
  const std::vector<qxmru_test::tCleanup> cleanups = qxmru_test::cleanups();
  ASSERT_EQ(cleanups.size(), 1u);
  // The cleanup must receive the same information and handle that the expansion produced.
  EXPECT_EQ(cleanups[0].information, qxmru_test::decompressions()[0].information);
  EXPECT_EQ(cleanups[0].handle, qxmru_test::decompressions()[0].handle);
  EXPECT_EQ(first->getTopographyInformation(), nullptr);

  // An extra release does nothing; the next reference expands anew.
  first->releaseReference(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(qxmru_test::cleanups().size(), 1u);
  first->addReference(status);
  EXPECT_EQ(qxmru_test::decompressions().size(), 2u);
  first->releaseReference(status);
  EXPECT_EQ(qxmru_test::cleanups().size(), 2u);
  destroy(first);
  destroy(second);
  destroy(clone);
}

// Each class has its own count and expansion. The last release of one must leave the other's
// information alive, and the two references on the first class need two releases.
TEST_F(Topography, ClassesExpandOnlyTheirOwnBlob) {
  iReferenceCountingTopography* pxi = create(kV31xPXI);
  iReferenceCountingTopography* noSYNQ = create(kV22ANoSYNQ);
  int32_t status = 0;
  pxi->addReference(status);
  pxi->addReference(status);
  EXPECT_EQ(noSYNQ->getTopographyInformation(), nullptr);
  noSYNQ->addReference(status);
  const std::vector<qxmru_test::tDecompression> calls = qxmru_test::decompressions();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].blobAddress, calls[1].blobAddress);
  EXPECT_EQ(noSYNQ->getTopographyInformation()->getTerminalCount(), 35u);
  EXPECT_EQ(pxi->getTopographyInformation()->getTerminalCount(), 66u);
  noSYNQ->releaseReference(status);
  EXPECT_NE(pxi->getTopographyInformation(), nullptr);
  pxi->releaseReference(status);
  pxi->releaseReference(status);
  EXPECT_EQ(status, 0);
  destroy(pxi);
  destroy(noSYNQ);
}

// A negative status on entry makes both calls return without waiting on the lock. A positive one
// is a warning: the work is done and the value is kept.
TEST_F(Topography, AnErrorStatusNeitherLocksNorCounts) {
  iReferenceCountingTopography* topography = create(kV31xPCI);
  const uint64_t waits = qxpalu_test::syncCounters().waits;
  int32_t status = -9;
  topography->addReference(status);
  topography->releaseReference(status);
  EXPECT_EQ(status, -9);
  EXPECT_EQ(qxpalu_test::syncCounters().waits, waits);
  EXPECT_TRUE(qxmru_test::decompressions().empty());

  // A warning passes; the count was still 0, so this reference expands.
  status = 17;
  topography->addReference(status);
  EXPECT_EQ(status, 17);
  // Had the call with -9 been counted, this would be a second reference and would expand nothing.
  EXPECT_EQ(qxmru_test::decompressions().size(), 1u);
  topography->releaseReference(status);
  EXPECT_EQ(qxmru_test::cleanups().size(), 1u);
  destroy(topography);
}

// Fails first the decompression and then the lock wait, and shows that neither leaves a reference
// behind. Each failure is used up by one call, so the later addReference() succeeds without
// clearing it.
TEST_F(Topography, AFailedExpansionOrLockWaitCountsNothingAndTheNextReferenceRetries) {
  iReferenceCountingTopography* topography = create(kV22APXI);
  int32_t status = 0;
  qxmru_test::failDecompress(-1111);
  topography->addReference(status);
  EXPECT_EQ(status, -1111);
  EXPECT_EQ(topography->getTopographyInformation(), nullptr);

  qxpalu_test::failSyncWait(-4321);
  status = 0;
  topography->addReference(status);
  EXPECT_EQ(status, -4321);
  EXPECT_EQ(qxmru_test::decompressions().size(), 1u) << "a failed wait expands nothing";

  // Nothing is held: a release does nothing.
  status = 0;
  topography->releaseReference(status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(qxmru_test::cleanups().empty());

  topography->addReference(status);
  ASSERT_EQ(status, 0);
  // The failed attempt is on record as well as this one. Only this one is cleaned up later, as the
  // failed one left nothing to give back.
  EXPECT_EQ(qxmru_test::decompressions().size(), 2u);
  EXPECT_NE(topography->getTopographyInformation(), nullptr);
  topography->releaseReference(status);
  EXPECT_EQ(qxmru_test::cleanups().size(), 1u);
  // The lock was given back every time it was taken.
  status = 0;
  topography->addReference(status);
  topography->releaseReference(status);
  EXPECT_EQ(status, 0);
  destroy(topography);
}

// Runs four threads on each of two classes, each thread with its own object, so they compete for
// the shared count. How often a blob is expanded depends on the interleaving, so the test only
// asks for at least one expansion per class and as many cleanups as expansions.
TEST_F(Topography, ThreadsSharingAClassEndWithEveryExpansionHandedBack) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      iReferenceCountingTopography* topography = create(t % 2 == 0 ? kV31xPXI : kV22ANoSYNQ);
      const uint32_t count = t % 2 == 0 ? 66 : 35;
      for (int i = 0; i < kRounds; ++i) {
        int32_t status = 0;
        topography->addReference(status);
        // While this thread holds a reference the information must stay, whatever the other
        // threads release.
        const nQXMRU210::tTopographyInformation* information = topography->getTopographyInformation();
        if (status != 0 || information == nullptr || information->getTerminalCount() != count) failures.fetch_add(1);
        topography->releaseReference(status);
        if (status != 0) failures.fetch_add(1);
      }
      destroy(topography);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(qxmru_test::decompressions().size(), qxmru_test::cleanups().size());
  EXPECT_GE(qxmru_test::decompressions().size(), 2u);
}

// Makes allocations inside clone() fail. The result is null exactly when the status is negative,
// so the caller never gets an object together with an error, or null without one.
TEST_F(Topography, CloneAllocationFailuresGiveNullAndTheAllocatorsCode) {
  iReferenceCountingTopography* topography = create(kV31xPCI);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        int32_t status = 0;
        fail.arm();
        nQXORB100::iCloneable* clone = topography->clone(status);
        fail.disarm();
        EXPECT_EQ(clone == nullptr, status < 0);
        destroy(clone);
        return status;
      },
      {-52000});
  int32_t failed = -3;
  // An error already in the status also gives null, with no allocation failure armed.
  EXPECT_EQ(topography->clone(failed), nullptr);
  destroy(topography);
}

// Checks what create() and destroy() rest on: lookup by name, the class name an object reports,
// the casts by id and deletion through the class.
TEST_F(Topography, TheFourClassesAreRegisteredAndCastAsTopographies) {
  for (const char* name : {kV31xPXI, kV31xPCI, kV22APXI, kV22ANoSYNQ}) {
    SCOPED_TRACE(name);
    int32_t status = 0;
    nQXORB100::tObject* object = nQXORB100::tClass::forName(name, status).newInstance(status);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->getClass(status).getName(), name);
    for (nQXORB100::tClassID id : {&iReferenceCountingTopography::___classID, &nQXMRU210::iTopography::___classID,
                                   &nQXORB100::iCloneable::___classID, &nQXORB100::iExternalizable::___classID,
                                   &nQXORB100::tObject::___classID}) {
      EXPECT_NE(object->___CPPKRLDynamicCast(id), nullptr);
    }
    // The combined interface is not answered by the cast, although iCloneable and iExternalizable
    // each are.
    EXPECT_EQ(object->___CPPKRLDynamicCast(&nQXORB100::iCloneableExternalizable::___classID), nullptr);
    object->getClass(status).deleteInstance(object, status);
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
