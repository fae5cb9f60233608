// The calibration slots of the V31x driver table beside self-calibration:
// the unsupported external-calibration adjustments, the queries, the
// user-defined information, the restore of the last external calibration
// and the verification text; the V31x EEPROM reads of the engineering
// exports and the cached EEPROM image of an open external calibration.
#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <cstring>

#include "driverCommon/engineeringExports.h"
#include "driverCommon/formattedText.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/utility.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/calibrationServices.h"
#include "qxdmm20/changedMapImage.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/v31xUtility.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"

namespace nQXDMM220 {

namespace {

using namespace nQXDMMCAPS000;
using nQXMDBG100::tStatus2;

// One callable serves the whole file: each use hands it the status, a code and a number that marks
// the place. Two uses with the same code, such as the two offset checks in verifyEntry, stay
// distinguishable by that number.
constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/extcal"};

// ---- the slots

// The verification's bounds of gain / r' by the mode's IVI function.
struct tGainBounds {
  // Compared with the function code that getExtCalModeSettings gives for a mode, not with the mode
  // number itself.
  int32_t function;
  // Both bounds are inclusive and apply to the gain divided by gainReference. For function 1 on a
  // range of 10, a gain of 11.5 gives 1.15 and passes, while 13 gives 1.3 and fails.
  double lower;
  double upper;
};
// clang-format off
constexpr tGainBounds kGainBounds[] = {
    {1, 1.1, 1.25}, {1003, 1.1, 1.25},
    {2, 1.1, 1.25}, {1001, 1.1, 1.25},
    {3, 2.0, 3.0}, {4, 2.0, 3.0},
    {5, 1.2, 1.3}, {101, 1.2, 1.3},
};
// clang-format on
// Ranges of this size and above are read against 1000 (voltage functions).
constexpr double kVoltageRangeCap = 300.0;
// A function 1 range of 300 is therefore compared as 1000: a gain of 1150 gives 1.15 and passes,
// where dividing by 300 would give about 3.8.
constexpr double kVoltageRangeReference = 1000.0;
// Current ranges halved, and the 3 A range read as 10.
constexpr double kHalvedCurrentRanges[] = {0.2, 0.02};
constexpr double kThreeAmpRange = 3.0;
constexpr double kThreeAmpReference = 10.0;
// An absolute difference, not a relative one. Values such as 0.2 have no exact binary form, so a
// range that passed through a float would miss a plain equality test.
constexpr double kRangeTolerance = 1e-6;
// Resistance ranges above this are read against it.
constexpr double kResistanceRangeCap = 10000000.0;
// |offset / range| above this fails.
constexpr double kOffsetLimit = 0.2;
// Stored magic numbers outside these bounds fail.
constexpr int32_t kMagicLowest = 2000;
constexpr int32_t kMagicHighest = 6000;

// The range a gain is compared against: r', as the function reads it.
double gainReference(int32_t function, double range) {
  // The case pairs match the pairs of rows in kGainBounds. A function added to one needs its entry
  // in the other, or its gains are judged with the wrong reference or with zero bounds.
  switch (function) {
    case 1:
    case 1003:
      return range >= kVoltageRangeCap ? kVoltageRangeReference : range;
    case 2:
    case 1001:
      // The doubled range is what meets the cap: 100 is read as 200, but 150 doubles to 300 and is
      // read as 1000.
      return 2 * range >= kVoltageRangeCap ? kVoltageRangeReference : 2 * range;
    case 3:
    case 4:
      for (double halved : kHalvedCurrentRanges) {
        // A range of 0.2 is read as 0.1, so with bounds 2.0 to 3.0 its gain must lie between 0.2
        // and 0.3.
        if (std::fabs(range - halved) <= kRangeTolerance) return range / 2;
      }
      // The range 3 accepts gains from 20 to 30, while a range of 1 is its own reference and
      // accepts 2 to 3.
      return std::fabs(range - kThreeAmpRange) <= kRangeTolerance ? kThreeAmpReference : range;
    case 5:
    case 101:
      return range > kResistanceRangeCap ? kResistanceRangeCap : range;
    default:
      return range;
  }
}

// A gain outside its function's bounds; a function without bounds accepts
// only a zero ratio. A ratio that is not a number is outside every bound.
bool gainOutOfBounds(int32_t function, double gain, double range) {
  // These zeros stay in force when no row matches, which is how a function without bounds comes to
  // accept only a zero ratio.
  double lower = 0.0;
  double upper = 0.0;
  for (const tGainBounds& b : kGainBounds) {
    if (b.function == function) {
      lower = b.lower;
      upper = b.upper;
    }
  }
  const double q = gain / gainReference(function, range);
  // The negated form matters: comparisons with NaN are false, so testing for below lower or above
  // upper would let a NaN gain pass.
  return !(q >= lower && q <= upper);
}

// Negated for the same reason as the gain test, so a NaN offset counts as too large. On a range of
// 10, offsets of 1.9 and -1.9 pass and 2.1 fails.
bool offsetTooLarge(double offset, double range) { return !(std::fabs(offset / range) <= kOffsetLimit); }

// The session's engine and record, or the code of the missing one.
ViStatus sessionObjects(ViSession vi, tQXGEL*& engine, const tDMMCaps*& caps) {
  // Both pointers are assigned even when one of them is null, so callers may use them only after a
  // zero return.
  engine = getSessionQXGEL(vi);
  caps = getCapsPtr(vi);
  return engine != nullptr && caps != nullptr ? VI_SUCCESS : kMissingObject;
}

// QXDMM_ATTR_EXTCAL_VALID, false when it cannot be read; its read's code.
ViStatus readExtCalOpen(ViSession vi, bool& open) {
  ViBoolean value = VI_FALSE;
  const ViStatus read = Ivi_GetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, 0, &value);
  // A positive code is a warning and still lets the value count; a negative one forces false.
  // Callers that go on after a failed read therefore behave as if no external calibration were
  // open.
  open = read >= 0 && value != VI_FALSE;
  return read;
}

// One line of a selector triple (and its filter line); its status, merged
// into the group's by the caller.
void verifyEntry(tQXGEL& engine, const tDMMCaps& caps, const tDMMCapsTriple& triple, qxstd::string& text,
                 tStatus2& entry) {
  const auto mode = static_cast<uint32_t>(triple.mode);
  const auto range = static_cast<uint32_t>(triple.range);
  const auto third = static_cast<uint32_t>(triple.third);
  // The row selects the mode's settings and is also the number printed in brackets on the line.
  const int32_t row = caps.getRowIndex(mode, range, third);
  int32_t modeCode = 0, rangeCode = 0, thirdCode = 0, function = 0;
  double rangeValue = 0.0;
  getExtCalModeSettings(&caps, static_cast<uint32_t>(row), modeCode, rangeCode, thirdCode, function, rangeValue,
                        entry);

  // NaN marks a value that no read has filled in: it prints as such and fails the bound checks
  // below, where a zero could pass for a real offset.
  float gain = NAN, offset = NAN, offset2 = NAN;
  engine.getEEPROMF32(calibrationFieldAddress(engine, caps, layoutPosition::kSelfCalArea, layoutPosition::kSlopeField,
                                              mode, range, third, entry),
                      &gain, entry);
  engine.getEEPROMF32(calibrationFieldAddress(engine, caps, layoutPosition::kSelfCalArea,
                                              layoutPosition::kOffsetField, mode, range, third, entry),
                      &offset, entry);
  engine.getEEPROMF32(calibrationFieldAddress(engine, caps, layoutPosition::kSelfCalArea,
                                              layoutPosition::kAZOffsetField, mode, range, third, entry),
                      &offset2, entry);

  // The checks don't stop one another, and the line is appended after them so that its status
  // covers them. The gain is judged against gainReference but the offsets against the plain range:
  // for function 3 on 0.2, a gain of 0.25 gives 2.5 and passes, and an offset may reach 0.04.
  if (gainOutOfBounds(function, gain, rangeValue)) setCode(entry, kVerifyOutOfBounds, 245);
  if (offsetTooLarge(offset, rangeValue)) setCode(entry, kVerifyOffsetTooLarge, 247);
  if (offsetTooLarge(offset2, rangeValue)) setCode(entry, kVerifyOffsetTooLarge, 249);
  appendFormatted(text, "Mode[%d] (func=%d, range=%1.1e): gain=%1.6e, offset=%1.6e, offset2=%1.6e : Status = %08X\n", row,
               function, rangeValue, static_cast<double>(gain), static_cast<double>(offset),
               static_cast<double>(offset2), static_cast<unsigned>(entry.code));

  // The AC filters: the mode's coefficients, consecutive from its filter
  // address (the values the filter-data export reads).
  const int32_t* modes = caps.modeConstants;
  // The test uses the capability table's mode numbers, not the function code. Entries of other
  // modes end here with their single line.
  if (triple.mode != modes[modePosition::kModeACVoltageACCouple] &&
      triple.mode != modes[modePosition::kModeACVoltageDCCoupleACRMS]) {
    return;
  }
  const int32_t coefficients = caps.deviceInfo->infoWordsH[0];
  // A negative count becomes zero; cast directly to size_t it would turn into a huge allocation.
  tMemScratch<float> filter(static_cast<size_t>(coefficients > 0 ? coefficients : 0));
  if (filter.data == nullptr) return setCode(entry, kStatus2MemoryFull, 262);
  for (int32_t i = 0; i < coefficients; ++i) filter.data[i] = NAN;
  // A status of its own, so that the test below judges this read alone and not a bound failure
  // that entry already carries.
  tStatus2 read;
  engine.getEEPROMF32(calibrationFieldAddress(engine, caps, layoutPosition::kSelfCalArea,
                                              layoutPosition::kFilterField, mode, range, third, read),
                      static_cast<uint32_t>(coefficients), filter.data, read);
  if (read.isFatal()) {
    // A failed read may have filled part of the array, so the whole of it goes back to NaN and no
    // partial data is listed as coefficients.
    for (int32_t i = 0; i < coefficients; ++i) filter.data[i] = NAN;
    setCode(entry, kVerifyFilterUnreadable, 271);
  }
  appendFormatted(text, "   Filter: [");
  for (int32_t i = 0; i < coefficients; ++i) appendFormatted(text, "%1.9e,", static_cast<double>(filter.data[i]));
  // Prints the entry's status again, now including the filter read, so it can differ from the
  // status on the line above.
  appendFormatted(text, "] : Status = %08X\n", static_cast<unsigned>(entry.code));
}

}  // namespace

