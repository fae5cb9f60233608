/*
 * Ends generation for this family and turns mode, range and input impedance changes into front-end
 * register values. finishGeneration clones the first entry in run order, rewrites the clone as a
 * waiting ghost, puts it at the head of the once-per-acquisition list and then runs the inherited
 * timing pass. computeFrontEnd handles one entry at a time: it describes the step from the
 * preceding entry to the capabilities object and stores the answer in the entry.
 */
#include "ScanList/tScanListV22A.h"

#include "qxdmmcaps/tDMMCaps.h"

namespace nQXSLGEN300 {

namespace {

// clang-format off
constexpr tFamilyTraits kTraits = {
    .statusSource = "qxslgen/source/ScanList/tScanListV22A",
    .bufferTooShortLines = {120, 133, 146, 159},
    .decimationLine = 330,
    .adcCalibrationLines = {870, 878, 898},
    .powerVoltageLines = {965, 969, 973},
    .v22a = true,
};
// clang-format on
constexpr int32_t kLineNothingGenerated = 420;
constexpr int32_t kLineWaitForStartCopy = 426;
constexpr int32_t kLineWaitForStartInsert = 437;

}  // namespace

// The base class keeps only a reference to the traits, so the table must outlive the list, which a
// namespace-scope constant does.
tScanListV22A::tScanListV22A(iScanListGenFactory* factory, tStatus2& status) : tScanList(factory, kTraits, status) {}

void tScanListV22A::finishGeneration(tStatus2& status) {
  if (failed(status)) return;
  iScanListEntry* first = nullptr;
  // When the once-per-acquisition list is empty the source comes from a later list, but the copy
  // still goes into the once-per-acquisition list.
  for (int32_t l = 0; l < 4 && first == nullptr; ++l)
    if (!list(l).empty()) first = list(l)[0];
  if (first == nullptr) {
    unitStatus(kTraits.statusSource)(status, kUnknownDevice, kLineNothingGenerated);
    return;
  }
  // The device starts by waiting for the start trigger on the front-end set-up
  // of the first entry.
  tEntryPtr wait(first->clone(status));
  if (!wait) {
    unitStatus(kTraits.statusSource)(status, qxrt::kStatus2MemoryFull, kLineWaitForStartCopy);
    return;
  }
  wait->setI32(kSLEGhost, 1, status);
  wait->setI32(kSLEVMC, 0, status);
  wait->setI32(kSLESA, 0, status);
  wait->setI32(kSLEADCSamples, 1, status);
  wait->setI32(kSLEWaitForStart, 1, status);
  wait->setI32(kSLEEntryType, kEntryTypeWaitForStart, status);
  wait->setF64(kSLECurrentDelay, 0.0, status);
  if (!oncePerAcqData().insertFront(wait.get())) {
    unitStatus(kTraits.statusSource)(status, qxrt::kStatus2MemoryFull, kLineWaitForStartInsert);
    return;
  }
  // Ownership is given up only after a successful insert; on the failure path above, the
  // unique_ptr still deletes the clone.
  wait.release();
  // Must follow the insert, so that the pass also sees the new head entry.
  timingPass(status);
}

void tScanListV22A::computeFrontEnd(iScanListEntry* entry, iScanListEntry* previous, tStatus2& status) {
  if (failed(status) || entry == nullptr || caps() == nullptr) return;
  nQXDMMCAPS000::tDMMCapsTransition x{};
  x.newMode = entry->getI32(kSLEMode, status);
  x.newRange = entry->getI32(kSLERange, status);
  x.newThird = entry->getI32(kSLEInputZ, status);
  if (previous != nullptr) {
    x.previousMode = previous->getI32(kSLEMode, status);
    x.previousRange = previous->getI32(kSLERange, status);
    x.previousThird = previous->getI32(kSLEInputZ, status);
  }
  // Without a predecessor the previous fields stay zero, and force tells the capabilities object
  // not to rely on them.
  x.force = previous == nullptr ? 1 : 0;
  caps()->prepareMeasurement(&x);
  entry->setF64(kSLESwitchTime, x.settleSeconds, status);
  entry->setI32(kSLEFrontEndReg, static_cast<int32_t>(x.frontEndBytes[0]), status);
  entry->setI32(kSLEModeGainReg, static_cast<int32_t>(x.frontEndBytes[1]), status);
  entry->setI32(kSLEMinorConfigReg, static_cast<int32_t>(x.frontEndBytes[2]), status);
  if (x.frontEndChanged != 0) entry->setI32(kSLEUpdateFrontEnd, 1, status);
}

}  // namespace nQXSLGEN300
