/*
 * Turns copied measurement and acquisition settings into four ordered entry lists: once per
 * acquisition, once per record, per measurement, and end. setInputs must come first, since it
 * clones the inputs and calculates the mirrored attributes; generate then builds one block of
 * entries per measurement and joins the blocks with sample and record loops. Blocks are built by
 * buildMeasurementEntries, which also writes directly to the acquisition and record lists when an
 * entry is shared. The builders communicate through _currentMeasurement, _currentDelay, _holdRange
 * and _sharedAutoZeroIndex, so these must be set before entries are created. Entries belong to a
 * tEntryPtr until a list accepts them.
 */
#include "ScanList/tScanList.h"

#include <iterator>
#include <limits>

#include "ScanListEntry/entryAttributes.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxslgen/iMeasurementInfo.h"
#include "qxslgen/iScanAcqInfo.h"
#include "qxslgen/iScanListGenFactory.h"

namespace nQXSLGEN300 {

namespace {

using nQXDMMCAPS000::tDMMCaps;
namespace rangePos = nQXDMMCAPS000::rangePosition;

// Binds this unit's path once, so a call only passes the status, the code and a line constant.
constexpr qxrt::tUnitStatus setCode = unitStatus("qxslgen/source/ScanList/tScanList");
// Trace output is prefixed with the real __LINE__, while recorded failures use the fixed constants
// below. Moving code therefore changes the trace prefixes but not the recorded failure lines.
constexpr char kTraceSource[] = "source/ScanList/tScanList";

// Source lines of the recorded failures. Appends carry the line of the append.
constexpr int32_t kLineNullInput = 95;
constexpr int32_t kLineInputClone = 103;
constexpr int32_t kLineInputAppend = 108;
constexpr int32_t kLineNoMeasurementInfo = 141;
constexpr int32_t kLineRecordBlock = 179;
constexpr int32_t kLineFirstSampleCopyMissing = 197;
constexpr int32_t kLineFirstSampleCopies = 200;
constexpr int32_t kLineLaterSampleBlock = 217;
constexpr int32_t kLineMeasurementBlock = 242;
constexpr int32_t kLineRecordLoop = 326;
constexpr int32_t kLineEnd = 353;
constexpr int32_t kLineInterleaveClear = 587;
constexpr int32_t kLineInterleaveAutoZero = 626;
constexpr int32_t kLineInterleaveMeasure = 635;
constexpr int32_t kLineInterleaveLoopAutoZero = 708;
constexpr int32_t kLineInterleaveLoopMeasure = 717;
constexpr int32_t kLineHostAverageFirst = 795;
constexpr int32_t kLineHostAverageLoop = 829;
constexpr int32_t kLineAutoZeroEntry = 866;
constexpr int32_t kLineMeasureEntry = 917;
constexpr int32_t kLineAutoRangeWaitToBlock = 1005;
constexpr int32_t kLineAutoRangeToBlock = 1014;
constexpr int32_t kLineAutoRangeWaitToAcq = 1027;
constexpr int32_t kLineAutoRangeToAcq = 1036;
constexpr int32_t kLineSharedSlotOutOfRange = 1090;
constexpr int32_t kLineAutoZeroWaitToAcq = 1173;
constexpr int32_t kLineSharedAutoZeroToAcq = 1188;
constexpr int32_t kLineMeasurementAutoZeroToBlock = 1199;
constexpr int32_t kLineSharedAutoZeroToRecord = 1210;
constexpr int32_t kLineOhmsOffsetToBlock = 1225;
constexpr int32_t kLineMeasureToBlock = 1257;
// Shared by two checks: a count that does not fit 32 bits in countOf, and the total word count in
// buildLists.
constexpr int32_t kLineCountTooLarge = 1353;
constexpr int32_t kLinePositionTooLarge = 1375;

// ---- scan-list attributes

enum class tListStart : uint8_t {
  kMirror,  // copies the acquisition info's attribute
  kZero,
  kRowCount,        // device information rowCount
  kWordsPerEntry,   // device information wordsPerHardwareEntry
  kRangeNoChange,   // rangeConstants[71]
  kVersion,         // reservedWords[0]
  kMinSwitching,    // timing constant 7
  kMinSettling,     // timing constant 4
  kMinMeasurement,  // timing constant 3
  kTimeDefault,     // device information autoValue
};

// One row per list attribute. The flag f64 chooses both the attribute class and the enum that
// source is cast to, so a mirror row must name a source of the matching type.
struct tListAttributeLine {
  int32_t id;
  const char* name;
  bool f64;
  tListStart start;
  int32_t source;  // acquisition-info id of a mirror
};

// clang-format off
constexpr tListAttributeLine kListAttributes[] = {
  {1,  "kSLTriggerCount",           false, tListStart::kMirror,          kSAITriggerCount},
  {2,  "kSLSampleCount",            false, tListStart::kMirror,          kSAISampleCount},
  {3,  "kSLRecordCount",            false, tListStart::kMirror,          kSAIRecordCount},
  {4,  "kSLFirstSampleSA",          false, tListStart::kMirror,          kSAIFirstSampleSA},
  {5,  "kSLScanning",               false, tListStart::kMirror,          kSAIScanning},
  {6,  "kSLSourceChanSize",         false, tListStart::kZero,            0},
  {7,  "kSLMaxValidCombinations",   false, tListStart::kRowCount,        0},
  {8,  "kSLScanListEntrySize",      false, tListStart::kWordsPerEntry,   0},
  {9,  "kSLNumPointsPerScan",       false, tListStart::kZero,            0},
  {10, "kSLRangeNoChangeEnum",      false, tListStart::kRangeNoChange,   0},
  {11, "kSLVersion",                false, tListStart::kVersion,         0},
  {12, "kSLNumScanListElements",    false, tListStart::kZero,            0},
  {13, "kSLRate",                   true,  tListStart::kMirror,          kSAIRate},
  {14, "kSLDelay",                  true,  tListStart::kMirror,          kSAIDelay},
  {15, "kSLFirstSampleDelay",       true,  tListStart::kMirror,          kSAIFirstSampleDelay},
  {16, "kSLFirstMeasurementPeriod", true,  tListStart::kZero,            0},
  {17, "kSLNthMeasurementPeriod",   true,  tListStart::kZero,            0},
  {18, "kSLMinSwitchingTime",       true,  tListStart::kMinSwitching,    0},
  {19, "kSLMinSettlingTime",        true,  tListStart::kMinSettling,     0},
  {20, "kSLMinMeasurementTime",     true,  tListStart::kMinMeasurement,  0},
  {21, "kSLTimeDefault",            true,  tListStart::kTimeDefault,     0},
};
// clang-format on
static_assert(std::size(kListAttributes) == kSLF64InvalidAttribute - 1);

// Names are looked up as kListAttributes[id - 1], so row i must hold id i + 1: kSLRate has id 13
// and sits at index 12. A moved or missing row stops the build instead of returning a wrong name.
constexpr bool listTableIndexedById() {
  for (size_t i = 0; i < std::size(kListAttributes); ++i)
    if (kListAttributes[i].id != static_cast<int32_t>(i + 1)) return false;
  return true;
}
static_assert(listTableIndexedById());

// The mirrors are calculated in this order when the inputs arrive.
constexpr int32_t kMirrorOrder[] = {kSLFirstSampleDelay, kSLDelay,       kSLRate,         kSLFirstSampleSA,
                                    kSLScanning,         kSLRecordCount, kSLTriggerCount, kSLSampleCount};

// Without capabilities every start value is 0. Mirrors also start from 0 here, as their value
// comes later from the acquisition info.
double startValue(const tDMMCaps* caps, tListStart start) {
  if (caps == nullptr) return 0.0;
  const nQXDMMCAPS000::tDMMCapsDeviceInfo& info = *caps->deviceInfo;
  switch (start) {
    case tListStart::kRowCount:
      return info.rowCount;
    case tListStart::kWordsPerEntry:
      return info.wordsPerHardwareEntry;
    case tListStart::kRangeNoChange:
      return caps->rangeConstants[rangePos::kRangeNoChange];
    case tListStart::kVersion:
      return caps->reservedWords[0];
    case tListStart::kMinSwitching:
      return info.timingConstant7.seconds;
    case tListStart::kMinSettling:
      return info.timingConstant4;
    case tListStart::kMinMeasurement:
      return info.timingConstant3;
    case tListStart::kTimeDefault:
      return info.autoValue;
    case tListStart::kMirror:
    case tListStart::kZero:
      break;
  }
  return 0.0;
}

// A mirror ignores the start value and gets an attribute tied to its acquisition-info id; the
// other rows get a plain attribute holding the start value. Integer rows lose any fraction of that
// value in the cast.
tListAttribute* createListAttribute(const tListAttributeLine& line, iScanList* owner, const tDMMCaps* caps,
                                    tStatus2& status) {
  const double start = startValue(caps, line.start);
  if (line.start == tListStart::kMirror) {
    if (line.f64) return make<tListF64Attribute>(status, owner, static_cast<tSAIF64Attr>(line.source));
    return make<tListI32Attribute>(status, owner, static_cast<tSAII32Attr>(line.source));
  }
  if (line.f64) return make<tAttributeF64SAIGetSet>(status, owner, start);
  return make<tAttributeI32SAIGetSet>(status, owner, static_cast<int32_t>(start));
}

// ---- the attribute calculations of a new entry, in order

struct tCalculation {
  // Selects calculateF64 or calculateI32 for the id.
  bool f64;
  int32_t id;
};
// Short flags that keep the table below readable. Integer ids 24 and 33 are listed twice there, so
// they are calculated again after other attributes have been; keep both rows and their places.
constexpr bool I = false;
constexpr bool F = true;
// clang-format off
constexpr tCalculation kCalculationOrder[] = {
  {I, 1}, {I, 2}, {I, 3}, {I, 4}, {I, 5}, {I, 6},
  {F, 47},
  {I, 30}, {I, 24}, {I, 21}, {I, 24}, {I, 20}, {I, 23}, {I, 29}, {I, 28},
  {F, 48}, {F, 50}, {F, 52}, {F, 49}, {F, 51},
  {I, 31}, {I, 26}, {I, 10}, {I, 33}, {I, 11}, {I, 12},
  {F, 56},
  {I, 33},
  {F, 53},
  {I, 13}, {I, 14}, {I, 9}, {I, 15},
  {F, 54}, {F, 55},
  {I, 16}, {I, 18}, {I, 38}, {I, 39},
};
// clang-format on
static_assert(std::size(kCalculationOrder) == 39);

// Indexed by the same 0 to 3 as list(), so the order here must match that switch.
constexpr const char* kListNames[] = {"_oncePerAcqData", "_oncePerRecordData", "_oncePerMeasureData", "_endData"};

}  // namespace

// ---- construction, attributes, inputs

tScanList::tScanList(iScanListGenFactory* factory, const tFamilyTraits& traits, tStatus2& status)
    : _caps(factory != nullptr ? factory->getDMMCaps() : nullptr), _factory(factory), _traits(traits) {
  // No shared auto-zero entry exists yet. 0 would not do as the empty mark, because it is a valid
  // list position.
  for (int32_t& slot : _sharedAutoZeroIndex) slot = kNoSharedEntry;
  if (failed(status)) return;
  for (const tListAttributeLine& line : kListAttributes) {
    _attributes[line.id] = createListAttribute(line, this, _caps, status);
    // Stops at the first attribute that cannot be made; the rows after it get no attribute.
    if (failed(status)) return;
  }
  setI32(kSLSourceChanSize, 0, status);
}

tScanList::~tScanList() {
  discardInputs();
  for (tListAttribute* a : _attributes) delete a;
}

// Deletes the generated entries but keeps the inputs, so the list can be generated again. The
// state falls back to inputs only, unless there were no inputs at all.
void tScanList::discardLists() {
  _oncePerAcqData.clear();
  _oncePerRecordData.clear();
  _oncePerMeasureData.clear();
  _endData.clear();
  if (_generationState != tGenerationState::kEmpty) _generationState = tGenerationState::kInputsOnly;
}

// The entries go before the measurement infos they were created from. The array's clear does not
// delete what its pointers refer to, so the infos are deleted one by one first. The state is set
// last, because discardLists may have set it to inputs only.
void tScanList::discardInputs() {
  discardLists();
  for (size_t i = 0; i < _infos.size(); ++i) delete _infos[i];
  _infos.clear();
  delete _acquisition;
  _acquisition = nullptr;
  _generationState = tGenerationState::kEmpty;
}

// Any index other than 0, 1 or 2, negative ones included, gives the end list.
const tEntryList& tScanList::list(int32_t index) const {
  switch (index) {
    case 0:
      return _oncePerAcqData;
    case 1:
      return _oncePerRecordData;
    case 2:
      return _oncePerMeasureData;
    default:
      return _endData;
  }
}

// Ids start at 1, so slot 0 is not handed out. An id outside the table gives null, which the four
// accessors below pass on to their helpers.
tListAttribute* tScanList::attributeOf(int32_t id) {
  return id >= 1 && id < kSLF64InvalidAttribute ? _attributes[id] : nullptr;
}

int32_t tScanList::getI32(int32_t id, tStatus2& status) { return getI32Of(attributeOf(id), status); }
double tScanList::getF64(int32_t id, tStatus2& status) { return getF64Of(attributeOf(id), status); }
void tScanList::setI32(int32_t id, int32_t value, tStatus2& status) { setI32Of(attributeOf(id), value, status); }
void tScanList::setF64(int32_t id, double value, tStatus2& status) { setF64Of(attributeOf(id), value, status); }

const char* tScanList::getI32AttributeName(int32_t id, tStatus2& status) {
  // An id outside the range gives an empty string and leaves the status alone. The invalid id
  // itself is accepted and has a name of its own.
  if (failed(status) || id < kSLTriggerCount || id > kSLI32InvalidAttribute) return "";
  return id == kSLI32InvalidAttribute ? "kSLI32InvalidAttribute" : kListAttributes[id - 1].name;
}

const char* tScanList::getF64AttributeName(int32_t id, tStatus2& status) {
  if (failed(status) || id < kSLRate || id > kSLF64InvalidAttribute) return "";
  return id == kSLF64InvalidAttribute ? "kSLF64InvalidAttribute" : kListAttributes[id - 1].name;
}

// The list keeps ownership. The pointer dies with the inputs, for example when new inputs are set.
iScanAcqInfo* tScanList::getScanAcqInfo(tStatus2& status) { return failed(status) ? nullptr : _acquisition; }

// The measurement that new entries are made for. An index outside the inputs gives null, and
// newEntry passes that null to the factory.
iMeasurementInfo* tScanList::currentInfo() {
  if (_currentMeasurement < 0 || static_cast<size_t>(_currentMeasurement) >= _infos.size()) return nullptr;
  return _infos[static_cast<size_t>(_currentMeasurement)];
}

// Narrows a size to 32 bits: 2147483647 still passes, one more records a failure and returns 0.
int32_t tScanList::countOf(size_t n, tStatus2& status) {
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    setCode(status, kValueOutOfRange, kLineCountTooLarge);
    return 0;
  }
  return static_cast<int32_t>(n);
}

