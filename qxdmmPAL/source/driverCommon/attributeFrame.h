#pragma once
// The data that describes a family driver's attribute set, and the frame
// that creates it on a session. A family gives its rows in creation order,
// the callbacks installed beside them, the apply order, the invalidations
// and its range-table installation; the frame adds them all the same way
// for every family.

#include <cstddef>
#include <cstdint>
#include <span>

#include "qxivi/engine.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXDMM220 {

// How an attribute is held: added to the session directly, or through the
// session's attribute-state table as a plain or a dependent object.
enum class tHeld : uint8_t { kDirect, kObject, kDependent };

// Defaults that are not literal values.
enum class tDefaultKind : uint8_t {
  kValue,         // the literal (number, boolean or text)
  kNaN,           // the engine's special real value 1
  kNull,          // a null address
  kCapsRecord,    // the session's capability record
  kStandardType,  // the record's standard data-processing type
};

// What happens right after a row is added.
enum class tAfterAdd : uint8_t {
  kNothing,
  kSetToDefault,     // set to its own default on channel "" (option flags 0)
  kCopySimulation,   // set to the session's present simulation state
};

// The session state machine's own state (QXDMM_ATTR_SESSION_STATE): a
// caller reads it but cannot write it, since a state written from outside no
// longer says what the device engine did, and every later transition would
// start from the wrong state.
inline constexpr ViInt32 kSessionStateFlags = 0x8080 | IVI_VAL_NOT_USER_WRITABLE;

union tReadCallback {
  ReadAttrViInt32_CallbackPtr int32;
  ReadAttrViReal64_CallbackPtr real64;
  ReadAttrViString_CallbackPtr string;
  ReadAttrViBoolean_CallbackPtr boolean;
  ReadAttrViAddr_CallbackPtr addr;
};

union tWriteCallback {
  WriteAttrViInt32_CallbackPtr int32;
  WriteAttrViReal64_CallbackPtr real64;
  WriteAttrViString_CallbackPtr string;
  WriteAttrViBoolean_CallbackPtr boolean;
  WriteAttrViAddr_CallbackPtr addr;
};

struct tAttributeRow {
  const char* name;
  ViAttr id;
  ViInt32 type;  // IVI_VAL_INT32, _REAL64, _STRING, _BOOLEAN or _ADDR
  tHeld held;
  tDefaultKind defaultKind;
  double value;      // numeric and boolean defaults
  const char* text;  // text defaults
  ViInt32 flags;
  tReadCallback read;
  tWriteCallback write;
  ViInt32 precision;      // compare precision of real attributes
  uint32_t onlyFamily;    // 0: every model; else the record's family code
  tAfterAdd afterAdd;

  // The same row, added only for one family of models.
  constexpr tAttributeRow onlyFor(uint32_t familyCode) const {
    tAttributeRow r = *this;
    r.onlyFamily = familyCode;
    return r;
  }
  constexpr tAttributeRow then(tAfterAdd step) const {
    tAttributeRow r = *this;
    r.afterAdd = step;
    return r;
  }
};

