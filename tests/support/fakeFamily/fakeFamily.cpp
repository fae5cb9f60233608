// The fake family library: see fakeFamily.h. Built once per name; each copy
// has its own state and answers its own name.
#include "fakeFamily.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <mutex>
#include <new>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverCommon/tAttributeStateTable.h"
#include "qxivi/engine.h"
#include "qxpalu/memory.h"
#include "qxpalu/standin.h"
#include "qxpalu/timer.h"
#include "qxrt/memory.h"

// Default visibility lets dlsym find the marked functions even if the library is built with hidden
// symbols; everything in the anonymous namespace stays internal and is reached only through the
// table or these entry points.
#define FAKE_EXPORT __attribute__((visibility("default")))

namespace {

using qxtest::kFakeSlots;
using qxtest::tFakeFamilyControl;

// The object slot 10 makes and slot 12 frees, as a driver's engine.
constexpr ViAttr kFakeObjectAttribute = QXDMM_ATTR_QXGEL_PTR;
// Arbitrary block size for the fake: slot 10 allocates it and slot 12 frees it, and nothing here
// reads or writes its contents.
constexpr size_t kFakeObjectSize = 64;
// Flags of the attributes the fake adds: readable and writable by all.
constexpr ViInt32 kPlainFlags = 0;
// 24 is 0x18, so these flags include the 0x10 bit that kNotUserWritable below names.
constexpr ViInt32 kPrivateFlags = 24;

// In the library's own storage: it goes with the library when tests unload it.
tFakeFamilyControl& control() {
  // Constructed on the first call, which gReset makes while the library loads, so the block exists
  // before any exported function can hand out its address.
  static tFakeFamilyControl state;
  return state;
}

// Puts every scripted answer back to its default and clears the recordings. It writes the texts
// and arrays without taking gRecordLock, so no slot call may be running meanwhile.
void resetControl() {
  tFakeFamilyControl& c = control();
  for (size_t i = 0; i < kFakeSlots; ++i) {
    c.results[i] = 0;
    c.delayMilliseconds[i] = 0;
    c.calls[i] = 0;
    c.lastCall[i] = 0;
  }
  c.addAttributes = true;
  c.productToSet = 0;
  c.resourceNameSeen[0] = '\0';
  c.resetSeen = false;
  std::memset(c.identitySeen, 0, sizeof c.identitySeen);
  c.identityPresent = false;
  // The default readings are 1.0, 2.0, up to 64.0, so a value tells which index it came from.
  for (size_t i = 0; i < qxtest::kFakeMaximumPoints; ++i) c.readings[i] = 1.0 + static_cast<double>(i);
  c.readingCount = 1;
  c.lastMaximumTime = 0;
  c.lastArraySize = 0;
  c.latencyAtInitiate = 0;
  c.latencyAtFetch = 0;
  c.lastFunction = 0;
  c.lastRange = 0;
  c.lastResolution = 0;
  c.guardResult = 0;
  c.guardCalls = 0;
  c.guardValue = 0;
  c.guardResourceName[0] = '\0';
  c.nullTable = false;
  c.attributeSet = qxtest::kFakeSetNone;
  c.listThroughTable = false;
  c.listedMissingId = 0;
  c.failAttribute = 0;
  c.failStatus = 0;
  // Only the count is cleared. Old ids stay in writeLog, so entries at or beyond writeCount mean
  // nothing.
  c.writeCount = 0;
  for (int32_t& code : c.compCodes) code = 0;
  // Stays at -1 until slot 35 stores the kind it was given.
  c.compKind = -1;
  c.compResults[0] = 0.0;
  c.compResults[1] = 0.0;
  std::memset(c.arguments, 0, sizeof c.arguments);
  // The two status defaults are non-zero and differ, so swapped or unwritten outputs of slot 13
  // show up in a test.
  c.statusBacklog = 7;
  c.statusState = 2;
  c.selfTestResult = 0;
  std::snprintf(c.selfTestMessage, sizeof c.selfTestMessage, "Fake self test passed");
  for (int32_t& field : c.calibrationDate) field = 0;
  c.deviceTemperature = 0.0;
  c.lastCalibrationTemperature = 0.0;
  c.userInfoMaxSize = 0;
  c.userInfo[0] = '\0';
}

// Runs resetControl when the library is loaded; the comma expression only supplies a value for the
// constant. Without it the non-zero defaults, such as addAttributes, readingCount and the
// self-test message, would be missing until a test asked for a reset.
const bool gReset = (resetControl(), true);

// Guards the texts and bytes of the control block that calls write.
std::mutex gRecordLock;

// Records the call and waits the slot's delay; returns the scripted result.
ViStatus enter(size_t slot) {
  // The count and the sequence number are taken before the delay, so lastCall gives the order in
  // which calls entered, not the order in which they finished. The result is loaded after the
  // delay, so a test may still change it while the call waits.
  tFakeFamilyControl& c = control();
  c.calls[slot].fetch_add(1);
  c.lastCall[slot] = qxpalu_standin::nextEventSequence();
  uint32_t delay = c.delayMilliseconds[slot].load();
  if (delay != 0) tThreadUtility::sleep(delay, kTimerUnitMilliseconds);
  return c.results[slot].load();
}

// Records a slot's arguments, then enters it.
ViStatus enterWith(size_t slot, std::initializer_list<int32_t> ints, std::initializer_list<double> reals = {},
                   std::initializer_list<const void*> pointers = {}) {
  {
    // The copies have no bounds check: a caller may pass at most 3 ints, 3 reals and 5 pointers,
    // the sizes in tArguments. Entries beyond those passed keep their earlier contents. The inner
    // block releases the lock before enter, so a scripted delay does not hold up other calls that
    // record.
    std::lock_guard<std::mutex> lock(gRecordLock);
    tFakeFamilyControl::tArguments& a = control().arguments[slot];
    std::copy(ints.begin(), ints.end(), a.ints);
    std::copy(reals.begin(), reals.end(), a.reals);
    std::copy(pointers.begin(), pointers.end(), a.pointers);
  }
  return enter(slot);
}

// The status of the read is ignored; latency starts at 0, which is what is reported if the read
// leaves it untouched, for instance for a V22A set, which gets no latency attribute here.
ViInt32 latencyOf(ViSession vi) {
  ViInt32 latency = 0;
  Ivi_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_LATENCY, 0, &latency);
  return latency;
}

