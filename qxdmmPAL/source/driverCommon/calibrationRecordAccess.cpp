/*
 * Reads the count, date and temperature of a calibration from the device's EEPROM. Each public
 * reader checks its output pointers, then hands readCalibrationRecord the layout position of its
 * field and a small function that does the raw read. That helper finds the session's engine and
 * capability record, works out the address from section and field, and brackets the read with
 * reserve and release. Decoding happens after the release, on local copies, and the outputs are
 * written only when the status is not fatal.
 */
#include "driverCommon/calibrationRecordAccess.h"

#include "driverCommon/calibrationRecord.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "gel/tQXGEL.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

namespace {

// The section of the EEPROM layout a calibration type's records live in.
uint32_t calibrationSection(const nQXDMMCAPS000::tDMMCaps& caps, ViInt32 calibrationType) noexcept {
  using nQXDMMCAPS000::layoutPosition::kExtCalArea;
  using nQXDMMCAPS000::layoutPosition::kSelfCalArea;
  return caps.eepromLayout[calibrationType == kCalibrationExternal ? kExtCalArea : kSelfCalArea];
}

// Runs `read` (engine, address, status) on a calibration record inside an
// EEPROM reservation; the release runs on its own status.
template <class tRead>
void readCalibrationRecord(ViSession vi, ViInt32 calibrationType, uint32_t field, const qxrt::tUnitStatus& setCode,
                           nQXMDBG100::tStatus2& status, tRead read) noexcept {
  tQXGEL* engine = getSessionQXGEL(vi);
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  // Tested before the reservation, so this early return has nothing to release.
  if (engine == nullptr || caps == nullptr) {
    setCode(status, kMissingObject, kLineCalibrationRecordNoEngine);
    return;
  }
  // There is no return between reserve and release: a failure on the way is carried in the status,
  // and control still reaches the release.
  engine->reserveEEPROM(status);
  const uint32_t address = engine->calculateEEPROMAddr(calibrationSection(*caps, calibrationType),
                                                       caps->eepromLayout[field], 0, 0, 0, status);
  read(*engine, static_cast<uint16_t>(address), status);
  releaseEEPROMMerged(*engine, status);
}

}  // namespace

void releaseEEPROMMerged(tQXGEL& engine, nQXMDBG100::tStatus2& status) noexcept {
  nQXMDBG100::tStatus2 released;
  engine.releaseEEPROM(released);
  status.merge(released);
}

ViStatus readCalibrationCount(ViSession vi, ViInt32 calibrationType, ViInt32* count,
                              const qxrt::tUnitStatus& setCode) noexcept {
  if (count == nullptr) return kNullPointer;
  nQXMDBG100::tStatus2 status;
  uint32_t value = 0;
  readCalibrationRecord(vi, calibrationType, nQXDMMCAPS000::layoutPosition::kCalCountField, setCode, status,
                        [&](tQXGEL& engine, uint16_t address, nQXMDBG100::tStatus2& st) {
                          engine.getEEPROMU32(address, &value, st);
                        });
  // The count is read into a local first, so a failed read leaves the caller's value as it was.
  if (status.isNotFatal()) *count = static_cast<ViInt32>(value);
  return status.code;
}

ViStatus readCalibrationDate(ViSession vi, ViInt32 calibrationType, ViInt32* month, ViInt32* day, ViInt32* year,
                             ViInt32* hour, ViInt32* minute, const qxrt::tUnitStatus& setCode) noexcept {
  // All five pointers are tested before the device is touched, so a date is never delivered in
  // part.
  if (month == nullptr || day == nullptr || year == nullptr || hour == nullptr || minute == nullptr) {
    return kNullPointer;
  }
  nQXMDBG100::tStatus2 status;
  uint8_t bytes[6] = {};
  readCalibrationRecord(vi, calibrationType, nQXDMMCAPS000::layoutPosition::kCalDateField, setCode, status,
                        [&](tQXGEL& engine, uint16_t address, nQXMDBG100::tStatus2& st) {
                          engine.getEEPROMU8(address, 6, bytes, st);
                        });
  if (status.isFatal()) return status.code;
  // Bytes 0x15 0x03 0x20 0x24 0x0A 0x30 are 15 March 2024, 10:30 UTC, which is then shifted to
  // local time. Bytes that form no date give five zeros with the status unchanged, so a caller has
  // to check for month 0.
  const tLocalDateTime local = calibrationDateToLocal(bytes);
  *month = local.month;
  *day = local.day;
  *year = local.year;
  *hour = local.hour;
  *minute = local.minute;
  return status.code;
}

ViStatus readCalibrationTemperature(ViSession vi, ViInt32 calibrationType, ViReal64* temperature,
                                    const qxrt::tUnitStatus& setCode) noexcept {
  if (temperature == nullptr) return kNullPointer;
  nQXMDBG100::tStatus2 status;
  uint8_t bytes[4] = {};
  readCalibrationRecord(vi, calibrationType, nQXDMMCAPS000::layoutPosition::kCalTemperatureField, setCode, status,
                        [&](tQXGEL& engine, uint16_t address, nQXMDBG100::tStatus2& st) {
                          engine.getEEPROMU8(address, 4, bytes, st);
                        });
  // Bytes 0x00 0x23 0x45 0x67 give N = 234567 and so 23.4567 degC; with 0x80 as the first byte the
  // result is -23.4567.
  if (status.isNotFatal()) *temperature = calibrationTemperature(bytes);
  return status.code;
}

}  // namespace nQXDMM220
