// Refusing each allocation in turn through the whole road of a scan list:
// every run either fails with a negative code or yields exactly the golden
// words, and leaves no block behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "allocationSweep.h"
#include "goldenCases.h"

namespace {

using namespace slgenTest;

// Factory, infos, setInputs, generate and writeHWScanList with the refusal
// armed; the caller's own bookkeeping and the clean-up run unarmed.
int32_t runRoad(qxtest::tFailPoint& fail, int32_t deviceId, const tMeasurementSpec& measurement,
                const tAcquisitionSpec& acquisitionSpec, const std::vector<uint16_t>& golden) {
  tStatus2 status;
  // The buffer is allocated before the refusal is armed, so it is not among the counted
  // allocations. It has the golden length and starts at zero, so words that were never written
  // differ from any non-zero golden word.
  std::vector<uint16_t> words(golden.size(), 0);
  tMeasurementInfoArray infos;

  fail.arm();
  iScanListGenFactory* factory = createScanListGenFactory(deviceId, status);
  iScanAcqInfo* acquisition = factory != nullptr ? factory->createScanAcqInfo(status) : nullptr;
  iScanList* list = factory != nullptr ? factory->createScanList(status) : nullptr;
  iMeasurementInfo* info = factory != nullptr ? factory->createMeasurementInfo(status) : nullptr;
  // A refused append leaves info outside the array, so the failure is put into the status by hand;
  // otherwise the run could carry on with no measurement and no code.
  if (info != nullptr && !infos.append(info)) status.setCode(kGeneratorMemoryFull, "test", "runRoad", __LINE__);
  if (list != nullptr && acquisition != nullptr && info != nullptr) {
    fill(*info, measurement, status);
    fill(*acquisition, acquisitionSpec, status);
    list->setInputs(infos, acquisition, status);
    list->generate(status);
    const int32_t n = list->getI32(kSLNumScanListElements, status);
    // The count is capped at the buffer's size, so a list longer than the golden one cannot write
    // past the end of words.
    list->writeHWScanList(words.data(), std::min<int32_t>(n, static_cast<int32_t>(words.size())), status);
  }
  // Disarmed before the expectations, because gtest and the message streams may allocate too.
  fail.disarm();

  if (status.code == 0) {
    EXPECT_EQ(words, golden) << "allocation " << fail.nth() << " refused";
  }
  // The code is saved and the clean-up gets its own status, so nothing done below can change what
  // the sweep sees.
  const int32_t code = status.code;
  tStatus2 clean;
  if (factory != nullptr) {
    // The array holds at most this one info. If the append was refused it is empty and info is
    // destroyed here; otherwise the loop below destroys it. Exactly one of the two paths runs, so
    // there is neither a leak nor a double destroy.
    if (infos.empty() && info != nullptr) factory->destroyMeasurementInfo(info, clean);
    for (size_t i = 0; i < infos.size(); ++i) factory->destroyMeasurementInfo(infos[i], clean);
    factory->destroyScanList(list, clean);
    factory->destroyScanAcqInfo(acquisition, clean);
  }
  // The factory goes last, since the objects above are destroyed through it.
  destroyScanListGenFactory(factory, clean);
  return code;
}

TEST(AllocationFailures, TheGoldenV31AListFailsCleanlyOrComesOutWhole) {
  goldenV31AWords();  // its one-time allocation happens outside the counted runs
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        return runRoad(fail, kPXIV31A, goldenV31AMeasurement(), goldenV31AAcquisition(), goldenV31AWords());
      },
      {kAllocatorCode, kGeneratorMemoryFull});
  // Guards against a sweep that passes without refusing much: over 100 runs must really have
  // failed.
  EXPECT_GT(result.failedRuns, 100u);
}

TEST(AllocationFailures, TheGoldenV22AListFailsCleanlyOrComesOutWhole) {
  goldenV22AWords();
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        return runRoad(fail, kPXIV22A, goldenV22AMeasurement(), tAcquisitionSpec{}, goldenV22AWords());
      },
      {kAllocatorCode, kGeneratorMemoryFull});
  EXPECT_GT(result.failedRuns, 100u);
}

TEST(AllocationFailures, EveryLaterAllocationRefusedAlsoFailsCleanly) {
  goldenV31AWords();
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        return runRoad(fail, kPXIV31A, goldenV31AMeasurement(), goldenV31AAcquisition(), goldenV31AWords());
      },
      {kAllocatorCode, kGeneratorMemoryFull}, true);
}

}  // namespace