// Adds the attributes with no callbacks. It has to run before addConfigurationAttributes, which
// attaches check and write callbacks to the QXDMM_ATTR_SAMPLE_COUNT added here.
void addMeasurementAttributes(ViSession vi) {
  Ivi_AddAttributeViInt32(vi, QXDMM_ATTR_OPERATION_MODE, "QXDMM_ATTR_OPERATION_MODE", 0, kPlainFlags, nullptr,
                          nullptr, nullptr);
  Ivi_AddAttributeViInt32(vi, QXDMM_ATTR_FUNCTION, "QXDMM_ATTR_FUNCTION", 1, kPlainFlags, nullptr, nullptr, nullptr);
  Ivi_AddAttributeViReal64(vi, QXDMM_ATTR_RANGE, "QXDMM_ATTR_RANGE", 10.0, kPlainFlags, nullptr, nullptr, nullptr,
                           0);
  Ivi_AddAttributeViReal64(vi, QXDMM_ATTR_RESOLUTION_DIGITS, "QXDMM_ATTR_RESOLUTION_DIGITS", 5.5, kPlainFlags,
                           nullptr, nullptr, nullptr, 0);
  Ivi_AddAttributeViReal64(vi, QXDMM_ATTR_RESOLUTION_ABSOLUTE, "QXDMM_ATTR_RESOLUTION_ABSOLUTE", 0.001, kPlainFlags,
                           nullptr, nullptr, nullptr, 0);
  // attributeSet is read here too, so a test must choose the set before it opens the session. With
  // kFakeSetNone the latency attribute is added, with -1 as its default.
  if (control().attributeSet != qxtest::kFakeSetV22A) {
    Ivi_AddAttributeViInt32(vi, QXDMM_ATTR_LATENCY, "QXDMM_ATTR_LATENCY", -1, kPlainFlags, nullptr, nullptr,
                            nullptr);
  }
  Ivi_AddAttributeViInt32(vi, QXDMM_ATTR_BUFFERED_AQ2, "QXDMM_ATTR_BUFFERED_AQ2", 0, kPrivateFlags, nullptr, nullptr,
                          nullptr);
  Ivi_AddAttributeViInt32(vi, QXDMM_ATTR_SAMPLE_COUNT, "QXDMM_ATTR_SAMPLE_COUNT", 1, kPlainFlags, nullptr, nullptr,
                          nullptr);
}

