#pragma once
// Writes both calibration records of a device into its EEPROM through the
// session's engine, in one reservation: the external calibration's date
// (15 July 2022, 13:30 UTC), the temperatures of the external (-25.345
// degrees) and the self-calibration (25.345 degrees), the self-calibration
// count and, unless it is negative, the external one. Answers the status
// code.

#include <cstdint>

#include "gel/tQXGEL.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"

namespace qxtest {

inline int32_t seedCalibrationRecords(nQXDMM220::tQXGEL& engine, const nQXDMMCAPS000::tDMMCaps& caps,
                                      uint32_t selfCalibrations, int64_t externalCalibrations = -1) {
  using namespace nQXDMMCAPS000::layoutPosition;
  nQXMDBG100::tStatus2 status;
  const auto address = [&](bool external, uint32_t field) {
    return static_cast<uint16_t>(engine.calculateEEPROMAddr(caps.eepromLayout[external ? kExtCalArea : kSelfCalArea],
                                                            caps.eepromLayout[field], 0, 0, 0, status));
  };
  const uint8_t date[6] = {0x15, 0x07, 0x20, 0x22, 0x13, 0x30};
  const uint8_t minus[4] = {0x80, 0x25, 0x34, 0x50};
  const uint8_t plus[4] = {0x00, 0x25, 0x34, 0x50};
  engine.reserveEEPROM(status);
  engine.writeEEPROMU8(address(true, kCalDateField), 6, date, status);
  engine.writeEEPROMU8(address(true, kCalTemperatureField), 4, minus, status);
  engine.writeEEPROMU8(address(false, kCalTemperatureField), 4, plus, status);
  engine.writeEEPROMU32(address(false, kCalCountField), selfCalibrations, status);
  if (externalCalibrations >= 0) {
    engine.writeEEPROMU32(address(true, kCalCountField), static_cast<uint32_t>(externalCalibrations), status);
  }
  engine.releaseEEPROM(status);
  return status.code;
}

}  // namespace qxtest