// The periods start again from 0, whether or not the inputs could be copied.
void tScanList::setInputs(const tMeasurementInfoArray& infos, iScanAcqInfo* acquisition, tStatus2& status) {
  copyInputs(infos, acquisition, status);
  resetPeriods(status);
}

// A copy that fails keeps nothing: the list holds no inputs then, as one
// never given any, not a part of the new ones beside the old counts.
void tScanList::copyInputs(const tMeasurementInfoArray& infos, iScanAcqInfo* acquisition, tStatus2& status) {
  // A status that has already failed leaves the earlier inputs and lists in place.
  if (failed(status)) return;
  // The old inputs are dropped before the new ones are known to be good, so a failed copy does not
  // bring them back.
  discardInputs();
  setI32(kSLSourceChanSize, 0, status);
  setI32(kSLNumScanListElements, 0, status);
  setI32(kSLNumPointsPerScan, 0, status);
  copyEachInput(infos, acquisition, status);
  if (!failed(status)) return;
  discardInputs();
  // The failure may come from a mirror calculation, after the count was already set. Left as it
  // was, the count would send buildLists through measurements that are gone. A separate status is
  // used because the caller's one already carries the failure.
  tStatus2 fresh;
  setI32(kSLSourceChanSize, 0, fresh);
}

void tScanList::copyEachInput(const tMeasurementInfoArray& infos, iScanAcqInfo* acquisition, tStatus2& status) {
  if (acquisition == nullptr) {
    setCode(status, kValueOutOfRange, kLineNullInput);
    return;
  }
  // The copy must exist before the mirrors are calculated below, since they take their values from
  // it.
  _acquisition = acquisition->clone(status);
  if (_acquisition == nullptr) {
    setCode(status, qxrt::kStatus2MemoryFull, kLineInputClone);
    return;
  }
  for (size_t i = 0; i < infos.size(); ++i) {
    if (infos[i] == nullptr) {
      setCode(status, kValueOutOfRange, kLineNullInput);
      return;
    }
    // Copies made before a failure stay in _infos; copyInputs deletes them together with the
    // acquisition copy.
    iMeasurementInfo* copy = infos[i]->clone(status);
    if (copy == nullptr) {
      setCode(status, qxrt::kStatus2MemoryFull, kLineInputClone);
      return;
    }
    if (!_infos.append(copy)) {
      // The array did not take the copy, so nothing else would delete it.
      delete copy;
      setCode(status, qxrt::kStatus2MemoryFull, kLineInputAppend);
      return;
    }
  }
  // Set only once every info is copied, so the count and the array agree. An empty array is
  // accepted here and gives 0, which generate later rejects.
  setI32(kSLSourceChanSize, countOf(_infos.size(), status), status);
  for (int32_t id : kMirrorOrder)
    if (!failed(status) && _attributes[id] != nullptr) _attributes[id]->calculate(status);
  if (failed(status)) return;
  _generationState = tGenerationState::kInputsOnly;
}

