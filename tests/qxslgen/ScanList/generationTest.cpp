// Generation rules of the scan list that the list-structure table does not
// show: shared auto-zero slots, copies of the first sample, loops, refused
// inputs and the failures of generate.
#include <gtest/gtest.h>

#include <vector>

#include "ScanListEntry/tAttribute.h"
#include "allocationSweep.h"
#include "goldenCases.h"
#include "slgenTest.h"

namespace {

using namespace slgenTest;

// Refuses each allocation of `generate` in turn and collects the recorded
// (code, line) pairs; every run must fail with a code and leak nothing.
tFailureLog generateFailures(int32_t deviceId, const tMeasurementSpec& measurement,
                             const tAcquisitionSpec& acquisition) {
  tFailureLog seen;
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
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
      {kAllocatorCode, kGeneratorMemoryFull});
  return seen;
}

// Kept as designed although it looks wrong: the engine never reaches it.
TEST(Generation, OncePerScanAndOncePerAcquisitionOnOneCombinationShareASlot) {
  // Both shared entries take slot c + 2n (n = 170 combinations).
  tGenerator g(kPXIV31A);
  tMeasurementSpec first;
  first.autoZero = kAZOOTypeOncePerAcq;  // kEntryAutoZeroOncePerAcq: slot o = c + 2n
  tMeasurementSpec second;
  second.autoZero = kAZOOTypeOncePerScan;  // kEntryAutoZeroOncePerRecord: slot o + m = c + n + n
  g.add(first);
  g.add(second);
  g.generate(tAcquisitionSpec{});
  ASSERT_EQ(g.status.code, 0);
  EXPECT_EQ(typesOf(g.entries(kAcq)), (std::vector<int32_t>{AZ}));
  EXPECT_EQ(typesOf(g.entries(kRecord)), (std::vector<int32_t>{M}));
  EXPECT_EQ(typesOf(g.entries(kMeasure)), (std::vector<int32_t>{M}));  // no auto zero of its own
}

// Kept as designed although it looks wrong: the engine never reaches it.
TEST(Generation, TheFirstSampleJumpLandsEarlyWhenALaterAutoZeroFollowsTheCopies) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec first;
  first.autoZero = kAZOOTypeOncePerAcq;
  tMeasurementSpec second = first;
  second.range = 3;  // another combination: its own shared entry
  g.add(first);
  g.add(second);
  tAcquisitionSpec a;
  a.firstSampleSA = 1;
  g.generate(a);
  ASSERT_EQ(g.status.code, 0);
  EXPECT_EQ(typesOf(g.entries(kAcq)), (std::vector<int32_t>{WFT, AZ, M, AZ}));
  iScanListEntry* copy = g.entries(kAcq)[2];
  ASSERT_EQ(i32(copy, kSLEJump), 1);
  const int32_t target = 2 + 1 + i32(copy, kSLEJumpPtr);
  const int32_t firstPerSample = static_cast<int32_t>(g.entries(kAcq).size() + g.entries(kRecord).size());
  EXPECT_EQ(target, firstPerSample - 1);  // the per-record measurement, not the per-sample list
}

// Kept as designed although it looks wrong: the engine never reaches it.
TEST(Generation, TheInterleaveLoopWithThreeADCEntriesReturnsToADCMeasure) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.range = 5;  // DC volts 100 V: ADC calibration adds the wait entry
  s.adcCal = 1;
  s.autoZero = kAZOOTypeOncePerMeasurement;
  s.interleaveCount = 4;
  g.add(s);
  g.generate(tAcquisitionSpec{});
  ASSERT_EQ(g.status.code, 0);
  const std::vector<int32_t> types = typesOf(g.entries(kRecord));
  EXPECT_EQ(types,
            (std::vector<int32_t>{CA, ADCAZ, ADCM, ADCW, AZ, M, ADCAZ, ADCM, ADCW, AZ, M, ADCAZ, ADCM, ADCW, AZ, M}));
  const size_t loop = 10;
  ASSERT_EQ(i32(g.entries(kRecord)[loop], kSLEJump), 1);
  EXPECT_EQ(i32(g.entries(kRecord)[loop], kSLEJumpPtr), -4);
  EXPECT_EQ(types[loop + 1 - 4], ADCM);
}

// Kept as designed although it looks wrong: the engine never reaches it.
TEST(Generation, TheSampleLoopOverwritesTheRepeatOfARepeatingMeasurement) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.repeat = 3;
  g.add(s);
  g.generate(tAcquisitionSpec{1, 5});
  ASSERT_EQ(g.status.code, 0);
  iScanListEntry* first = g.entries(kRecord)[0];
  EXPECT_EQ(i32(first, kSLERepeat), 2);
  EXPECT_EQ(i32(first, kSLEJumpPtr), -1);
  iScanListEntry* later = g.entries(kMeasure)[0];
  EXPECT_EQ(i32(later, kSLERepeat), 3);  // samples - 2, the measurement's own 2 is gone
  EXPECT_EQ(i32(later, kSLEJumpPtr), -1);
}

