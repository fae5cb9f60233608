/*
 * Computes EEPROM field addresses for one controller family. The base class's calculateAddress
 * calls computeConstantOffset, which checks the layout version, turns the field into a position
 * and adds up area base, table entry and an optional row-dependent part. Each refusal goes through
 * refuseField with one of three line numbers, so a caller can tell the causes apart.
 */
#include "qxsld/tV22AEEPROMController.h"

#include "EEPROMController/addressTables.h"
#include "codes.h"
#include "qxrt/component.h"

namespace nQXSLD110 {

namespace {

using eeprom::refuseField;
using eeprom::tAddend;

constexpr const char* kSourceFile = "source/EEPROMController/tV22AEEPROMController";
constexpr qxrt::tUnitStatus setCode{kSourceFile};

enum tSourceLine : int32_t {
  kLineVersionBelowSupported = 72,
  kLineFieldNotSupported = 149,
  kLineVersionOutOfRange = 154,
};

}  // namespace

tV22AEEPROMController::~tV22AEEPROMController() = default;

// The null test is needed because mapAddress dereferences the record.
uint16_t tV22AEEPROMController::getAreaBaseAddress(uint32_t section, uint32_t, uint32_t, uint32_t, uint32_t) {
  // The family's areas are those of the maps.
  return getCapabilityRecord() != nullptr ? mapAddress(section) : 0;
}

uint16_t tV22AEEPROMController::computeConstantOffset(uint32_t majorVersion, uint32_t section, uint32_t field,
                                                      uint32_t i, uint32_t j, uint32_t k,
                                                      nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  const nQXDMMCAPS000::tDMMCaps* caps = getCapabilityRecord();
  if (caps == nullptr) return refuseField(setCode, status, kLineFieldNotSupported);
  const int32_t row = caps->getRowIndex(i, j, k);
  // Versions 100 to 103 are known but refused with a line number of their own, so of the whole
  // range only 104 reaches the address rules.
  if (majorVersion < 100 || majorVersion > 104) return refuseField(setCode, status, kLineVersionOutOfRange);
  if (majorVersion <= 103) return refuseField(setCode, status, kLineVersionBelowSupported);

  const int32_t position = caps->getLayoutPosition(field);
  // The position indexes kV22ARules, so it must be bounded before the lookup; a negative one is
  // caught here too.
  if (position < 0 || position > 45) return refuseField(setCode, status, kLineFieldNotSupported);
  const eeprom::tPositionRule& rule = eeprom::kV22ARules[static_cast<size_t>(position)];
  uint32_t entry = 0;
  if (!rule.known || !eeprom::entryValue(caps->eepromAddressTable, position, entry)) {
    return refuseField(setCode, status, kLineFieldNotSupported);
  }

  int64_t addend = 0;
  if (rule.addend == tAddend::sharedRow4) {
    // A triple that is no row has no shared constants to point at.
    if (row < 0) return refuseField(setCode, status, kLineFieldNotSupported);
    // Shared constants are 4 bytes each, so shared position 3 adds 12.
    addend = 4 * int64_t{caps->getSharedConstantPosition(static_cast<uint32_t>(row))};
  }
  // The sum is built in 64 bits and reduced to an address only at the end.
  return eeprom::wrapAddress(int64_t{getAreaBaseAddress(section, field, i, j, k)} + entry + addend);
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tV22AEEPROMController, "nQXSLD110::tV22AEEPROMController", nQXSLD110::tEEPROMController)