// ---- making entries

void tScanList::calculateEntryAttributes(iScanListEntry& entry, tStatus2& status) {
  // Runs the table from top to bottom, without stopping at a failure; the status is handed to each
  // call.
  for (const tCalculation& c : kCalculationOrder) {
    if (c.f64) {
      entry.calculateF64(c.id, status);
    } else {
      entry.calculateI32(c.id, status);
    }
  }
}

// Creates an entry for the current measurement and calculates its attributes. A failure in the
// calculations still returns the entry, but the append helpers refuse it once the status has
// failed, and its tEntryPtr then deletes it. The line is the one recorded when the factory returns
// nothing.
iScanListEntry* tScanList::newEntry(int32_t line, tStatus2& status) {
  if (failed(status)) return nullptr;
  iScanListEntry* entry = _factory != nullptr ? _factory->createScanListEntry(currentInfo(), status) : nullptr;
  if (entry == nullptr) {
    setCode(status, qxrt::kStatus2MemoryFull, line);
    return nullptr;
  }
  // An entry that misses attributes is never used.
  if (failed(status)) {
    delete entry;
    return nullptr;
  }
  calculateEntryAttributes(*entry, status);
  return entry;
}

tEntryPtr tScanList::createMeasureEntry(tStatus2& status) {
  tEntryPtr e(newEntry(kLineMeasureEntry, status));
  if (!e) return e;
  e->setI32(kSLEEntryType, kEntryTypeMeasure, status);
  // Once buildMeasurementEntries has placed range finding in a separate entry, the measurements
  // after it must keep the range that was found.
  if (_holdRange != 0) e->setI32(kSLERange, getI32(kSLRangeNoChangeEnum, status), status);
  return e;
}

