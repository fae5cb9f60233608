// Creating a family's attribute set on a session.
#include <cstdio>

#include "driverCommon/attributeFrame.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/tAttributeStateTable.h"
#include "gel/tQXGEL.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMM220 {

namespace {

constexpr const char* kManufacturer = "Quorvex";
constexpr ViInt32 kDriverMajorVersion = 22;
constexpr ViInt32 kDriverMinorVersion = 5;
// Flag bit 3 of the driver-setup attribute: not readable by the user.
constexpr ViInt32 kDriverSetupHiddenFlag = 0x8;

// The IVI engine hands out a pointer to its own NaN; the value is copied from there, so the
// attribute holds the NaN that the engine itself uses.
ViReal64 nanValue() { return *Ivi_GetPtrToSpecialViReal64Value(IVI_VAL_TYPE_NAN); }

ViReal64 realDefault(const tAttributeRow& row) {
  return row.defaultKind == tDefaultKind::kNaN ? nanValue() : row.value;
}

// The standard data type is a code from the product's capability record, so a row can only name it
// by kind. Any other row has its value converted, which drops a fraction.
ViInt32 int32Default(const tAttributeRow& row, const nQXDMMCAPS000::tDMMCaps& caps) {
  if (row.defaultKind == tDefaultKind::kStandardType) return caps.constantsJ[nQXDMMCAPS000::dataTypePosition::kStandard];
  return static_cast<ViInt32>(row.value);
}

// Picks the IVI add call by the row's type. A type with no case here adds nothing and gives
// kInvalidValue.
ViStatus addDirect(ViSession vi, const tAttributeRow& row, const nQXDMMCAPS000::tDMMCaps& caps) {
  switch (row.type) {
    case IVI_VAL_INT32:
      return Ivi_AddAttributeViInt32(vi, row.id, row.name, int32Default(row, caps), row.flags, row.read.int32,
                                     row.write.int32, nullptr);
    case IVI_VAL_REAL64:
      return Ivi_AddAttributeViReal64(vi, row.id, row.name, realDefault(row), row.flags, row.read.real64,
                                      row.write.real64, nullptr, row.precision);
    case IVI_VAL_STRING:
      return Ivi_AddAttributeViString(vi, row.id, row.name, row.text, row.flags, row.read.string, row.write.string);
    case IVI_VAL_BOOLEAN:
      return Ivi_AddAttributeViBoolean(vi, row.id, row.name, row.value != 0.0 ? VI_TRUE : VI_FALSE, row.flags,
                                       row.read.boolean, row.write.boolean);
    case IVI_VAL_ADDR: {
      // The attribute holds the address of the capability record itself, not a copy, so the record
      // has to stay alive as long as the attribute is used. The const_cast only fits it to ViAddr;
      // the record must not be written through it.
      ViAddr value = row.defaultKind == tDefaultKind::kCapsRecord ? const_cast<nQXDMMCAPS000::tDMMCaps*>(&caps)
                                                                  : nullptr;
      return Ivi_AddAttributeViAddr(vi, row.id, row.name, value, row.flags, row.read.addr, row.write.addr);
    }
    default:
      return kInvalidValue;
  }
}

// The table path takes only the two numeric types; a string, boolean or address row has to be held
// as kDirect, or it ends in kInvalidValue. Default and flags come in opposite order in the two
// calls.
ViStatus addThroughTable(ViSession vi, tAttributeStateTable& table, const tAttributeRow& row,
                         const nQXDMMCAPS000::tDMMCaps& caps) {
  const ViBoolean dependent = row.held == tHeld::kDependent ? VI_TRUE : VI_FALSE;
  if (row.type == IVI_VAL_INT32) {
    return table.addInt32Attribute(vi, row.id, row.name, dependent, int32Default(row, caps), row.flags,
                                   row.read.int32, row.write.int32);
  }
  if (row.type == IVI_VAL_REAL64) {
    return table.addReal64Attribute(vi, row.id, row.name, dependent, row.flags, realDefault(row), row.read.real64,
                                    row.write.real64, nullptr, row.precision);
  }
  return kInvalidValue;
}

ViStatus afterAdd(ViSession vi, const tAttributeRow& row, const nQXDMMCAPS000::tDMMCaps& caps) {
  switch (row.afterAdd) {
    case tAfterAdd::kNothing:
      return VI_SUCCESS;
    case tAfterAdd::kSetToDefault:
      // Only a real row takes this branch and any other type is written as an int32, so the step
      // is meant for numeric rows alone.
      if (row.type == IVI_VAL_REAL64) return Ivi_SetAttributeViReal64(vi, "", row.id, 0, realDefault(row));
      return Ivi_SetAttributeViInt32(vi, "", row.id, 0, int32Default(row, caps));
    case tAfterAdd::kCopySimulation: {
      ViBoolean simulating = VI_FALSE;
      const ViStatus r = Ivi_GetAttributeViBoolean(vi, "", IVI_ATTR_SIMULATE, 0, &simulating);
      if (r < 0) return r;
      const ViStatus set = Ivi_SetAttributeViBoolean(vi, "", row.id, 0, simulating);
      // A nonzero status of the write wins; when the write returns 0, a warning from the read is
      // passed on. A read of 5 and a write of 0 return 5.
      return set != 0 ? set : r;
    }
  }
  return VI_SUCCESS;
}

// A row, the callbacks beside it, what follows its addition, and the apply
// order and invalidations when the set places them right after it.
ViStatus addRow(ViSession vi, const tAttributeSet& set, tAttributeStateTable* table, const tAttributeRow& row,
                const nQXDMMCAPS000::tDMMCaps& caps) {
  tIviResult result;
  if (row.held == tHeld::kDirect) {
    if (!result.take(addDirect(vi, row, caps))) return result.code();
  } else {
    if (table == nullptr) return kMissingObject;
    if (!result.take(addThroughTable(vi, *table, row, caps))) return result.code();
  }
  // Callbacks go on once the attribute exists and before afterAdd, so they are already in place
  // when afterAdd writes its value.
  for (const tCallbackInstall& c : set.callbacks) {
    if (c.attribute == row.id && !result.take(Ivi_SetAttrCallback(vi, row.id, c.kind(), c.address()))) {
      return result.code();
    }
  }
  if (!result.take(afterAdd(vi, row, caps))) return result.code();
  // The row named by applyOrderAfter triggers the whole list, in the set's order. If that row is
  // left out for the product's family, no apply order is registered; the invalidations below
  // depend on their row in the same way.
  if (row.id == set.applyOrderAfter) {
    if (table == nullptr) return kMissingObject;
    for (ViAttr id : set.applyOrder) {
      if (!result.take(table->addToApplyOrder(vi, id))) return result.code();
    }
  }
  if (row.id == set.invalidationsAfter) {
    for (const tInvalidation& i : set.invalidations) {
      if (!result.take(Ivi_AddAttributeInvalidation(vi, i.attribute, i.invalidated, VI_TRUE))) return result.code();
    }
  }
  return result.code();
}

// The board revision as "rev %c" from the external-calibration section of
// the EEPROM; "rev unknown" when the layout has no revision field there.
ViStatus readFirmwareRevision(ViSession vi, const nQXDMMCAPS000::tDMMCaps& caps, char (&text)[16]) {
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) return kMissingObject;
  nQXMDBG100::tStatus2 status;
  // From here on there is no early return: whatever fails, control falls through to the release at
  // the end.
  engine->reserveEEPROM(status);
  if (status.isNotFatal()) {
    // The address gets its own status so that an unsupported field can be told from a real
    // failure. That one code leads to the fallback text and is never merged; every other outcome
    // is merged before the read.
    nQXMDBG100::tStatus2 field;
    const uint32_t address =
        engine->calculateEEPROMAddr(caps.eepromLayout[nQXDMMCAPS000::layoutPosition::kExtCalArea],
                                    caps.eepromLayout[nQXDMMCAPS000::layoutPosition::kBoardRevisionField], 0, 0, 0,
                                    field);
    if (field.code == kEEPROMFieldNotSupported) {
      std::snprintf(text, sizeof text, "rev unknown");
    } else {
      status.merge(field);
      uint8_t revision = 0;
      engine->getEEPROMU8(static_cast<uint16_t>(address), &revision, status);
      // A stored byte 0x43 gives "rev C". After a fatal status the text stays as the caller passed
      // it.
      if (status.isNotFatal()) std::snprintf(text, sizeof text, "rev %c", static_cast<char>(revision));
    }
  }
  nQXMDBG100::tStatus2 released;
  engine->releaseEEPROM(released);
  status.merge(released);
  return status.code;
}

}  // namespace

