/*
 * Works out the values of scan-list entry attributes from the measurement info and the device
 * record. Stored attributes are set in calculate or setI32, which then ask the owner to
 * recalculate the attributes that depend on them, so a new range or auto-zero type reaches the
 * addresses and jumps. Attributes computed on read keep no result: they ask the owner for its
 * present values at each call. The timing attributes share apertureLimitOf, which gathers the
 * owner's settings for the record's lookup.
 */
#include "ScanListEntry/entryAttributes.h"

#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXSLGEN300 {

namespace {

using nQXDMMCAPS000::tDMMCaps;
namespace rangePos = nQXDMMCAPS000::rangePosition;
namespace modePos = nQXDMMCAPS000::modePosition;
namespace impedancePos = nQXDMMCAPS000::impedancePosition;

// Positions of the auto-zero types in the record's constantsG (0, 4, 1, 3, 2).
constexpr int32_t kConstantsGOncePerAcq = 2;
constexpr int32_t kConstantsGOncePerMeasurement = 3;
constexpr int32_t kConstantsGOncePerScan = 4;

// ---- timing kinds of tAttributeDefaultAutoTime

// Per entry type (row), the positions in the record's constantsK of the
// settle and the measure kind; -1 gives kind 0.
struct tKindSource {
  int32_t settle;
  int32_t measure;
};
// Rows are indexed directly by the entry type code, so their order must follow the type numbers.
// The size is also the bound that tAttributeDefaultAutoTime tests before indexing.
constexpr int32_t kKindRows = 14;
// clang-format off
constexpr tKindSource kKindSources[kKindRows] = {
    {5, 0},    // 0 Measure
    {8, 3},    // 1 AZ
    {6, 1},    // 2 ADCAZ
    {9, 4},    // 3 Offset Compensated Ohms
    {6, 1},    // 4 ADCMeasure
    {5, 0},    // 5 Quit
    {5, 0},    // 6 ScanLoop
    {5, 0},    // 7 RecordLoop
    {5, 0},    // 8 Clear Accumulator
    {5, 0},    // 9 Auto Range
    {5, 0},    // 10 Wait for Trigger
    {7, 2},    // 11 ADC Cal Wait
    {-1, -1},  // 12 Wait for Start
    {-1, -1},  // 13
};
// clang-format on

// The timing kind of one phase of an entry type: the record's constantsK at
// the position the row names, 0 where it names none.
int32_t timingKind(const tDMMCaps& caps, uint32_t row, bool settle) {
  // The caller must keep row below kKindRows. For example, row 1 reads constantsK[8] for the
  // settle phase and constantsK[3] for the measure phase, while row 12 gives kind 0 for both.
  const tKindSource& s = kKindSources[row];
  const int32_t position = settle ? s.settle : s.measure;
  return position < 0 ? 0 : caps.constantsK[position];
}

// These codes name no fixed range, so they have no calibration row of their own. They are compared
// with the device record's constants because their values come from there.
bool isAutoRangeCode(const tDMMCaps& caps, int32_t range) {
  return range == caps.rangeConstants[rangePos::kRangeAutoRange] ||
         range == caps.rangeConstants[rangePos::kRangeAutoRangeOnce] ||
         range == caps.rangeConstants[rangePos::kRangeNoChange];
}

}  // namespace

double apertureLimitOf(iScanListEntry& owner, int32_t kind, int32_t requestedAttribute, tStatus2& status) {
  tDMMCaps* caps = owner.getDMMCaps();
  if (caps == nullptr) return 0.0;
  return caps->getApertureLimits(
      static_cast<uint32_t>(owner.getI32(kSLEMode, status)), static_cast<uint32_t>(owner.getI32(kSLERange, status)),
      static_cast<uint32_t>(owner.getI32(kSLEInputZ, status)), owner.getI32(kSLEWindowType, status),
      static_cast<uint32_t>(kind), owner.getF64(kSLEResolution, status), owner.getF64(kSLEACMinFreq, status),
      owner.getF64(kSLEPowerlineFreq, status), owner.getF64(requestedAttribute, status));
}

// Recalculation puts the constant back, replacing a value set in the meantime.
void tAttributeBoolean::calculate(tStatus2&) { _value = _constant; }

void tAttributeJump::calculate(tStatus2& status) {
  // A count of 0 sets the jump too. The jump pointer reads this value, so it is recalculated
  // straight after.
  _value = infoI32(kMIRepeatCount, status) != 1 ? 1 : 0;
  if (_owner != nullptr) _owner->calculateI32(kSLEJumpPtr, status);
}