// Starts from the calculated attributes of the current measurement and then overrides them, so the
// overrides must follow newEntry. Offset-compensated ohms uses its own pair of settle and measure
// times; otherwise the AZ pair applies. Wait-for-trigger and clear-accumulator entries are made
// from this entry too.
tEntryPtr tScanList::createAutoZeroEntry(tStatus2& status) {
  tEntryPtr e(newEntry(kLineAutoZeroEntry, status));
  if (!e) return e;
  e->setI32(kSLEGhost, 1, status);
  e->setI32(kSLESetOffset, 1, status);
  e->setI32(kSLEGetGain, 0, status);
  e->setI32(kSLEGetOffset, 0, status);
  e->setI32(kSLEJump, 0, status);
  e->setI32(kSLEJumpPtr, 0, status);
  if (e->getI32(kSLEOhmsOffset, status) == 1) {
    e->setI32(kSLEEntryType, kEntryTypeOffsetCompensatedOhms, status);
    e->setF64(kSLESettleTime, e->getF64(kSLEAutoSettleTimeOCO, status), status);
    e->setF64(kSLEMeasureTime, e->getF64(kSLEAutoMeasureTimeOCO, status), status);
  } else {
    e->setI32(kSLEEntryType, kEntryTypeAZ, status);
    e->setF64(kSLESettleTime, e->getF64(kSLEAutoSettleTimeAZ, status), status);
    e->setF64(kSLEMeasureTime, e->getF64(kSLEAutoMeasureTimeAZ, status), status);
  }
  if (_holdRange != 0) e->setI32(kSLERange, getI32(kSLRangeNoChangeEnum, status), status);
  return e;
}

// An entry for list control instead of a reading: a ghost with no gain or offset work, no trigger,
// no delay and the shortest settle and measure times. It still has the measure type when returned,
// so the record loop and quit code must set their own type.
tEntryPtr tScanList::createControlEntry(tStatus2& status) {
  tEntryPtr e = createMeasureEntry(status);
  if (!e) return e;
  e->setI32(kSLEGetOffset, 0, status);
  e->setI32(kSLEGetGain, 0, status);
  e->setI32(kSLESetOffset, 0, status);
  e->setI32(kSLESetGain, 0, status);
  e->setF64(kSLESettleTime, getF64(kSLMinSettlingTime, status), status);
  e->setF64(kSLEMeasureTime, getF64(kSLMinMeasurementTime, status), status);
  e->setI32(kSLEGhost, 1, status);
  e->setI32(kSLESA, 0, status);
  e->setF64(kSLECurrentDelay, 0.0, status);
  e->setI32(kSLEVMC, 0, status);
  return e;
}

// On success the list owns the entry and the caller's pointer becomes empty, so anything still
// needed from the entry must be read before. If the list cannot grow, the entry is deleted. If the
// status had already failed, the entry stays with the caller.
bool tScanList::appendTo(tEntryList& list, tEntryPtr& entry, int32_t line, tStatus2& status) {
  if (failed(status) || !entry) return false;
  if (!list.append(entry.get())) {
    entry.reset();
    setCode(status, qxrt::kStatus2MemoryFull, line);
    return false;
  }
  entry.release();
  return true;
}

// Appends a shared auto-zero entry and notes its position under `slot`.
bool tScanList::appendShared(tEntryList& list, tEntryPtr& entry, int64_t slot, int32_t line, tStatus2& status) {
  // The position is read before the append, when the size equals the index the entry will get. The
  // caller must have checked that slot lies within the shared slots.
  const size_t position = list.size();
  if (!appendTo(list, entry, line, status)) return false;
  if (position > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    setCode(status, kValueOutOfRange, kLinePositionTooLarge);
    return false;
  }
  _sharedAutoZeroIndex[slot] = static_cast<int32_t>(position);
  return true;
}

// Moves every entry of the block to the list; the entries the list cannot
// take are deleted.
bool tScanList::appendBlock(tEntryList& list, tEntryList& block, int32_t line, tStatus2& status) {
  // With a failed status the block is left untouched, and its own destructor deletes the entries.
  if (failed(status)) return false;
  for (size_t i = 0; i < block.size(); ++i) {
    if (list.append(block[i])) continue;
    // With three entries and a failure at index 1, entry 0 already belongs to the list, so only
    // entries 1 and 2 are deleted. The release then keeps the block from deleting entry 0 a second
    // time.
    for (size_t k = i; k < block.size(); ++k) delete block[k];
    block.release();
    setCode(status, qxrt::kStatus2MemoryFull, line);
    return false;
  }
  // The list owns the entries now; without this the block's destructor would delete them as well.
  block.release();
  return true;
}

// ---- generation

// Each generation builds the lists anew; one that fails keeps none of what
// it had built.
void tScanList::generate(tStatus2& status) {
  // A status that has already failed keeps the lists of the previous generation.
  if (failed(status)) return;
  discardLists();
  buildLists(status);
  if (failed(status)) discardLists();
}