// ---- the cached image of the session

void writeChangedMapBlock(ViSession vi, uint32_t address, uint32_t count, const uint8_t* bytes,
                          tStatus2& status) noexcept {
  // Tested before the image is looked up, so after an earlier failure the session's image isn't
  // touched. The other image helpers keep the same rule, which lets callers chain them on one
  // status.
  if (status.isFatal()) return;
  imageWriteBlock(getChangedMapImage(vi), address, count, bytes, status);
}

// Goes through the block write with a count of 1 and so takes its fatal check from there.
void writeChangedMapU8(ViSession vi, uint32_t address, uint8_t value, tStatus2& status) noexcept {
  writeChangedMapBlock(vi, address, 1, &value, status);
}

void writeChangedMapF32(ViSession vi, uint32_t address, float value, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  imageWriteF32Array(getChangedMapImage(vi), address, 1, &value, status);
}

void writeChangedMapI32(ViSession vi, uint32_t address, int32_t value, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF.
  imageWriteWord(getChangedMapImage(vi), address, static_cast<uint32_t>(value), status);
}

void writeChangedMapF32Array(ViSession vi, uint32_t address, uint32_t count, const float* values, tStatus2& status) {
  if (status.isFatal()) return;
  imageWriteF32Array(getChangedMapImage(vi), address, count, values, status);
}