// Keeps the first 64 ids but goes on counting: after 70 writes writeCount is 70 and writeLog holds
// writes 0 to 63, so readers must limit their index to kFakeWriteLogSize. The lock keeps the load,
// the store and the new count together when sessions write at once.
void logWrite(ViAttr id) {
  tFakeFamilyControl& c = control();
  std::lock_guard<std::mutex> lock(gRecordLock);
  uint32_t n = c.writeCount.load();
  if (n < qxtest::kFakeWriteLogSize) c.writeLog[n] = id;
  c.writeCount = n + 1;
}

// Shared by the check callbacks of all three types. The value under check is not looked at; only
// the id decides, and a failAttribute of 0 switches the failure off.
ViStatus scriptedCheck(ViAttr id) {
  tFakeFamilyControl& c = control();
  return c.failAttribute.load() != 0 && c.failAttribute.load() == id ? c.failStatus.load() : VI_SUCCESS;
}

// clang-format off
ViStatus checkInt32(ViSession, ViConstString, ViAttr id, ViInt32) { return scriptedCheck(id); }
ViStatus checkReal64(ViSession, ViConstString, ViAttr id, ViReal64) { return scriptedCheck(id); }
ViStatus checkString(ViSession, ViConstString, ViAttr id, ViConstString) { return scriptedCheck(id); }
// The write callbacks log the id and drop the value, and they report success throughout; a
// scripted failure of an attribute comes from its check callback instead.
ViStatus writeInt32(ViSession, ViSession, ViConstString, ViAttr id, ViInt32) { logWrite(id); return VI_SUCCESS; }
ViStatus writeReal64(ViSession, ViSession, ViConstString, ViAttr id, ViReal64) { logWrite(id); return VI_SUCCESS; }
ViStatus writeString(ViSession, ViSession, ViConstString, ViAttr id, ViConstString) { logWrite(id); return VI_SUCCESS; }
// The threshold is 55.0: 54.9 becomes 50.0, while 55.0 itself becomes 60.0. No value is refused,
// however far it lies from either frequency.
ViStatus coercePowerline(ViSession, ViConstString, ViAttr, ViReal64 value, ViReal64* coerced) {
  *coerced = value < 55.0 ? 50.0 : 60.0;
  return VI_SUCCESS;
}
// clang-format on

constexpr ViInt32 kNotUserWritable = 0x10;

// One row of the configuration list. `type` picks the branch in addConfigurationAttributes, where
// whatever is not 'i' or 'r' is added as a string.
struct tFakeAttribute {
  ViAttr id;
  const char* name;
  char type;  // 'i', 'r', 's'
  bool v22a;  // in the V22A set
  bool v31a;  // in the V31A set (the V31C has all)
};

