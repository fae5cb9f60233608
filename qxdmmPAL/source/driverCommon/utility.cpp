/*
 * Turns device codes into driver terms: a device mode into a function value, a calibration row
 * into its codes, range value and function, and a self-test usage type into a message id. The
 * first two work from the capability record and leave early when the status is already fatal. The
 * calibration lookup ends in the mode lookup, so a mode without a function is an error there too.
 * The message lookup takes no status and always gives an id.
 */
#include "driverCommon/utility.h"

#include <bit>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "gel/familySeam.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/utility"};
constexpr int32_t kNoFunction = -1;

using namespace nQXDMMCAPS000::modePosition;

struct tModeFunction {
  uint32_t position;  // of the mode value in the record's modeConstants
  int32_t function;
};

// In the order the modes are compared.
constexpr tModeFunction kModeFunctions[] = {
    {kModeDCVoltage, kFunctionDCVolts},
    {kModeVDCC_Digitizer, kFunctionWaveformVoltage},
    {kModeCurrent_Digitizer, kFunctionWaveformCurrent},
    {kModeACVoltageACCouple, kFunctionACVolts},
    {kModeACVoltageDCCoupleACRMS, kFunctionACVoltsDCCoupled},
    {kModeACVoltageDCCoupleTotalRMS, kFunctionACVoltsDCCoupled},
    {kModeDCCurrent, kFunctionDCCurrent},
    {kModeACCurrent, kFunctionACCurrent},
    {kModeACCurrentDCCoupleACRMS, kFunctionACCurrent},
    {kModeACCurrentDCCoupleTotalRMS, kFunctionACCurrent},
    {kMode2WireResistance, kFunctionTwoWireResistance},
    {kMode4WireResistance, kFunctionFourWireResistance},
    {kModeDiode, kFunctionDiode},
    {kModeCapacitance, kFunctionCapacitance},
    {kModeInductance, kFunctionInductance},
    {kModeTempSensor, kFunctionDeviceTemperature},
    {kModeFrequency, kFunctionFrequency},
    {kModePeriod, kFunctionPeriod},
};

// A record marks a mode it lacks with -1.
constexpr int32_t kAbsentMode = -1;


}  // namespace

int32_t functionFromDeviceMode(const nQXDMMCAPS000::tDMMCaps* caps, int32_t mode,
                               nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return kNoFunction;
  if (caps == nullptr) {
    setCode(status, kMissingObject, 57);
    return kNoFunction;
  }
  // The record holds -1 for a mode it lacks, so without this test a mode of -1 would match the
  // first absent entry and return its function instead of an error.
  if (mode != kAbsentMode) {
    for (const tModeFunction& m : kModeFunctions) {
      if (caps->modeConstants[m.position] == mode) return m.function;
    }
  }
  setCode(status, kInternalDriverError, 65);
  return kNoFunction;
}

void getExtCalModeSettings(const nQXDMMCAPS000::tDMMCaps* caps, uint32_t index, int32_t& mode, int32_t& range,
                           int32_t& third, int32_t& function, double& rangeValue,
                           nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (caps == nullptr) {
    setCode(status, kMissingObject, 74);
    return;
  }
  // The count is signed, and a negative one must be refused before the cast, which would turn it
  // into a huge limit. With a count of 4 the indexes 0 to 3 pass.
  const int32_t count = caps->deviceInfo->infoWordsG[0];
  if (count < 0 || index >= static_cast<uint32_t>(count)) {
    setCode(status, kInternalDriverError, 79);
    return;
  }
  int32_t rangeBits = 0;
  caps->getRowSettings(index, &mode, &range, &third, &rangeBits);
  // The integer carries the bits of a float, not a number to convert: 0x41200000 becomes 10.0,
  // where a plain conversion would give 1092616192.
  rangeValue = std::bit_cast<float>(rangeBits);
  function = functionFromDeviceMode(caps, mode, status);
}

namespace {

// Usage types of the device's self test and the messages that explain them:
// each row maps types first..last onto consecutive message ids.
struct tUsageRow {
  int32_t firstType;
  int32_t lastType;
  int32_t firstMessageId;
};

constexpr tUsageRow kSelfTestUsages[] = {
    {101, 105, 3019},
    {201, 201, 3024},
    {211, 213, 3025},
    {222, 222, 3028},
    {301, 311, 3029},
    {401, 403, 3040},
    {411, 414, 3043},
    {501, 501, 3047},
    {601, 601, 3048},
    {701, 702, 3049},
    {900, 900, 3051},
};

}  // namespace

void getSelfTestUsageMessageId(int32_t usageType, int32_t& messageId) noexcept {
  for (const tUsageRow& row : kSelfTestUsages) {
    if (usageType >= row.firstType && usageType <= row.lastType) {
      // Type 303 lies in the row 301 to 311 and gives 3029 + 2 = 3031; a type between rows, such
      // as 106, falls through to kMessageSelfTestFailed.
      messageId = row.firstMessageId + (usageType - row.firstType);
      return;
    }
  }
  messageId = kMessageSelfTestFailed;
}

}  // namespace nQXDMM220