void tAttributeJumpPtr::calculate(tStatus2& status) {
  // Cleared first, so an entry that no longer jumps does not keep an old target. A jumping entry
  // goes back two places with once-per-measurement auto zero or ohms offset compensation,
  // otherwise one.
  _value = 0;
  if (_owner == nullptr || _owner->getI32(kSLEJump, status) != 1) return;
  const bool doubleStep = _owner->getI32(kSLEAutoZero, status) == kEntryAutoZeroOncePerMeasurement ||
                          _owner->getI32(kSLEOhmsOffset, status) == 1;
  _value = doubleStep ? -2 : -1;
}

void tAttributeEntryType::setI32(int32_t value, tStatus2& status) {
  _value = value;
  // The offset address depends on the type: ADCAZ and ADCMeasure entries use a different slot from
  // the others.
  if (_owner != nullptr) _owner->calculateI32(kSLEOffset, status);
}

void tAttributeMRZ::calculate(tStatus2& status) {
  if (_owner == nullptr) return;
  const tDMMCaps* caps = _owner->getDMMCaps();
  const int32_t m = infoI32(kMIMode, status);
  // The test uses the measurement's mode, not this attribute's own source. With a calibration
  // configuration, mode, range and impedance therefore each write the same full triple, and the
  // order in which they are calculated does not matter.
  if (caps == nullptr || static_cast<uint32_t>(m) < caps->deviceInfo->firstCalConfigId) {
    _value = sourceValue(status);
  } else {
    int32_t mode = 0, range = 0, third = 0;
    caps->getCalConfigSettings(static_cast<uint32_t>(m), &mode, &range, &third);
    _owner->setI32(kSLEMode, mode, status);
    _owner->setI32(kSLERange, range, status);
    _owner->setI32(kSLEInputZ, third, status);
  }
  // Both addresses are built on the row of the triple, so they must be refreshed after the triple
  // has changed.
  _owner->calculateI32(kSLEOffset, status);
  _owner->calculateI32(kSLEGain, status);
}

void tAttributeAutoZero::calculate(tStatus2& status) {
  if (_owner == nullptr) return;
  const tDMMCaps* caps = _owner->getDMMCaps();
  _value = sourceValue(status);
  // The entry code of the measurement's type, by the type's position in
  // constantsG (the mapping is written out at tEntryAutoZero).
  const int32_t position = caps != nullptr ? caps->getConstantE(static_cast<uint32_t>(_value)) : -1;
  // A type at position 3, for example, becomes once per measurement, which moves the offset
  // address to offsets[1] and the target of a jumping entry to -2. Without a device record the
  // position is -1 and the entry gets no auto zero.
  switch (position) {
    case kConstantsGOncePerAcq:
      _value = kEntryAutoZeroOncePerAcq;
      break;
    case kConstantsGOncePerMeasurement:
      _value = kEntryAutoZeroOncePerMeasurement;
      break;
    case kConstantsGOncePerScan:
      _value = kEntryAutoZeroOncePerRecord;
      break;
    default:
      _value = kEntryAutoZeroNone;
      break;
  }
  _owner->calculateI32(kSLEOffset, status);
  _owner->calculateI32(kSLEJump, status);
  _owner->calculateI32(kSLEJumpPtr, status);
}

void tAttributeOhmsOffset::calculate(tStatus2& status) {
  _value = sourceValue(status);
  if (_owner != nullptr) _owner->calculateI32(kSLEOffset, status);
}

void tAttributeRepeat::calculate(tStatus2& status) {
  const int32_t v = sourceValue(status);
  // A count of 5 is stored as 4 and a count of 1 as 0; 0 stays 0 instead of turning into -1.
  _value = v != 0 ? subtractSaturating(v, 1) : 0;
  if (_owner == nullptr) return;
  _owner->calculateI32(kSLEJump, status);
  _owner->calculateI32(kSLEJumpPtr, status);
}

void tAttributeGain::calculate(tStatus2& status) {
  if (_owner == nullptr) return;
  const tDMMCaps* caps = _owner->getDMMCaps();
  const int64_t base = caps != nullptr ? caps->deviceInfo->scanMemoryOffsets[0] : 0;
  // The sum is formed in 64 bits and then clamped, so a large base cannot wrap. Row 12 with a base
  // of 4096 gives address 4108.
  _value = clampToInt32(_owner->getI32(kSLECoeffOffset, status) + base);
}