// Measurement 0 fills the per-record list with its first sample, and the per-measurement list with
// its later samples if the count is not 1. The blocks of the other measurements follow in the
// per-measurement list. The loops and the quit entry come last, because their jumps depend on the
// finished list sizes.
void tScanList::buildLists(tStatus2& status) {
  const int32_t n = getI32(kSLSourceChanSize, status);
  if (n <= 0) {
    // Every entry is made for a measurement; without one there is nothing to build.
    setCode(status, kValueOutOfRange, kLineNoMeasurementInfo);
    return;
  }
  // Positions from an earlier generation point into lists that have been emptied.
  for (int32_t& slot : _sharedAutoZeroIndex) slot = kNoSharedEntry;
  // Only the first block of measurement 0 uses this delay. After that block is built, the value
  // changes to kSLDelay for all blocks that follow.
  _currentDelay = getF64(kSLFirstSampleDelay, status);
  _currentMeasurement = 0;

  for (int32_t i = 0; i < n; ++i) {
    // newEntry reads this index, so it must be set before the block is built.
    _currentMeasurement = i;
    tEntryList block;
    buildMeasurementEntries(block, true, status);
    if (failed(status) || block.empty()) return;
    _currentDelay = getF64(kSLDelay, status);
    if (i > 0) {
      if (!appendBlock(_oncePerMeasureData, block, kLineMeasurementBlock, status)) return;
      continue;
    }
    // The block builder calculated the ordinary trigger setting for its first entry; the very
    // first sample has its own.
    block[0]->setI32(kSLESA, getI32(kSLFirstSampleSA, status), status);
    // Taken now, because appendBlock empties the block.
    const size_t blockSize = block.size();
    if (!appendBlock(_oncePerRecordData, block, kLineRecordBlock, status)) return;
    // A wait entry heads the acquisition list when a once-only auto range or a
    // once-per-acquisition auto zero had to wait for the first trigger.
    if (!_oncePerAcqData.empty() && _oncePerAcqData[0]->getI32(kSLEEntryType, status) == kEntryTypeWaitForTrigger)
      addFirstSampleCopies(blockSize, status);
    if (failed(status)) return;
    // The later samples need a block of their own, as trigger, delay and settling may differ from
    // the first sample.
    if (getI32(kSLSampleCount, status) != 1) {
      tEntryList later;
      buildMeasurementEntries(later, false, status);
      if (failed(status)) return;
      const int32_t scanning = getI32(kSLScanning, status);
      // One flag is passed by address through the whole block, so the entries must be visited in
      // order.
      int32_t first = 1;
      for (size_t k = 0; k < later.size(); ++k) later[k]->applyAutoSettle(scanning, &first, status);
      if (!appendBlock(_oncePerMeasureData, later, kLineLaterSampleBlock, status)) return;
    }
  }
  _currentMeasurement = n - 1;

  // Sample loop: the last per-sample entry jumps back to the first.
  const int32_t samples = getI32(kSLSampleCount, status);
  // One measurement with 10 samples: the per-record list takes sample 1 and the per-measurement
  // list sample 2, so the repeat is 10 - 2 = 8. With 2 samples a single pass is enough and no jump
  // is set. A count of 0 still jumps, with a repeat of 0.
  if (samples != 1 && samples != 2 && !_oncePerMeasureData.empty()) {
    iScanListEntry* last = _oncePerMeasureData.back();
    last->setI32(kSLEJump, 1, status);
    // Jumps count from the entry after the jumping one. For a list of three entries, -3 from its
    // last entry lands on the first.
    last->setI32(kSLEJumpPtr, -countOf(_oncePerMeasureData.size(), status), status);
    last->setI32(kSLERepeat, samples == 0 ? 0 : subtractSaturating(samples, 2), status);
  }

  // Record loop: back to the first per-record entry.
  const int32_t triggers = getI32(kSLTriggerCount, status);
  if (triggers != 1) {
    tEntryPtr loop = createControlEntry(status);
    if (!loop) return;
    // The 1 stands for the loop entry itself, which is not in the list yet. Two per-record and
    // three per-measurement entries give 6, so the jump lands on the first per-record entry. For 4
    // triggers the repeat is 3, as the first pass has already run.
    const int32_t back = countOf(_oncePerMeasureData.size() + _oncePerRecordData.size() + 1, status);
    loop->setI32(kSLEJump, 1, status);
    loop->setI32(kSLEJumpPtr, -back, status);
    loop->setI32(kSLERepeat, triggers == 0 ? 0 : subtractSaturating(triggers, 1), status);
    loop->setI32(kSLEEntryType, kEntryTypeRecordLoop, status);
    if (!appendTo(_oncePerMeasureData, loop, kLineRecordLoop, status)) return;
  }

  tEntryPtr quit = createControlEntry(status);
  if (!quit) return;
  quit->setI32(kSLEDecimationRate, 16, status);
  quit->setI32(kSLEJump, 0, status);
  quit->setI32(kSLEQuit, 1, status);
  quit->setI32(kSLEEntryType, kEntryTypeQuit, status);
  if (!appendTo(_endData, quit, kLineEnd, status)) return;

  finishGeneration(status);
  if (failed(status)) return;

  // Sizes are read after finishGeneration, so the total reflects the lists as it leaves them.
  const int64_t entries = static_cast<int64_t>(_oncePerRecordData.size()) + _oncePerAcqData.size() +
                          _oncePerMeasureData.size() + _endData.size();
  // Computed in 64 bits so the range check sees the true product. The stored attribute counts
  // words, not entries: 10 entries of 8 words would give 80.
  const int64_t words = static_cast<int64_t>(getI32(kSLScanListEntrySize, status)) * entries;
  if (words > std::numeric_limits<int32_t>::max() || words < std::numeric_limits<int32_t>::min()) {
    setCode(status, kValueOutOfRange, kLineCountTooLarge);
    return;
  }
  setI32(kSLNumScanListElements, static_cast<int32_t>(words), status);
  if (failed(status)) return;
  // Set only at the very end, so every earlier return leaves the state at inputs only.
  _generationState = tGenerationState::kGenerated;
}

