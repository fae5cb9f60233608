#include "ScanAcqInfo/tScanAcqInfo.h"

#include <iterator>

#include "generator.h"
#include "qxslgen/attributeIds.h"

namespace nQXSLGEN300 {

namespace {

constexpr char kStatusSource[] = "qxslgen/source/ScanAcqInfo/tScanAcqInfo";
constexpr int32_t kLineCloneIncomplete = 120;
constexpr char kTraceSource[] = "source/ScanAcqInfo/tScanAcqInfo";

constexpr int32_t kFirstI32 = kSAISampleCount;
constexpr int32_t kLastI32 = kSAIScanning;
constexpr int32_t kFirstF64 = kSAIDelay;
constexpr int32_t kLastF64 = kSAIRate;
// One slot more than ids, as the name tables have one row more.
constexpr size_t kI32Slots = 6;
constexpr size_t kF64Slots = 4;
constexpr tInfoLayout kLayout{kFirstI32, kLastI32, kI32Slots, kFirstF64, kLastF64, kF64Slots};

constexpr const char* kI32Names[] = {
    "kSAISampleCount", "kSAITriggerCount", "kSAIRecordCount", "kSAIFirstSampleSA", "kSAIScanning", "kSAII32InvalidAttr",
};
static_assert(std::size(kI32Names) == kI32Slots);
constexpr const char* kF64Names[] = {"kSAIDelay", "kSAIFirstSampleDelay", "kSAIRate", "kSAIF64InvalidAttr"};
static_assert(std::size(kF64Names) == kF64Slots);

}  // namespace

tScanAcqInfo::tScanAcqInfo(nQXDMMCAPS000::tDMMCaps* caps, tStatus2& status) : _values(kLayout), _caps(caps) {
  if (failed(status)) return;
  _values.allocate(&status.code);
  if (_values.complete()) reset(status);
}

tScanAcqInfo::tScanAcqInfo(const tScanAcqInfo& source) : iScanAcqInfo(), _values(kLayout), _caps(source._caps) {
  tStatus2 own;
  _values.allocate(&own.code);
  if (_values.complete()) copyFrom(const_cast<tScanAcqInfo&>(source), own);
}

tScanAcqInfo::~tScanAcqInfo() = default;

void tScanAcqInfo::setI32(int32_t id, int32_t value, tStatus2& status) {
  if (!failed(status)) _values.setI32(id, value);
}

void tScanAcqInfo::setF64(int32_t id, double value, tStatus2& status) {
  if (!failed(status)) _values.setF64(id, value);
}

int32_t tScanAcqInfo::getI32(int32_t id, tStatus2& status) { return failed(status) ? 0 : _values.getI32(id); }

double tScanAcqInfo::getF64(int32_t id, tStatus2& status) { return failed(status) ? 0.0 : _values.getF64(id); }

void tScanAcqInfo::reset(tStatus2& status) {
  for (int32_t id = kFirstI32; id <= kLastI32; ++id) setI32(id, 0, status);
  for (int32_t id = kFirstF64; id <= kLastF64; ++id) setF64(id, 0.0, status);
}

const char* tScanAcqInfo::getI32AttributeName(int32_t id, tStatus2& status) {
  return failed(status) ? "" : _values.i32Name(kI32Names, id);
}

const char* tScanAcqInfo::getF64AttributeName(int32_t id, tStatus2& status) {
  return failed(status) ? "" : _values.f64Name(kF64Names, id);
}

iScanAcqInfo* tScanAcqInfo::clone(tStatus2& status) {
  if (failed(status)) return nullptr;
  tScanAcqInfo* copy = make<tScanAcqInfo>(status, *this);
  if (copy == nullptr) return nullptr;
  if (!copy->complete()) {
    delete copy;
    record(status, kMemoryFull, kStatusSource, kLineCloneIncomplete);
    return nullptr;
  }
  return copy;
}

void tScanAcqInfo::copyFrom(iScanAcqInfo& other, tStatus2& status) {
  if (failed(status)) return;
  for (int32_t id = kFirstI32; id <= kLastI32; ++id) setI32(id, other.getI32(id, status), status);
  for (int32_t id = kFirstF64; id <= kLastF64; ++id) setF64(id, other.getF64(id, status), status);
  _caps = other.getDMMCaps();
}

void tScanAcqInfo::trace(tTrace& stream) {
  tStatus2 own;
  const char* f = kTraceSource;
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
  prefix(stream, f, __LINE__, kBlockClose).put("} End tScanAcqInfo");
}

}  // namespace nQXSLGEN300
