/*
 * Holds the values of a scan acquisition in the tInfoObject base, prints them as one block and
 * clones them. The constants describe the id ranges and names to the base, which does the storing
 * and copying. The trace reads on its own status, so a failed read is not reported to the caller.
 */
#include "ScanAcqInfo/tScanAcqInfo.h"

#include <iterator>

#include "generator.h"
#include "qxslgen/attributeIds.h"

namespace nQXSLGEN300 {

namespace {

constexpr qxrt::tUnitStatus setCode = unitStatus("qxslgen/source/ScanAcqInfo/tScanAcqInfo");
// A fixed line number for the incomplete-clone status, independent of edits to this source.
constexpr int32_t kLineCloneIncomplete = 120;
constexpr char kTraceSource[] = "source/ScanAcqInfo/tScanAcqInfo";

// Inclusive bounds; the name tables below must follow the id order from here.
constexpr int32_t kFirstI32 = kSAISampleCount;
constexpr int32_t kLastI32 = kSAIScanning;
constexpr int32_t kFirstF64 = kSAIDelay;
constexpr int32_t kLastF64 = kSAIRate;
// One slot more than ids, as the name tables have one row more.
constexpr size_t kI32Slots = 6;
constexpr size_t kF64Slots = 4;

constexpr const char* kI32Names[] = {
    "kSAISampleCount", "kSAITriggerCount", "kSAIRecordCount", "kSAIFirstSampleSA", "kSAIScanning", "kSAII32InvalidAttr",
};
// Five ids and the end marker make six rows; a missing name stops the build.
static_assert(std::size(kI32Names) == kI32Slots);
constexpr const char* kF64Names[] = {"kSAIDelay", "kSAIFirstSampleDelay", "kSAIRate", "kSAIF64InvalidAttr"};
static_assert(std::size(kF64Names) == kF64Slots);

// Positional: the int32 bounds and slots, the double bounds and slots, then the tables.
constexpr tInfoLayout kLayout{kFirstI32, kLastI32, kI32Slots, kFirstF64, kLastF64, kF64Slots, kI32Names, kF64Names};

}  // namespace

tScanAcqInfo::tScanAcqInfo(nQXDMMCAPS000::tDMMCaps* caps, tStatus2& status) : tInfoObject(kLayout, caps, status) {}

iScanAcqInfo* tScanAcqInfo::clone(tStatus2& status) { return cloneAs(*this, status, setCode, kLineCloneIncomplete); }

void tScanAcqInfo::trace(tTrace& stream) {
  tStatus2 own;
  const char* f = kTraceSource;
  // All lines of one helper carry the same line number in their prefix, that of the helper.
  auto count = [&](const char* label, int32_t id) {
    prefix(stream, f, __LINE__, kBlockContinue).put(label).put(getI32(id, own)).endl();
  };
  auto time = [&](const char* label, int32_t id) {
    prefix(stream, f, __LINE__, kBlockContinue).put(label).putf("%9.7f", getF64(id, own)).endl();
  };
  auto flag = [&](const char* label, int32_t id) {
    prefix(stream, f, __LINE__, kBlockContinue).put(label).put(flagText(getI32(id, own))).endl();
  };
  stream.put("tScanAcqInfo:").endl();
  prefix(stream, f, __LINE__, kBlockOpen).put("{").endl();
  count("Trigger count = ", kSAITriggerCount);
  count("Sample count = ", kSAISampleCount);
  count("Record count = ", kSAIRecordCount);
  time("Delay = ", kSAIDelay);
  time("First sample delay = ", kSAIFirstSampleDelay);
  time("Rate = ", kSAIRate);
  flag("First sample SA = ", kSAIFirstSampleSA);
  flag("Scanning = ", kSAIScanning);
  // No line end is written after the closing text.
  prefix(stream, f, __LINE__, kBlockClose).put("} End tScanAcqInfo");
}

}  // namespace nQXSLGEN300