// The first sample's entries, copied behind the wait-for-trigger entry of the
// acquisition list; the last copy jumps on past the per-record list.
void tScanList::addFirstSampleCopies(size_t blockSize, tStatus2& status) {
  // Relies on the block having just been appended, so it forms the tail of the list. With four
  // entries and a block of three, copying starts at index 1 and skips a shared auto-zero entry
  // placed ahead of the block.
  const size_t first = _oncePerRecordData.size() - blockSize;
  for (size_t k = 0; k < blockSize; ++k) {
    tEntryPtr copy(_oncePerRecordData[first + k]->clone(status));
    if (!copy) {
      setCode(status, qxrt::kStatus2MemoryFull, kLineFirstSampleCopyMissing);
      return;
    }
    // The wait entry ahead has already taken the trigger, so the first copy must not wait for
    // another.
    if (k == 0) copy->setI32(kSLESA, 0, status);
    if (!appendTo(_oncePerAcqData, copy, kLineFirstSampleCopies, status)) return;
  }
  iScanListEntry* last = _oncePerAcqData.back();
  last->setI32(kSLEJump, 1, status);
  last->setI32(kSLEJumpPtr, countOf(_oncePerRecordData.size(), status), status);
}

// Builds the entries of one sample of the current measurement, with the measuring entry last. Auto
// range comes first, then auto zero, interleaving or host averaging. Entries shared by several
// samples or measurements go straight to the acquisition or record list instead of the block. The
// firstSample flag decides which trigger setting counts.
void tScanList::buildMeasurementEntries(tEntryList& block, bool firstSample, tStatus2& status) {
  if (failed(status)) return;
  const int32_t m = getI32(kSLMaxValidCombinations, status);
  // Cleared before the first entry is created, as the previous measurement may have left it set,
  // which would hide the real range from the test below.
  _holdRange = 0;
  tEntryPtr e = createMeasureEntry(status);
  if (!e) return;

  // Auto range: an Auto Range entry (behind a wait for trigger when the
  // sample waits for one) ahead of a measurement that keeps its range.
  if (isAutoRange(e->getI32(kSLERange, status), status) && !skipsAutoRangeEntry(e->getI32(kSLEMode, status), status)) {
    // From here on, created entries keep the present range. The auto-range entry was made earlier
    // and so retains its own setting.
    _holdRange = 1;
    tEntryPtr autoRange = std::move(e);
    autoRange->setI32(kSLEEntryType, kEntryTypeAutoRange, status);
    autoRange->setI32(kSLEGhost, 1, status);
    autoRange->calculateI32(kSLESA, status);
    // Chosen before the entry's own setting is zeroed below, since a separate wait entry takes the
    // trigger over.
    const int32_t trigger = firstSample ? getI32(kSLFirstSampleSA, status) : autoRange->getI32(kSLESA, status);
    tEntryPtr wait;
    if (trigger == 1) {
      wait = createAutoZeroEntry(status);
      if (!wait) return;
      wait->makeWaitForTrigger(status);
    }
    autoRange->setI32(kSLESA, 0, status);
    e = createMeasureEntry(status);
    if (!e) return;
    e->setI32(kSLERange, getI32(kSLRangeNoChangeEnum, status), status);
    // A repeating auto range goes into each block. A once-only one is kept only while the
    // acquisition list is still empty.
    if (!isAutoRangeOnce(autoRange->getI32(kSLERange, status), status)) {
      if (wait && !appendTo(block, wait, kLineAutoRangeWaitToBlock, status)) return;
      if (!appendTo(block, autoRange, kLineAutoRangeToBlock, status)) return;
    } else if (_oncePerAcqData.empty()) {
      if (wait && !appendTo(_oncePerAcqData, wait, kLineAutoRangeWaitToAcq, status)) return;
      if (!appendTo(_oncePerAcqData, autoRange, kLineAutoRangeToAcq, status)) return;
    }
    // Auto-range-once entries that are not kept are deleted here.
  }
  if (failed(status)) return;

  const int32_t autoZero = e->getI32(kSLEAutoZero, status);
  const int32_t ohmsOffset = e->getI32(kSLEOhmsOffset, status);
  // Host averaging is built in this branch only; a measurement with auto zero or an ohms offset
  // does not get it.
  if (autoZero == kEntryAutoZeroNone && ohmsOffset == 0) {
    if (e->getI32(kSLEADCCal, status) == 1) appendADCCalibration(block, status, 0.0);
    if (e->getI32(kSLENumHostAverages, status) > 1) buildHostAveraging(block, e, status);
  } else {
    // Auto zero (tEntryAutoZero says which code goes where). The shared
    // entries of the once-per-record list sit at slot o + m of
    // sharedAutoZeroIndex, those of the once-per-acquisition list at slot o.
    const int64_t o = e->getI32(kSLEOffset, status);
    const bool perRecord = autoZero == kEntryAutoZeroOncePerRecord;
    const bool shared = perRecord || autoZero == kEntryAutoZeroOncePerAcq;
    // Record slots are shifted by m so both kinds can share one array: with m = 20 and o = 3, the
    // record slot is 23 and the acquisition slot 3. The sum is made in 64 bits and checked before
    // it is used as an index.
    const int64_t slot = perRecord ? o + m : o;
    if (shared && (slot < 0 || slot >= kSharedSlots)) {
      setCode(status, kValueOutOfRange, kLineSharedSlotOutOfRange);
      return;
    }
    // The first measurement that uses a shared slot creates its entry; later ones with the same
    // slot reuse it. The array is read only when shared is true, because slot has not been
    // range-checked otherwise.
    const bool needsOwn = autoZero == kEntryAutoZeroOncePerMeasurement || ohmsOffset != 0 ||
                          (shared && _sharedAutoZeroIndex[slot] == kNoSharedEntry);
    tEntryPtr az;
    if (needsOwn) {
      az = createAutoZeroEntry(status);
      if (!az) return;
    }
    // Interleaving needs an auto-zero entry of its own; a measurement that
    // uses an existing shared one is built as with an interleave count of 1.
    if (e->getI32(kSLEInterleaveCount, status) > 1 && az) {
      // The leading pairs are already in the block on return. Both pointers then hold the closing
      // pair, which the rules below still have to place.
      buildInterleavedAutoZero(block, az, e, status);
    } else if (e->getI32(kSLEADCCal, status) == 1) {
      appendADCCalibration(block, status, 0.0);
    }
    if (failed(status)) return;

    if (!az) {
      tEntryList& sharedList = perRecord ? _oncePerRecordData : _oncePerAcqData;
      const int32_t position = _sharedAutoZeroIndex[slot];
      if (position >= 0 && static_cast<size_t>(position) < sharedList.size()) {
        iScanListEntry* sharedEntry = sharedList[static_cast<size_t>(position)];
        const double resolution = e->getF64(kSLEResolution, status);
        // A reused auto-zero entry must suit its most demanding user, so the smaller resolution
        // wins: 0.001 in the entry and 0.0001 here leave 0.0001.
        if (resolution < sharedEntry->getF64(kSLEResolution, status))
          sharedEntry->setF64(kSLEResolution, resolution, status);
      }
    } else {
      if (e->getI32(kSLEReturnAZMeasurement, status) == 1) {
        az->setI32(kSLEGetOffset, 0, status);
        az->setI32(kSLEGetGain, 0, status);
        az->setI32(kSLEGhost, 0, status);
        e->setI32(kSLEGetOffset, 0, status);
        e->setI32(kSLEGetGain, 0, status);
      }
      if (autoZero == kEntryAutoZeroOncePerAcq) {
        // The auto zero would be the first thing to run, so a wait entry goes ahead of it and
        // takes over the trigger. This entry at index 0 is also what makes buildLists add the
        // first-sample copies.
        if (_oncePerAcqData.empty() && firstSample && getI32(kSLFirstSampleSA, status) == 1) {
          tEntryPtr wait = createAutoZeroEntry(status);
          if (!wait) return;
          wait->makeWaitForTrigger(status);
          if (!appendTo(_oncePerAcqData, wait, kLineAutoZeroWaitToAcq, status)) return;
          az->setI32(kSLESA, 0, status);
        }
        if (!appendShared(_oncePerAcqData, az, slot, kLineSharedAutoZeroToAcq, status)) return;
      } else if (autoZero == kEntryAutoZeroOncePerMeasurement) {
        // Appended before the measurement, so the zero is taken first in each pass.
        if (!appendTo(block, az, kLineMeasurementAutoZeroToBlock, status)) return;
      } else if (perRecord) {
        if (!appendShared(_oncePerRecordData, az, slot, kLineSharedAutoZeroToRecord, status)) return;
      } else if (ohmsOffset == 1) {
        if (!appendTo(block, az, kLineOhmsOffsetToBlock, status)) return;
      }
      // An auto-zero entry that no rule places is deleted here.
    }
  }
  if (failed(status) || !e) return;

  if (e->getI32(kSLEHostMode, status) == 1) {
    e->setI32(kSLEGetGain, 0, status);
    e->setI32(kSLEGetOffset, 0, status);
    e->setI32(kSLEGhost, 0, status);
  }
  if (!appendTo(block, e, kLineMeasureToBlock, status)) return;
  // Done after the last append, when it is settled which entry heads the block: a wait,
  // auto-range, auto-zero, calibration or measuring entry. Only that entry takes the sample's
  // trigger setting and delay.
  block[0]->calculateI32(kSLESA, status);
  block[0]->setF64(kSLECurrentDelay, _currentDelay, status);
}

