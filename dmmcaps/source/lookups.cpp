// Lookup by product number, the resolution conversions and the load-time
// initializer of this library's copy of the records.
#include "qxdmmcaps/lookups.h"

#include <atomic>

#include "data/V22A.h"
#include "data/deviceInfo.h"
#include "family/loadTime.h"
#include "family/records.h"
#include "qxmdbg/tStatus2.h"
#include "qxneutral/asciiCase.h"

namespace nQXDMMCAPS000 {

using namespace family;

tDMMCaps* findDMMCaps(int32_t deviceId) noexcept {
  // The V31A records answer to their product numbers shifted right by four
  // bits first, then every record to its own.
  tDMMCaps* const shifted[] = {&gPXIV31ACaps, &gPCIV31ACaps};
  for (tDMMCaps* caps : shifted)
    if (static_cast<uint32_t>(deviceId) == caps->deviceInfo->deviceId >> 4) return caps;
  tDMMCaps* const exact[] = {&gPXIV22ACaps, &gUSBV22ACaps, &gPCIV22ACaps, &gPCIeV22ACaps,
                             &gPXIV31ACaps, &gPCIV31ACaps, &gPXIV31BCaps, &gPXIV31CCaps};
  for (tDMMCaps* caps : exact)
    if (static_cast<uint32_t>(deviceId) == caps->deviceInfo->deviceId) return caps;
  return nullptr;
}

tDMMCaps* findDMMCapsByName(const char* productName) noexcept {
  if (productName == nullptr) return nullptr;
  tDMMCaps* const inOrder[] = {&gPXIV22ACaps, &gUSBV22ACaps, &gPCIV22ACaps, &gPCIeV22ACaps,
                               &gPXIV31ACaps, &gPCIV31ACaps, &gPXIV31BCaps, &gPXIV31CCaps};
  for (tDMMCaps* caps : inOrder)
    if (qxneutral::equalsAsciiCaseless(caps->deviceInfo->productName, productName)) return caps;
  return nullptr;
}

namespace {

// Products that have no resolution tables of their own.
bool withoutResolution(uint32_t deviceId) {
  return deviceId == 0 || deviceId == 282 || deviceId == 365 || deviceId == 366;
}

tDMMCaps* resolutionRecord(uint32_t deviceId, const nQXMDBG100::tStatus2* status) {
  if (status != nullptr && status->code < 0) return nullptr;
  if (withoutResolution(deviceId)) return nullptr;
  return findDMMCaps(static_cast<int32_t>(deviceId));
}

}  // namespace

double getResolutionInDigits(uint32_t deviceId, uint32_t mode, uint32_t range, nQXMDBG100::tStatus2* status,
                             double absoluteResolution) noexcept {
  const tDMMCaps* caps = resolutionRecord(deviceId, status);
  if (caps == nullptr) return 0;
  const double r = caps->getRangeValue(mode, range);
  return caps->absoluteToDigitsForMode(mode, r, absoluteResolution);
}

double getResolutionInAbsoluteUnits(uint32_t deviceId, uint32_t mode, uint32_t range, nQXMDBG100::tStatus2* status,
                                    double digits) noexcept {
  const tDMMCaps* caps = resolutionRecord(deviceId, status);
  if (caps == nullptr) return 0;
  const double r = caps->getRangeValue(mode, range);
  return caps->digitsToAbsoluteForMode(mode, r, digits);
}

void initTimingConstants() noexcept {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  tDMMCaps* const inOrder[] = {&gPCIV22ACaps, &gPCIV31ACaps, &gPCIeV22ACaps, &gPXIV22ACaps,
                               &gPXIV31ACaps, &gPXIV31BCaps, &gPXIV31CCaps,  &gUSBV22ACaps};
  for (tDMMCaps* caps : inOrder) {
    tDMMCapsDeviceInfo& info = *caps->deviceInfo;
    data::completeLoadTimeConstants(info);
    const bool v22a = info.familyCode == kFamilyV22A;
    if (v22a) caps->doubleConstants->entries[kV22ALoadTimeDoubleConstant - 1] = data::v22a::kDoubleConstant14AtLoad;
    caps->selfCalConfigCount = v22a ? 0 : kSelfCalConfigCountV31x;
  }
  completeSelfCalTiming(gV31ASelfCalTiming, data::kClockHz, kSelfCalFirstTicks);
  completeSelfCalTiming(gV31BSelfCalTiming, data::kClockHz, kSelfCalFirstTicksV31B);
  completeSelfCalTiming(gV31CSelfCalTiming, data::kClockHz, kSelfCalFirstTicks);
}

namespace {

// Runs while this library loads. The records are constant-initialised, so
// no other static object can see them incomplete, whatever the order.
struct tLoadTimeInitializer {
  tLoadTimeInitializer() noexcept { initTimingConstants(); }
};
const tLoadTimeInitializer gLoadTimeInitializer;

}  // namespace

}  // namespace nQXDMMCAPS000