// Row builders, one per IVI type.
constexpr tAttributeRow int32Row(const char* name, ViAttr id, tHeld held, ViInt32 value, ViInt32 flags,
                                 ReadAttrViInt32_CallbackPtr read = nullptr,
                                 WriteAttrViInt32_CallbackPtr write = nullptr) {
  return {name, id, IVI_VAL_INT32, held, tDefaultKind::kValue, static_cast<double>(value), nullptr, flags,
          {.int32 = read}, {.int32 = write}, 0, 0, tAfterAdd::kNothing};
}
constexpr tAttributeRow int32Row(const char* name, ViAttr id, tHeld held, tDefaultKind kind, ViInt32 flags,
                                 ReadAttrViInt32_CallbackPtr read = nullptr,
                                 WriteAttrViInt32_CallbackPtr write = nullptr) {
  return {name, id, IVI_VAL_INT32, held, kind, 0.0, nullptr, flags, {.int32 = read}, {.int32 = write}, 0, 0,
          tAfterAdd::kNothing};
}
constexpr tAttributeRow real64Row(const char* name, ViAttr id, tHeld held, double value, ViInt32 flags,
                                  ReadAttrViReal64_CallbackPtr read = nullptr,
                                  WriteAttrViReal64_CallbackPtr write = nullptr, ViInt32 precision = 0) {
  return {name, id, IVI_VAL_REAL64, held, tDefaultKind::kValue, value, nullptr, flags, {.real64 = read},
          {.real64 = write}, precision, 0, tAfterAdd::kNothing};
}
constexpr tAttributeRow real64Row(const char* name, ViAttr id, tHeld held, tDefaultKind kind, ViInt32 flags,
                                  ReadAttrViReal64_CallbackPtr read = nullptr,
                                  WriteAttrViReal64_CallbackPtr write = nullptr, ViInt32 precision = 0) {
  return {name, id, IVI_VAL_REAL64, held, kind, 0.0, nullptr, flags, {.real64 = read}, {.real64 = write},
          precision, 0, tAfterAdd::kNothing};
}
constexpr tAttributeRow stringRow(const char* name, ViAttr id, const char* value, ViInt32 flags,
                                  WriteAttrViString_CallbackPtr write = nullptr) {
  return {name, id, IVI_VAL_STRING, tHeld::kDirect, tDefaultKind::kValue, 0.0, value, flags, {.string = nullptr},
          {.string = write}, 0, 0, tAfterAdd::kNothing};
}
constexpr tAttributeRow booleanRow(const char* name, ViAttr id, bool value, ViInt32 flags,
                                   WriteAttrViBoolean_CallbackPtr write = nullptr) {
  return {name, id, IVI_VAL_BOOLEAN, tHeld::kDirect, tDefaultKind::kValue, value ? 1.0 : 0.0, nullptr, flags,
          {.boolean = nullptr}, {.boolean = write}, 0, 0, tAfterAdd::kNothing};
}
constexpr tAttributeRow addrRow(const char* name, ViAttr id, tDefaultKind kind, ViInt32 flags) {
  return {name, id, IVI_VAL_ADDR, tHeld::kDirect, kind, 0.0, nullptr, flags, {.addr = nullptr}, {.addr = nullptr},
          0, 0, tAfterAdd::kNothing};
}

// A callback installed right after its attribute is added.
struct tCallbackInstall {
  enum class tShape : uint8_t {
    kCheckInt32,
    kCheckReal64,
    kCheckString,
    kCoerceInt32,
    kCoerceReal64,
    kReadReal64,
    kRangeTable
  };
  ViAttr attribute;
  tShape shape;
  union {
    CheckAttrViInt32_CallbackPtr checkInt32;
    CheckAttrViReal64_CallbackPtr checkReal64;
    CheckAttrViString_CallbackPtr checkString;
    CoerceAttrViInt32_CallbackPtr coerceInt32;
    CoerceAttrViReal64_CallbackPtr coerceReal64;
    ReadAttrViReal64_CallbackPtr readReal64;
    RangeTableCallbackPtr rangeTable;
  } callback;

  // The engine's callback kind (IVI_VAL_*_CALLBACK) and the function.
  ViInt32 kind() const noexcept;
  ViAddr address() const noexcept;
};

constexpr tCallbackInstall checkCallback(ViAttr a, CheckAttrViInt32_CallbackPtr f) {
  return {a, tCallbackInstall::tShape::kCheckInt32, {.checkInt32 = f}};
}
constexpr tCallbackInstall checkCallback(ViAttr a, CheckAttrViReal64_CallbackPtr f) {
  return {a, tCallbackInstall::tShape::kCheckReal64, {.checkReal64 = f}};
}
constexpr tCallbackInstall checkCallback(ViAttr a, CheckAttrViString_CallbackPtr f) {
  return {a, tCallbackInstall::tShape::kCheckString, {.checkString = f}};
}
constexpr tCallbackInstall coerceCallback(ViAttr a, CoerceAttrViInt32_CallbackPtr f) {
  return {a, tCallbackInstall::tShape::kCoerceInt32, {.coerceInt32 = f}};
}
constexpr tCallbackInstall coerceCallback(ViAttr a, CoerceAttrViReal64_CallbackPtr f) {
  return {a, tCallbackInstall::tShape::kCoerceReal64, {.coerceReal64 = f}};
}
constexpr tCallbackInstall readCallback(ViAttr a, ReadAttrViReal64_CallbackPtr f) {
  return {a, tCallbackInstall::tShape::kReadReal64, {.readReal64 = f}};
}
constexpr tCallbackInstall rangeTableCallback(ViAttr a, RangeTableCallbackPtr f) {
  return {a, tCallbackInstall::tShape::kRangeTable, {.rangeTable = f}};
}

