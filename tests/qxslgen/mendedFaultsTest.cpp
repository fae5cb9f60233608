// Faults of the generator's design that are mended: each test names the
// sound behaviour.
#include <gtest/gtest.h>

#include <utility>

#include "MeasurementInfo/tMeasurementInfo.h"
#include "ScanListEntry/entryAttributes.h"
#include "allocationSweep.h"
#include "entryFixture.h"
#include "qxdmmcaps/lookups.h"
#include "qxpalu/testing.h"

namespace {

using namespace slgenTest;

// Expected when a copy or an array entry cannot be made; the sweeps below accept it beside
// kAllocatorCode.
constexpr int32_t kMemoryFull = -50352;
constexpr int32_t kOutOfRange = -50150;

// The (code, line) pairs that runs of a sweep recorded. It never allocates, so
// it does not count as a leak of the run that adds to it.
class tFailureLog {
 public:
  // Keeps each pair once, so repeated failures at one place take one slot. When all 64 slots are
  // used, further new pairs are dropped and has() will not find them.
  void add(const tStatus2& status) {
    const std::pair<int32_t, int32_t> p{status.code, status.getLine()};
    for (size_t k = 0; k < _count; ++k)
      if (_pairs[k] == p) return;
    if (_count < kCapacity) _pairs[_count++] = p;
  }
  // Looks only at the first _count slots; those behind them hold no recorded pair.
  bool has(int32_t code, int32_t line) const {
    for (size_t k = 0; k < _count; ++k)
      if (_pairs[k] == std::pair<int32_t, int32_t>{code, line}) return true;
    return false;
  }

 private:
  static constexpr size_t kCapacity = 64;
  std::pair<int32_t, int32_t> _pairs[kCapacity];
  size_t _count = 0;
};

// The two measurements share one auto zero entry and differ in resolution, 6.5 against 5.5 digits.
// The record list must therefore hold a single AZ, and its final resolution of 5.5 shows that it
// follows the second measurement.
TEST(MendedFaults, InterleavingAMeasurementWhoseSharedAutoZeroExistsKeepsItsADCCalibration) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec first;
  first.autoZero = kAZOOTypeOncePerScan;  // shared entry in the record list
  first.resolution = 6.5;
  tMeasurementSpec second = first;
  second.resolution = 5.5;
  second.interleaveCount = 3;
  second.adcCal = 1;
  g.add(first);
  g.add(second);
  g.generate(tAcquisitionSpec{});
  ASSERT_EQ(g.status.code, 0);
  EXPECT_EQ(typesOf(g.entries(kRecord)), (std::vector<int32_t>{AZ, M}));
  // Built as with an interleave count of 1: the ADC entries, then the measurement.
  EXPECT_EQ(typesOf(g.entries(kMeasure)), (std::vector<int32_t>{ADCAZ, ADCM, M}));
  EXPECT_EQ(f64(g.entries(kRecord)[0], kSLEResolution), 5.5);
}

// setInputs accepts the empty array with code 0; it is generate that refuses. The state stays at
// 1, where a complete generation reaches 3, and all four entry lists stay empty.
TEST(MendedFaults, GeneratingWithoutAMeasurementRecordsAndBuildsNothing) {
  tGenerator g(kPXIV31A);
  fill(*g.acquisition, tAcquisitionSpec{}, g.status);
  g.list->setInputs(g.infos, g.acquisition, g.status);
  ASSERT_EQ(g.status.code, 0);
  g.list->generate(g.status);
  EXPECT_EQ(g.status.code, kOutOfRange);
  EXPECT_STREQ(g.status.getFile(), "qxslgen/source/ScanList/tScanList");
  for (int32_t l = 0; l < 4; ++l) EXPECT_TRUE(g.entries(l).empty());
  EXPECT_EQ(g.scanList().generationState(), 1);
  tStatus2 clean;
  // Read with a fresh status, as g.status already carries the refusal.
  EXPECT_EQ(g.list->getI32(kSLNumScanListElements, clean), 0);
}

// Writes to an id outside the space are dropped and reads give zero, both without an error: the
// status is still 0 at the end. The three valid ids read afterwards show that the stray writes of
// 5 did not land in a neighbouring attribute.
TEST(MendedFaults, ScanListIdsOutsideTheirSpaceReadZero) {
  tGenerator g(kPXIV31A);
  for (int32_t id : {0, -1, 22, 100}) {
    g.list->setI32(id, 5, g.status);
    g.list->setF64(id, 5.0, g.status);
    EXPECT_EQ(g.list->getI32(id, g.status), 0) << id;
    EXPECT_EQ(g.list->getF64(id, g.status), 0.0) << id;
  }
  EXPECT_EQ(g.list->getI32(kSLVersion, g.status), 340836352);
  EXPECT_EQ(g.list->getI32(kSLMaxValidCombinations, g.status), 170);
  EXPECT_EQ(g.list->getF64(kSLTimeDefault, g.status), -1.0);
  EXPECT_EQ(g.status.code, 0);
}