// The # operator takes the argument unexpanded, so the registered name is the spelling
// QXDMM_ATTR_... even where that id is itself a macro.
#define FAKE_ATTR(id, type, v22a, v31a) {id, #id, type, v22a, v31a}
// clang-format off
constexpr tFakeAttribute kConfigurationAttributes[] = {
  FAKE_ATTR(QXDMM_ATTR_TRIGGER_SOURCE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_TRIGGER_DELAY, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_AC_MIN_FREQ, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_AC_MAX_FREQ, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_FREQ_VOLTAGE_RANGE, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_TC_TYPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_RTD_RES, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_SAMPLE_TRIGGER, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_SAMPLE_INTERVAL, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_TRIGGER_COUNT, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_MEAS_COMPLETE_DEST, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_AUTO_ZERO, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_POWERLINE_FREQ, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_TRIGGER_SLOPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_MEAS_DEST_SLOPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_ADC_CALIBRATION, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_OFFSET_COMP_OHMS, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_CURRENT_SOURCE, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_WAVEFORM_COUPLING, 'i', false, true),
  FAKE_ATTR(QXDMM_ATTR_SAMPLE_DELAY_MODE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_CABLE_COMP_TYPE, 'i', false, false),
  FAKE_ATTR(QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE, 'r', false, false),
  FAKE_ATTR(QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, 'r', false, false),
  FAKE_ATTR(QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE, 'r', false, false),
  FAKE_ATTR(QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE, 'r', false, false),
  FAKE_ATTR(QXDMM_ATTR_TEMP_RTD_TYPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_RTD_A, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_RTD_B, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_RTD_C, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_THERMISTOR_TYPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_THERMISTOR_A, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_THERMISTOR_B, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_TEMP_THERMISTOR_C, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 's', true, true),
  FAKE_ATTR(QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 's', true, true),
  FAKE_ATTR(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 's', true, true),
  FAKE_ATTR(QXDMM_ATTR_TRIGGER_TYPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_APERTURE_TIME_UNITS, 'i', true, true),
  FAKE_ATTR(QXDMM_ATTR_APERTURE_TIME, 'r', true, true),
  FAKE_ATTR(QXDMM_ATTR_AUTO_RANGE_VALUE, 'r', true, true),
};
// clang-format on
#undef FAKE_ATTR

// The attribute-state table the plug-in made for the session (null: none).
nQXDMM220::tAttributeStateTable* sessionTable(ViSession vi) {
  nQXDMM220::tAttributeStateTable* table = nullptr;
  nQXDMM220::getAttributeStateTable(vi, &table);
  return table;
}

void addConfigurationAttributes(ViSession vi, int32_t set) {
  // The table stays null if the test did not ask for it or the session has none; the loop then
  // adds the attributes directly to the session.
  nQXDMM220::tAttributeStateTable* table = control().listThroughTable ? sessionTable(vi) : nullptr;
  for (const tFakeAttribute& a : kConfigurationAttributes) {
    // Each row is tested against the chosen set. QXDMM_ATTR_WAVEFORM_COUPLING (false, true) is
    // skipped for the V22A only, QXDMM_ATTR_CABLE_COMP_TYPE (false, false) for both the V22A and
    // the V31A, and kFakeSetV31C skips nothing.
    if ((set == qxtest::kFakeSetV22A && !a.v22a) || (set == qxtest::kFakeSetV31A && !a.v31a)) continue;
    ViInt32 flags = set != qxtest::kFakeSetV22A && a.id == QXDMM_ATTR_TRIGGER_TYPE ? kNotUserWritable : kPlainFlags;
    switch (a.type) {
      case 'i':
        if (table != nullptr) {
          table->addInt32Attribute(vi, a.id, a.name, VI_FALSE, 0, flags, nullptr, writeInt32);
        } else {
          Ivi_AddAttributeViInt32(vi, a.id, a.name, 0, flags, nullptr, writeInt32, nullptr);
        }
        // Neither way of adding the attribute takes a check callback, so it is installed
        // afterwards for both.
        Ivi_SetAttrCheckCallbackViInt32(vi, a.id, checkInt32);
        break;
      case 'r':
        if (table != nullptr) {
          // The order differs from addInt32Attribute: here the flags come before the default
          // value. Both are numbers that convert silently, so a swap would still compile.
          table->addReal64Attribute(vi, a.id, a.name, VI_FALSE, flags, 0.0, nullptr, writeReal64, nullptr, 0);
        } else {
          Ivi_AddAttributeViReal64(vi, a.id, a.name, 0.0, flags, nullptr, writeReal64, nullptr, 0);
        }
        Ivi_SetAttrCheckCallbackViReal64(vi, a.id, checkReal64);
        break;
      default:
        // String attributes go straight to the session even when listThroughTable is set, so the
        // table lists only the integer and real ones.
        Ivi_AddAttributeViString(vi, a.id, a.name, "", flags, nullptr, writeString);
        Ivi_SetAttrCheckCallbackViString(vi, a.id, checkString);
        break;
    }
  }
  // QXDMM_ATTR_SAMPLE_COUNT is not in the list above because addMeasurementAttributes adds it; it
  // gets its callbacks here so that its checks can be scripted and its writes are logged like the
  // rest.
  Ivi_SetAttrCheckCallbackViInt32(vi, QXDMM_ATTR_SAMPLE_COUNT, checkInt32);
  Ivi_SetAttrWriteCallbackViInt32(vi, QXDMM_ATTR_SAMPLE_COUNT, writeInt32);
  if (set != qxtest::kFakeSetV22A) Ivi_SetAttrCoerceCallbackViReal64(vi, QXDMM_ATTR_POWERLINE_FREQ, coercePowerline);
  Ivi_AddAttributeViAddr(vi, QXDMM_ATTR_CAPS_PTR, "QXDMM_ATTR_CAPS_PTR", nullptr, kPrivateFlags, nullptr, nullptr);
  Ivi_BuildChannelTable(vi, qxtest::kFakeChannelName);
}