TEST(Generation, InterleavingAMeasurementWhoseSharedAutoZeroExistsKeepsItsADCCalibration) {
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

TEST(Generation, GeneratingWithoutAMeasurementRecordsAndBuildsNothing) {
  tGenerator g(kPXIV31A);
  fill(*g.acquisition, tAcquisitionSpec{}, g.status);
  g.list->setInputs(g.infos, g.acquisition, g.status);
  ASSERT_EQ(g.status.code, 0);
  g.list->generate(g.status);
  EXPECT_EQ(g.status.code, kGeneratorOutOfRange);
  EXPECT_STREQ(g.status.getFile(), "qxslgen/source/ScanList/tScanList");
  for (int32_t l = 0; l < 4; ++l) EXPECT_TRUE(g.entries(l).empty());
  EXPECT_EQ(g.scanList().generationState(), tGenerationState::kInputsOnly);
  tStatus2 clean;
  EXPECT_EQ(g.list->getI32(kSLNumScanListElements, clean), 0);
}

TEST(Generation, ScanListIdsOutsideTheirSpaceReadZero) {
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

TEST(Generation, ASharedAutoZeroSlotOutsideTheTableIsRefused) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.autoZero = kAZOOTypeOncePerScan;
  g.add(s);
  fill(*g.acquisition, tAcquisitionSpec{}, g.status);
  g.list->setInputs(g.infos, g.acquisition, g.status);
  g.list->setI32(kSLMaxValidCombinations, 5000, g.status);  // slot o + m past 999
  g.list->generate(g.status);
  EXPECT_EQ(g.status.code, kGeneratorOutOfRange);
  EXPECT_TRUE(g.entries(kRecord).empty());
}

TEST(Generation, AMirrorWithoutAnAcquisitionCloneReadsZero) {
  tGenerator g(kPXIV31A);
  tListI32Attribute mirror(g.list, kSAITriggerCount);
  mirror.setI32(7, g.status);
  mirror.calculate(g.status);
  EXPECT_EQ(mirror.getI32(g.status), 0);
  // A null acquisition input is refused and leaves no clone.
  g.add(tMeasurementSpec{});
  g.list->setInputs(g.infos, nullptr, g.status);
  EXPECT_EQ(g.status.code, kGeneratorOutOfRange);
  tStatus2 clean;
  EXPECT_EQ(g.list->getScanAcqInfo(clean), nullptr);
}

TEST(Generation, SetInputsNeverLosesAMeasurementSilently) {
  tGenerator g(kPXIV31A);
  for (int k = 0; k < 3; ++k) g.add(tMeasurementSpec{});
  fill(*g.acquisition, tAcquisitionSpec{}, g.status);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        iScanList* list = g.factory->createScanList(status);
        fail.arm();
        list->setInputs(g.infos, g.acquisition, status);
        fail.disarm();
        tStatus2 clean;
        if (status.code == 0) {
          EXPECT_EQ(list->getI32(kSLSourceChanSize, clean), 3);
        }
        g.factory->destroyScanList(list, clean);
        return status.code;
      },
      {kAllocatorCode, kGeneratorMemoryFull});
}

// A list that was written once, then fed again with each allocation of the
// inputs' copy and of the generation refused in turn (one, or every one from
// it on): the failure keeps nothing half made beside the old counts, and the
// same inputs give the golden words once memory is back.
TEST(Generation, AFailedRegenerationKeepsNothingHalfMadeAndTheNextOneComesOutWhole) {
  tGenerator g(kPXIV31A);
  g.add(goldenV31AMeasurement());
  g.generate(goldenV31AAcquisition());
  ASSERT_EQ(g.write(), goldenV31AWords());
  ASSERT_EQ(g.status.code, 0);
  for (const bool andLater : {false, true}) {
    const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          tStatus2 status;
          fail.arm();
          g.list->setInputs(g.infos, g.acquisition, status);
          g.list->generate(status);
          fail.disarm();
          const int32_t code = status.code;
          tStatus2 clean;
          if (code != 0) {
            const tGenerationState state = g.scanList().generationState();
            const bool withoutInputs = state == tGenerationState::kEmpty;
            EXPECT_TRUE(withoutInputs || state == tGenerationState::kInputsOnly) << fail.nth();
            for (int32_t l = 0; l < 4; ++l) EXPECT_TRUE(g.entries(l).empty()) << fail.nth() << ", list " << l;
            EXPECT_EQ(g.list->getI32(kSLNumScanListElements, clean), 0) << fail.nth();
            EXPECT_EQ(g.list->getF64(kSLFirstMeasurementPeriod, clean), 0.0) << fail.nth();
            if (withoutInputs) {
              EXPECT_EQ(g.list->getI32(kSLSourceChanSize, clean), 0) << fail.nth();
              EXPECT_EQ(g.list->getScanAcqInfo(clean), nullptr) << fail.nth();
            }
          }
          g.list->setInputs(g.infos, g.acquisition, clean);
          g.list->generate(clean);
          const int32_t n = g.list->getI32(kSLNumScanListElements, clean);
          std::vector<uint16_t> words(n > 0 ? static_cast<size_t>(n) : 0u, 0);
          g.list->writeHWScanList(words.data(), n, clean);
          EXPECT_EQ(clean.code, 0) << fail.nth();
          EXPECT_EQ(words, goldenV31AWords()) << fail.nth();
          return code;
        },
        {kAllocatorCode, kGeneratorMemoryFull}, andLater);
    EXPECT_GT(result.failedRuns, 100u);
  }
}

TEST(Generation, AFirstSampleCopyThatCannotBeMadeStopsGeneration) {
  tMeasurementSpec s;
  s.autoZero = kAZOOTypeOncePerAcq;  // shared entry in the acquisition list behind a wait for trigger
  tAcquisitionSpec a;
  a.firstSampleSA = 1;
  const auto seen = generateFailures(kPXIV31A, s, a);
  EXPECT_TRUE(seen.has(kGeneratorMemoryFull, 197));
}

TEST(Generation, AWaitForStartCopyThatCannotBeMadeStopsGeneration) {
  tMeasurementSpec s;
  s.range = 3, s.inputZ = 3;
  const auto seen = generateFailures(kPXIV22A, s, tAcquisitionSpec{});
  EXPECT_TRUE(seen.has(kGeneratorMemoryFull, 426));
}

}  // namespace
