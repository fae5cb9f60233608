/*
 * Helpers for self-test and calibration that turn a path code into a message id, reload
 * calibration coefficients after an abort, and find EEPROM fields through the capability record's
 * layout. They keep no state of their own; the calls that can fail report through the caller's
 * status object.
 */
#include "qxdmm20/v31xUtility.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/utility.h"
#include "gel/tQXGEL.h"
#include "driverCommon/tSubservientStatusWrapper.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/utility"};

struct tPathMessage {
  int32_t path;
  int32_t messageId;
};

// clang-format off
constexpr tPathMessage kPathMessages[] = {
    {1000, 3000}, {1001, 3001}, {1002, 3002}, {1003, 3003}, {1004, 3004}, {1005, 3005},
    {1006, 3006}, {1007, 3007}, {1008, 3008}, {1009, 3009}, {1010, 3010}, {1011, 3011},
    {1011, 3012},  // never reached: the first 1011 matches
    {1012, 3013}, {1013, 3014},
    {1108, 3015}, {1109, 3016}, {1110, 3017}, {1111, 3018},
    {-1, -1},
};
// clang-format on

}  // namespace

void getSelfTestPathMessageId(int32_t path, int32_t& messageId) noexcept {
  // The -1 row ends the walk before it is compared, so a path of -1 also takes the fallback. Path
  // 1108 gives 3015, while 1107 has no row and gives 3051.
  for (const tPathMessage* row = kPathMessages; row->path != -1; ++row) {
    if (row->path == path) {
      messageId = row->messageId;
      return;
    }
  }
  messageId = kMessageSelfTestFailed;
}

void abortAndReloadCalCoeffs(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  tSubservientStatusWrapper::abort(vi, status);
  // Only a successful abort lets the missing engine be reported, so an abort error is kept as the
  // cause.
  if (status.isNotFatal() && engine == nullptr) setCode(status, kMissingObject, 47);
  if (engine != nullptr) engine->reloadSharcCalCoeffs(status);
}

uint16_t calibrationFieldAddress(tQXGEL& engine, const nQXDMMCAPS000::tDMMCaps& caps, uint32_t area, uint32_t field,
                                 uint32_t i, uint32_t j, uint32_t k, nQXMDBG100::tStatus2& status) noexcept {
  return static_cast<uint16_t>(
      engine.calculateEEPROMAddr(caps.eepromLayout[area], caps.eepromLayout[field], i, j, k, status));
}

void* getDependencyTrackerPtr(ViSession vi) noexcept {
  return getPrivateAttributeAddr(vi, QXDMM_ATTR_DEPENDENCY_TRACKER);
}

}  // namespace nQXDMM220
