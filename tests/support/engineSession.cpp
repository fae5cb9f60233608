/*
 * Gives a test an IVI session filled with attributes, their defaults and their range tables. The
 * constructor registers a device, creates the session, picks the tables by the product's family
 * and then adds the attributes one by one; set, get and remove afterwards work on that same
 * session handle. Tables are built on first use, kept for the process and shared between sessions,
 * so they must be treated as constant. Failed engine calls are recorded as test failures and
 * execution goes on, so one early failure can bring a row of later ones.
 */
#include "engineSession.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "gel/familySeam.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/positions.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/testing.h"
#include "qxsld/tEEPROMControllerFactory.h"

namespace qxtest {

namespace {

using tRows = std::vector<IviRangeTableEntry>;

constexpr ViAttr kSecmAttrLanguage = 1199999;

// A table that lives as long as the process.
IviRangeTablePtr table(ViInt32 kind, tRows rows) {
  // Deques rather than vectors: appending to a deque leaves references to its existing elements
  // valid, so table pointers handed out earlier stay good while more tables are added.
  static std::deque<tRows> rowsKept;
  static std::deque<IviRangeTable> tablesKept;
  // The table structure carries no row count, so this end row is what stops a search. Callers pass
  // their rows without it.
  rows.push_back(IVI_RANGE_TABLE_LAST_ENTRY);
  rowsKept.push_back(std::move(rows));
  // The row pointer is taken from the kept vector once the end row is in; a push_back after this
  // could move the rows and leave the table pointing at freed memory.
  tablesKept.push_back(IviRangeTable{kind, VI_TRUE, VI_TRUE, rowsKept.back().data()});
  return &tablesKept.back();
}

// A discrete row matches on its first number alone, so the other two stay 0: value(3, 6) maps the
// value 3 to command 6.
IviRangeTableEntry value(double v, ViInt32 command) { return {v, 0, 0, "", command}; }
// The coerced value is the upper end of the span. With upTo(1, 10, 4, ...) a request for 5 becomes
// 10 with command 4. Neighbouring rows share their boundary, and the lower span has to come first
// for 10 to mean the 10 range and not the next one up.
IviRangeTableEntry upTo(double low, double high, ViInt32 command, const char* text) {
  return {low, high, high, text, command};
}
// The three auto-range rows (-1 auto, -2 off, -3 once).
tRows autoRows(ViInt32 automatic, ViInt32 off, ViInt32 once) {
  // The arguments go in the order auto, off, once, which need not be the numeric order of the
  // commands: the V22A tables pass 13, 15, 14.
  return {{-1, -1, -1, "", automatic}, {-2, -2, -2, "", off}, {-3, -3, -3, "", once}};
}
// Takes the left side by value so that it can be extended and returned; its rows stay in front of
// the added ones. Lookup finds this operator only from inside this namespace, because the operands
// are plain vectors.
tRows operator+(tRows a, const tRows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The builders below fill this by position. All fields have one type, so two swapped entries would
// still compile; keep the order here and in each builder the same. A null entry means that the
// attribute gets no range table.
struct tFamilyTables {
  IviRangeTablePtr function;
  IviRangeTablePtr dcVolts;
  IviRangeTablePtr acVolts;
  IviRangeTablePtr dcCurrent;
  IviRangeTablePtr twoWire;
  IviRangeTablePtr fourWire;
  IviRangeTablePtr diode;
  IviRangeTablePtr capacitance;
  IviRangeTablePtr inductance;
  IviRangeTablePtr inputResistance;
  IviRangeTablePtr currentSource;
  IviRangeTablePtr autoZero;
  IviRangeTablePtr noiseRejection;
};

// Public function to device mode, shared rows of the V31x families.
tRows v31xFunctions() {
  // Several public functions can share one mode, so a command does not lead back to a single
  // function: 1 and 108 both give 0, 1002 and 102 both give 9. Each call returns fresh rows, which
  // lets the V31C builder append its own.
  return {value(1, 0),    value(2, 1),     value(3, 6),     value(4, 7),     value(5, 4),
          value(101, 5),  value(104, 10),  value(105, 11),  value(1001, 2),  value(1002, 9),
          value(102, 9),  value(1050, 12), value(108, 0),   value(1003, 37), value(1004, 39),
          value(100000, 100000), value(100010, 100010)};
}

// The base set: the V31B and V31C builders take over some of these tables by pointer, so editing a
// row here can change those families too. Range commands run up to 11 and the auto rows follow
// with 12 to 14.
const tFamilyTables& v31aTables() {
  static const tFamilyTables t{
      table(IVI_VAL_DISCRETE, v31xFunctions()),
      table(IVI_VAL_COERCED, autoRows(12, 13, 14) + tRows{upTo(0, 0.1, 2, "10000000.0"), upTo(0.1, 1, 3, "10000000.0"),
                                                          upTo(1, 10, 4, "10000000.0"), upTo(10, 100, 5, "10000000.0"),
                                                          upTo(100, 300, 6, "10000000.0")}),
      table(IVI_VAL_COERCED, autoRows(12, 13, 14) + tRows{upTo(0, 0.05, 1, "1000000.0"), upTo(0.05, 0.5, 2, "1000000.0"),
                                                          upTo(0.5, 5, 3, "1000000.0"), upTo(5, 50, 4, "1000000.0"),
                                                          upTo(50, 300, 6, "1000000.0")}),
      table(IVI_VAL_COERCED, autoRows(12, 13, 14) + tRows{upTo(0, 0.02, 1, "-1.0"), upTo(0.02, 0.2, 2, "-1.0"),
                                                          upTo(0.2, 1, 3, "-1.0")}),
      table(IVI_VAL_COERCED, autoRows(12, 13, 14) + tRows{upTo(0, 100, 5, "-1.0"), upTo(100, 1e3, 6, "-1.0"),
                                                          upTo(1e3, 1e4, 7, "-1.0"), upTo(1e4, 1e5, 8, "-1.0"),
                                                          upTo(1e5, 1e6, 9, "-1.0"), upTo(1e6, 1e7, 10, "-1.0"),
                                                          upTo(1e7, 1e8, 11, "-1.0")}),
      table(IVI_VAL_COERCED, autoRows(12, 13, 14) + tRows{upTo(0, 100, 5, "-1.0"), upTo(100, 1e3, 6, "-1.0"),
                                                          upTo(1e3, 1e4, 7, "-1.0"), upTo(1e4, 1e5, 8, "-1.0"),
                                                          upTo(1e5, 1e6, 9, "-1.0"), upTo(1e6, 1e7, 10, "-1.0")}),
      table(IVI_VAL_COERCED, tRows{upTo(0, 10, 4, "")}),
      nullptr,
      nullptr,
      table(IVI_VAL_COERCED, tRows{upTo(0, 1e6, 3, ""), upTo(1e6, 1e7, 2, ""), upTo(1e7, 1e10, 1, "")}),
      table(IVI_VAL_DISCRETE, tRows{value(1e-6, 0), value(1e-5, 1), value(1e-4, 2), value(1e-3, 3)}),
      table(IVI_VAL_DISCRETE, tRows{value(-1, -1), value(0, 0), value(1, 3), value(2, 1)}),
      table(IVI_VAL_DISCRETE, tRows{value(-1, -1), value(0, 0), value(1, 1), value(2, 2)}),
  };
  return t;
}

// Ranges here use commands up to 16, which moves the auto rows to 17, 18 and 19. Building this set
// calls v31aTables(), so that function must not call back here: entering a static's initialisation
// again while it runs is undefined.
const tFamilyTables& v31bTables() {
  static const tFamilyTables t{
      v31aTables().function,
      table(IVI_VAL_COERCED, autoRows(17, 18, 19) + tRows{upTo(0, 0.1, 6, "10000000.0"), upTo(0.1, 1, 7, "10000000.0"),
                                                          upTo(1, 10, 8, "10000000.0"), upTo(10, 100, 9, "10000000.0"),
                                                          upTo(100, 1000, 10, "10000000.0")}),
      table(IVI_VAL_COERCED, autoRows(17, 18, 19) + tRows{upTo(0, 0.05, 6, "1000000.0"), upTo(0.05, 0.5, 7, "1000000.0"),
                                                          upTo(0.5, 5, 8, "1000000.0"), upTo(5, 50, 9, "1000000.0"),
                                                          upTo(50, 700, 10, "1000000.0")}),
      table(IVI_VAL_COERCED, autoRows(17, 18, 19) + tRows{upTo(0, 1e-6, 1, "-1.0"), upTo(1e-6, 1e-5, 2, "-1.0"),
                                                          upTo(1e-5, 1e-4, 3, "-1.0"), upTo(1e-4, 1e-3, 4, "-1.0"),
                                                          upTo(1e-3, 0.01, 5, "-1.0"), upTo(0.01, 0.1, 6, "-1.0"),
                                                          upTo(0.1, 1, 7, "-1.0"), upTo(1, 3, 8, "-1.0")}),
      table(IVI_VAL_COERCED, autoRows(17, 18, 19) + tRows{upTo(0, 100, 9, "-1.0"), upTo(100, 1e3, 10, "-1.0"),
                                                          upTo(1e3, 1e4, 11, "-1.0"), upTo(1e4, 1e5, 12, "-1.0"),
                                                          upTo(1e5, 1e6, 13, "-1.0"), upTo(1e6, 1e7, 14, "-1.0"),
                                                          upTo(1e7, 1e8, 15, "-1.0"), upTo(1e8, 5e9, 16, "-1.0")}),
      table(IVI_VAL_COERCED, autoRows(17, 18, 19) + tRows{upTo(0, 100, 9, "-1.0"), upTo(100, 1e3, 10, "-1.0"),
                                                          upTo(1e3, 1e4, 11, "-1.0"), upTo(1e4, 1e5, 12, "-1.0"),
                                                          upTo(1e5, 1e6, 13, "-1.0"), upTo(1e6, 1e7, 14, "-1.0")}),
      table(IVI_VAL_COERCED, tRows{upTo(0, 10, 8, "")}),
      nullptr,
      nullptr,
      table(IVI_VAL_COERCED, tRows{upTo(0, 1e7, 2, ""), upTo(1e7, 1e10, 1, "")}),
      v31aTables().currentSource,
      v31aTables().autoZero,
      v31aTables().noiseRejection,
  };
  return t;
}

// Differs from the V31A set in three places: two more functions, and real tables for capacitance
// and inductance. Commands there do not rise with the range throughout: the capacitance span up to
// 1e-3 has command 9 and the next one, up to 1e-2, has command 1.
const tFamilyTables& v31cTables() {
  static const tFamilyTables t{
      table(IVI_VAL_DISCRETE, v31xFunctions() + tRows{value(1005, 44), value(1006, 43)}),
      v31aTables().dcVolts,
      v31aTables().acVolts,
      v31aTables().dcCurrent,
      v31aTables().twoWire,
      v31aTables().fourWire,
      v31aTables().diode,
      table(IVI_VAL_COERCED, tRows{upTo(0, 3e-10, 2, ""), upTo(3e-10, 1e-9, 3, ""), upTo(1e-9, 1e-8, 4, ""),
                                   upTo(1e-8, 1e-7, 5, ""), upTo(1e-7, 1e-6, 6, ""), upTo(1e-6, 1e-5, 7, ""),
                                   upTo(1e-5, 1e-4, 8, ""), upTo(1e-4, 1e-3, 9, ""), upTo(1e-3, 1e-2, 1, "")}),
      table(IVI_VAL_COERCED, tRows{upTo(0, 1e-5, 7, ""), upTo(1e-5, 1e-4, 8, ""), upTo(1e-4, 1e-3, 9, ""),
                                   upTo(1e-3, 1e-2, 1, ""), upTo(1e-2, 0.1, 2, ""), upTo(0.1, 1, 3, ""),
                                   upTo(1, 5, 4, "")}),
      v31aTables().inputResistance,
      v31aTables().currentSource,
      v31aTables().autoZero,
      v31aTables().noiseRejection,
  };
  return t;
}

// Shares no table with the V31x families, since the same setting has other commands here: a
// current source of 1e-3 is 4, against 3 in the V31A set. Gaps are intended to be copied as they
// are, such as resistance going from 4 to 6.
const tFamilyTables& v22aTables() {
  static const tFamilyTables t{
      table(IVI_VAL_DISCRETE, tRows{value(1, 0), value(2, 1), value(3, 4), value(4, 5), value(5, 2), value(101, 3),
                                    value(1002, 6), value(102, 6), value(1050, 7), value(108, 0)}),
      table(IVI_VAL_COERCED, autoRows(13, 15, 14) + tRows{upTo(0, 0.1, 1, "10000000.0"), upTo(0.1, 1, 2, "10000000.0"),
                                                          upTo(1, 10, 3, "10000000.0"), upTo(10, 100, 4, "10000000.0"),
                                                          upTo(100, 300, 5, "10000000.0")}),
      table(IVI_VAL_COERCED, autoRows(13, 15, 14) + tRows{upTo(0, 0.2, 1, "1000000.0"), upTo(0.2, 2, 2, "1000000.0"),
                                                          upTo(2, 20, 3, "1000000.0"), upTo(20, 300, 5, "1000000.0")}),
      table(IVI_VAL_COERCED, autoRows(13, 15, 14) + tRows{upTo(0, 0.01, 0, "-1.0"), upTo(0.01, 0.1, 1, "-1.0"),
                                                          upTo(0.1, 1, 2, "-1.0"), upTo(1, 3, 3, "-1.0")}),
      table(IVI_VAL_COERCED, autoRows(13, 15, 14) + tRows{upTo(0, 100, 4, "-1.0"), upTo(100, 1e3, 6, "-1.0"),
                                                          upTo(1e3, 1e4, 7, "-1.0"), upTo(1e4, 1e5, 8, "-1.0"),
                                                          upTo(1e5, 1e6, 9, "-1.0"), upTo(1e6, 1e7, 10, "-1.0"),
                                                          upTo(1e7, 1e8, 11, "-1.0")}),
      table(IVI_VAL_COERCED, autoRows(13, 15, 14) + tRows{upTo(0, 100, 4, "-1.0"), upTo(100, 1e3, 6, "-1.0"),
                                                          upTo(1e3, 1e4, 7, "-1.0"), upTo(1e4, 1e5, 8, "-1.0"),
                                                          upTo(1e5, 1e6, 9, "-1.0")}),
      table(IVI_VAL_COERCED, tRows{upTo(0, 1, 2, ""), upTo(1, 10, 3, "")}),
      nullptr,
      nullptr,
      table(IVI_VAL_COERCED, tRows{{-1, -1, -1, "", 1}, upTo(0, 1e7, 3, ""), upTo(1e7, 1e10, 2, "")}),
      table(IVI_VAL_DISCRETE, tRows{value(1e-4, 3), value(1e-3, 4)}),
      table(IVI_VAL_DISCRETE, tRows{value(-1, -1), value(1, 3)}),
      table(IVI_VAL_DISCRETE, tRows{value(-1, -1), value(0, 0), value(1, 1)}),
  };
  return t;
}

// A product without capabilities counts as family 0 and, like any code not listed in the switch,
// gets the V31A tables. A new family therefore needs its own case, or it silently runs with V31A
// commands.
const tFamilyTables& tablesOf(uint32_t product) {
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(product));
  switch (caps != nullptr ? caps->deviceInfo->familyCode : 0) {
    case 4:
      return v22aTables();
    case 6:
      return v31bTables();
    case 7:
      return v31cTables();
    default:
      return v31aTables();
  }
}

// Frequency and period: ranged, with the auto rows as their own values.
IviRangeTablePtr frequencyTable() {
  // A ranged table checks a value without replacing it, so the coerced 0 in the last row has no
  // effect. The static keeps a single table; without it each session would add another one to the
  // process-long store.
  static IviRangeTablePtr t = table(IVI_VAL_RANGED, autoRows(-1, -2, -3) + tRows{{1, 500000, 0, "", 0}});
  return t;
}
IviRangeTablePtr periodTable() {
  static IviRangeTablePtr t = table(IVI_VAL_RANGED, autoRows(-1, -2, -3) + tRows{{2e-6, 1, 0, "", 0}});
  return t;
}

// Slopes: positive 0, negative 1, each its own command value.
IviRangeTablePtr slopeTable() {
  // One table serves the three slope attributes: trigger, sample trigger and measurement
  // destination.
  static IviRangeTablePtr t = table(IVI_VAL_DISCRETE, tRows{value(0, 0), value(1, 1)});
  return t;
}

// Builds a new table on each call, so callers keep the result in a static. The command is the
// value cut to an integer, which suits whole numbers only: 0.5 would get command 0.
IviRangeTablePtr identityTable(std::initializer_list<double> values) {
  tRows rows;
  for (double v : values) rows.push_back(value(v, static_cast<ViInt32>(v)));
  return table(IVI_VAL_DISCRETE, rows);
}

// QXDMM_ATTR_RANGE stands for the range attribute of the function.
ViStatus rangeTableCallback(ViSession vi, ViConstString channel, ViAttr, IviRangeTablePtr* out) {
  *out = nullptr;
  ViInt32 function = 0;
  // The table is looked up afresh from the current function, so a change of function changes which
  // values QXDMM_ATTR_RANGE accepts.
  ViStatus status = Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_FUNCTION, 0, &function);
  // Only negative statuses are errors; a positive one is a warning and does not stop the lookup.
  if (status < 0) return status;
  ViAttr range = 0;
  // When no range attribute can be found for the function, the answer is success with a null
  // table, not an error.
  if (nQXDMM220::getRangeAttributeForFunction(vi, channel, function, &range) < 0) return 0;
  return Ivi_GetAttrRangeTable(vi, channel, range, out);
}

}  // namespace

