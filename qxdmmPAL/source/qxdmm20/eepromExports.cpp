/*
 * Moves filter coefficients and cable-compensation data between caller arrays of doubles and the
 * device's EEPROM, and loads a DSP program. The EEPROM transfers check their arguments first, then
 * work out a field address in the self-calibration area, and pass the data through a scratch
 * buffer. Filter data is narrowed to floats, while compensation data keeps all bits of its doubles
 * and carries a date stamp. The filter write runs under the reservation of an open external
 * calibration; the other three transfers reserve the EEPROM themselves and release it before
 * returning.
 */
#include "qxdmm20/eepromExports.h"

#include <cstring>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/utility.h"
#include "gel/tQXGEL.h"
#include "driverCommon/calibrationRecord.h"
#include "qxdmm20/calibrationServices.h"
#include "qxdmm20/v31xUtility.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/cLibraryCalls.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

using namespace nQXDMMCAPS000;

constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/qxdmm20"};
// Filter data is addressed with the codes of a 1 MOhm input.
constexpr ViReal64 kFilterInputResistance = 1.0e6;
// The EEPROM calls used for compensation data count 32-bit words, and a double fills two of them.
// The largest accepted count, 287 doubles, becomes 574 words or 2296 bytes, which fits the 2300
// bytes from 0x1704 to 0x2000.
constexpr uint32_t kWordsPerDouble = 2;

// The checks every export makes before it touches the device.
ViStatus checkCall(ViUInt32 vi, ViInt32 count, int64_t maxCount, tQXGEL*& engine) {
  engine = getSessionQXGEL(vi);
  if (engine == nullptr) return kMissingObject;
  // The count is widened to 64 bits to match the limit, and a limit of 0 refuses every count. With
  // the limit 287, the counts 0 and 288 both give kInvalidValue.
  if (count < 1 || int64_t{count} > maxCount) return kInvalidValue;
  return VI_SUCCESS;
}

// The checks of the compensation-data exports, which also need the session's
// capabilities.
ViStatus checkCompensationCall(ViUInt32 vi, ViInt32 count, tQXGEL*& engine, const tDMMCaps*& caps) {
  if (const ViStatus r = checkCall(vi, count, kCompensationDataMaxCount, engine); r != 0) return r;
  caps = getCapsPtr(vi);
  return caps != nullptr ? VI_SUCCESS : kMissingObject;
}

// Gives the largest count for filter data, taken from the device's capabilities. Without
// capabilities the limit is 0, so checkCall refuses even a count of 1; the filter exports rely on
// this when they later dereference getCapsPtr without a test of their own.
int64_t filterCoefficients(ViUInt32 vi) {
  const tDMMCaps* caps = getCapsPtr(vi);
  return caps != nullptr ? caps->deviceInfo->infoWordsH[0] : 0;
}

uint16_t fieldAddress(tQXGEL& engine, const tDMMCaps& caps, uint32_t field, uint32_t mode, uint32_t range,
                      uint32_t input, nQXMDBG100::tStatus2& status) {
  return calibrationFieldAddress(engine, caps, layoutPosition::kSelfCalArea, field, mode, range, input, status);
}

}  // namespace

// The calendar fields need their offsets undone before packing: tm_mon counts from 0 and tm_year
// from 1900. For 7 March 2024 the fields are 7, 2 and 124, and the bytes become 0x07, 0x03, 0x20,
// 0x24.
void compensationDateBytes(const std::tm* date, uint8_t (&bytes)[4]) noexcept {
  if (date == nullptr) {
    std::memset(bytes, 0, sizeof bytes);
    return;
  }
  const int year = date->tm_year + 1900;
  bytes[0] = toPackedBcd(static_cast<uint8_t>(date->tm_mday));
  bytes[1] = toPackedBcd(static_cast<uint8_t>(date->tm_mon + 1));
  bytes[2] = toPackedBcd(static_cast<uint8_t>(year / 100));
  bytes[3] = toPackedBcd(static_cast<uint8_t>(year % 100));
}

