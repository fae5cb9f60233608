#include "ScanAcqInfo/tScanAcqInfo.h"

#include <cstring>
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

constexpr const char* kI32Names[] = {
    "kSAISampleCount", "kSAITriggerCount", "kSAIRecordCount", "kSAIFirstSampleSA", "kSAIScanning", "kSAII32InvalidAttr",
};
static_assert(std::size(kI32Names) == kI32Slots);
constexpr const char* kF64Names[] = {"kSAIDelay", "kSAIFirstSampleDelay", "kSAIRate", "kSAIF64InvalidAttr"};
static_assert(std::size(kF64Names) == kF64Slots);

bool isI32(int32_t id) { return id >= kFirstI32 && id <= kLastI32; }
bool isF64(int32_t id) { return id >= kFirstF64 && id <= kLastF64; }

}  // namespace

tScanAcqInfo::tScanAcqInfo(nQXDMMCAPS000::tDMMCaps* caps, tStatus2& status)
    : _f64(nullptr), _i32(nullptr), _caps(caps) {
  if (failed(status)) return;
  _f64 = static_cast<double*>(_memNewUsingCRT(kF64Slots * sizeof(double), 0, &status.code));
  if (_f64 == nullptr) return;
  _i32 = static_cast<int32_t*>(_memNewUsingCRT(kI32Slots * sizeof(int32_t), 0, &status.code));
  if (_i32 == nullptr) return;
  std::memset(_f64, 0, kF64Slots * sizeof(double));
  std::memset(_i32, 0, kI32Slots * sizeof(int32_t));
  reset(status);
}

tScanAcqInfo::tScanAcqInfo(const tScanAcqInfo& source)
    : iScanAcqInfo(), _f64(nullptr), _i32(nullptr), _caps(source._caps) {
  tStatus2 own;
  _f64 = static_cast<double*>(_memNewUsingCRT(kF64Slots * sizeof(double), 0, &own.code));
  if (_f64 == nullptr) return;
  _i32 = static_cast<int32_t*>(_memNewUsingCRT(kI32Slots * sizeof(int32_t), 0, &own.code));
  if (_i32 == nullptr) return;
  std::memset(_f64, 0, kF64Slots * sizeof(double));
  std::memset(_i32, 0, kI32Slots * sizeof(int32_t));
  copyFrom(const_cast<tScanAcqInfo&>(source), own);
}

tScanAcqInfo::~tScanAcqInfo() {
  _memDelete(_i32);
  _memDelete(_f64);
}

void tScanAcqInfo::setI32(int32_t id, int32_t value, tStatus2& status) {
  if (failed(status) || _i32 == nullptr || !isI32(id)) return;
  _i32[id - kFirstI32] = value;
}

void tScanAcqInfo::setF64(int32_t id, double value, tStatus2& status) {
  if (failed(status) || _f64 == nullptr || !isF64(id)) return;
  _f64[id - kFirstF64] = value;
}

int32_t tScanAcqInfo::getI32(int32_t id, tStatus2& status) {
  if (failed(status) || _i32 == nullptr || !isI32(id)) return 0;
  return _i32[id - kFirstI32];
}

double tScanAcqInfo::getF64(int32_t id, tStatus2& status) {
  if (failed(status) || _f64 == nullptr || !isF64(id)) return 0.0;
  return _f64[id - kFirstF64];
}

void tScanAcqInfo::reset(tStatus2& status) {
  for (int32_t id = kFirstI32; id <= kLastI32; ++id) setI32(id, 0, status);
  for (int32_t id = kFirstF64; id <= kLastF64; ++id) setF64(id, 0.0, status);
}

const char* tScanAcqInfo::getI32AttributeName(int32_t id, tStatus2& status) {
  if (failed(status) || id < kFirstI32 || id > kSAII32InvalidAttr) return "";
  return kI32Names[id - kFirstI32];
}

const char* tScanAcqInfo::getF64AttributeName(int32_t id, tStatus2& status) {
  if (failed(status) || id < kFirstF64 || id > kSAIF64InvalidAttr) return "";
  return kF64Names[id - kFirstF64];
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