// The layout version a calibrated device's EEPROM holds, written where its
// own controller reads it.
tEngineSession::tEngineSession(uint32_t product, bool simulated, uint8_t deviceSeed) : _product(product) {
  // Consecutive bytes from the seed: 0x10 gives 0x10 to 0x1f, and a high seed wraps past 0xff to
  // 0. Devices that must be told apart need different seeds, as the GUID is made from these bytes
  // alone.
  for (int i = 0; i < 16; ++i) _identity[i] = static_cast<uint8_t>(deviceSeed + i);
  _device = nQXORB100::tGUID::fromBytes(_identity);
  qxmhwcf_test::addDevice({_device, "PXI1Slot2", product, simulated});
  if (!simulated) seedLayoutVersion(product, _device);

  // Fills _vi, which each call below depends on.
  EXPECT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &_vi), VI_SUCCESS);
  const tFamilyTables& t = tablesOf(product);
  // The two null arguments are the read and write callbacks. Without them a value simply lives in
  // the session, and no access reaches a device.
  auto addInt = [&](ViAttr id, const char* name, ViInt32 v, IviRangeTablePtr table = nullptr) {
    EXPECT_EQ(Ivi_AddAttributeViInt32(_vi, id, name, v, 0, nullptr, nullptr, table), VI_SUCCESS) << name;
  };
  // The last argument is the compare precision; 0 selects the engine's default.
  auto addReal = [&](ViAttr id, const char* name, ViReal64 v, IviRangeTablePtr table = nullptr) {
    EXPECT_EQ(Ivi_AddAttributeViReal64(_vi, id, name, v, 0, nullptr, nullptr, table, 0), VI_SUCCESS) << name;
  };
  auto addBool = [&](ViAttr id, const char* name, bool v) {
    EXPECT_EQ(Ivi_AddAttributeViBoolean(_vi, id, name, v ? VI_TRUE : VI_FALSE, 0, nullptr, nullptr), VI_SUCCESS)
        << name;
  };
  auto addString = [&](ViAttr id, const char* name) {
    EXPECT_EQ(Ivi_AddAttributeViString(_vi, id, name, "", 0, nullptr, nullptr), VI_SUCCESS) << name;
  };
  // Stores the pointer itself, so whatever it points to has to outlive its use through the
  // session.
  auto addAddr = [&](ViAttr id, const char* name, void* v) {
    EXPECT_EQ(Ivi_AddAttributeViAddr(_vi, id, name, v, 0, nullptr, nullptr), VI_SUCCESS) << name;
  };