void readChangedMapF32(ViSession vi, uint32_t address, float& value, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  uint32_t bits = 0;
  // The word's bits are copied, not converted: 0x3F800000 becomes 1.0 and not 1065353216. When the
  // read fails, the caller's value stays as it was.
  if (imageReadWord(getChangedMapImage(vi), address, bits, status)) std::memcpy(&value, &bits, sizeof value);
}

void readChangedMapU32(ViSession vi, uint32_t address, uint32_t& value, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  imageReadWord(getChangedMapImage(vi), address, value, status);
}

}  // namespace nQXDMM220

using namespace nQXDMM220;
using nQXDMMCAPS000::tDMMCaps;
using nQXDMMCAPS000::tDMMCapsSelfCalPlan;
using nQXDMMCAPS000::tDMMCapsTriple;
using nQXMDBG100::tStatus2;
namespace layoutPosition = nQXDMMCAPS000::layoutPosition;

// ---- unsupported on the V31x: nothing is changed

ViStatus qxdmm20_InitExtCal(ViSession, ViConstString, ViSession*) { return kFunctionNotSupported; }

ViStatus qxdmm20_CloseExtCal(ViSession, ViInt32) { return kFunctionNotSupported; }

ViStatus qxdmm20_CalAdjustGain(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) {
  tStatus2 status;
  setCode(status, kFunctionNotSupported, 380);
  return status.code;
}