// Lists `id` in the table, then takes the session's attribute away.
void listMissingAttribute(ViSession vi, ViAttr id) {
  // An id of 0 or a session without a table makes this a no-op. Otherwise the id is added through
  // the table and then deleted from the session alone, which leaves the table listing an id the
  // session cannot resolve. If the add fails, nothing is deleted.
  nQXDMM220::tAttributeStateTable* table = id != 0 ? sessionTable(vi) : nullptr;
  if (table == nullptr) return;
  const char* name = "QXTEST_ATTR_LISTED_MISSING";
  if (table->addInt32Attribute(vi, id, name, VI_FALSE, 0, kPlainFlags, nullptr, nullptr) >= 0) {
    Ivi_DeleteAttribute(vi, id);
  }
}

// Common body of slots 3, 14 and 38. It writes the smaller of arraySize and readingCount points:
// with readingCount 3 and arraySize 5 the caller gets 1.0, 2.0, 3.0 and a count of 3. The index
// wraps at 64, so point 64 repeats readings[0]. An arraySize of 0 or less writes no reading and
// reports 0 points. The points are written even when the scripted result is an error.
ViStatus fetchPoints(ViSession vi, size_t slot, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* readings,
                     ViInt32* actualPoints) {
  tFakeFamilyControl& c = control();
  c.lastMaximumTime = maximumTime;
  c.lastArraySize = arraySize;
  c.latencyAtFetch = latencyOf(vi);
  ViStatus result = enter(slot);
  // Loaded after enter, so a count changed during the scripted delay still applies to this fetch.
  uint32_t available = c.readingCount.load();
  ViInt32 points = 0;
  for (; points < arraySize && static_cast<uint32_t>(points) < available; ++points) {
    readings[points] = c.readings[points % qxtest::kFakeMaximumPoints];
  }
  *actualPoints = points;
  return result;
}