ViStatus qxDMM_ReadFilterData(ViUInt32 vi, ViInt32 function, ViReal64 range, ViInt32 count, ViReal64* values) {
  if (values == nullptr) return kNullPointer;
  tQXGEL* engine = nullptr;
  if (const ViStatus r = checkCall(vi, count, filterCoefficients(vi), engine); r != 0) return r;
  nQXMDBG100::tStatus2 status;
  int32_t mode = 0;
  int32_t rangeCode = 0;
  int32_t input = 0;
  getCalibrationConstantCodes(vi, "", function, mode, rangeCode, input, range, kFilterInputResistance, status);
  // Codes that cannot be found end the call here, while the EEPROM is not yet reserved. After the
  // reservation there is no early return, so every path reaches the release.
  if (status.isFatal()) return status.code;
  engine->reserveEEPROM(status);
  {
    tMemScratch<float> floats(static_cast<size_t>(count));
    if (floats.data == nullptr) setCode(status, kStatus2MemoryFull, 89);
    const uint16_t address = fieldAddress(*engine, *getCapsPtr(vi), layoutPosition::kFilterField,
                                          static_cast<uint32_t>(mode), static_cast<uint32_t>(rangeCode),
                                          static_cast<uint32_t>(input), status);
    engine->getEEPROMF32(address, static_cast<uint32_t>(count), floats.data, status);
    // The caller's array is written only after a read that did not fail; otherwise it keeps its
    // old contents.
    if (status.isNotFatal()) {
      for (ViInt32 i = 0; i < count; ++i) values[i] = floats.data[i];
    }
  }
  // Runs after a failed read too, because nothing else in this function gives the reservation
  // back.
  releaseEEPROMMerged(*engine, status);
  return status.code;
}

// Checks run from cheap to costly: pointer, engine and count, open calibration, then every value.
// A refusal at any of them leaves the EEPROM as it was.
ViStatus qxDMM_WriteFilterData(ViUInt32 vi, ViInt32 function, ViReal64 range, ViInt32 count,
                               const ViReal64* values) {
  if (values == nullptr) return kNullPointer;
  tQXGEL* engine = nullptr;
  if (const ViStatus r = checkCall(vi, count, filterCoefficients(vi), engine); r != 0) return r;
  ViBoolean extCalOpen = VI_FALSE;
  const ViStatus read = Ivi_GetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, 0, &extCalOpen);
  if (read != 0) return read;
  if (extCalOpen == VI_FALSE) return kExtCalNotOpen;
  // A coefficient the EEPROM cannot keep as a finite float refuses the whole
  // write, before anything is narrowed or written.
  for (ViInt32 i = 0; i < count; ++i) {
    // A value such as 1e300 lies far beyond the largest float, about 3.4e38, and is refused here.
    if (!fitsFloat(values[i])) return kInvalidValue;
  }
  nQXMDBG100::tStatus2 status;
  int32_t mode = 0;
  int32_t rangeCode = 0;
  int32_t input = 0;
  getCalibrationConstantCodes(vi, "", function, mode, rangeCode, input, range, kFilterInputResistance, status);
  tMemScratch<float> floats(static_cast<size_t>(count));
  if (status.isNotFatal() && floats.data == nullptr) {
    setCode(status, kStatus2MemoryFull, 118);
  }
  // One test covers both the code lookup and the allocation. It has to come before the loop below,
  // which writes into the scratch buffer.
  if (status.isFatal()) return status.code;
  for (ViInt32 i = 0; i < count; ++i) floats.data[i] = static_cast<float>(values[i]);
  // The open external calibration holds the reservation.
  const uint16_t address =
      fieldAddress(*engine, *getCapsPtr(vi), layoutPosition::kFilterField, static_cast<uint32_t>(mode),
                   static_cast<uint32_t>(rangeCode), static_cast<uint32_t>(input), status);
  engine->writeEEPROMF32(address, static_cast<uint32_t>(count), floats.data, status);
  // The external calibration's own image of the area gets the same floats at the same address, but
  // only once the EEPROM write has not failed, so that it does not record values the device never
  // took.
  if (status.isNotFatal()) writeChangedMapF32Array(vi, address, static_cast<uint32_t>(count), floats.data, status);
  return status.code;
}

