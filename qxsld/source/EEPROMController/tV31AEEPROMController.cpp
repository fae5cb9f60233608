/*
 * Computes EEPROM field addresses for a family with several layout versions. Versions 106 and 107
 * use the rule table in computeVersion107. Version 108 has its own indexing for one span of
 * positions and hands all other fields to the same table. Both paths add an area base or zero, a
 * table entry and an addend chosen by the selectors i, j and k, and refuse selectors that match no
 * row where an index is needed.
 */
#include "qxsld/tV31AEEPROMController.h"

#include <algorithm>
#include <iterator>

#include "EEPROMController/addressTables.h"
#include "codes.h"
#include "qxdmmcaps/positions.h"
#include "qxrt/component.h"

namespace nQXSLD110 {

namespace {

namespace layout = nQXDMMCAPS000::layoutPosition;
namespace mode = nQXDMMCAPS000::modePosition;
namespace range = nQXDMMCAPS000::rangePosition;
using eeprom::refuseField;
using eeprom::tAddend;

constexpr const char* kSourceFile = "source/EEPROMController/tV31AEEPROMController";
constexpr qxrt::tUnitStatus setCode{kSourceFile};

enum tSourceLine : int32_t {
  kLineVersionBelowSupported = 80,
  kLineFieldNotSupported = 250,
  kLineVersionOutOfRange = 326,
};

// Resistance rows: g for two-wire 0, four-wire 4; s for the 100 Ohm, 1 kOhm,
// 10 kOhm and 100 kOhm ranges 0 to 3. An unmatched mode or range adds -4, a
// rule stored EEPROM images follow.
int64_t resistanceAddend(const nQXDMMCAPS000::tDMMCaps& caps, uint32_t i, uint32_t j) noexcept {
  const int32_t m = static_cast<int32_t>(i);
  const int32_t r = static_cast<int32_t>(j);
  int64_t g = -1;
  // Here i is compared with the mode constants and j with the range constants. Four-wire at 10
  // kOhm gives g = 4 and s = 2, so the addend is 4 * (4 + 2) = 24; two-wire at 100 Ohm gives 0.
  if (m == caps.modeConstants[mode::kMode2WireResistance]) {
    g = 0;
  } else if (m == caps.modeConstants[mode::kMode4WireResistance]) {
    g = 4;
  }
  const uint32_t ranges[] = {range::kRange100, range::kRange1k, range::kRange10k, range::kRange100k};
  int64_t s = -1;
  for (uint32_t n = 0; n < std::size(ranges); ++n) {
    if (r == caps.rangeConstants[ranges[n]]) {
      s = n;
      break;
    }
  }
  // One unmatched selector is enough for -4, whatever the other one gave, so the address lands one
  // 32-bit word before the table entry.
  if (g < 0 || s < 0) return -4;
  return 4 * (g + s);
}

}  // namespace

tV31AEEPROMController::~tV31AEEPROMController() = default;

uint16_t tV31AEEPROMController::getAreaBaseAddress(uint32_t section, uint32_t, uint32_t, uint32_t, uint32_t) {
  const nQXDMMCAPS000::tDMMCaps* caps = getCapabilityRecord();
  if (caps == nullptr) return 0;
  // Entry 45 is the fallback for any section that is neither the external calibration area nor the
  // working area.
  uint32_t entry = 45;
  if (section == caps->eepromLayout[layout::kExtCalArea]) {
    entry = 12;
  } else if (section == caps->eepromLayout[layout::kWorkingArea]) {
    entry = 6;
  }
  return static_cast<uint16_t>(caps->eepromAddressTable[entry]);
}

uint16_t tV31AEEPROMController::computeConstantOffset(uint32_t majorVersion, uint32_t section, uint32_t field,
                                                      uint32_t i, uint32_t j, uint32_t k,
                                                      nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  const nQXDMMCAPS000::tDMMCaps* caps = getCapabilityRecord();
  if (caps == nullptr) return refuseField(setCode, status, kLineFieldNotSupported);
  // Versions outside 100 to 108 and the known but refused 100 to 105 get different line numbers.
  // After these checks only 106, 107 and 108 remain.
  if (majorVersion < 100 || majorVersion > 108) return refuseField(setCode, status, kLineVersionOutOfRange);
  if (majorVersion <= 105) return refuseField(setCode, status, kLineVersionBelowSupported);
  if (majorVersion <= 107) return computeVersion107(section, field, i, j, k, status);

  const int32_t position = caps->getLayoutPosition(field);
  // A field without a position is negative and takes this branch as well; computeVersion107 then
  // refuses it.
  if (position < static_cast<int32_t>(eeprom::kLCFirstPosition) ||
      position > static_cast<int32_t>(eeprom::kLCLastPosition)) {
    return computeVersion107(section, field, i, j, k, status);
  }
  uint32_t entry = 0;
  if (!eeprom::entryValue(caps->eepromAddressTable, position, entry))
    return refuseField(setCode, status, kLineFieldNotSupported);
  const int32_t t = caps->getRowWordE(i, j, k);
  if (t < 0) return refuseField(setCode, status, kLineFieldNotSupported);
  // The E word counts 4-byte steps. Positions listed in kLCWordDPositions add the D word in steps
  // of 12 bytes, so t = 2 and u = 1 give 8 + 12 = 20.
  int64_t addend = 4 * int64_t{t};
  if (std::ranges::find(eeprom::kLCWordDPositions, static_cast<uint32_t>(position)) !=
      std::end(eeprom::kLCWordDPositions)) {
    const int32_t u = caps->getRowWordD(i, j, k);
    if (u < 0) return refuseField(setCode, status, kLineFieldNotSupported);
    addend += 12 * int64_t{u};
  }
  return eeprom::wrapAddress(int64_t{getAreaBaseAddress(section, field, i, j, k)} + entry + addend);
}

uint16_t tV31AEEPROMController::computeVersion107(uint32_t section, uint32_t field, uint32_t i, uint32_t j, uint32_t k,
                                                  nQXMDBG100::tStatus2& status) {
  const nQXDMMCAPS000::tDMMCaps* caps = getCapabilityRecord();
  // The record is used without a null test because computeConstantOffset, which calls this method,
  // has already checked it. The row may be negative here, as fields without an addend do not need
  // one.
  const int32_t row = caps->getRowIndex(i, j, k);
  const int32_t position = caps->getLayoutPosition(field);
  if (position < 0 || position > 47) return refuseField(setCode, status, kLineFieldNotSupported);
  const eeprom::tPositionRule& rule = eeprom::kV31xRules[static_cast<size_t>(position)];
  uint32_t entry = 0;
  if (!rule.known || !eeprom::entryValue(caps->eepromAddressTable, position, entry)) {
    return refuseField(setCode, status, kLineFieldNotSupported);
  }

  // Indexed fields refuse selectors that are no row instead of adding a
  // negative index.
  int64_t addend = 0;
  // This must come before the switch, where the row is cast to unsigned and a negative one would
  // become a huge index.
  if (rule.addend != tAddend::none && row < 0) return refuseField(setCode, status, kLineFieldNotSupported);
  switch (rule.addend) {
    case tAddend::none:
    case tAddend::sharedRow4:
      break;
    case tAddend::acIndex48: {
      int32_t acIndex = 0;
      caps->getRowACIndex(static_cast<uint32_t>(row), &acIndex, nullptr);
      // A row can exist without an AC index. AC blocks are 48 bytes apart, so index 2 adds 96, and
      // a negative index would point in front of the first block.
      if (acIndex < 0) return refuseField(setCode, status, kLineFieldNotSupported);
      addend = 48 * int64_t{acIndex};
      break;
    }
    case tAddend::row4:
      addend = 4 * int64_t{row};
      break;
    case tAddend::resistanceRange4:
      addend = resistanceAddend(*caps, i, j);
      break;
  }
  // The rule decides whether the table entry is relative to the section. If it is not, the base is
  // zero and section has no effect on the address.
  const int64_t base = rule.base == eeprom::kAddSectionBase ? getAreaBaseAddress(section, field, i, j, k) : 0;
  return eeprom::wrapAddress(base + entry + addend);
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tV31AEEPROMController, "nQXSLD110::tV31AEEPROMController", nQXSLD110::tEEPROMController)