TEST(MendedFaults, ASharedAutoZeroSlotOutsideTheTableIsRefused) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.autoZero = kAZOOTypeOncePerScan;
  g.add(s);
  fill(*g.acquisition, tAcquisitionSpec{}, g.status);
  g.list->setInputs(g.infos, g.acquisition, g.status);
  // Set after setInputs and before generate, so that generate works with the 5000 instead of the
  // default 170.
  g.list->setI32(kSLMaxValidCombinations, 5000, g.status);  // slot o + m past 999
  g.list->generate(g.status);
  EXPECT_EQ(g.status.code, kOutOfRange);
  EXPECT_TRUE(g.entries(kRecord).empty());
}

// Most cases put just one of mode, range and input impedance past the model's limit, for example
// range 15 or impedance 4 on the V31A, so each bound is tested by itself. The 0x7FFFFFFF triple
// would overflow a row index computed before the bounds are checked.
TEST(MendedFaults, TriplesOutsideTheModelsPlanesHaveNoRow) {
  const struct {
    int32_t deviceId, mode, range, inputZ;
  } cases[] = {
      {kPXIV31A, 43, 0, 0}, {kPXIV31A, 0, 15, 0},
      {kPXIV31A, 0, 4, 4},  {kPXIV31A, -1, -1, -1},
      {kPXIV22A, 8, 0, 0},  {kPXIV22A, 0, 16, 0},
      {kPXIV22A, 0, 3, 5},  {kPXIV31C, 51, 0, 0},
      {kPXIV31B, 0, 20, 0}, {kPXIV31A, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (const auto& c : cases) {
    tMeasurementSpec s;
    s.mode = c.mode, s.range = c.range, s.inputZ = c.inputZ;
    tEntryFixture f(c.deviceId, s);
    // The coefficient offset is a calculated attribute, so it must be worked out before it is
    // read. A triple with a row gives that row, as (0, 4, 2) gives 5 on the V31A; -1 stands for
    // none.
    f.calculateAll();
    EXPECT_EQ(f.get(kSLECoeffOffset), -1) << c.mode << " " << c.range << " " << c.inputZ;
  }
}

TEST(MendedFaults, AMeasurementInfoCopyWithoutItsValuesIsNoClone) {
  tStatus2 setup;
  iScanListGenFactory* factory = createScanListGenFactory(kPXIV31A, setup);
  // Made outside the sweep, so only the allocations of clone are refused and counted.
  iMeasurementInfo* info = factory->createMeasurementInfo(setup);
  tFailureLog seen;
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        fail.arm();
        iMeasurementInfo* copy = info->clone(status);
        fail.disarm();
        if (status.code != 0) {
          EXPECT_EQ(copy, nullptr);
          seen.add(status);
        }
        delete copy;
        return status.code;
      },
      {kAllocatorCode, kMemoryFull});
  // The second number is the source line stored in the status. It tells this check apart from
  // others with the same code, and must be updated when code above that line in the generator
  // moves.
  EXPECT_TRUE(seen.has(kMemoryFull, 190)) << "an incomplete copy is reported";
  tStatus2 clean;
  factory->destroyMeasurementInfo(info, clean);
  destroyScanListGenFactory(factory, clean);
}

TEST(MendedFaults, AnInfoWithoutItsArraysReadsZero) {
  tStatus2 status;
  // Refuses the first allocation after this call, which hits the info while it is being
  // constructed. The object still exists afterwards, so its accessors must cope with the absent
  // arrays: the write of 3 is dropped and the reads give zero.
  qxpalu_test::failAllocation(1);
  tMeasurementInfoV31A info(nQXDMMCAPS000::findDMMCaps(kPXIV31A), status);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, kAllocatorCode);
  EXPECT_FALSE(info.complete());
  tStatus2 clean;
  info.setI32(kMIMode, 3, clean);
  EXPECT_EQ(info.getI32(kMIMode, clean), 0);
  EXPECT_EQ(info.getF64(kMIResolution, clean), 0.0);
}