ViStatus qxdmm20_CalAdjustOffset(ViSession, ViInt32, ViReal64, ViReal64) { return kFunctionNotSupported; }

ViStatus qxdmm20_CalAdjustMisc(ViSession, ViInt32) { return kFunctionNotSupported; }

ViStatus qxdmm20_CalAdjustACFilter(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) {
  return kFunctionNotSupported;
}

ViStatus qxdmm20_SetCalPassword(ViSession, ViConstString, ViConstString) { return kFunctionNotSupported; }

ViStatus qxdmm20_CalAdjustLinearization(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) {
  return kFunctionNotSupported;
}

// ---- queries

ViStatus qxdmm20_GetExtCalRecommendedInterval(ViSession vi, ViInt32* months) {
  if (months == nullptr) return kNullPointer;
  const tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) return kMissingObject;
  *months = static_cast<ViInt32>(caps->deviceInfo->extCalIntervalMonths);
  return VI_SUCCESS;
}

ViStatus qxdmm20_GetCalUserDefinedInfoMaxSize(ViSession vi, ViInt32* size) {
  // The size leaves out the terminator, for which GetCalUserDefinedInfo adds a byte: a limit of 4
  // needs a buffer of 5 to receive the longest text.
  if (size == nullptr) return kNullPointer;
  const tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) return kMissingObject;
  *size = static_cast<ViInt32>(caps->deviceInfo->calUserDefinedInfoMaxSize);
  return VI_SUCCESS;
}

ViStatus qxdmm20_GetSelfCalSupported(ViSession, ViBoolean* supported) {
  if (supported == nullptr) return kNullPointer;
  *supported = VI_TRUE;
  return VI_SUCCESS;
}

// ---- user-defined information

ViStatus qxdmm20_GetCalUserDefinedInfo(ViSession vi, ViInt32 bufferSize, ViChar* info) {
  tQXGEL* engine = nullptr;
  const tDMMCaps* caps = nullptr;
  if (const ViStatus r = sessionObjects(vi, engine, caps); r != 0) return r;
  bool extCal = false;
  // The code is kept for the final return. If the attribute can't be read, the calibration counts
  // as closed and the reservation is taken here.
  const ViStatus read = readExtCalOpen(vi, extCal);
  tStatus2 status;
  // Only taken when no external calibration is open, since an open one already holds the
  // reservation. The release below tests the same flag, and the two must stay paired.
  if (!extCal) engine->reserveEEPROM(status);
  const uint32_t maxSize = caps->deviceInfo->calUserDefinedInfoMaxSize;
  // The extra zeroed byte terminates a text that fills all of its stored space, because
  // SetCalUserDefinedInfo stores no terminator at full length.
  tMemScratch<char> stored(maxSize + 1);
  if (stored.data == nullptr) {
    // Does not return here, because the reservation taken above must still be released.
    setCode(status, kStatus2MemoryFull, 450);
  } else {
    std::memset(stored.data, 0, maxSize + 1);
    const uint16_t address = calibrationFieldAddress(*engine, *caps, layoutPosition::kWorkingArea,
                                                     layoutPosition::kUserInfoField, 0, 0, 0, status);
    engine->getEEPROMU8(address, maxSize, reinterpret_cast<uint8_t*>(stored.data), status);
  }
  if (!extCal) releaseEEPROMMerged(*engine, status);

  const char* text = stored.data != nullptr ? stored.data : "";
  const auto required = static_cast<ViInt32>(std::strlen(text) + 1);
  // A size query: the positive return is the number of bytes needed, terminator included, so a
  // stored "abc" gives 4.
  if (info == nullptr || bufferSize == 0) return required;
  // A short buffer gets what fits, terminated, and the return is again the full size: "abcdef" in
  // a buffer of 4 yields "abc" and 7.
  if (bufferSize > 0 && bufferSize < required) {
    std::memcpy(info, text, static_cast<size_t>(bufferSize - 1));
    info[bufferSize - 1] = '\0';
    return required;
  }
  // A negative bufferSize also arrives here without a length test, so such a caller must provide
  // room for the whole text and its terminator.
  std::memcpy(info, text, static_cast<size_t>(required));
  return read < 0 ? read : status.code;
}

