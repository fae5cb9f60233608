/*
 * Builds scan-list entries as arrays of attribute objects indexed by id, and applies the rules
 * that rewrite several values of one entry together. One constant table says which ids exist,
 * which class serves each and which families hold it; every constructor level adds the rows of its
 * family to the slots still empty. Reads, writes and calculations then go by id through the slot,
 * and an empty slot reads as 0 and ignores writes, so the family rules can run on any entry. The
 * entry owns its attributes and its hardware object, while the measurement info, factory and
 * capability record are only pointed to. The capability record must be fetched before the
 * attributes are made, because some of them take start values from it.
 */
#include "ScanListEntry/tScanListEntry.h"

#include <iterator>

#include "ScanListEntry/entryAttributes.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxslgen/iHWScanListEntry.h"
#include "qxslgen/iMeasurementInfo.h"
#include "qxslgen/iScanListGenFactory.h"
#include "qxslgen/valueTraces.h"

namespace nQXSLGEN300 {

namespace {

using nQXDMMCAPS000::tDMMCaps;
namespace modePos = nQXDMMCAPS000::modePosition;
namespace rangePos = nQXDMMCAPS000::rangePosition;
namespace impedancePos = nQXDMMCAPS000::impedancePosition;

// Selects the class that createAttribute builds and thereby how a row's two parameters are read. A
// kind without a case there would yield null and leave the slot empty.
enum class tKind : uint8_t {
  kNone,             // no attribute in any family
  kEntryType,        // tAttributeEntryType
  kMRZ,              // tAttributeMRZ, source
  kAutoZero,         // tAttributeAutoZero
  kOhmsOffset,       // tAttributeOhmsOffset
  kInfoI32,          // tAttribute<int, tMII32Attr, iScanListEntry>, source
  kGetSetI32,        // tAttributeI32MIGetSet
  kBoolean,          // tAttributeBoolean, constant
  kJump,             // tAttributeJump
  kOffset,           // tAttributeOffset
  kGain,             // tAttributeGain
  kRepeat,           // tAttributeRepeat
  kJumpPtr,          // tAttributeJumpPtr
  kCoeffOffset,      // tAttributeCoeffOffset
  kADCCalOffset,     // tAttributeADCCalOffset
  kCalcFromAttr,     // tAttributeCalcFromAttr, source attribute
  kInfoF64,          // tAttribute<double, tMIF64Attr, iScanListEntry>, source
  kGetSetF64,        // tAttributeF64MIGetSet, start value
  kAutoTime,         // tAttributeAutoTime, constantsK position, requested attribute
  kDefaultAutoTime,  // tAttributeDefaultAutoTime, phase, requested attribute
};

// Start values of the Float64 values the generator sets.
enum tStart : int32_t {
  // Not tested by name in startValue: it falls into the default branch, which returns 0.0.
  kStartZero = 0,
  kStartMinSettle = 1,   // timing constant 4
  kStartMinMeasure = 2,  // timing constant 3
  kStartAvgSwitch = 3,   // timing constant 1
};

// For rows that both the V31 entries and the V22A entry hold; each of those constructors matches
// its own bit.
constexpr uint8_t kV31xV22A = kFamilyV31x | kFamilyV22A;
constexpr int32_t kSettle = tAttributeDefaultAutoTime::kSettlePhase;
constexpr int32_t kMeasure = tAttributeDefaultAutoTime::kMeasurePhase;

// One row per attribute id. The meaning of the parameters depends on the kind: row 58 passes a
// phase and the id of the requested time, while row 63 passes position 6 of constantsK and the
// same requested id.
struct tAttributeLine {
  int32_t id;
  const char* name;
  tKind kind;
  int32_t parameter;   // source, constant, source attribute, start, position or phase
  int32_t parameter2;  // requested-time attribute
  uint8_t families;
};

// clang-format off
constexpr tAttributeLine kAttributeTable[] = {
  {0,  "kSLEEntryType",                  tKind::kEntryType,       0,                      0,  kFamilyAll},
  {1,  "kSLEMode",                       tKind::kMRZ,             kMIMode,                0,  kFamilyAll},
  {2,  "kSLERange",                      tKind::kMRZ,             kMIRange,               0,  kFamilyAll},
  {3,  "kSLEInputZ",                     tKind::kMRZ,             kMIInputZ,              0,  kFamilyAll},
  {4,  "kSLEAutoZero",                   tKind::kAutoZero,        kMIAutoZero,            0,  kFamilyAll},
  {5,  "kSLEOhmsOffset",                 tKind::kOhmsOffset,      kMIOhmsOffset,          0,  kV31xV22A},
  {6,  "kSLEVMC",                        tKind::kInfoI32,         kMIVMC,                 0,  kV31xV22A},
  {7,  "kSLESA",                         tKind::kInfoI32,         kMISA,                  0,  kV31xV22A},
  {8,  "kSLESync",                       tKind::kInfoI32,         kMISync,                0,  kV31xV22A},
  {9,  "kSLEADCCal",                     tKind::kInfoI32,         kMIADCCal,              0,  kV31xV22A},
  {10, "kSLEReturnAZMeasurement",        tKind::kInfoI32,         kMIReturnAZMeasurement, 0,  kV31xV22A},
  {11, "kSLEDecimationType",             tKind::kInfoI32,         kMIDecimationType,      0,  kV31xV22A},
  {12, "kSLEDecimationRate",             tKind::kInfoI32,         kMIDecimationRate,      0,  kV31xV22A},
  {13, "kSLEInterleaveCount",            tKind::kInfoI32,         kMIInterleaveCount,     0,  kV31xV22A},
  {14, "kSLENumHostAverages",            tKind::kInfoI32,         kMINumHostAverages,     0,  kFamilyAll},
  {15, "kSLEWindowType",                 tKind::kInfoI32,         kMIWindowType,          0,  kV31xV22A},
  {16, "kSLEDataTransferWidth",          tKind::kInfoI32,         kMIDataTransferWidth,   0,  kV31xV22A},
  {17, "kSLEPowerVoltageRange",          tKind::kNone,            0,                      0,  0},
  {18, "kSLECalcMode",                   tKind::kInfoI32,         kMICalcMode,            0,  kFamilyV31COnly},
  {19, "kSLEAZAddSub",                   tKind::kGetSetI32,       0,                      0,  kFamilyV31x},
  {20, "kSLESetGain",                    tKind::kBoolean,         0,                      0,  kV31xV22A},
  {21, "kSLEGetGain",                    tKind::kBoolean,         1,                      0,  kV31xV22A},
  {22, "kSLEQuit",                       tKind::kGetSetI32,       0,                      0,  kFamilyAll},
  {23, "kSLESetOffset",                  tKind::kBoolean,         0,                      0,  kV31xV22A},
  {24, "kSLEGetOffset",                  tKind::kBoolean,         1,                      0,  kV31xV22A},
  {25, "kSLEAZAccum",                    tKind::kGetSetI32,       0,                      0,  kFamilyV31x},
  {26, "kSLEJump",                       tKind::kJump,            0,                      0,  kFamilyAll},
  {27, "kSLEGhost",                      tKind::kBoolean,         0,                      0,  kV31xV22A},
  {28, "kSLEOffset",                     tKind::kOffset,          0,                      0,  kFamilyAll},
  {29, "kSLEGain",                       tKind::kGain,            0,                      0,  kFamilyAll},
  {30, "kSLERepeat",                     tKind::kRepeat,          kMIRepeatCount,         0,  kFamilyAll},
  {31, "kSLEJumpPtr",                    tKind::kJumpPtr,         0,                      0,  kFamilyAll},
  {32, "kSLECoeffOffset",                tKind::kCoeffOffset,     0,                      0,  kFamilyAll},
  {33, "kSLEHostMode",                   tKind::kInfoI32,         kMIHostMode,            0,  kV31xV22A},
  {34, "kSLEADCCalOffset",               tKind::kADCCalOffset,    0,                      0,  kV31xV22A},
  {35, "kSLESwitchTimeI32",              tKind::kCalcFromAttr,    kSLESwitchTime,         0,  kFamilyAll},
  {36, "kSLESettleTimeI32",              tKind::kCalcFromAttr,    kSLESettleTime,         0,  kFamilyAll},
  {37, "kSLEMeasureTimeI32",             tKind::kCalcFromAttr,    kSLEAutoMeasureTime,    0,  kFamilyAll},
  {38, "kSLEADCSamples",                 tKind::kInfoI32,         kMIADCSamples,          0,  kFamilyV22A},
  {39, "kSLEltcAD2440Ratio",             tKind::kInfoI32,         kMIltcAD2440Ratio,      0,  kFamilyV22A},
  {40, "kSLEhwsleAbsStartAddress",       tKind::kGetSetI32,       0,                      0,  kFamilyV22A},
  {41, "kSLEUpdateFrontEnd",             tKind::kGetSetI32,       0,                      0,  kFamilyV22A},
  {42, "kSLEWaitForStart",               tKind::kGetSetI32,       0,                      0,  kFamilyV22A},
  {43, "kSLEFrontEndReg",                tKind::kGetSetI32,       0,                      0,  kFamilyV22A},
  {44, "kSLEModeGainReg",                tKind::kGetSetI32,       0,                      0,  kFamilyV22A},
  {45, "kSLEMinorConfigReg",             tKind::kGetSetI32,       0,                      0,  kFamilyV22A},
  {46, "kSLEI32InvalidAttribute",        tKind::kNone,            0,                      0,  0},
  {47, "kSLEResolution",                 tKind::kInfoF64,         kMIResolution,          0,  kFamilyAll},
  {48, "kSLESwitchTime",                 tKind::kInfoF64,         kMISwitchTime,          0,  kFamilyAll},
  {49, "kSLESwitchTimeFromSwitch",       tKind::kInfoF64,         kMISwitchTimeFromSwitch, 0, kFamilyAll},
  {50, "kSLESettleTime",                 tKind::kInfoF64,         kMISettleTime,          0,  kFamilyAll},
  {51, "kSLESettleTimeFromSwitch",       tKind::kInfoF64,         kMISettleTimeFromSwitch, 0, kFamilyAll},
  {52, "kSLEMeasureTime",                tKind::kInfoF64,         kMIMeasureTime,         0,  kFamilyAll},
  {53, "kSLEInterleaveTime",             tKind::kInfoF64,         kMIInterleaveTime,      0,  kV31xV22A},
  {54, "kSLEACMinFreq",                  tKind::kInfoF64,         kMIACMinFreq,           0,  kFamilyAll},
  {55, "kSLEACMaxFreq",                  tKind::kInfoF64,         kMIACMaxFreq,           0,  kFamilyAll},
  {56, "kSLEPowerlineFreq",              tKind::kInfoF64,         kMIPowerlineFreq,       0,  kFamilyAll},
  {57, "kSLECurrentDelay",               tKind::kGetSetF64,       kStartZero,             0,  kFamilyAll},
  {58, "kSLEAutoSettleTime",             tKind::kDefaultAutoTime, kSettle,  kSLESettleTime,   kFamilyAll},
  {59, "kSLEAutoMeasureTime",            tKind::kDefaultAutoTime, kMeasure, kSLEMeasureTime,  kFamilyAll},
  {60, "kSLEMinSettleTime",              tKind::kGetSetF64,       kStartMinSettle,        0,  kFamilyAll},
  {61, "kSLEMinMeasureTime",             tKind::kGetSetF64,       kStartMinMeasure,       0,  kFamilyAll},
  {62, "kSLENAvgSwitchTime",             tKind::kGetSetF64,       kStartAvgSwitch,        0,  kFamilyAll},
  {63, "kSLEAutoSettleTimeADCCal",       tKind::kAutoTime,        6,  kSLESettleTime,         kV31xV22A},
  {64, "kSLEAutoSettleTimeADCCalWait",   tKind::kAutoTime,        7,  kSLESettleTime,         kV31xV22A},
  {65, "kSLEAutoSettleTimeAZ",           tKind::kAutoTime,        8,  kSLESettleTime,         kV31xV22A},
  {66, "kSLEAutoSettleTimeOCO",          tKind::kAutoTime,        9,  kSLESettleTime,         kV31xV22A},
  {67, "kSLEAutoMeasureTimeADCCal",      tKind::kAutoTime,        1,  kSLEMeasureTime,        kV31xV22A},
  {68, "kSLEAutoMeasureTimeADCCalWait",  tKind::kAutoTime,        2,  kSLEMeasureTime,        kV31xV22A},
  {69, "kSLEAutoMeasureTimeAZ",          tKind::kAutoTime,        3,  kSLEMeasureTime,        kV31xV22A},
  {70, "kSLEAutoMeasureTimeOCO",         tKind::kAutoTime,        4,  kSLEMeasureTime,        kV31xV22A},
  {71, "kSLEF64InvalidAttribute",        tKind::kNone,            0,                      0,  0},
};
// clang-format on
static_assert(std::size(kAttributeTable) == kSLEAttributeCount);

// Proves at compile time that row i describes id i. The name functions index the table directly
// with an id, so two swapped rows would return wrong names; with this check they stop the build
// instead.
constexpr bool tableIndexedById() {
  // The bound stays inside the table because the assertion above ties the table size to the same
  // count.
  for (int32_t i = 0; i < kSLEAttributeCount; ++i)
    if (kAttributeTable[i].id != i) return false;
  return true;
}
static_assert(tableIndexedById());

// Turns a start code from the table into a number of the capability record. Without a record the
// value starts at 0.0, so an entry made without a factory still gets these attributes.
double startValue(const tDMMCaps* caps, int32_t start) {
  if (caps == nullptr) return 0.0;
  switch (start) {
    case kStartMinSettle:
      return caps->deviceInfo->timingConstant4;
    case kStartMinMeasure:
      return caps->deviceInfo->timingConstant3;
    case kStartAvgSwitch:
      return caps->deviceInfo->timingConstant1.seconds;
    default:
      return 0.0;
  }
}

// Makes the attribute for one table row, bound to the given owner. The result belongs to the
// caller, which stores it in the entry's slot; null means that the row has no class or that the
// allocation failed.
tEntryAttribute* createAttribute(const tAttributeLine& line, iScanListEntry* owner, const tDMMCaps* caps,
                                 tStatus2& status) {
  switch (line.kind) {
    case tKind::kEntryType:
      return make<tAttributeEntryType>(status, owner);
    case tKind::kMRZ:
      // The row stores the source as a plain integer so that one column can serve every kind; the
      // cast restores the id type that the attribute passes to the measurement info.
      return make<tAttributeMRZ>(status, owner, static_cast<tMII32Attr>(line.parameter));
    case tKind::kAutoZero:
      return make<tAttributeAutoZero>(status, owner);
    case tKind::kOhmsOffset:
      return make<tAttributeOhmsOffset>(status, owner);
    case tKind::kInfoI32:
      return make<tEntryI32Attribute>(status, owner, static_cast<tMII32Attr>(line.parameter));
    case tKind::kGetSetI32:
      return make<tAttributeI32MIGetSet>(status, owner);
    case tKind::kBoolean:
      return make<tAttributeBoolean>(status, owner, line.parameter);
    case tKind::kJump:
      return make<tAttributeJump>(status, owner);
    case tKind::kOffset:
      return make<tAttributeOffset>(status, owner);
    case tKind::kGain:
      return make<tAttributeGain>(status, owner);
    case tKind::kRepeat:
      return make<tAttributeRepeat>(status, owner);
    case tKind::kJumpPtr:
      return make<tAttributeJumpPtr>(status, owner);
    case tKind::kCoeffOffset:
      return make<tAttributeCoeffOffset>(status, owner);
    case tKind::kADCCalOffset:
      return make<tAttributeADCCalOffset>(status, owner);
    case tKind::kCalcFromAttr:
      // Here the parameter is the id of another attribute of the same entry, not a measurement
      // info id, so it is passed without a cast to a source type.
      return make<tAttributeCalcFromAttr>(status, owner, line.parameter);
    case tKind::kInfoF64:
      return make<tEntryF64Attribute>(status, owner, static_cast<tMIF64Attr>(line.parameter));
    case tKind::kGetSetF64:
      // The start value is looked up once, now. An attribute made while the record is null keeps
      // starting from 0.0 even if a record became available later.
      return make<tAttributeF64MIGetSet>(status, owner, startValue(caps, line.parameter));
    case tKind::kAutoTime:
      // The timing kind is read from the record when the attribute is made.
      return make<tAttributeAutoTime>(status, owner, caps != nullptr ? caps->constantsK[line.parameter] : 0,
                                      line.parameter2);
    case tKind::kDefaultAutoTime:
      // Passes the phase itself rather than a constantsK value, so this kind needs no capability
      // record at construction.
      return make<tAttributeDefaultAutoTime>(status, owner, line.parameter, line.parameter2);
    // Rows of this kind carry no family bits, so createAttributesOf passes over them and their
    // slots stay null.
    case tKind::kNone:
      break;
  }
  return nullptr;
}

// The range (and impedance) an entry takes by default, by mode position.
struct tDefaultRangeLine {
  // Unused places are filled with zero, which could equal a real position, so only the first
  // positionCount places may be compared.
  uint32_t positions[4];
  uint32_t positionCount;
  uint32_t rangePosition;
  // A signed type, unlike the range position, so that -1 can stand beside the valid indexes into
  // impedanceConstants.
  int32_t impedancePosition;  // -1: the impedance stays
};
// clang-format off
constexpr tDefaultRangeLine kDefaultRanges[] = {
  {{modePos::kMode2WireResistance, modePos::kMode4WireResistance},                         2, rangePos::kRange10M, -1},
  {{modePos::kModeACCurrentDCCoupleACRMS, modePos::kModeDCCurrent},                        2, rangePos::kRange1,   -1},
  {{modePos::kModeDCVoltage},                                                              1, rangePos::kRange300, impedancePos::kImpedance10M},
  {{modePos::kModeACVoltageACCouple, modePos::kModeACVoltageDCCoupleACRMS,
    modePos::kModeFrequency, modePos::kModePeriod},                                        4, rangePos::kRange300, impedancePos::kImpedance1M},
};

// The range a wait-for-trigger entry takes instead of an auto-range code.
struct tTriggerRangeLine {
  // Same layout rule as in the default ranges: places from positionCount on are filler and must
  // not be matched.
  uint32_t positions[4];
  uint32_t positionCount;
  uint32_t rangePosition;
};
// Differs from the default ranges on purpose of use: the total RMS modes are listed too, DC
// voltage shares the row of the AC voltages, and no impedance is given. Frequency, period and
// diode have no row, so an auto-range code stays as it is for them.
constexpr tTriggerRangeLine kTriggerRanges[] = {
  {{modePos::kMode2WireResistance, modePos::kMode4WireResistance},                         2, rangePos::kRange10M},
  {{modePos::kModeACCurrentDCCoupleACRMS, modePos::kModeACCurrentDCCoupleTotalRMS,
    modePos::kModeDCCurrent},                                                              3, rangePos::kRange1},
  {{modePos::kModeACVoltageACCouple, modePos::kModeACVoltageDCCoupleACRMS,
    modePos::kModeACVoltageDCCoupleTotalRMS, modePos::kModeDCVoltage},                     4, rangePos::kRange300},
};
// clang-format on

template <class Line, size_t N>
const Line* lineForPosition(const Line (&lines)[N], int32_t position) {
  // Returns the first row that lists the position, so a position should stand in one row only.
  // Null tells the caller that the mode has no rule and its values are to be left alone.
  for (const Line& line : lines)
    for (uint32_t i = 0; i < line.positionCount; ++i)
      if (static_cast<int32_t>(line.positions[i]) == position) return &line;
  return nullptr;
}

// Mode positions whose auto settle time is the record's short settling time
// (AC current and voltage, frequency, period) or half the automatic time
// (resistance, DC voltage, diode).
constexpr int32_t kShortSettlePositions[] = {
    modePos::kModeACCurrentDCCoupleACRMS,
    modePos::kModeACCurrentDCCoupleTotalRMS,
    modePos::kModeACVoltageACCouple,
    modePos::kModeACVoltageDCCoupleACRMS,
    modePos::kModeACVoltageDCCoupleTotalRMS,
    modePos::kModeFrequency,
    modePos::kModePeriod,
};
constexpr int32_t kHalfSettlePositions[] = {
    modePos::kMode2WireResistance,
    modePos::kMode4WireResistance,
    modePos::kModeDCVoltage,
    modePos::kModeDiode,
};
// Index into the record's doubleConstants, not a time; the time is read when the rule is applied.
constexpr uint32_t kShortSettleDoubleConstant = 3;

template <size_t N>
bool contains(const int32_t (&values)[N], int32_t value) {
  for (int32_t v : values)
    if (v == value) return true;
  return false;
}

// Texts handed to the trace prefix as the source name. They are fixed strings rather than
// __FILE__, so they do not follow the place of this code.
constexpr char kTraceSourceV31A[] = "source/ScanListEntry/tScanListEntryV31A";
constexpr char kTraceSourceV22A[] = "source/ScanListEntry/tScanListEntryV22A";

}  // namespace

// ---- construction and copy

tScanListEntry::tScanListEntry(iMeasurementInfo* info, iScanListGenFactory* factory, tStatus2& status)
    : _info(info), _factory(factory), _hardware(nullptr), _caps(nullptr), _attributes{} {
  // The slots are already null here, so an access by id while the hardware object is being created
  // reads 0 instead of touching an unset pointer.
  if (!failed(status) && factory != nullptr) {
    _hardware = factory->createHWScanListEntry(this, status);
    // Must come before createAttributes, which passes the record to rows such as the minimum times
    // and the automatic times.
    _caps = factory->getDMMCaps();
  }
  // The qualified name runs just this level's step. The derived constructors run theirs
  // afterwards, when this part of the object is complete.
  tScanListEntry::createAttributes(status);
}

// Copies by cloning the source's slots instead of going through the table, so the copy has the
// same set of ids and also the current values. All pointers start as null, which keeps the
// destructor correct if a step fails.
tScanListEntry::tScanListEntry(tScanListEntry& source, tStatus2& copyStatus)
    : iScanListEntry(), _info(nullptr), _factory(nullptr), _hardware(nullptr), _caps(nullptr), _attributes{} {
  // Brings over the shared info and factory. On an error status it does nothing, the factory stays
  // null and no hardware object is requested.
  copyFrom(source, copyStatus);
  if (_factory != nullptr && !failed(copyStatus)) {
    // The hardware object is made anew for this entry, not shared: each entry deletes its own, and
    // a shared one would be deleted twice.
    _hardware = _factory->createHWScanListEntry(this, copyStatus);
    _caps = _factory->getDMMCaps();
  }
  for (int32_t id = 0; id < kSLEAttributeCount; ++id) {
    tEntryAttribute* from = source._attributes[id];
    // An id the source's family does not hold stays empty in the copy too.
    if (from == nullptr) continue;
    tEntryAttribute* copy = from->clone(copyStatus);
    // A failed clone leaves its slot null, and since clones need a good status, the remaining
    // slots stay null as well. The caller learns of it from copyStatus.
    if (copy == nullptr) continue;
    // A clone still points to the source entry as its owner. Without this step it would calculate
    // from the source and dangle once the source is deleted.
    copy->setOwner(this, copyStatus);
    _attributes[id] = copy;
  }
}

// Frees what the entry owns. The info and the factory are left alone, because copies of an entry
// point to the same ones.
tScanListEntry::~tScanListEntry() {
  delete _hardware;
  for (tEntryAttribute* a : _attributes) delete a;
}

void tScanListEntry::createAttributes(tStatus2& status) {
  if (failed(status)) return;
  createAttributesOf(kFamilyAll, status);
}

// Adds the rows that carry the family's bit. Filled slots are skipped, so running a level again
// neither leaks an attribute nor resets its value, and rows already made by a base level are kept.
void tScanListEntry::createAttributesOf(tEntryFamily family, tStatus2& status) {
  for (const tAttributeLine& line : kAttributeTable) {
    if ((line.families & family) == 0 || _attributes[line.id] != nullptr) continue;
    // Stores null when the creation fails; the slot then behaves like an id the entry does not
    // have.
    _attributes[line.id] = createAttribute(line, this, _caps, status);
  }
}

// Copies pointers only, without taking ownership. Attributes and hardware are left to the copy
// constructor, which must bind them to the new entry.
void tScanListEntry::copyFrom(tScanListEntry& source, tStatus2& status) {
  if (failed(status)) return;
  _info = source._info;
  _factory = source._factory;
}

tScanListEntryV31A::tScanListEntryV31A(iMeasurementInfo* info, iScanListGenFactory* factory, tStatus2& status)
    : tScanListEntry(info, factory, status) {
  // Runs after the base constructor has made the common attributes, so only the additional V31
  // rows are created here.
  tScanListEntryV31A::createAttributes(status);
}

void tScanListEntryV31A::createAttributes(tStatus2& status) {
  if (failed(status)) return;
  createAttributesOf(kFamilyV31x, status);
}

tScanListEntryV31C::tScanListEntryV31C(iMeasurementInfo* info, iScanListGenFactory* factory, tStatus2& status)
    : tScanListEntryV31A(info, factory, status) {
  tScanListEntryV31C::createAttributes(status);
}

// Adds the single row reserved for this class, the calculation mode with id 18. The V31x rows
// exist by then, because the V31A constructor ran first.
void tScanListEntryV31C::createAttributes(tStatus2& status) {
  if (failed(status)) return;
  createAttributesOf(kFamilyV31COnly, status);
}

tScanListEntryV22A::tScanListEntryV22A(iMeasurementInfo* info, iScanListGenFactory* factory, tStatus2& status)
    : tScanListEntry(info, factory, status) {
  tScanListEntryV22A::createAttributes(status);
}

// Adds the rows shared with V31 and those for V22A alone, such as ids 38 to 45. The V31-only ids
// 19 and 25 stay empty.
void tScanListEntryV22A::createAttributes(tStatus2& status) {
  if (failed(status)) return;
  createAttributesOf(kFamilyV22A, status);
}

// ---- attribute access

tEntryAttribute* tScanListEntry::attributeOf(int32_t id) {
  // The one bounds check for access by id. Negative and too large ids give null like an empty
  // slot, so callers need to test just one case.
  return id >= 0 && id < kSLEAttributeCount ? _attributes[id] : nullptr;
}

// Integer and floating-point access share one id space and one slot array, so an id can be used
// through either form and the attribute converts. A double attribute holding 2.7, for example,
// goes through saturateToInt32 when read as an integer.
void tScanListEntry::setI32(int32_t id, int32_t value, tStatus2& status) { setI32Of(attributeOf(id), value, status); }
void tScanListEntry::setF64(int32_t id, double value, tStatus2& status) { setF64Of(attributeOf(id), value, status); }
int32_t tScanListEntry::getI32(int32_t id, tStatus2& status) { return getI32Of(attributeOf(id), status); }
double tScanListEntry::getF64(int32_t id, tStatus2& status) { return getF64Of(attributeOf(id), status); }
void tScanListEntry::calculateI32(int32_t id, tStatus2& status) { calculateOf(attributeOf(id), status); }
void tScanListEntry::calculateF64(int32_t id, tStatus2& status) { calculateOf(attributeOf(id), status); }

// Without a hardware object the output is left untouched and the status does not report it. The
// status is handed on unchecked.
void tScanListEntry::writeHW(uint16_t* output, tStatus2& status) {
  if (_hardware != nullptr) _hardware->encode(output, status);
}

// Returns the matching bits, not a yes or no. With access 3 and mask 6 the answer is 2, so a
// caller that needs every bit of the mask must compare the result with the mask.
int32_t tScanListEntry::isAccessibleI32(int32_t id, int32_t mask, tStatus2& status) {
  tEntryAttribute* a = attributeOf(id);
  return a != nullptr ? (a->getAccess(status) & mask) : 0;
}

int32_t tScanListEntry::isAccessibleF64(int32_t id, int32_t mask, tStatus2& status) {
  return isAccessibleI32(id, mask, status);
}

// Clears values but keeps the attribute objects, so the entry can be filled again without new
// allocations.
void tScanListEntry::clearAll(tStatus2& status) {
  if (failed(status)) return;
  for (tEntryAttribute* a : _attributes)
    if (a != nullptr) a->clear(status);
}

// Looks in the table, not in the slots, so a name is returned even for an id that this entry's
// family lacks. Ids outside the integer part give an empty text, never null.
const char* tScanListEntry::getI32AttributeName(int32_t id, tStatus2& status) {
  if (failed(status) || id < 0 || id >= kSLEI32LastAttribute) return "";
  return kAttributeTable[id].name;
}

const char* tScanListEntry::getF64AttributeName(int32_t id, tStatus2& status) {
  // The floating-point ids begin exactly where the integer function stops, so an id is named by
  // one of the two functions only.
  if (failed(status) || id < kSLEI32LastAttribute || id >= kSLEAttributeCount) return "";
  return kAttributeTable[id].name;
}

// ---- family rules

void tScanListEntry::setFunctionDefaultRangeCommon(tStatus2& status) {
  // Works on the mode already stored in the entry, so the mode must be set before this call.
  if (failed(status) || _caps == nullptr) return;
  // Mode codes belong to the device record; translating the code to a position lets one table
  // serve records with different codes.
  const int32_t g = _caps->getModeConstantPosition(static_cast<uint32_t>(getI32(kSLEMode, status)));
  const tDefaultRangeLine* line = lineForPosition(kDefaultRanges, g);
  if (line == nullptr) return;
  setI32(kSLERange, _caps->rangeConstants[line->rangePosition], status);
  // Resistance and current rows hold -1 and keep the present impedance. A DC voltage entry gets
  // the kRange300 code and the kImpedance10M code.
  if (line->impedancePosition >= 0) setI32(kSLEInputZ, _caps->impedanceConstants[line->impedancePosition], status);
}

// Turns the entry into one that waits for a trigger, keeping its mode but replacing range codes,
// times and flags. Ids the family lacks are ignored by the setters, so the same steps serve every
// family.
void tScanListEntry::makeWaitForTriggerCommon(tStatus2& status) {
  if (failed(status) || _caps == nullptr) return;
  const int32_t* ranges = _caps->rangeConstants;
  const int32_t m = getI32(kSLEMode, status);
  int32_t r = getI32(kSLERange, status);
  // Both codes leave the range open, so a definite range for the mode is put in their place. An
  // entry in DC voltage with auto range ends at the kRange300 code; an explicit range passes
  // through unchanged.
  if (r == ranges[rangePos::kRangeAutoRange] || r == ranges[rangePos::kRangeNoChange]) {
    const int32_t g = _caps->getModeConstantPosition(static_cast<uint32_t>(m));
    if (const tTriggerRangeLine* line = lineForPosition(kTriggerRanges, g)) r = ranges[line->rangePosition];
  } else if (r == ranges[rangePos::kRangeAutoRangeOnce]) {
    // Being the other branch of the test above, this result is not looked up again: an entry with
    // the once code ends with the no-change code and not with a fixed range.
    r = ranges[rangePos::kRangeNoChange];
  }
  setI32(kSLERange, r, status);
  setI32(kSLEEntryType, kEntryTypeWaitForTrigger, status);
  // Replaces both requested times, including an automatic marker, by the entry's current minimum
  // times. Those must therefore hold their final values before this call.
  setF64(kSLESettleTime, getF64(kSLEMinSettleTime, status), status);
  setF64(kSLEMeasureTime, getF64(kSLEMinMeasureTime, status), status);
  setI32(kSLEGetGain, 0, status);
  setI32(kSLEGetOffset, 0, status);
  setI32(kSLESetGain, 0, status);
  setI32(kSLESetOffset, 0, status);
  setI32(kSLESA, 1, status);
}

// Replaces the automatic marker in the settle time by a real time. It acts on measure entries only
// and writes nothing but the settle time and, through the pointer, the first-entry flag.
void tScanListEntry::applyAutoSettleCommon(int32_t scanning, int32_t* firstEntry, bool v22a, tStatus2& status) {
  if (failed(status) || _caps == nullptr) return;
  const double a = getF64(kSLEAutoSettleTime, status);
  const double s = getF64(kSLESettleTime, status);
  // An exact comparison suits a marker: a settle time the user gave as a number differs from it
  // and is kept.
  if (s != static_cast<double>(_caps->deviceInfo->autoValue)) return;
  if (getI32(kSLEEntryType, status) != kEntryTypeMeasure) return;
  // The flag is used up only by a measure entry that holds the marker, since the tests above
  // return earlier. Calls must follow the list order and share one flag; with a null pointer or
  // outside scanning, the first entry is resolved like the others.
  if (scanning != 0 && firstEntry != nullptr && *firstEntry != 0) {
    // The first measure entry of a scanning list keeps the marker.
    *firstEntry = 0;
    return;
  }
  double t;
  // Comes first, so ohms offset takes the whole automatic time even when auto zero would halve it.
  // A family without this attribute reads 0 and goes on to the next test.
  if (getI32(kSLEOhmsOffset, status) == 1) {
    t = a;
  } else if (getI32(kSLEAutoZero, status) == kEntryAutoZeroOncePerMeasurement || getI32(kSLEADCCal, status) == 1) {
    if (v22a) {
      t = a;
    } else {
      // The V31 rule depends on the mode. For an automatic time of 0.010 with auto zero at each
      // measurement, DC voltage gets 0.005, while the same entry on V22A gets 0.010.
      const int32_t g = _caps->getModeConstantPosition(static_cast<uint32_t>(getI32(kSLEMode, status)));
      if (contains(kShortSettlePositions, g)) {
        t = _caps->doubleConstants->entry(kShortSettleDoubleConstant);
      } else if (contains(kHalfSettlePositions, g)) {
        t = a * 0.5;
      } else {
        // Reached by modes in neither list, such as DC current, which keep the whole automatic
        // time.
        t = a;
      }
    }
  } else {
    // With no ohms offset, no auto zero per measurement and no ADC calibration, the automatic time
    // is not used; this is the same constant that the minimum settle time starts from.
    t = _caps->deviceInfo->timingConstant4;
  }
  // Overwrites the marker, so a second call finds an ordinary number and returns without a change.
  setF64(kSLESettleTime, t, status);
}

// ---- trace

void tScanListEntry::traceAs(tTrace& stream, const char* className, const char* file) {
  // A status of its own lets the trace read the entry type without depending on, or changing, an
  // error state of the caller.
  tStatus2 own;
  stream.put(className).put(":").endl();
  // The line number is passed along with the file text, so moving these statements changes the
  // arguments of the trace.
  prefix(stream, file, __LINE__, kBlockOpen).put("{").endl();
  tEntryTypeTrace type(getI32(kSLEEntryType, own));
  prefix(stream, file, __LINE__, kBlockContinue).put(type).endl();
  prefix(stream, file, __LINE__, kBlockContinue);
  // Without an info the line still gets its prefix and its end, so the block has the same number
  // of lines for every entry.
  if (_info != nullptr) stream.put(*_info);
  stream.endl();
  prefix(stream, file, __LINE__, kBlockContinue);
  if (_hardware != nullptr) stream.put(*_hardware);
  stream.endl();
  // No line end follows, which leaves the caller to finish the line.
  prefix(stream, file, __LINE__, kBlockClose).put("} End ").put(className);
}

// A V31C entry prints the V31A texts.
void tScanListEntryV31A::trace(tTrace& stream) { traceAs(stream, "tScanListEntryV31A", kTraceSourceV31A); }
void tScanListEntryV22A::trace(tTrace& stream) { traceAs(stream, "tScanListEntryV22A", kTraceSourceV22A); }

}  // namespace nQXSLGEN300