// Builds a session's attributes from the family's set. The product number must already be on the
// session, because it selects the capability record that defaults and names come from. The first
// two rows go in ahead of the identity and version values, the other rows after them. A failing
// step ends the run with its code, and what was added before it stays on the session.
ViStatus addAttributeSet(ViSession vi, const tAttributeSet& set) noexcept {
  tIviResult result;
  ViInt32 product = 0;
  if (!result.take(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, &product))) {
    return result.code();
  }
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(product);
  if (caps == nullptr) return kDeviceNotFound;

  ViInt32 setupFlags = 0;
  // Clears the hidden bit and keeps the others: flags of 0x9 become 0x1.
  if (!result.take(Ivi_GetAttributeFlags(vi, IVI_ATTR_DRIVER_SETUP, &setupFlags)) ||
      !result.take(Ivi_SetAttributeFlags(vi, IVI_ATTR_DRIVER_SETUP, setupFlags & ~kDriverSetupHiddenFlag)) ||
      !result.take(Ivi_SetAttributeViString(vi, "", IVI_ATTR_GROUP_CAPABILITIES, 0, set.groupCapabilities))) {
    return result.code();
  }

  // Rows 0 and 1 have fixed roles. Row 0 goes in before the state table is fetched, so it must be
  // held as kDirect, and it must be a string because it receives the product name below. Row 1 is
  // the first that may use the table.
  if (set.rows.size() < 2) return kInvalidValue;
  if (!result.take(addRow(vi, set, nullptr, set.rows[0], *caps))) return result.code();
  tAttributeStateTable* table = nullptr;
  if (!result.take(getAttributeStateTable(vi, &table))) return result.code();
  if (table == nullptr) return kMissingObject;
  if (!result.take(addRow(vi, set, table, set.rows[1], *caps)) ||
      !result.take(Ivi_SetAttributeViString(vi, "", set.rows[0].id, 0, caps->deviceInfo->productName))) {
    return result.code();
  }

  char revision[16] = {};
  if (!result.take(readFirmwareRevision(vi, *caps, revision))) return result.code();
  if (!result.take(Ivi_SetAttributeViString(vi, "", IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION, 0, revision)) ||
      !result.take(Ivi_SetAttributeViString(vi, "", IVI_ATTR_INSTRUMENT_MODEL, 0, caps->deviceInfo->productName)) ||
      !result.take(Ivi_SetAttributeViString(vi, "", IVI_ATTR_INSTRUMENT_MANUFACTURER, 0, kManufacturer))) {
    return result.code();
  }
  for (int32_t n = 0; n < set.versionWrites; ++n) {
    if (!result.take(Ivi_SetAttributeViInt32(vi, "", IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION, 0, kDriverMajorVersion)) ||
        !result.take(Ivi_SetAttributeViInt32(vi, "", IVI_ATTR_SPECIFIC_DRIVER_MINOR_VERSION, 0, kDriverMinorVersion))) {
      return result.code();
    }
  }
  if (!result.take(Ivi_SetAttrCheckCallbackViBoolean(vi, IVI_ATTR_SIMULATE, set.simulateCheck))) return result.code();

  for (size_t i = 2; i < set.rows.size(); ++i) {
    const tAttributeRow& row = set.rows[i];
    // An onlyFamily of 0 means every family. A skipped row also loses its callbacks and its
    // afterAdd step.
    if (row.onlyFamily != 0 && row.onlyFamily != caps->deviceInfo->familyCode) continue;
    if (!result.take(addRow(vi, set, table, row, *caps))) return result.code();
  }
  // Runs last, when all rows for this family are on the session. The result of take needs no test,
  // since code() is returned either way.
  result.take(set.installTables(vi, *caps));
  return result.code();
}

}  // namespace nQXDMM220