ViStatus qxdmm20_SetCalUserDefinedInfo(ViSession vi, ViConstString info) {
  if (info == nullptr) return kNullPointer;
  tQXGEL* engine = nullptr;
  const tDMMCaps* caps = nullptr;
  if (const ViStatus r = sessionObjects(vi, engine, caps); r != 0) return r;
  tStatus2 status;
  const uint32_t maxSize = caps->deviceInfo->calUserDefinedInfoMaxSize;
  size_t length = std::strlen(info);
  // Too long a text is cut and still written, with the code recorded: with a limit of 4, "abcdef"
  // is stored as "abcd".
  if (length > maxSize) {
    setCode(status, kUserInfoTruncated, 490);
    length = maxSize;
  }
  bool extCal = false;
  setCode(status, readExtCalOpen(vi, extCal), 494);
  if (extCal) {
    // An open calibration is marked as started before the first byte is written. Otherwise this
    // call takes the reservation itself, and gives it back after the loop.
    setCode(status, Ivi_SetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_STARTED, 0, VI_TRUE), 496);
  } else {
    engine->reserveEEPROM(status);
  }
  // Both areas receive the same text, though GetCalUserDefinedInfo reads only the working one.
  for (const uint32_t area : {layoutPosition::kWorkingArea, layoutPosition::kExtCalArea}) {
    const uint16_t address =
        calibrationFieldAddress(*engine, *caps, area, layoutPosition::kUserInfoField, 0, 0, 0, status);
    // Runs to the full size and not to the text's length, so zeros wipe the rest of a longer
    // earlier text. Without them, "xy" written over "abcdef" would read back as "xycdef".
    for (uint32_t i = 0; i < maxSize; ++i) {
      const auto byte = static_cast<uint8_t>(i < length ? info[i] : '\0');
      engine->writeEEPROMU8(static_cast<uint16_t>(address + i), byte, status);
      // Keeps the session's cached image equal to what was just written to the device while an
      // external calibration is open.
      if (extCal) writeChangedMapU8(vi, address + i, byte, status);
    }
  }
  if (!extCal) releaseEEPROMMerged(*engine, status);
  return status.code;
}

// ---- restore

ViStatus qxdmm20_RestoreLastExtCalConstants(ViSession vi) {
  tQXGEL* engine = nullptr;
  const tDMMCaps* caps = nullptr;
  if (const ViStatus r = sessionObjects(vi, engine, caps); r != 0) return r;
  bool extCal = false;
  const ViStatus read = readExtCalOpen(vi, extCal);
  tStatus2 status;
  // Refused before the EEPROM is reserved or read, so an open calibration is left unchanged.
  if (extCal) {
    setCode(status, kRestoreInExtCal, 530);
    return status.code;
  }
  engine->reserveEEPROM(status);
  // One length serves both the read and the write, so the two areas are taken to have the same
  // layout and size.
  const uint32_t length = caps->eepromAddressTable[nQXDMMCAPS000::addressTablePosition::kAreaLength];
  {
    tMemScratch<uint8_t> area(length);
    if (area.data == nullptr) setCode(status, kStatus2MemoryFull, 537);
    engine->getEEPROMMap(caps->eepromLayout[layoutPosition::kExtCalArea], length, area.data, status);
    engine->writeEEPROMMap(caps->eepromLayout[layoutPosition::kSelfCalArea], length, area.data, status);
  }
  releaseEEPROMMerged(*engine, status);
  // Success is reported with its own nonzero code. The exact test for 0 keeps an earlier warning
  // or error from being replaced.
  if (status.code == 0) setCode(status, kExtCalRestored, 543);
  return read < 0 ? read : status.code;
}

// ---- verification

