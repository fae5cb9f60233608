/*
 * Passes raw measurement words through from the upstream reader and, when a read completes a
 * point, decodes that point's status word. Both read forms go through readReporting, which keeps
 * track of unfinished points in _partial and calls decodeStatusWord. That resolves the range code
 * with lookUpActualRange and turns to readStatusRegister when the code is unknown. The decoding
 * steps share one status and do nothing once it is fatal, so the order in which errors are
 * recorded and cleared matters.
 */
#include "streams/tStatusExtractor.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/rangeTableLookups.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxmrl/controlParameterBlock.h"
#include "streams/statusWord.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tStatusExtractor"};
// The kLine numbers go to setCode along with the code and tell apart places that record the same
// one: kMissingObject comes with 150 for absent capabilities and with 210 for an absent engine.
constexpr int32_t kLineNoRecord = 150;
constexpr int32_t kLineUnexplained = 190;
constexpr int32_t kLineNoEngine = 210;
constexpr int32_t kLineTemperatureRange = 230;
constexpr int32_t kLineHardwareStatus = 260;

// Driver control code that reads the device's status register.
constexpr uint32_t kControlReadStatusRegister = 8;

}  // namespace

void tStatusExtractor::reset(nQXMDBG100::tStatus2& status) {
  // The count of an unfinished point belongs to the old acquisition, so it is dropped even when
  // status already holds an error.
  _partial = 0;
  if (_upstream != nullptr) _upstream->reset(status);
}

uint32_t tStatusExtractor::read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) {
  // The report is discarded, but the decoding still runs, so a hardware error reaches status here
  // as well.
  tHardwareReport unused;
  return readReporting(buffer, count, timeout, unused, status);
}

uint32_t tStatusExtractor::readReporting(uint32_t** buffer, uint32_t count, uint32_t timeout,
                                         tHardwareReport& report, nQXMDBG100::tStatus2& status) {
  if (_upstream == nullptr) return 0;
  const uint32_t n = _upstream->read(buffer, count, timeout, status);
  if (status.isFatal()) return n;
  if (!readCompletesPoint(n, _partial, _wordsPerPoint)) return n;
  // The status word of the last point the read completed, when it is among
  // the words read.
  const int64_t index = lastStatusWordIndex(n, _wordsPerPoint, _statusWordIndex);
  if (index < 0 || *buffer == nullptr) return n;
  // An entry of -1 already means none, so INT32_MIN marks an output that decodeStatusWord left
  // untouched because it gave up early.
  constexpr int32_t kNotDecoded = INT32_MIN;
  double rangeValue = 0.0;
  int32_t hardwareStatus = 0;
  int32_t entry = kNotDecoded;
  decodeStatusWord((*buffer)[index], "", &rangeValue, &hardwareStatus, &entry, status);
  if (entry == kNotDecoded) return n;
  // A hardware error is reported too: the failing scan-list entry is what the
  // report is for.
  report.decoded = true;
  report.rangeValue = rangeValue;
  report.hardwareStatus = hardwareStatus;
  report.scanListEntry = entry;
  _partial = 0;
  return n;
}

void tStatusExtractor::getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->getAcqStatus(state, available, status);
}

void tStatusExtractor::decodeStatusWord(uint32_t word, ViConstString channel, double* rangeValue,
                                        int32_t* hardwareStatus, int32_t* scanListEntry,
                                        nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  lookUpActualRange(word, channel, rangeValue, status);
  if (status.code == kInvalidValue) {
    // No range has that code: the status register tells whether the device
    // reported a fault instead of a range.
    status.clear();
    // The register's value replaces the stream's word from here on, so the hardware status and
    // scan-list entry below come from it too. Without the clear before it, this read and the
    // second lookup would return at once.
    word = readStatusRegister(status);
    lookUpActualRange(word, channel, rangeValue, status);
    // The register explains the unknown code only if its own lookup does not end in kInvalidValue
    // and its sign bit is set. Otherwise any error left by the second attempt gives way to
    // kUnexplainedRangeCode.
    if (status.code == kInvalidValue || !statusWordSignBit(word)) {
      status.clear();
      setCode(status, kUnexplainedRangeCode, kLineUnexplained);
      return;
    }
  }
  const int32_t hardware = statusWordHardwareStatus(word);
  if (hardwareStatus != nullptr) *hardwareStatus = hardware;
  if (scanListEntry != nullptr) *scanListEntry = statusWordScanListEntry(word);
  // Recorded after the outputs are written, so readReporting can still fill its report from a word
  // that signals an error.
  if (hardware != 0) setCode(status, hardware, kLineHardwareStatus);
}