// clang-format off
ViStatus slotAbort(ViSession) { return enter(0); }
// The latency is noted before enter, so it is the value at the moment of the call and not after a
// scripted delay.
ViStatus slotInitiate(ViSession vi) { control().latencyAtInitiate = latencyOf(vi); return enter(1); }
ViStatus slotConfigureMeasurement(ViSession, ViInt32 function, ViReal64 range, ViReal64 resolution) {
  control().lastFunction = function;
  control().lastRange = range;
  control().lastResolution = resolution;
  return enter(2);
}
ViStatus slotFetchMultiPoint(ViSession vi, ViInt32 t, ViInt32 n, ViReal64* r, ViInt32* p) { return fetchPoints(vi, 3, t, n, r, p); }
ViStatus slotCalculateAccuracy(ViSession, ViReal64 x, ViReal64* m, ViReal64* o) { return enterWith(4, {}, {x}, {m, o}); }
ViStatus slotSendSoftwareTrigger(ViSession) { return enter(5); }
// The text is cut to `size`, terminator included: a size of 5 gives "Fake". It is written whatever
// result is scripted, and a null buffer or a size of 0 or less is skipped while the call still
// counts.
ViStatus slotGetErrorMessage(ViSession, ViStatus code, ViInt32 size, ViChar* message) {
  ViStatus result = enter(6);
  if (message != nullptr && size > 0) std::snprintf(message, static_cast<size_t>(size), "Fake text of %d", code);
  return result;
}
ViStatus slotReset(ViSession) { return enter(7); }
// The caller's buffer must hold 256 characters, as no size is passed in. The lock covers only the
// copy of the message and is released before enter may sleep.
ViStatus slotSelfTest(ViSession, ViInt16* result, ViChar* message) {
  *result = control().selfTestResult;
  {
    std::lock_guard<std::mutex> lock(gRecordLock);
    std::snprintf(message, 256, "%s", control().selfTestMessage);
  }
  return enter(8);
}
ViStatus slotGetMeasurementPeriod(ViSession, ViReal64* period) { *period = 0.001; return enterWith(9, {}, {}, {period}); }
// Order matters here: what the caller passed is recorded first, then the attributes are added,
// then the missing id is listed, and the object is stored before enter answers. A scripted failure
// therefore still leaves the attributes and the object in the session.
ViStatus slotIviInit(ViConstString resourceName, ViBoolean, ViBoolean reset, ViSession vi) {
  tFakeFamilyControl& c = control();
  c.resetSeen = reset != VI_FALSE;
  ViAddr identity = nullptr;
  Ivi_GetAttributeViAddr(vi, nullptr, QXDMM_ATTR_CONFIG_DEVICE_GUID, 0, &identity);
  {
    std::lock_guard<std::mutex> lock(gRecordLock);
    std::snprintf(c.resourceNameSeen, sizeof c.resourceNameSeen, "%s", resourceName != nullptr ? resourceName : "");
    // The attribute holds a pointer, from which 16 bytes are copied, so a non-null identity must
    // point to at least that many. With a null identity the bytes keep their earlier contents;
    // identityPresent tells the two cases apart.
    if (identity != nullptr) std::memcpy(c.identitySeen, identity, sizeof c.identitySeen);
  }
  c.identityPresent = identity != nullptr;
  if (c.addAttributes) addMeasurementAttributes(vi);
  if (c.attributeSet != qxtest::kFakeSetNone) addConfigurationAttributes(vi, c.attributeSet);
  // Comes after the configuration attributes, so the missing id follows them in the table.
  listMissingAttribute(vi, c.listedMissingId);
  if (c.productToSet != 0) {
    Ivi_SetAttributeViInt32(vi, nullptr, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, c.productToSet);
  }
  // The session's attribute owns the block once it is set; until then this function does, hence
  // the _memDelete on the failure path. Both early returns bypass enter, so such a call is not
  // counted in calls[10].
  void* object = _memNewUsingCRT(kFakeObjectSize, 0, nullptr);
  if (object == nullptr) return static_cast<ViStatus>(0xBFFA0056);
  if (Ivi_AddAttributeViAddr(vi, kFakeObjectAttribute, "QXDMM_ATTR_QXGEL_PTR", nullptr, kPrivateFlags, nullptr,
                             nullptr) < 0 ||
      Ivi_SetAttributeViAddr(vi, nullptr, kFakeObjectAttribute, 0, object) < 0) {
    _memDelete(object);
    return static_cast<ViStatus>(0xBFFA0056);
  }
  return enter(10);
}
ViStatus slotReInit(ViConstString, ViBoolean, ViBoolean, ViSession) { return enter(11); }
ViStatus slotIviClose(ViSession vi) {
  ViAddr object = nullptr;
  if (Ivi_GetAttributeViAddr(vi, nullptr, kFakeObjectAttribute, 0, &object) >= 0) {
    // The attribute is cleared before the block is freed, so the session never holds a pointer to
    // freed memory and a second close reads null.
    Ivi_SetAttributeViAddr(vi, nullptr, kFakeObjectAttribute, 0, nullptr);
    _memDelete(object);
  }
  return enter(12);
}
ViStatus slotReadStatus(ViSession, ViInt32* backlog, ViInt16* state) {
  *backlog = control().statusBacklog;
  *state = control().statusState;
  return enterWith(13, {}, {}, {backlog, state});
}
ViStatus slotFetchWaveform(ViSession vi, ViInt32 t, ViInt32 n, ViReal64* r, ViInt32* p) { return fetchPoints(vi, 14, t, n, r, p); }
ViStatus slotSelfCal(ViSession) { return enter(15); }
// calibrationDate is in the order month, day, year, hour, minute, the same as the output
// parameters. All five pointers must be valid, since each is written without a check.
ViStatus slotGetCalDateAndTime(ViSession, ViInt32 t, ViInt32* mo, ViInt32* d, ViInt32* y, ViInt32* h, ViInt32* mi) {
  const int32_t* date = control().calibrationDate;
  *mo = date[0]; *d = date[1]; *y = date[2]; *h = date[3]; *mi = date[4];
  return enterWith(16, {t}, {}, {mo, d, y, h, mi});
}
// The address of the output is recorded but nothing is written through it, so the caller's
// variable keeps its value.
ViStatus slotGetCalCount(ViSession, ViInt32 t, ViInt32* n) { return enterWith(17, {t}, {}, {n}); }
// For the text argument `o` only the address is kept, as in the other recording slots. A test can
// compare it, but may read through it only while the caller's string still exists.
ViStatus slotGetDevTemp(ViSession, ViConstString o, ViReal64* t) { *t = control().deviceTemperature; return enterWith(18, {}, {}, {o, t}); }
ViStatus slotGetLastCalTemp(ViSession, ViInt32 k, ViReal64* t) { *t = control().lastCalibrationTemperature; return enterWith(19, {k}, {}, {t}); }
ViStatus slotInitExtCal(ViSession, ViConstString, ViSession*) { return enter(20); }
ViStatus slotCloseExtCal(ViSession, ViInt32) { return enter(21); }
ViStatus slotCalAdjustGain(ViSession, ViInt32 m, ViReal64 a, ViReal64 b, ViReal64 c) { return enterWith(22, {m}, {a, b, c}); }
ViStatus slotCalAdjustOffset(ViSession, ViInt32 m, ViReal64 a, ViReal64 b) { return enterWith(23, {m}, {a, b}); }
ViStatus slotCalAdjustMisc(ViSession, ViInt32 t) { return enterWith(24, {t}); }
ViStatus slotCalAdjustACFilter(ViSession, ViInt32 m, ViReal64 a, ViReal64 b, ViReal64 c) { return enterWith(25, {m}, {a, b, c}); }
// Slot numbers are positions in kTable, so this one is 27: position 26 is a null entry. The same
// holds at 34, which is why slot 35 follows slot 33.
ViStatus slotRestoreLastExtCalConstants(ViSession) { return enter(27); }
ViStatus slotSetCalPassword(ViSession, ViConstString o, ViConstString n) { return enterWith(28, {}, {}, {o, n}); }
ViStatus slotGetExtCalRecommendedInterval(ViSession, ViInt32* m) { return enterWith(29, {}, {}, {m}); }
ViStatus slotSetCalUserDefinedInfo(ViSession, ViConstString i) { return enterWith(30, {}, {}, {i}); }
ViStatus slotGetCalUserDefinedInfoMaxSize(ViSession, ViInt32* n) { *n = control().userInfoMaxSize; return enterWith(31, {}, {}, {n}); }
// A size of 4 with the text "abcdef" yields "abc" and the terminator. The size and the address are
// recorded even when the buffer is null or the size is not positive.
ViStatus slotGetCalUserDefinedInfo(ViSession, ViInt32 n, ViChar* i) {
  if (i != nullptr && n > 0) std::snprintf(i, static_cast<size_t>(n), "%s", control().userInfo);
  return enterWith(32, {n}, {}, {i});
}
ViStatus slotGetSelfCalSupported(ViSession, ViBoolean* s) { return enterWith(33, {}, {}, {s}); }
// Reads exactly 3 codes, so `codes` must point to at least that many. The arguments go to the
// compCodes and compKind fields instead of the arguments array, which is why it calls enter and
// not enterWith. Both outputs are written even if the scripted result is an error.
ViStatus slotDoCompMeasurement(ViSession, const ViInt32* codes, ViInt32 kind, ViReal64* first, ViReal64* second) {
  tFakeFamilyControl& c = control();
  {
    std::lock_guard<std::mutex> lock(gRecordLock);
    for (size_t i = 0; i < 3; ++i) c.compCodes[i] = codes[i];
  }
  c.compKind = kind;
  *first = c.compResults[0];
  *second = c.compResults[1];
  return enter(35);
}
ViStatus slotInternalControl(ViSession, ViInt32 k, ViInt32 o) { return enterWith(36, {k, o}); }
ViStatus slotResetConfigurationAttributes(ViSession) { return enter(37); }
ViStatus slotReadWaveform(ViSession vi, ViInt32 t, ViInt32 n, ViReal64* r, ViInt32* p) { return fetchPoints(vi, 38, t, n, r, p); }
// Arguments are grouped by kind, not kept in one sequence: f and n land in ints[0] and ints[1], r
// and s in reals[0] and reals[1].
ViStatus slotConfigureWaveformAcquisition(ViSession, ViInt32 f, ViReal64 r, ViReal64 s, ViInt32 n) { return enterWith(39, {f, n}, {r, s}); }
ViStatus slotCalAdjustLinearization(ViSession, ViInt32 m, ViReal64 a, ViReal64 b, ViReal64 c) { return enterWith(40, {m}, {a, b, c}); }
ViStatus slotVerifyCalibration(ViSession, ViInt32 k, ViChar* b, ViInt32 n) { return enterWith(41, {k, n}, {}, {b}); }
// clang-format on

