/*
 * Prints a measurement information as a labelled block and clones it with its class kept. The
 * values live in the tInfoObject base, which the constant layout here tells the id ranges and name
 * tables. Each class's traceNested passes its own lines as a callable to traceBlock, which puts
 * the shared base lines in front of them. Traces read values on a status of their own, so a failed
 * read never reaches the caller, while clone reports through the caller's status. The mode, range
 * and impedance names come from one process-wide object shared by all infos.
 */
#include "MeasurementInfo/tMeasurementInfo.h"

#include <iterator>

#include "MeasurementInfo/tSharedMRZNames.h"
#include "generator.h"
#include "qxslgen/attributeIds.h"
#include "qxslgen/valueTraces.h"

namespace nQXSLGEN300 {

namespace {

// Bound to this source's name, so that a status set through it tells where it arose; cloneAs hands
// it to the base class.
constexpr qxrt::tUnitStatus setCode = unitStatus("qxslgen/source/MeasurementInfo/tMeasurementInfo");
// The line reported with an incomplete clone. It is a fixed number, so edits that move the code do
// not change the reported status.
constexpr int32_t kLineCloneIncomplete = 190;

// The trace prefix prints these texts as the place of a line; each family class has its own
// although the code sits in one source.
constexpr char kTraceSource[] = "source/MeasurementInfo/tMeasurementInfo";
constexpr char kTraceSourceV31A[] = "source/MeasurementInfo/tMeasurementInfoV31A";
constexpr char kTraceSourceV31C[] = "source/MeasurementInfo/tMeasurementInfoV31C";
constexpr char kTraceSourceV22A[] = "source/MeasurementInfo/tMeasurementInfoV22A";

// The bounds are inclusive: the int32 ids run from 1 to 22 and the double ids from 23 to 32,
// without a gap between them.
constexpr int32_t kFirstI32 = kMIMode;
constexpr int32_t kLastI32 = kMIltcAD2440Ratio;
constexpr int32_t kFirstF64 = kMISwitchTime;
constexpr int32_t kLastF64 = kMIInterleaveTime;
// One slot more than ids, as the name tables have one row more.
constexpr size_t kI32Slots = 23;
// Ten double ids, 23 to 32, plus the end marker.
constexpr size_t kF64Slots = 11;

// Names of ids 1 to 22 and the end marker.
constexpr const char* kI32Names[] = {
    "kMIMode",
    "kMIRange",
    "kMIInputZ",
    "kMIAutoZero",
    "kMIOhmsOffset",
    "kMIVMC",
    "kMISA",
    "kMISync",
    "kMIADCCal",
    "kMIRepeatCount",
    "kMIReturnAZMeasurement",
    "kMIDecimationType",
    "kMIDecimationRate",
    "kMIInterleaveCount",
    "kMINumHostAverages",
    "kMIWindowType",
    "kMIDataTransferWidth",
    "kMIPowerVoltageRange",
    "kMICalcMode",
    "kMIHostMode",
    "kMIADCSamples",
    "kMIltcAD2440Ratio",
    "kMII32InvalidAttr",
};
// Stops the build when an id is added without its name, which would shift or overrun the table.
static_assert(std::size(kI32Names) == kI32Slots);

// Names of ids 23 to 32 and the end marker.
constexpr const char* kF64Names[] = {
    "kMISwitchTime",          "kMISwitchTimeFromSwitch",
    "kMISettleTime",          "kMISettleTimeFromSwitch",
    "kMIMeasureTime",         "kMIACMinFreq",
    "kMIACMaxFreq",           "kMIResolution",
    "kMIPowerlineFreq",       "kMIInterleaveTime",
    "kMIF64InvalidAttribute",
};
static_assert(std::size(kF64Names) == kF64Slots);

// The values are positional: first id, last id and slot count for int32, the same for double, then
// the two name tables in that order.
constexpr tInfoLayout kLayout{kFirstI32, kLastI32, kI32Slots, kFirstF64, kLastF64, kF64Slots, kI32Names, kF64Names};

// Made when the library loads; every fork holds its lock.
tSharedMRZNames gSharedNames;
tSharedMRZNames& sharedNames() { return gSharedNames; }

}  // namespace

tMeasurementInfo::tMeasurementInfo(nQXDMMCAPS000::tDMMCaps* caps, tStatus2& status)
    : tInfoObject(kLayout, caps, status) {}

tMeasurementInfo& tMeasurementInfo::assign(iMeasurementInfo& other) {
  // `this` is converted to the interface type first, so that both addresses name the same base
  // part of the object. Assigning an object to itself returns before any copying.
  if (&other == static_cast<iMeasurementInfo*>(this)) return *this;
  tStatus2 own;
  copyFrom(other, own);
  return *this;
}

// T is the static type at the call, so each class needs its own clone override passing *this; a
// class without one would be cloned as its base class.
template <class T>
iMeasurementInfo* tMeasurementInfo::cloneAs(const T& self, tStatus2& status) {
  return tInfoObject::cloneAs(self, status, setCode, kLineCloneIncomplete);
}

iMeasurementInfo* tMeasurementInfo::clone(tStatus2& status) { return cloneAs(*this, status); }
iMeasurementInfo* tMeasurementInfoV31A::clone(tStatus2& status) { return cloneAs(*this, status); }
iMeasurementInfo* tMeasurementInfoV31C::clone(tStatus2& status) { return cloneAs(*this, status); }
iMeasurementInfo* tMeasurementInfoV22A::clone(tStatus2& status) { return cloneAs(*this, status); }

// ---- trace

template <class Lines>
void tMeasurementInfo::traceBlock(tTrace& stream, int32_t nested, const char* className, const char* file,
                                  Lines lines) {
  // A nested call skips the header and the braces, so the lines join the block the caller has
  // open. No line end follows the closing text.
  if (nested == 0) {
    stream.put(className).put(":").endl();
    prefix(stream, file, __LINE__, kBlockOpen).put("{").endl();
  }
  traceBaseLines(stream);
  lines();
  if (nested == 0) prefix(stream, file, __LINE__, kBlockClose).put("} End ").put(className);
}

void tMeasurementInfo::traceBaseLines(tTrace& stream) {
  tStatus2 own;
  const char* f = kTraceSource;
  tMRZNameCopy names;
  // One lookup fills all three names, and the copy in `names` stays valid when another thread
  // looks up a different triple meanwhile.
  sharedNames().lookUp(getDMMCaps(), getI32(kMIMode, own), getI32(kMIRange, own), getI32(kMIInputZ, own), names);
  // Seven decimals in at least nine characters: 0.001 prints as 0.0010000. Wider values are not
  // cut, so the AC frequencies use it too.
  auto time = [&](const char* label, int32_t id) {
    prefix(stream, f, __LINE__, kBlockContinue).put(label).putf("%9.7f", getF64(id, own)).endl();
  };
  auto flag = [&](const char* label, int32_t id) {
    prefix(stream, f, __LINE__, kBlockContinue).put(label).put(flagText(getI32(id, own))).endl();
  };
  // Prints the name and then the raw code in parentheses, so the code can still be read when the
  // lookup left an older name in place.
  auto named = [&](const char* label, const char* name, int32_t id) {
    prefix(stream, f, __LINE__, kBlockContinue).put(label).put(name).put(" (").put(getI32(id, own)).put(")").endl();
  };
  named("mode = ", names.mode, kMIMode);
  named("range = ", names.range, kMIRange);
  named("inputImpedance = ", names.third, kMIInputZ);
  time("Switching Time = ", kMISwitchTime);
  time("Switching Time From Switch = ", kMISwitchTimeFromSwitch);
  time("Settling Time = ", kMISettleTime);
  time("Settling Time From Switch = ", kMISettleTimeFromSwitch);
  time("Measurement Time = ", kMIMeasureTime);
  flag("VMC = ", kMIVMC);
  flag("SA = ", kMISA);
  flag("Sync = ", kMISync);
  time("AC Minimum Frequency = ", kMIACMinFreq);
  time("AC Maximum Frequency = ", kMIACMaxFreq);
  prefix(stream, f, __LINE__, kBlockContinue).put("Repeat Count = ").put(getI32(kMIRepeatCount, own)).endl();
  time("Resolution = ", kMIResolution);
  // Two decimals in at least six characters: 60 prints with one leading blank as 60.00.
  prefix(stream, f, __LINE__, kBlockContinue)
      .put("PowerLine Freq = ")
      .putf("%6.2f", getF64(kMIPowerlineFreq, own))
      .endl();
}

// `f` is the source text of the calling class, so the same lines appear under V31A, V31C or V22A
// in the prefix.
void tMeasurementInfo::traceV31xLines(tTrace& stream, const char* f) {
  tStatus2 own;
  auto flag = [&](const char* label, int32_t id) {
    prefix(stream, f, __LINE__, kBlockContinue).put(label).put(flagText(getI32(id, own))).endl();
  };
  tAZTypeTrace azType(getI32(kMIAutoZero, own));
  prefix(stream, f, __LINE__, kBlockContinue).put(azType).endl();
  flag("OCO = ", kMIOhmsOffset);
  flag("ADC Cal = ", kMIADCCal);
  // The type and the rate go into one trace object, since both are printed as one item.
  tDecimationTypeTrace decimation(getI32(kMIDecimationType, own), getI32(kMIDecimationRate, own));
  prefix(stream, f, __LINE__, kBlockContinue).put(decimation).endl();
  prefix(stream, f, __LINE__, kBlockContinue)
      .put("Interleave Time = ")
      .putf("%9.7f", getF64(kMIInterleaveTime, own))
      .endl();
  prefix(stream, f, __LINE__, kBlockContinue).put("Interleave Count = ").put(getI32(kMIInterleaveCount, own)).endl();
  prefix(stream, f, __LINE__, kBlockContinue)
      .put("Number Of Host Averages = ")
      .put(getI32(kMINumHostAverages, own))
      .endl();
  tWindowTypeTrace window(getI32(kMIWindowType, own));
  prefix(stream, f, __LINE__, kBlockContinue).put(window).endl();
  tDataTransferWidthTrace width(getI32(kMIDataTransferWidth, own));
  prefix(stream, f, __LINE__, kBlockContinue).put(width).endl();
  flag("Return AZ Measurement = ", kMIReturnAZMeasurement);
  flag("Host mode = ", kMIHostMode);
}

void tMeasurementInfo::traceNested(tTrace& stream, int32_t nested) {
  traceBlock(stream, nested, "tMeasurementInfo", kTraceSource, [] {});
}

void tMeasurementInfoV31A::traceNested(tTrace& stream, int32_t nested) {
  traceBlock(stream, nested, "tMeasurementInfoV31A", kTraceSourceV31A,
             [&] { traceV31xLines(stream, kTraceSourceV31A); });
}

void tMeasurementInfoV31C::traceNested(tTrace& stream, int32_t nested) {
  // Runs after the base lines: first the lines shared with V31A, then the calculation mode, where
  // every nonzero value prints as the parallel text.
  traceBlock(stream, nested, "tMeasurementInfoV31C", kTraceSourceV31C, [&] {
    traceV31xLines(stream, kTraceSourceV31C);
    tStatus2 own;
    prefix(stream, kTraceSourceV31C, __LINE__, kBlockContinue)
        .put("Calc Mode = ")
        .put(getI32(kMICalcMode, own) != 0 ? "kCalcModePallel" : "kCalcModeSeries")
        .endl();
  });
}

void tMeasurementInfoV22A::traceNested(tTrace& stream, int32_t nested) {
  // V22A derives from the base class and not from V31A, but reuses the V31x lines and adds its two
  // ADC values behind them.
  traceBlock(stream, nested, "tMeasurementInfoV22A", kTraceSourceV22A, [&] {
    traceV31xLines(stream, kTraceSourceV22A);
    tStatus2 own;
    prefix(stream, kTraceSourceV22A, __LINE__, kBlockContinue)
        .put("Num ADC Samples = ")
        .put(getI32(kMIADCSamples, own))
        .endl();
    prefix(stream, kTraceSourceV22A, __LINE__, kBlockContinue)
        .put("ltcADC2440 Ratio = ")
        .put(getI32(kMIltcAD2440Ratio, own))
        .endl();
  });
}

}  // namespace nQXSLGEN300
