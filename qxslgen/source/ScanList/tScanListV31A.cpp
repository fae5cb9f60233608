/*
 * Binds the shared scan-list code to the V31x traits; this family inserts no extra entry at the
 * end of generation, so the timing pass is the whole final step.
 */
#include "ScanList/tScanListV31A.h"

namespace nQXSLGEN300 {

namespace {

// clang-format off
constexpr tFamilyTraits kTraits = {
    .statusSource = "qxslgen/source/ScanList/tScanListV31A",
    .bufferTooShortLines = {114, 125, 136, 147},
    .decimationLine = 318,
    .adcCalibrationLines = {826, 834, 854},
    .powerVoltageLines = {921, 925, 929},
    .v22a = false,
};
// clang-format on

}  // namespace

tScanListV31A::tScanListV31A(iScanListGenFactory* factory, tStatus2& status) : tScanList(factory, kTraits, status) {}

void tScanListV31A::finishGeneration(tStatus2& status) { timingPass(status); }

}  // namespace nQXSLGEN300