const qxdmmSublibFuncs kTable = {
    slotAbort,
    slotInitiate,
    slotConfigureMeasurement,
    slotFetchMultiPoint,
    slotCalculateAccuracy,
    slotSendSoftwareTrigger,
    slotGetErrorMessage,
    slotReset,
    slotSelfTest,
    slotGetMeasurementPeriod,
    slotIviInit,
    slotReInit,
    slotIviClose,
    slotReadStatus,
    slotFetchWaveform,
    slotSelfCal,
    slotGetCalDateAndTime,
    slotGetCalCount,
    slotGetDevTemp,
    slotGetLastCalTemp,
    slotInitExtCal,
    slotCloseExtCal,
    slotCalAdjustGain,
    slotCalAdjustOffset,
    slotCalAdjustMisc,
    slotCalAdjustACFilter,
    nullptr,
    slotRestoreLastExtCalConstants,
    slotSetCalPassword,
    slotGetExtCalRecommendedInterval,
    slotSetCalUserDefinedInfo,
    slotGetCalUserDefinedInfoMaxSize,
    slotGetCalUserDefinedInfo,
    slotGetSelfCalSupported,
    nullptr,
    slotDoCompMeasurement,
    slotInternalControl,
    slotResetConfigurationAttributes,
    slotReadWaveform,
    slotConfigureWaveformAcquisition,
    slotCalAdjustLinearization,
    slotVerifyCalibration,
};

}  // namespace