// h readings: the first without voltmeter complete, a repeating middle entry
// for h of 3 or more, and the replacement that the caller appends last.
void tScanList::buildHostAveraging(tEntryList& block, tEntryPtr& entry, tStatus2& status) {
  // Read first, because the append below empties the pointer.
  const int32_t h = entry->getI32(kSLENumHostAverages, status);
  entry->setI32(kSLEVMC, 0, status);
  if (!appendTo(block, entry, kLineHostAverageFirst, status)) return;
  // For h = 5 the first entry gives one reading, the middle one runs once and repeats twice, and
  // the last gives one: 1 + 3 + 1 = 5. For h = 3 the middle runs once without a jump, and for h =
  // 2 it is left out.
  if (h >= 3) {
    tEntryPtr middle = createMeasureEntry(status);
    if (!middle) return;
    // Counted from the following entry, -1 is the entry itself.
    middle->setI32(kSLEJumpPtr, -1, status);
    middle->setI32(kSLESA, 0, status);
    middle->setI32(kSLEVMC, 0, status);
    middle->setF64(kSLECurrentDelay, 0.0, status);
    middle->setI32(kSLEJump, h != 3 ? 1 : 0, status);
    middle->setI32(kSLERepeat, h - 3, status);
    if (!appendTo(block, middle, kLineHostAverageLoop, status)) return;
  }
  // The caller's pointer was emptied by the append. This last reading keeps its calculated
  // voltmeter-complete setting, unlike those before it.
  entry = createMeasureEntry(status);
  if (!entry) return;
  entry->setI32(kSLESA, 0, status);
  entry->setF64(kSLECurrentDelay, 0.0, status);
}