void tAttributeOffset::calculate(tStatus2& status) {
  if (_owner == nullptr) return;
  const tDMMCaps* caps = _owner->getDMMCaps();
  // Without a device record the stored address stays as it was.
  if (caps == nullptr) return;
  const uint32_t* offsets = caps->deviceInfo->scanMemoryOffsets;
  const int64_t c = _owner->getI32(kSLECoeffOffset, status);
  int64_t v;
  // Three of the cases add the entry's row to a base, one base per auto-zero type. Once per
  // measurement uses offsets[1] alone, whatever the row.
  switch (_owner->getI32(kSLEAutoZero, status)) {
    case kEntryAutoZeroOncePerRecord:
      v = c + offsets[3];
      break;
    case kEntryAutoZeroOncePerAcq:
      v = c + offsets[2];
      break;
    case kEntryAutoZeroOncePerMeasurement:
      v = offsets[1];
      break;
    default:
      v = c + offsets[0];
      break;
  }
  // These tests come after the switch because they override its choice. With row 12, once per
  // record and offsets[3] at 3000 the address is 3012, but ohms offset compensation changes it to
  // offsets[1].
  const int32_t type = _owner->getI32(kSLEEntryType, status);
  if (type == kEntryTypeADCAZ || type == kEntryTypeADCMeasure) v = offsets[1];
  if (_owner->getI32(kSLEOhmsOffset, status) == 1) v = offsets[1];
  _value = clampToInt32(v);
}

int32_t tAttributeCoeffOffset::getI32(tStatus2& status) {
  if (_owner == nullptr) return 0;
  const tDMMCaps* caps = _owner->getDMMCaps();
  if (caps == nullptr) return 0;
  const int32_t range = _owner->getI32(kSLERange, status);
  if (isAutoRangeCode(*caps, range)) return 0;
  // A triple without a row answers -1, which passes on into the addresses.
  return caps->getRowIndex(static_cast<uint32_t>(_owner->getI32(kSLEMode, status)), static_cast<uint32_t>(range),
                           static_cast<uint32_t>(_owner->getI32(kSLEInputZ, status)));
}

int32_t tAttributeADCCalOffset::getI32(tStatus2&) {
  if (_owner == nullptr) return 0;
  const tDMMCaps* caps = _owner->getDMMCaps();
  if (caps == nullptr) return 0;
  // The triple is fixed and taken from the device's own constants, so the row does not depend on
  // the entry's mode, range or impedance.
  return caps->getRowIndex(static_cast<uint32_t>(caps->modeConstants[modePos::kModeDCVoltage]),
                           static_cast<uint32_t>(caps->rangeConstants[rangePos::kRange10]),
                           static_cast<uint32_t>(caps->impedanceConstants[impedancePos::kImpedance1G]));
}

int32_t tAttributeCalcFromAttr::getI32(tStatus2& status) {
  if (_owner == nullptr) return 0;
  const tDMMCaps* caps = _owner->getDMMCaps();
  if (caps == nullptr) return 0;
  // Adding half of 16 ticks and clearing the low four bits brings the count
  // to the nearest multiple of 16, the sequencer's time step.
  const int64_t ticks = saturateToInt64(_owner->getF64(_sourceAttribute, status) * caps->deviceInfo->clockHz + 8.0);
  // With a 20 MHz clock, 1.3 microseconds is 26 ticks, 34 after the addition and 32 after the
  // mask; 1 microsecond is 20, then 28, then 16. The mask also limits the result to 32 bits.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ticks) & 0xFFFFFFF0u));
}

double tAttributeAutoTime::getF64(tStatus2& status) {
  if (_owner == nullptr) return 0.0;
  return apertureLimitOf(*_owner, _kind, _requestedAttribute, status);
}

double tAttributeDefaultAutoTime::getF64(tStatus2& status) {
  if (_owner == nullptr) return 0.0;
  const tDMMCaps* caps = _owner->getDMMCaps();
  if (caps == nullptr) return 0.0;
  uint32_t row = static_cast<uint32_t>(_owner->getI32(kSLEEntryType, status));
  // The unsigned cast turns a negative type into a large number, so one comparison catches both
  // ends. Types outside the table are timed as Measure, row 0.
  if (row >= static_cast<uint32_t>(kKindRows)) row = 0;
  const int32_t kind = timingKind(*caps, row, _phase == kSettlePhase);
  return apertureLimitOf(*_owner, kind, _requestedAttribute, status);
}

}  // namespace nQXSLGEN300