ViStatus qxDMM_ReadCompData(ViUInt32 vi, ViInt32 count, ViReal64* values, ViInt32* month, ViInt32* day,
                            ViInt32* year) {
  if (values == nullptr || month == nullptr || day == nullptr || year == nullptr) return kNullPointer;
  tQXGEL* engine = nullptr;
  const tDMMCaps* caps = nullptr;
  if (const ViStatus r = checkCompensationCall(vi, count, engine, caps); r != 0) return r;
  const uint64_t words = uint64_t{kWordsPerDouble} * static_cast<uint64_t>(count);
  nQXMDBG100::tStatus2 status;
  uint8_t date[4] = {};
  // One reservation spans both reads, so the data and its date are fetched together.
  engine->reserveEEPROM(status);
  {
    tMemScratch<uint32_t> scratch(static_cast<size_t>(words));
    if (scratch.data == nullptr) setCode(status, kStatus2MemoryFull, 143);
    const uint16_t data = fieldAddress(*engine, *caps, layoutPosition::kCompensationDataField, 0, 0, 0, status);
    engine->getEEPROMU32(data, static_cast<uint32_t>(words), scratch.data, status);
    const uint16_t stamp = fieldAddress(*engine, *caps, layoutPosition::kCompensationDateField, 0, 0, 0, status);
    engine->getEEPROMU8(stamp, 4, date, status);
    // Each double is two words in memory order.
    if (status.isNotFatal()) std::memcpy(values, scratch.data, static_cast<size_t>(words) * sizeof(uint32_t));
  }
  releaseEEPROMMerged(*engine, status);
  // The date is unpacked only after the release, so a fatal release leaves the three date outputs
  // untouched. Bytes 0x07, 0x03, 0x20, 0x24 give day 7, month 3 and year 20 * 100 + 24 = 2024; an
  // all-zero stamp gives 0 for all three.
  if (status.isNotFatal()) {
    *month = fromPackedBcd(date[1]);
    *day = fromPackedBcd(date[0]);
    *year = fromPackedBcd(date[2]) * 100 + fromPackedBcd(date[3]);
  }
  return status.code;
}

ViStatus qxDMM_WriteCompData(ViUInt32 vi, ViInt32 count, const ViReal64* values) {
  if (values == nullptr) return kNullPointer;
  tQXGEL* engine = nullptr;
  const tDMMCaps* caps = nullptr;
  if (const ViStatus r = checkCompensationCall(vi, count, engine, caps); r != 0) return r;
  const uint64_t words = uint64_t{kWordsPerDouble} * static_cast<uint64_t>(count);
  nQXMDBG100::tStatus2 status;
  engine->reserveEEPROM(status);
  {
    tMemScratch<uint32_t> scratch(static_cast<size_t>(words));
    if (scratch.data == nullptr) {
      setCode(status, kStatus2MemoryFull, 171);
    } else {
      // Copies the bit patterns without conversion, the mirror of the copy in qxDMM_ReadCompData.
      // Both sides must keep the same word order or the doubles come back scrambled.
      std::memcpy(scratch.data, values, static_cast<size_t>(words) * sizeof(uint32_t));
    }
    const uint16_t data = fieldAddress(*engine, *caps, layoutPosition::kCompensationDataField, 0, 0, 0, status);
    engine->writeEEPROMU32(data, static_cast<uint32_t>(words), scratch.data, status);
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  uint8_t date[4];
  // If the clock or the calendar conversion fails, a null date is passed and the stamp becomes
  // four zero bytes; the write is not refused for it.
  compensationDateBytes(now != static_cast<std::time_t>(-1) && qxrt::localCalendar(now, local) ? &local : nullptr, date);
  const uint16_t stamp = fieldAddress(*engine, *caps, layoutPosition::kCompensationDateField, 0, 0, 0, status);
  engine->writeEEPROMU8(stamp, 4, date, status);
  releaseEEPROMMerged(*engine, status);
  return status.code;
}

}  // namespace nQXDMM220

ViStatus qxDMM_CustomLoader(ViUInt32 vi, ViConstString path) {
  if (path == nullptr) return nQXDMM220::kNullPointer;
  nQXDMM220::tQXGEL* engine = nQXDMM220::getSessionQXGEL(vi);
  if (engine == nullptr) return nQXDMM220::kMissingObject;
  nQXMDBG100::tStatus2 status;
  engine->loadSharcProgram(path, status);
  // The result is kept apart from the load's status and recorded afterwards, so both steps report
  // through the one code returned.
  const ViStatus r = Ivi_SetAttributeViBoolean(vi, "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, 0, VI_FALSE);
  nQXDMM220::setCode(status, r, 198);
  return status.code;
}