TEST(MendedFaults, AMirrorWithoutAnAcquisitionCloneReadsZero) {
  tGenerator g(kPXIV31A);
  // Made before any setInputs, so the list has no acquisition clone to mirror. Both the stored 7
  // and the calculation must leave the value at zero.
  tListI32Attribute mirror(g.list, kSAITriggerCount);
  mirror.setI32(7, g.status);
  mirror.calculate(g.status);
  EXPECT_EQ(mirror.getI32(g.status), 0);
  // A null acquisition input is refused and leaves no clone.
  g.add(tMeasurementSpec{});
  // A measurement has been added, so the null acquisition is the only thing wrong with these
  // inputs.
  g.list->setInputs(g.infos, nullptr, g.status);
  EXPECT_EQ(g.status.code, kOutOfRange);
  tStatus2 clean;
  EXPECT_EQ(g.list->getScanAcqInfo(clean), nullptr);
}

TEST(MendedFaults, AnEntryCopyThatIsNotCompleteIsDeletedAndNoClone) {
  tEntryFixture f(kPXIV31A);
  f.calculateAll();
  bool incompleteSeen = false;
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        fail.arm();
        iScanListEntry* copy = f.entry->clone(status);
        fail.disarm();
        // Asks the fail point and not the status, because a refusal inside the copy can end with
        // code 0. The null pointer is then the only sign of failure that a caller of clone gets.
        if (fail.refused()) {
          EXPECT_EQ(copy, nullptr);
          // A refused attribute or hardware entry leaves the caller's status clean.
          incompleteSeen = incompleteSeen || status.code == 0;
        }
        delete copy;
        return status.code;
      },
      {kAllocatorCode});
  // Proves that the sweep reached the case of a null copy with a clean status at least once;
  // without it the test could pass on allocator codes alone.
  EXPECT_TRUE(incompleteSeen);
}

// Refuses each allocation of `generate` in turn and collects the recorded
// (code, line) pairs; every run must fail with a code and leak nothing.
tFailureLog generateFailures(int32_t deviceId, const tMeasurementSpec& measurement,
                             const tAcquisitionSpec& acquisition) {
  tFailureLog seen;
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        // Each run builds a new generator and sets its inputs unarmed, so the refusals fall only
        // on generate and no run sees entries left by an earlier one.
        tGenerator g(deviceId);
        g.add(measurement);
        fill(*g.acquisition, acquisition, g.status);
        g.list->setInputs(g.infos, g.acquisition, g.status);
        fail.arm();
        g.list->generate(g.status);
        fail.disarm();
        if (g.status.code != 0) seen.add(g.status);
        return g.status.code;
      },
      {kAllocatorCode, kMemoryFull});
  return seen;
}

TEST(MendedFaults, AFirstSampleCopyThatCannotBeMadeStopsGeneration) {
  tMeasurementSpec s;
  s.autoZero = kAZOOTypeOncePerAcq;  // shared entry in the acquisition list behind a wait for trigger
  tAcquisitionSpec a;
  a.firstSampleSA = 1;
  const auto seen = generateFailures(kPXIV31A, s, a);
  // At least one refusal must surface at this very place. The settings above are needed to get
  // there: the shared auto zero and the first sample option make generation copy an entry.
  EXPECT_TRUE(seen.has(kMemoryFull, 197));
}

TEST(MendedFaults, AWaitForStartCopyThatCannotBeMadeStopsGeneration) {
  tMeasurementSpec s;
  // Range 3 and impedance 3 form a triple that has a row on the V22A, the same as in the golden
  // list.
  s.range = 3, s.inputZ = 3;
  const auto seen = generateFailures(kPXIV22A, s, tAcquisitionSpec{});
  EXPECT_TRUE(seen.has(kMemoryFull, 426));
}

TEST(MendedFaults, SetInputsNeverLosesAMeasurementSilently) {
  tGenerator g(kPXIV31A);
  for (int k = 0; k < 3; ++k) g.add(tMeasurementSpec{});
  fill(*g.acquisition, tAcquisitionSpec{}, g.status);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        // The sources are shared by all runs, but the list is new and made before arming, so every
        // run starts without earlier inputs.
        iScanList* list = g.factory->createScanList(status);
        fail.arm();
        list->setInputs(g.infos, g.acquisition, status);
        fail.disarm();
        tStatus2 clean;
        if (status.code == 0) {
          // Code 0 is allowed only if all three measurements arrived; a list holding two with no
          // error fails here.
          EXPECT_EQ(list->getI32(kSLSourceChanSize, clean), 3);
        }
        g.factory->destroyScanList(list, clean);
        return status.code;
      },
      {kAllocatorCode, kMemoryFull});
}

}  // namespace