struct tInvalidation {
  ViAttr attribute;
  ViAttr invalidated;  // for all channels
};

// One step of a model's range-table installation.
struct tTableStep {
  enum class tAction : uint8_t {
    kInstall,       // the table becomes the attribute's stored range table (null: none)
    kStoreAddress,  // the table's address is stored in a ViAddr attribute (option flags 4)
    kCallback,      // the callback is installed
  };
  tAction action;
  ViAttr attribute;
  IviRangeTable* table;
  tCallbackInstall callback;
};

constexpr tTableStep install(ViAttr attribute, IviRangeTable* table) {
  return {tTableStep::tAction::kInstall, attribute, table, {}};
}
constexpr tTableStep storeAddress(ViAttr attribute, IviRangeTable* table) {
  return {tTableStep::tAction::kStoreAddress, attribute, table, {}};
}
constexpr tTableStep installCallback(const tCallbackInstall& callback) {
  return {tTableStep::tAction::kCallback, callback.attribute, nullptr, callback};
}

// Runs the steps in order; the first failure is returned.
ViStatus runTableSteps(ViSession session, std::span<const tTableStep> steps) noexcept;

// Installs the model's stored range tables (after a reset too).
using tTableInstaller = ViStatus (*)(ViSession session, const nQXDMMCAPS000::tDMMCaps& caps);

struct tAttributeSet {
  const char* groupCapabilities;
  // In creation order; the first row is the ID query response, the second
  // the first state-table attribute.
  std::span<const tAttributeRow> rows;
  std::span<const tCallbackInstall> callbacks;
  std::span<const ViAttr> applyOrder;
  ViAttr applyOrderAfter;  // the apply order is filled right after this row
  std::span<const tInvalidation> invalidations;
  ViAttr invalidationsAfter;  // the invalidations are added right after this row
  CheckAttrViBoolean_CallbackPtr simulateCheck;
  int32_t versionWrites;  // times the driver's version attributes are set
  tTableInstaller installTables;
};

// Compile-time checks of a family's lists.
namespace setChecks {
constexpr bool uniqueIds(std::span<const tAttributeRow> rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[i].id == rows[j].id) return false;
    }
  }
  return true;
}
// Every id is one row, and no id comes twice.
constexpr bool eachIdOneRow(std::span<const ViAttr> ids, std::span<const tAttributeRow> rows) {
  for (size_t i = 0; i < ids.size(); ++i) {
    size_t found = 0;
    for (const tAttributeRow& r : rows) found += r.id == ids[i] ? 1 : 0;
    if (found != 1) return false;
    for (size_t j = i + 1; j < ids.size(); ++j) {
      if (ids[i] == ids[j]) return false;
    }
  }
  return true;
}
// The apply order holds attributes of the attribute-state table only.
constexpr bool heldByTheTable(std::span<const ViAttr> ids, std::span<const tAttributeRow> rows) {
  for (ViAttr id : ids) {
    for (const tAttributeRow& r : rows) {
      if (r.id == id && r.held == tHeld::kDirect) return false;
    }
  }
  return true;
}
}  // namespace setChecks

// The row of an id, null when the set has none.
const tAttributeRow* findRow(const tAttributeSet& set, ViAttr id) noexcept;

// Creates the family's attributes on a session set up by the plug-in (its
// private attributes and attribute-state table in place, the device engine
// in QXDMM_ATTR_QXGEL_PTR):
//  1. the capability record of QXDMM_ATTR_CONFIG_PRODUCT_NUMBER (0xBFFA4000
//     before anything is added when there is none);
//  2. the driver-setup attribute loses flag bit 3, the group capabilities are set;
//  3. the first row, the session's attribute-state table (0xBFFA003C when
//     there is none), the second row, the ID query response;
//  4. the identity texts: firmware revision "rev %c" from the board-revision
//     byte of the EEPROM ("rev unknown" when the layout has no such field),
//     model, manufacturer and the driver's version;
//  5. the check callback of the simulate attribute;
//  6. the remaining rows with their callbacks, the apply order and the
//     invalidations where the set places them; rows of another family are
//     left out;
//  7. the model's range tables.
// A negative result ends the creation and is returned; otherwise the first
// warning is.
ViStatus addAttributeSet(ViSession session, const tAttributeSet& set) noexcept;

}  // namespace nQXDMM220