// Expands to two arguments, the id and its spelling. The # operator takes the argument as written,
// so the name comes out right even where the id is itself a macro.
#define QX_NAME(id) id, #id
  addInt(kSecmAttrLanguage, "SECM_ATTR_LANGUAGE", 0);
  addInt(QX_NAME(QXDMM_ATTR_CONFIG_PRODUCT_NUMBER), static_cast<ViInt32>(product));
  // The attribute points into this object. A copied session would share that pointer and dispose
  // the same handle twice, which is why copying is deleted.
  addAddr(QX_NAME(QXDMM_ATTR_CONFIG_DEVICE_GUID), _identity);
  addAddr(QX_NAME(QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR), nullptr);
  addBool(QX_NAME(QXDMM_ATTR_EXTCAL_VALID), false);
  // Null for a product without capabilities, although tablesOf still supplies tables in that case.
  addAddr(QX_NAME(QXDMM_ATTR_CAPS_PTR), nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(product)));
  addAddr(QX_NAME(QXDMM_ATTR_DATA_TRANSFER_STREAM), nullptr);
  addAddr(QX_NAME(QXDMM_ATTR_CHANGED_MAP), nullptr);
  addBool(QX_NAME(QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY), true);
  addBool(QX_NAME(QXDMM_ATTR_DEVICE_CONFIG_DIRTY), true);
  addBool(QX_NAME(QXDMM_ATTR_TRIGGER_CONFIG_DIRTY), true);
  addBool(QX_NAME(QXDMM_ATTR_SCANLIST_DIRTY), true);
  addBool(QX_NAME(QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY), true);
  addInt(QX_NAME(QXDMM_ATTR_OPERATION_MODE), 0);
  addInt(QX_NAME(QXDMM_ATTR_FUNCTION), 1, t.function);
  // Added without a table because the right one depends on the function; the callback set next
  // supplies it. The attribute must exist before a callback can be attached to it.
  addReal(QX_NAME(QXDMM_ATTR_RANGE), -1.0);
  EXPECT_EQ(Ivi_SetAttrRangeTableCallback(_vi, QXDMM_ATTR_RANGE, rangeTableCallback), VI_SUCCESS);
  addReal(QX_NAME(QXDMM_ATTR_RESOLUTION_DIGITS), 5.5);
  addReal(QX_NAME(QXDMM_ATTR_TRIGGER_DELAY), -1.0);
  addString(QX_NAME(QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE));
  addInt(QX_NAME(QXDMM_ATTR_TRIGGER_TYPE), -1);
  addReal(QX_NAME(QXDMM_ATTR_AC_MAX_FREQ), 300000.0);
  addReal(QX_NAME(QXDMM_ATTR_AC_MIN_FREQ), 20.0);
  // Uses the AC-volts table, so the default -1 lands on its auto row: command 12 on a V31A, 17 on
  // a V31B, 13 on a V22A.
  addReal(QX_NAME(QXDMM_ATTR_FREQ_VOLTAGE_RANGE), -1.0, t.acVolts);
  addString(QX_NAME(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST));
  addInt(QX_NAME(QXDMM_ATTR_SAMPLE_COUNT), 1);
  addReal(QX_NAME(QXDMM_ATTR_SAMPLE_INTERVAL), -1.0);
  addString(QX_NAME(QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER));
  addInt(QX_NAME(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE), -1);
  addInt(QX_NAME(QXDMM_ATTR_TRIGGER_COUNT), 1);
  addInt(QX_NAME(QXDMM_ATTR_TRIGGER_SLOPE), 1, slopeTable());
  addReal(QX_NAME(QXDMM_ATTR_APERTURE_TIME), -1.0);
  addInt(QX_NAME(QXDMM_ATTR_APERTURE_TIME_UNITS), 0);
  addInt(QX_NAME(QXDMM_ATTR_AUTO_ZERO), -1, t.autoZero);
  addReal(QX_NAME(QXDMM_ATTR_POWERLINE_FREQ), 60.0);
  addInt(QX_NAME(QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE), 1, slopeTable());
  addInt(QX_NAME(QXDMM_ATTR_MEAS_DEST_SLOPE), 1, slopeTable());
  addReal(QX_NAME(QXDMM_ATTR_WAVEFORM_RATE), 1800000.0);
  addInt(QX_NAME(QXDMM_ATTR_WAVEFORM_POINTS), 500);
  // Static, so that the table is made once for the process and not once per session.
  static IviRangeTablePtr adcCalibration = identityTable({-1, 0, 1});
  addInt(QX_NAME(QXDMM_ATTR_ADC_CALIBRATION), -1, adcCalibration);
  addInt(QX_NAME(QXDMM_ATTR_OFFSET_COMP_OHMS), 0);
  addInt(QX_NAME(QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS), 0);
  addReal(QX_NAME(QXDMM_ATTR_CURRENT_SOURCE), 0.001, t.currentSource);
  addInt(QX_NAME(QXDMM_ATTR_DC_NOISE_REJECTION), -1, t.noiseRejection);
  addInt(QX_NAME(QXDMM_ATTR_WAVEFORM_COUPLING), 1);
  addReal(QX_NAME(QXDMM_ATTR_SETTLE_TIME), -1.0);
  // On a V31A, 10000000.0 falls in the span from 1e6 to 1e7 and gives command 2.
  addReal(QX_NAME(QXDMM_ATTR_INPUT_RESISTANCE), 10000000.0, t.inputResistance);
  addInt(QX_NAME(QXDMM_ATTR_NUMBER_OF_AVERAGES), -1);
  addInt(QX_NAME(QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE), 1);
  addInt(QX_NAME(QXDMM_ATTR_SAMPLE_DELAY_MODE), 0);
  addInt(QX_NAME(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE), 1);
  addReal(QX_NAME(QXDMM_ATTR_RANGE_DC_VOLTS), -1.0, t.dcVolts);
  addReal(QX_NAME(QXDMM_ATTR_RANGE_DC_CURRENT), -1.0, t.dcCurrent);
  addReal(QX_NAME(QXDMM_ATTR_RANGE_AC_VOLTS), -1.0, t.acVolts);
  addReal(QX_NAME(QXDMM_ATTR_RANGE_2_WIRE_RES), -1.0, t.twoWire);
  addReal(QX_NAME(QXDMM_ATTR_RANGE_4_WIRE_RES), -1.0, t.fourWire);
  // The default of 10 gives command 4 on a V31A, 8 on a V31B and 3 on a V22A.
  addReal(QX_NAME(QXDMM_ATTR_RANGE_DIODE), 10.0, t.diode);
  addReal(QX_NAME(QXDMM_ATTR_RANGE_FREQ), -1.0, frequencyTable());
  addReal(QX_NAME(QXDMM_ATTR_RANGE_PERIOD), -1.0, periodTable());
  // Waveform voltages use the DC-volts codes.
  addReal(QX_NAME(QXDMM_ATTR_RANGE_WAVEFORM_VOLTAGE), 10.0, t.dcVolts);
  addReal(QX_NAME(QXDMM_ATTR_RANGE_TEMPERATURE), 0.1);
  // On a V31C 0.0001 gives command 8. Other families have no table here: the attribute still
  // exists with this default, but its values are neither checked nor mapped.
  addReal(QX_NAME(QXDMM_ATTR_RANGE_CAPACITANCE), 0.0001, t.capacitance);
  addReal(QX_NAME(QXDMM_ATTR_RANGE_INDUCTANCE), 0.1, t.inductance);
  addReal(QX_NAME(QXDMM_ATTR_SWITCH_TIME), -1.0);
  addReal(QX_NAME(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS), -1.0);
  addReal(QX_NAME(QXDMM_ATTR_SETTLE_TIME_USED), -1.0);
  addBool(QX_NAME(QXDMM_ATTR_HOST_MODE), false);
  addInt(QX_NAME(QXDMM_ATTR_DATA_PROCESSING_TYPE), 1);
  addBool(QX_NAME(QXDMM_ATTR_ENABLE_TRIGGER_LATCHING), true);
  addBool(QX_NAME(QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME), false);
  addBool(QX_NAME(QX_DMM_ATTR_SELFTEST_VERBOSE), false);
  static IviRangeTablePtr dcBias = identityTable({0, 1});
  static IviRangeTablePtr lcModel = identityTable({-1, 1, 0});
  addInt(QX_NAME(QXDMM_ATTR_DC_BIAS), 0, dcBias);
  addInt(QX_NAME(QXDMM_ATTR_LC_CALCULATION_MODEL), -1, lcModel);
