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

void tScanListV31A::setInputs(const tMeasurementInfoArray& infos, iScanAcqInfo* acquisition, tStatus2& status) {
  tScanList::setInputs(infos, acquisition, status);
  resetPeriods(status);
}

void tScanListV31A::writeHWScanList(uint16_t* words, int32_t length, tStatus2& status) {
  writeHWScanListCommon(words, length, status, kTraits);
}

double tScanListV31A::resolveAutoTime(iScanListEntry* entry, iScanListEntry* other, int32_t kind, tStatus2& status) {
  return resolveAutoTimeCommon(entry, other, kind, status);
}

bool tScanListV31A::isAutoRange(int32_t range, tStatus2& status) { return isAutoRangeCommon(range, status); }
bool tScanListV31A::isAutoRangeOnce(int32_t range, tStatus2& status) { return isAutoRangeOnceCommon(range, status); }
bool tScanListV31A::skipsAutoRangeEntry(int32_t mode, tStatus2& status) {
  return skipsAutoRangeEntryCommon(mode, status);
}

void tScanListV31A::appendADCCalibration(tEntryList& list, tStatus2& status, double measureTime) {
  appendADCCalibrationCommon(list, status, measureTime, kTraits);
}

void tScanListV31A::appendPowerVoltageLoop(tEntryList& list, tStatus2& status) {
  appendPowerVoltageLoopCommon(list, status, kTraits);
}

void tScanListV31A::finishGeneration(tStatus2& status) { timingPass(status, kTraits); }

}  // namespace nQXSLGEN300