void tStatusExtractor::lookUpActualRange(uint32_t word, ViConstString channel, double* rangeValue,
                                         nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (_caps == nullptr) {
    setCode(status, kMissingObject, kLineNoRecord);
    return;
  }
  ViInt32 command = 0;
  // Both forms of the function are needed: the command value is compared with the mode constants
  // and calibration IDs, the attribute value singles out temperature.
  getViInt32AttrCmdValue(_vi, channel, QXDMM_ATTR_FUNCTION, &command, nullptr, status);
  ViInt32 function = 0;
  tIVIStatusWrapper::getAttributeViInt32(_vi, channel, QXDMM_ATTR_FUNCTION, 0, &function, status);
  if (status.isFatal()) return;

  using namespace nQXDMMCAPS000;
  const int32_t* modes = _caps->modeConstants;
  const auto rangeCode = static_cast<ViInt32>(statusWordRangeCode(word));
  double value = 0.0;
  if (command == modes[modePosition::kModeFrequency] || command == modes[modePosition::kModePeriod]) {
    getViReal64FromCmdValue(_vi, channel, QXDMM_ATTR_FREQ_VOLTAGE_RANGE, rangeCode, &value, nullptr, status);
  } else if (static_cast<uint32_t>(command) >= _caps->deviceInfo->firstCalConfigId ||
             command == modes[modePosition::kModeTempSensor]) {
    // No table is consulted for these modes; the result is 0.0 whatever the range code says.
    value = 0.0;
  } else if (function == kFunctionTemperature) {
    // The transducer's range table holds the temperature range by value; the
    // range code plays no part.
    ViAttr rangeAttribute = 0;
    const ViStatus mapped = getRangeAttributeForFunction(_vi, channel, function, &rangeAttribute);
    setCode(status, mapped, kLineTemperatureRange);
    ViReal64 temperatureRange = 0.0;
    tIVIStatusWrapper::getAttributeViReal64(_vi, channel, QXDMM_ATTR_RANGE_TEMPERATURE, 0, &temperatureRange, status);
    IviRangeTablePtr table = nullptr;
    if (status.isNotFatal()) {
      setCode(status, Ivi_GetStoredRangeTablePtr(_vi, rangeAttribute, &table), kLineTemperatureRange);
    }
    if (status.isNotFatal()) {
      setCode(
          status,
          Ivi_GetViReal64EntryFromValue(temperatureRange, table, nullptr, nullptr, &value, nullptr, nullptr, nullptr),
          kLineTemperatureRange);
    }
  } else {
    getViReal64FromCmdValue(_vi, channel, QXDMM_ATTR_RANGE, rangeCode, &value, nullptr, status);
  }
  // On failure the caller's variable keeps its value, which is why readReporting starts its own at
  // 0.0.
  if (status.isNotFatal() && rangeValue != nullptr) *rangeValue = value;
}

uint32_t tStatusExtractor::readStatusRegister(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (_engine == nullptr) {
    setCode(status, kMissingObject, kLineNoEngine);
    return 0;
  }
  uint16_t bytes = 0;
  // The block wraps the local two-byte variable, so it must not be used after this function
  // returns.
  nQXMRL100::tFixedSizeControlParameterBlock out(&bytes, sizeof bytes);
  _engine->driverControl(kControlReadStatusRegister, nullptr, &out, status);
  return out.readU16(status);
}

}  // namespace nQXDMM220