#undef QX_NAME
}

// Ends the session only; the device registered by the constructor is not removed here.
tEngineSession::~tEngineSession() { Ivi_Dispose(_vi); }

// The argument's type picks the overload, and it has to match the attribute's type or the engine
// refuses the call: a real attribute needs 10.0, not 10. The empty channel string addresses the
// attribute without naming a channel.
void tEngineSession::set(ViAttr id, ViInt32 value) {
  EXPECT_EQ(Ivi_SetAttributeViInt32(_vi, "", id, 0, value), VI_SUCCESS) << id;
}
void tEngineSession::set(ViAttr id, ViReal64 value) {
  EXPECT_EQ(Ivi_SetAttributeViReal64(_vi, "", id, 0, value), VI_SUCCESS) << id;
}
void tEngineSession::set(ViAttr id, const char* value) {
  EXPECT_EQ(Ivi_SetAttributeViString(_vi, "", id, 0, value), VI_SUCCESS) << id;
}
// Has its own name because set(id, true) would promote the bool to an integer and write it as a
// ViInt32.
void tEngineSession::setBoolean(ViAttr id, bool value) {
  EXPECT_EQ(Ivi_SetAttributeViBoolean(_vi, "", id, 0, value ? VI_TRUE : VI_FALSE), VI_SUCCESS) << id;
}
void tEngineSession::setAddr(ViAttr id, void* value) {
  EXPECT_EQ(Ivi_SetAttributeViAddr(_vi, "", id, 0, value), VI_SUCCESS) << id;
}
ViInt32 tEngineSession::getInt32(ViAttr id) {
  // Starts at 0 so that a failed read returns a defined value next to the recorded failure.
  ViInt32 v = 0;
  EXPECT_EQ(Ivi_GetAttributeViInt32(_vi, "", id, 0, &v), VI_SUCCESS) << id;
  return v;
}
ViReal64 tEngineSession::getReal64(ViAttr id) {
  ViReal64 v = 0;
  EXPECT_EQ(Ivi_GetAttributeViReal64(_vi, "", id, 0, &v), VI_SUCCESS) << id;
  return v;
}
bool tEngineSession::getBoolean(ViAttr id) {
  ViBoolean v = 0;
  EXPECT_EQ(Ivi_GetAttributeViBoolean(_vi, "", id, 0, &v), VI_SUCCESS) << id;
  return v != 0;
}
std::string tEngineSession::getString(ViAttr id) {
  // A text that does not fit makes the engine return the size it needs, a positive status, so the
  // check below fails instead of passing a cut text.
  char text[256] = {};
  EXPECT_EQ(Ivi_GetAttributeViString(_vi, "", id, 0, sizeof text, text), VI_SUCCESS) << id;
  return text;
}
// Afterwards the getters and setters of this class record a failure for the id.
void tEngineSession::remove(ViAttr id) { EXPECT_EQ(Ivi_DeleteAttribute(_vi, id), VI_SUCCESS) << id; }

void tEngineSession::setDirty(bool dirty) {
  // Keep this list in step with the dirty attributes the constructor adds as true.
  for (ViAttr id : {QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, QXDMM_ATTR_DEVICE_CONFIG_DIRTY,
                    QXDMM_ATTR_TRIGGER_CONFIG_DIRTY, QXDMM_ATTR_SCANLIST_DIRTY,
                    QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY}) {
    setBoolean(id, dirty);
  }
}

}  // namespace qxtest