namespace nQXDMM220 {

// Reads the magic number, then runs verifyEntry over each selector of the self-calibration plan.
// Each finding goes into the text and is merged into the returned status, so one bad entry doesn't
// end the listing.
ViStatus qxdmm20_VerifyCalibration(ViSession vi, ViInt32 mode, ViChar* text, ViInt32 bufferSize) {
  if (mode != kVerifyCalibrationConstants) return kInternalDriverError;
  tQXGEL* engine = nullptr;
  const tDMMCaps* caps = nullptr;
  if (const ViStatus r = sessionObjects(vi, engine, caps); r != 0) return r;
  tStatus2 status;
  qxstd::string listing;
  engine->reserveEEPROM(status);
  // Released once: a second release would drop a bracket the caller holds.
  bool reserved = true;

  // Zero lies outside the accepted bounds, so a read that leaves it unfilled is reported as a
  // failure.
  int32_t magic = 0;
  engine->getEEPROMI32(calibrationFieldAddress(*engine, *caps, layoutPosition::kSelfCalArea,
                                               layoutPosition::kMagicNumberField, 0, 0, 0, status),
                       &magic, status);
  // The bounds are inclusive: 2000 and 6000 pass, 1999 fails. A failure here is recorded, but the
  // entries are still listed.
  if (magic < kMagicLowest || magic > kMagicHighest) {
    releaseEEPROMMerged(*engine, status);
    reserved = false;
    setCode(status, kVerifyOutOfBounds, 570);
  }
  appendFormatted(listing, "Magic Number = %d, Status = 0x%08X\n", magic, static_cast<unsigned>(status.code));

  const tDMMCapsSelfCalPlan& plan = *caps->selfCalPlan;
  // The order of the groups is the order of the lines in the text. Both AC voltage lists share
  // acVoltageCount and must therefore be equally long.
  const struct {
    uint32_t count;
    const tDMMCapsTriple* triples;
  } groups[] = {
      {plan.dcVoltageCount, plan.dcVoltage},
      {plan.acVoltageCount, plan.acVoltage},
      {plan.resistance2WireCount, plan.resistance2Wire},
      {plan.resistance4WireCount, plan.resistance4Wire},
      {plan.acVoltageCount, plan.acVoltageDcCoupled},
      {plan.dcCurrentCount, plan.dcCurrent},
      {plan.acCurrentCount, plan.acCurrent},
  };
  for (const auto& group : groups) {
    tStatus2 groupStatus;
    for (uint32_t i = 0; i < group.count; ++i) {
      // A fresh status per entry, so that the status printed on a line tells of that entry alone
      // and not of those before it.
      tStatus2 entry;
      verifyEntry(*engine, *caps, group.triples[i], listing, entry);
      groupStatus.merge(entry);
    }
    status.merge(groupStatus);
  }

  // The string remembers a failed append, so one test after the loops covers every line.
  if (listing.failed()) setCode(status, kStatus2MemoryFull, 600);
  if (text != nullptr && bufferSize > 0) {
    // Clearing the whole buffer also supplies the terminator, as at most bufferSize - 1 characters
    // are copied: a buffer of 10 gets the first 9. Without a buffer the verification still runs
    // and returns its status.
    std::memset(text, 0, static_cast<size_t>(bufferSize));
    const size_t copied = std::min(listing.size(), static_cast<size_t>(bufferSize) - 1);
    std::memcpy(text, listing.c_str(), copied);
  }
  if (reserved) releaseEEPROMMerged(*engine, status);
  return status.code;
}

}  // namespace nQXDMM220

// ---- the V31x EEPROM reads of the engineering exports

namespace {

// The 32-bit word at (working area, field, i, j, k) of the open external
// calibration's image; nothing outside one.
template <class T>
ViStatus readImageWord(ViUInt32 vi, ViUInt32 field, ViUInt32 i, ViUInt32 j, ViUInt32 k, T* value,
                       void (*read)(ViSession, uint32_t, T&, tStatus2&) noexcept) {
  // Arguments and calibration state are checked before the session's objects are fetched, so a
  // session without an open calibration gets kExtCalNotOpen first.
  if (value == nullptr) return kNullPointer;
  bool extCal = false;
  if (const ViStatus r = readExtCalOpen(vi, extCal); r < 0) return r;
  if (!extCal) return kExtCalNotOpen;
  tQXGEL* engine = nullptr;
  const tDMMCaps* caps = nullptr;
  if (const ViStatus r = sessionObjects(vi, engine, caps); r != 0) return r;
  tStatus2 status;
  // The open external calibration holds the reservation.
  const uint32_t address =
      engine->calculateEEPROMAddr(caps->eepromLayout[layoutPosition::kWorkingArea], field, i, j, k, status);
  // The reader passed in decides how the word is understood, as float bits or as an unsigned
  // number; the address calculation is the same for both.
  read(vi, address, *value, status);
  return status.code;
}

}  // namespace

ViStatus qxDMM_ReadEEPROMF32(ViUInt32 vi, ViUInt32 field, ViUInt32 i, ViUInt32 j, ViUInt32 k, float* value) {
  return readImageWord<float>(vi, field, i, j, k, value, readChangedMapF32);
}

ViStatus qxDMM_ReadEEPROMU32(ViUInt32 vi, ViUInt32 field, ViUInt32 i, ViUInt32 j, ViUInt32 k, ViUInt32* value) {
  return readImageWord<uint32_t>(vi, field, i, j, k, value, readChangedMapU32);
}