void tScanList::buildInterleavedAutoZero(tEntryList& block, tEntryPtr& autoZero, tEntryPtr& entry, tStatus2& status) {
  // Both values are read now, as the entry is given to the block before the later pairs are made.
  const double t = entry->getF64(kSLEInterleaveTime, status);
  const int32_t k = entry->getI32(kSLEInterleaveCount, status);

  // Runs ahead of the first pair with minimal times, so the accumulation does not start from
  // earlier readings.
  tEntryPtr clear = createAutoZeroEntry(status);
  if (!clear) return;
  clear->setF64(kSLESwitchTime, clear->getF64(kSLENAvgSwitchTime, status), status);
  clear->setF64(kSLESettleTime, clear->getF64(kSLEMinSettleTime, status), status);
  clear->setF64(kSLEMeasureTime, clear->getF64(kSLEMinMeasureTime, status), status);
  clear->setI32(kSLESA, 0, status);
  clear->setF64(kSLECurrentDelay, 0.0, status);
  clear->setI32(kSLEEntryType, kEntryTypeClearAccumulator, status);
  if (!appendTo(block, clear, kLineInterleaveClear, status)) return;

  autoZero->setF64(kSLEMeasureTime, t, status);
  entry->setF64(kSLEMeasureTime, t, status);
  // Both halves of a pair accumulate with opposite add/subtract flags: 0 for the auto zero, 1 for
  // the measurement.
  autoZero->setI32(kSLEAZAddSub, 0, status);
  autoZero->setI32(kSLEAZAccum, 1, status);
  autoZero->setI32(kSLEGetGain, 1, status);
  autoZero->setI32(kSLEGetOffset, 1, status);
  entry->setI32(kSLEAZAddSub, 1, status);
  entry->setI32(kSLEAZAccum, 1, status);
  // The measurements of the first and looping pairs are made ghosts; the closing one is not forced
  // to be.
  entry->setI32(kSLEGhost, 1, status);
  entry->setI32(kSLEJump, 0, status);
  entry->setI32(kSLEJumpPtr, 0, status);
  entry->setI32(kSLEGetOffset, 0, status);
  if (entry->getI32(kSLEADCCal, status) == 1) appendADCCalibration(block, status, 0.0);
  if (!appendTo(block, autoZero, kLineInterleaveAutoZero, status)) return;
  if (!appendTo(block, entry, kLineInterleaveMeasure, status)) return;

  // The auto-zero entries of the loop and of the closing pair.
  auto pairAutoZero = [&](tEntryPtr& a) {
    a->setF64(kSLEMeasureTime, t, status);
    a->setI32(kSLEAZAddSub, 0, status);
    a->setI32(kSLEAZAccum, 1, status);
    a->setI32(kSLEGetGain, 1, status);
    a->setI32(kSLEGetOffset, 1, status);
    a->setI32(kSLESA, 0, status);
    a->setF64(kSLECurrentDelay, 0.0, status);
    a->setF64(kSLESettleTime, a->getF64(kSLEAutoSettleTimeAZ, status), status);
  };
  auto pairMeasure = [&](tEntryPtr& m) {
    m->setF64(kSLEMeasureTime, t, status);
    m->setI32(kSLEAZAddSub, 1, status);
    m->setI32(kSLEAZAccum, 1, status);
    m->setI32(kSLEGetOffset, 0, status);
    m->setI32(kSLESA, 0, status);
    m->setF64(kSLECurrentDelay, 0.0, status);
  };

  // For k = 5 the first pair runs once, the middle pair once plus 2 repeats, and the closing pair
  // once: 1 + 3 + 1 = 5. For k = 3 the middle pair runs without a jump, and for k = 2 there is
  // none.
  if (k >= 3) {
    tEntryPtr a2 = createAutoZeroEntry(status);
    if (!a2) return;
    tEntryPtr m2 = createMeasureEntry(status);
    if (!m2) return;
    pairAutoZero(a2);
    pairMeasure(m2);
    m2->setI32(kSLEGhost, 1, status);
    // Back over the pair, and over the two ADC-calibration entries when they
    // precede it.
    const bool adc = m2->getI32(kSLEADCCal, status) == 1;
    m2->setI32(kSLEJumpPtr, adc ? -4 : -2, status);
    m2->setI32(kSLEJump, k != 3 ? 1 : 0, status);
    m2->setI32(kSLERepeat, k - 3, status);
    // The calibration entries must come directly before this pair, or the jump of -4 would land
    // elsewhere.
    if (adc) appendADCCalibration(block, status, 0.0);
    if (!appendTo(block, a2, kLineInterleaveLoopAutoZero, status)) return;
    if (!appendTo(block, m2, kLineInterleaveLoopMeasure, status)) return;
  }

  tEntryPtr a3 = createAutoZeroEntry(status);
  if (!a3) return;
  tEntryPtr m3 = createMeasureEntry(status);
  if (!m3) return;
  pairAutoZero(a3);
  pairMeasure(m3);
  if (m3->getI32(kSLEADCCal, status) == 1) appendADCCalibration(block, status, 0.0);
  if (failed(status)) return;
  // Handed back instead of appended, so the caller can apply its placement rules to the auto zero
  // and append the measurement last.
  autoZero = std::move(a3);
  entry = std::move(m3);
}

// ---- trace

void tScanList::trace(tTrace& stream) {
  const char* f = kTraceSource;
  if (_generationState == tGenerationState::kEmpty) {
    stream.put("tScanList: scan list has not been generated or initialized").endl();
    prefix(stream, f, __LINE__, kBlockOpen).put("{").endl();
    prefix(stream, f, __LINE__, kBlockClose).put("} End");
    return;
  }
  // Before generation the measurement infos are printed; afterwards the entries are printed in
  // their place. The acquisition info appears in both cases.
  stream
      .put(_generationState == tGenerationState::kInputsOnly
               ? "tScanList: scan list has NOT been generated (Measurement Info only):"
           : _generationState == tGenerationState::kGenerated ? "tScanList: scan list has been generated:"
                                                              : "tScanList: scan list has been generated and processed:")
      .endl();
  prefix(stream, f, __LINE__, kBlockOpen).put("{").endl();
  prefix(stream, f, __LINE__, kBlockContinue);
  if (_acquisition != nullptr) stream.put(*_acquisition);
  stream.endl();
  if (_generationState == tGenerationState::kInputsOnly) {
    for (size_t i = 0; i < _infos.size(); ++i) {
      prefix(stream, f, __LINE__, kBlockContinue).put("Measurement Info: ").put(i).endl();
      prefix(stream, f, __LINE__, kBlockContinue).put(*_infos[i]).endl();
    }
  } else {
    // Runs on across all four lists, so an entry's number is its place in the whole scan list and
    // not in its own list.
    size_t index = 0;
    for (int32_t l = 0; l < 4; ++l) {
      const tEntryList& entries = list(l);
      for (size_t k = 0; k < entries.size(); ++k) {
        prefix(stream, f, __LINE__, kBlockContinue)
            .put("Scan List Entry (")
            .put(kListNames[l])
            .put("): ")
            .put(index++)
            .endl();
        prefix(stream, f, __LINE__, kBlockContinue).put(*entries[k]).endl();
      }
    }
  }
  prefix(stream, f, __LINE__, kBlockClose).put("} End tScanList");
}

// Takes no action: both entries and the status stay as they were.
void tScanList::computeFrontEnd(iScanListEntry*, iScanListEntry*, tStatus2&) {}

}  // namespace nQXSLGEN300