// The attribute-state table's allocations, over the platform allocator as in
// the family drivers' runtime copies (the fake links no runtime).
void* memAllocate(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
// Must stay the counterpart of memAllocate: a block from one allocator must not be released by
// another.
void memFree(void* p) noexcept { _memDelete(p); }

namespace qxtest_fake {

// The same C++ name in both copies; each answers its own library's name.
FAKE_EXPORT const char* libraryName() { return QX_FAKE_NAME; }

}  // namespace qxtest_fake

extern "C" {

// nullTable is looked at on each call, so a test has to set it before the caller asks for the
// table; a pointer already handed out stays valid while the library is loaded.
FAKE_EXPORT const qxdmmSublibFuncs* getFunctionPtrs() { return control().nullTable ? nullptr : &kTable; }

// The block belongs to this library; the pointer is dead once the last handle to the library is
// closed.
FAKE_EXPORT qxtest::tFakeFamilyControl* qxtestFakeFamilyControl() { return &control(); }

FAKE_EXPORT void qxtestFakeFamilyReset() { resetControl(); }

// Does not pass through enter, so it has no scripted delay and no sequence number, only its own
// counter and result. A null resource name is recorded as an empty text, and a longer one is cut
// to fit guardResourceName.
FAKE_EXPORT ViStatus qxdmm20_G50AControl(ViConstString resourceName, ViInt32 value) {
  tFakeFamilyControl& c = control();
  c.guardCalls.fetch_add(1);
  c.guardValue = value;
  std::lock_guard<std::mutex> lock(gRecordLock);
  std::snprintf(c.guardResourceName, sizeof c.guardResourceName, "%s", resourceName != nullptr ? resourceName : "");
  return c.guardResult.load();
}

}  // extern "C"
