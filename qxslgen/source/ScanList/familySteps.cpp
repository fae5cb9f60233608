// The steps both family scan lists share; tFamilyTraits carries what differs.
#include <algorithm>
#include <cmath>

#include "ScanList/tScanList.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxslgen/iMeasurementInfo.h"

namespace nQXSLGEN300 {

namespace {

using nQXDMMCAPS000::tDMMCaps;
namespace modePos = nQXDMMCAPS000::modePosition;
namespace rangePos = nQXDMMCAPS000::rangePosition;

// Positions in constantsH of the resolution kinds by entry type.
constexpr uint32_t kKindAutoRange = 0;
// The ADC auto-zero and ADC measure entries share this kind.
constexpr uint32_t kKindADCCalibration = 1;
constexpr uint32_t kKindAutoZero = 2;
// Positions in constantsI of the decimation types the generator gives.
constexpr uint32_t kDecimationOfOtherEntries = 1;
constexpr uint32_t kDecimationOfPowerLoop = 2;
// Default window type (position in constantsC) of a switch without a previous entry.
constexpr uint32_t kDefaultWindowType = 2;
// Taken as the previous entry's resolution when a switch has no previous entry.
constexpr double kDefaultResolution = 5.5;
constexpr int32_t kPowerLoopRepeat = 1000;

// Decimation classes of getConstantF.
constexpr int32_t kDecimationClassCustom = 0;
// Full decimation sets the rate to the entry's block count, so 100 blocks give one point; with
// none the rate is 1 and they give 100 points.
constexpr int32_t kDecimationClassFull = 1;
constexpr int32_t kDecimationClassNone = 2;

}  // namespace

// A settle or measure time equal to the list's default time is a marker for automatic, found by
// exact comparison; any other value is returned as it is. `other` matters only for the switch
// time. A failed status, a null entry or missing capabilities give 0.
double tScanList::resolveAutoTime(iScanListEntry* entry, iScanListEntry* other, tAutoTime time, tStatus2& status) {
  if (failed(status) || entry == nullptr || _caps == nullptr) return 0.0;
  const double timeDefault = getF64(kSLTimeDefault, status);
  switch (time) {
    case tAutoTime::kSettle: {
      const double s = entry->getF64(kSLESettleTime, status);
      return s != timeDefault ? s : entry->getF64(kSLEAutoSettleTime, status);
    }
    case tAutoTime::kMeasure: {
      const double m = entry->getF64(kSLEMeasureTime, status);
      return m != timeDefault ? m : entry->getF64(kSLEAutoMeasureTime, status);
    }
    // Does not look at the entry's own switch time, so the caller tests for the marker first, as
    // timingPass does. Without a previous entry its codes count as 0 and the defaults replace its
    // resolution, window type and interleave count of 1.
    case tAutoTime::kSwitch: {
      auto code = [&](iScanListEntry* e, int32_t id) {
        return e != nullptr ? static_cast<uint32_t>(e->getI32(id, status)) : 0u;
      };
      return _caps->getSettleTime(
          code(entry, kSLEMode), code(entry, kSLERange), code(entry, kSLEInputZ), code(other, kSLEMode),
          code(other, kSLERange), code(other, kSLEInputZ),
          other != nullptr ? other->getF64(kSLEMeasureTime, status) : 0.0,
          other != nullptr ? other->getF64(kSLEResolution, status) : kDefaultResolution,
          other != nullptr ? other->getI32(kSLEWindowType, status) : _caps->constantsC[kDefaultWindowType],
          other != nullptr ? other->getI32(kSLEInterleaveCount, status) : 1, entry->getI32(kSLEOhmsOffset, status));
    }
    default:
      return 0.0;
  }
}

// True for both auto-range constants; isAutoRangeOnce tells the one-time form apart.
bool tScanList::isAutoRange(int32_t range, tStatus2& status) {
  if (failed(status) || _caps == nullptr) return false;
  return range == _caps->rangeConstants[rangePos::kRangeAutoRange] ||
         range == _caps->rangeConstants[rangePos::kRangeAutoRangeOnce];
}

bool tScanList::isAutoRangeOnce(int32_t range, tStatus2& status) {
  if (failed(status) || _caps == nullptr) return false;
  return range == _caps->rangeConstants[rangePos::kRangeAutoRangeOnce];
}

// Frequency and period measure without an auto-range entry.
bool tScanList::skipsAutoRangeEntry(int32_t mode, tStatus2& status) {
  if (failed(status) || _caps == nullptr) return false;
  // Compares the position in the mode table, not the mode code itself, which the capabilities
  // translate.
  const int32_t g = _caps->getModeConstantPosition(static_cast<uint32_t>(mode));
  return g == static_cast<int32_t>(modePos::kModeFrequency) || g == static_cast<int32_t>(modePos::kModePeriod);
}

// Builds an auto-zero entry and a ghost measure entry, and for one mode and range a wait entry
// behind them. The first two are complete before either is appended, so a failed creation adds
// nothing to the list. A `measureTime` of 0 keeps the automatic calibration times.
void tScanList::appendADCCalibration(tEntryList& list, tStatus2& status, double measureTime) {
  if (failed(status) || _caps == nullptr) return;
  tEntryPtr adcAZ = createAutoZeroEntry(status);
  if (!adcAZ) return;
  adcAZ->setI32(kSLESetGain, 1, status);
  adcAZ->setI32(kSLEGetGain, 0, status);
  adcAZ->setI32(kSLESetOffset, 1, status);
  adcAZ->setI32(kSLEGetOffset, 0, status);
  adcAZ->setI32(kSLEEntryType, kEntryTypeADCAZ, status);
  adcAZ->setF64(kSLESettleTime, adcAZ->getF64(kSLEAutoSettleTimeADCCal, status), status);
  adcAZ->setF64(kSLEMeasureTime, adcAZ->getF64(kSLEAutoMeasureTimeADCCal, status), status);

  tEntryPtr adcMeasure = createMeasureEntry(status);
  if (!adcMeasure) return;
  adcMeasure->setI32(kSLESetGain, 1, status);
  adcMeasure->setI32(kSLEGetGain, 0, status);
  adcMeasure->setI32(kSLESetOffset, 0, status);
  adcMeasure->setI32(kSLEGetOffset, 0, status);
  // As a ghost the entry adds no points to the scan and does not end the period sum.
  adcMeasure->setI32(kSLEGhost, 1, status);
  adcMeasure->setI32(kSLEEntryType, kEntryTypeADCMeasure, status);
  // The gain field of this entry carries the ADC calibration offset.
  adcMeasure->setI32(kSLEGain, adcMeasure->getI32(kSLEADCCalOffset, status), status);
  adcMeasure->setF64(kSLESettleTime, adcMeasure->getF64(kSLEAutoSettleTimeADCCal, status), status);
  adcMeasure->setF64(kSLEMeasureTime, adcMeasure->getF64(kSLEAutoMeasureTimeADCCal, status), status);

  // Comes after the automatic times so that it replaces them in both entries; the wait entry keeps
  // its own time.
  if (measureTime != 0.0) {
    adcAZ->setF64(kSLEMeasureTime, measureTime, status);
    adcMeasure->setF64(kSLEMeasureTime, measureTime, status);
  }
  // Only DC voltage in kRange100 gets the wait entry. This is read before the entry is handed to
  // appendTo.
  const bool needsWait = adcMeasure->getI32(kSLEMode, status) == _caps->modeConstants[modePos::kModeDCVoltage] &&
                         adcMeasure->getI32(kSLERange, status) == _caps->rangeConstants[rangePos::kRange100];
  if (!appendTo(list, adcAZ, _traits.adcCalibrationLines[0], status)) return;
  if (!appendTo(list, adcMeasure, _traits.adcCalibrationLines[1], status)) return;
  if (!needsWait) return;
  tEntryPtr wait = createAutoZeroEntry(status);
  if (!wait) return;
  wait->setI32(kSLESetOffset, 0, status);
  wait->setI32(kSLEGetGain, 1, status);
  wait->setI32(kSLEEntryType, kEntryTypeADCCalWait, status);
  wait->setF64(kSLESettleTime, wait->getF64(kSLEAutoSettleTimeADCCalWait, status), status);
  wait->setF64(kSLEMeasureTime, wait->getF64(kSLEAutoMeasureTimeADCCalWait, status), status);
  appendTo(list, wait, _traits.adcCalibrationLines[2], status);
}

// Appends a voltage entry, a power entry that jumps back to it, and an entry that clears the
// accumulator. All three are built first, so a failed creation leaves the list as it was.
void tScanList::appendPowerVoltageLoop(tEntryList& list, tStatus2& status) {
  if (failed(status) || _caps == nullptr) return;
  const int32_t decimation = _caps->constantsI[kDecimationOfPowerLoop];
  tEntryPtr voltage = createMeasureEntry(status);
  if (!voltage) return;
  voltage->setI32(kSLEMode, _caps->modeConstants[modePos::kModeDCVoltage], status);
  voltage->setF64(kSLESettleTime, 0.0, status);
  voltage->setF64(kSLEMeasureTime, 0.0, status);
  voltage->setI32(kSLEDecimationType, decimation, status);
  voltage->setI32(kSLEDecimationRate, 1, status);

  tEntryPtr power = createMeasureEntry(status);
  if (!power) return;
  iMeasurementInfo* info = currentInfo();
  // Only the range is replaced; the mode stays as createMeasureEntry set it. Without a current
  // info the range is 0.
  power->setI32(kSLERange, info != nullptr ? info->getI32(kMIPowerVoltageRange, status) : 0, status);
  power->setF64(kSLESettleTime, 0.0, status);
  power->setF64(kSLEMeasureTime, 0.0, status);
  power->setI32(kSLEDecimationType, decimation, status);
  power->setI32(kSLEDecimationRate, 1, status);
  // The jump counts from the entry after this one. With the voltage at index 0 and the power at 1,
  // 1 + 1 - 2 gives 0, so the loop covers both entries.
  power->setI32(kSLEJumpPtr, -2, status);
  power->setI32(kSLEJump, 1, status);
  power->setI32(kSLERepeat, kPowerLoopRepeat, status);

  tEntryPtr clear = createAutoZeroEntry(status);
  if (!clear) return;
  clear->setI32(kSLESetOffset, 0, status);
  clear->setI32(kSLEGetGain, 1, status);
  clear->setI32(kSLEEntryType, kEntryTypeClearAccumulator, status);
  clear->setF64(kSLESettleTime, 0.0, status);
  clear->setF64(kSLEMeasureTime, 0.0, status);

  if (!appendTo(list, voltage, _traits.powerVoltageLines[0], status)) return;
  if (!appendTo(list, power, _traits.powerVoltageLines[1], status)) return;
  appendTo(list, clear, _traits.powerVoltageLines[2], status);
}

// Replaces the automatic markers with real times, walking the four lists in order. `previous`
// carries over from one list to the next, as the switch time depends on the entry before. That
// entry is already resolved then, so its measure time is a real one.
void tScanList::timingPass(tStatus2& status) {
  if (failed(status)) return;
  const double timeDefault = getF64(kSLTimeDefault, status);
  iScanListEntry* previous = nullptr;
  for (int32_t l = 0; l < 4; ++l) {
    const tEntryList& entries = list(l);
    for (size_t k = 0; k < entries.size(); ++k) {
      iScanListEntry* e = entries[k];
      double s = e->getF64(kSLESwitchTime, status);
      if (s == timeDefault) s = resolveAutoTime(e, previous, tAutoTime::kSwitch, status);
      // The switch time is never shorter than the time the switch itself asks for.
      e->setF64(kSLESwitchTime, std::max(s, e->getF64(kSLESwitchTimeFromSwitch, status)), status);

      double settle = e->getF64(kSLESettleTime, status);
      if (settle == timeDefault) settle = resolveAutoTime(e, nullptr, tAutoTime::kSettle, status);
      const double fromSwitch = e->getF64(kSLESettleTimeFromSwitch, status);
      // The two settling times combine as the root of the sum of squares: 3 ms and 4 ms give 5 ms.
      // With a `fromSwitch` of 0 a positive settle time stays as it is.
      e->setF64(kSLESettleTime, std::sqrt(settle * settle + fromSwitch * fromSwitch), status);

      if (e->getF64(kSLEMeasureTime, status) == timeDefault) {
        double m = resolveAutoTime(e, nullptr, tAutoTime::kMeasure, status);
        // A negative automatic time is no usable duration, so the list's minimum takes its place.
        if (m < 0) m = getF64(kSLMinMeasurementTime, status);
        e->setF64(kSLEMeasureTime, m, status);
      }

      // Needs `previous` still pointing at the entry before, and runs before a ghost's times are
      // cut to the minimum.
      if (_traits.v22a) computeFrontEnd(e, previous, status);

      bool minimum;
      if (_traits.v22a) {
        minimum = e->getI32(kSLEGhost, status) == 1;
      } else {
        // Outside V22A a ghost is shortened only when it neither sets nor gets an offset or gain.
        // The measure entry of appendADCCalibration is a ghost with set gain 1 and so keeps its
        // times.
        minimum = e->getI32(kSLEGhost, status) != 0 && e->getI32(kSLESetOffset, status) != 1 &&
                  e->getI32(kSLEGetOffset, status) != 1 && e->getI32(kSLESetGain, status) != 1 &&
                  e->getI32(kSLEGetGain, status) != 1;
      }
      if (minimum) {
        e->setF64(kSLESettleTime, e->getF64(kSLEMinSettleTime, status), status);
        e->setF64(kSLEMeasureTime, e->getF64(kSLEMinMeasureTime, status), status);
      }
      // Stops at the first failing entry; the entries behind it keep their markers.
      if (failed(status)) return;
      previous = e;
    }
  }
}

// On a status of its own: inputs that could not be copied leave no period
// of the lists before them either.
void tScanList::resetPeriods(tStatus2& status) {
  _periodState = tPeriodState::kSummingFirst;
  _firstMeasurementPeriod = 0.0;
  _nthMeasurementPeriod = 0.0;
  tStatus2 own;
  setF64(kSLFirstMeasurementPeriod, 0.0, own);
  setF64(kSLNthMeasurementPeriod, 0.0, own);
  status.merge(own);
}

// Settles the last values of one entry, adds its points and writes its words. The caller has
// checked that the capabilities exist and that `output` has room for a whole entry. With an error
// in the status no words are written.
void tScanList::completeAndWrite(iScanListEntry& e, uint16_t* output, uint32_t& points, tStatus2& status) {
  const nQXDMMCAPS000::tDMMCapsDeviceInfo& info = *_caps->deviceInfo;
  // A negative current delay counts as 0: a delay of -1 and an automatic settle time of 2 ms give
  // 2 ms, which the device's timing constant may still raise.
  double settle = std::max(0.0, e.getF64(kSLECurrentDelay, status)) + e.getF64(kSLEAutoSettleTime, status);
  if (settle < info.timingConstant4) settle = info.timingConstant4;
  e.setF64(kSLESettleTime, settle, status);
  if (e.getF64(kSLEAutoMeasureTime, status) < info.timingConstant3)
    e.setF64(kSLEMeasureTime, info.timingConstant3, status);

  const int32_t type = e.getI32(kSLEEntryType, status);
  // -1 stands for entry types without a resolution kind, which keep their window type.
  int32_t kind = -1;
  if (type == kEntryTypeAutoRange) kind = _caps->constantsH[kKindAutoRange];
  if (type == kEntryTypeADCAZ || type == kEntryTypeADCMeasure) kind = _caps->constantsH[kKindADCCalibration];
  if (type == kEntryTypeAZ) kind = _caps->constantsH[kKindAutoZero];
  if (kind >= 0) {
    // Follows the changes to the measure time above, because the code is chosen from that time.
    e.setI32(kSLEWindowType,
             _caps->getResolutionCode(
                 static_cast<uint32_t>(e.getI32(kSLEMode, status)), static_cast<uint32_t>(e.getI32(kSLERange, status)),
                 static_cast<uint32_t>(e.getI32(kSLEInputZ, status)), static_cast<uint32_t>(kind),
                 e.getF64(kSLEResolution, status), e.getF64(kSLEACMinFreq, status), e.getF64(kSLEMeasureTime, status)),
             status);
  }
  // Has to precede the switch below, which picks the rate by the decimation type.
  if (type != kEntryTypeMeasure) e.setI32(kSLEDecimationType, _caps->constantsI[kDecimationOfOtherEntries], status);

  // The division drops a remainder: a count of 1000 gives 62 blocks.
  const int64_t blocks = e.getI32(kSLEMeasureTimeI32, status) / 16;
  switch (_caps->getConstantF(static_cast<uint32_t>(e.getI32(kSLEDecimationType, status)))) {
    case kDecimationClassFull:
      e.setI32(kSLEDecimationRate, clampToInt32(blocks), status);
      break;
    case kDecimationClassNone:
      e.setI32(kSLEDecimationRate, 1, status);
      break;
    case kDecimationClassCustom: {
      iMeasurementInfo* source = e.getMeasurementInfo();
      // A custom rate must divide the blocks evenly: of 100 blocks, 25 makes 4 points, while 30
      // leaves 10 over and ends in the mismatch status. An entry without measurement info gets
      // rate 0 and ends there too.
      const int32_t rate = source != nullptr ? source->getI32(kMIDecimationRate, status) : 0;
      // A rate of 0 or below divides nothing: it cannot be a custom rate.
      if (rate <= 0 || blocks % rate != 0) {
        unitStatus(_traits.statusSource)(status, kDecimationRateMismatch, _traits.decimationLine);
        return;
      }
      e.setI32(kSLEDecimationRate, rate, status);
      break;
    }
    default:
      break;
  }

  const int32_t rate = e.getI32(kSLEDecimationRate, status);
  const bool ghost = e.getI32(kSLEGhost, status) != 0;
  // Ghosts give no points, and the test for 0 guards the division.
  if (rate != 0 && !ghost) points += static_cast<uint32_t>(blocks) / static_cast<uint32_t>(rate);
  if (ghost) e.setI32(kSLEVMC, 0, status);
  // Offset compensation stays only on the entries made for it.
  if (type != kEntryTypeOffsetCompensatedOhms) e.setI32(kSLEOhmsOffset, 0, status);
  if (failed(status)) return;
  e.writeHW(output, status);
}

// Adds the times of the entries up to the first reading (a non-ghost entry),
// with the loops that jumps make on the way.
void tScanList::sumPeriod(const tEntryList& entries, double& period, tStatus2& status) {
  // Only V22A adds a fixed overhead for each entry.
  const double overhead = _traits.v22a ? _caps->deviceInfo->entryOverheadSeconds : 0.0;
  auto timeOf = [&](iScanListEntry* e) {
    return e->getF64(kSLESwitchTime, status) + e->getF64(kSLESettleTime, status) +
           e->getF64(kSLEAutoMeasureTime, status);
  };
  double loop = 0.0;
  for (size_t i = 0; i < entries.size(); ++i) {
    iScanListEntry* e = entries[i];
    period += timeOf(e) + overhead;
    // The first non-ghost entry ends the sum and moves the state on, from first to nth or from nth
    // to done. A list of ghosts alone leaves the state unchanged, so the caller can go on with the
    // next list into the same period.
    if (e->getI32(kSLEGhost, status) == 0) {
      _periodState =
          _periodState == tPeriodState::kSummingFirst ? tPeriodState::kSummingNth : tPeriodState::kDone;
      return;
    }
    if (e->getI32(kSLEJump, status) != 1) continue;
    // For a jump of -2 at index 1 the start is 0, so entries 0 and 1 are summed. A target ahead of
    // this entry or before the list's start adds no loop entries.
    const int64_t start = static_cast<int64_t>(i) + 1 + e->getI32(kSLEJumpPtr, status);
    if (start >= 0 && start <= static_cast<int64_t>(i))
      for (size_t k = static_cast<size_t>(start); k <= i; ++k) loop += timeOf(entries[k]);
    // The first pass is already in `period`; a loop of 2 ms with a repeat of 1000 adds 2 s.
    period += e->getI32(kSLERepeat, status) * loop;
  }
}

// Writes the four lists back to back, then derives the periods and the point count. On a failure
// the words of earlier entries stay in the buffer, but the generation state does not become
// written.
void tScanList::writeHWScanList(uint16_t* words, int32_t length, tStatus2& status) {
  if (failed(status) || _caps == nullptr) return;
  _periodState = tPeriodState::kSummingFirst;
  _firstMeasurementPeriod = 0.0;
  _nthMeasurementPeriod = 0.0;
  uint32_t points = 0;
  int64_t offset = 0;
  const int64_t size = _caps->deviceInfo->wordsPerHardwareEntry;
  // A null buffer or a length of 0 or less counts as no room, so the first entry reports a short
  // buffer, while four empty lists still succeed.
  const int64_t capacity = words != nullptr && length > 0 ? length : 0;
  for (int32_t l = 0; l < 4; ++l) {
    const tEntryList& entries = list(l);
    for (size_t k = 0; k < entries.size(); ++k) {
      iScanListEntry* e = entries[k];
      // Set before the entry is written, since V22A words hold an absolute jump address.
      if (_traits.v22a) e->setI32(kSLEhwsleAbsStartAddress, clampToInt32(offset), status);
      // Tested for a whole entry at a time: with 16 words each and room for 40, two entries fit
      // and the third, ending at 48, is refused.
      if (offset + size > capacity) {
        unitStatus(_traits.statusSource)(status, kBufferTooShort, _traits.bufferTooShortLines[l]);
        return;
      }
      completeAndWrite(*e, words + offset, points, status);
      if (failed(status)) return;
      offset += size;
    }
  }

  // The sums come after the writing because completeAndWrite still changes times. If the
  // acquisition list already holds a reading, the state has moved on and the record list is
  // skipped.
  if (_periodState == tPeriodState::kSummingFirst) sumPeriod(_oncePerAcqData, _firstMeasurementPeriod, status);
  if (_periodState == tPeriodState::kSummingFirst) sumPeriod(_oncePerRecordData, _firstMeasurementPeriod, status);
  if (_periodState == tPeriodState::kSummingNth) sumPeriod(_oncePerMeasureData, _nthMeasurementPeriod, status);
  // Without a reading that ends the second sum, the nth period takes the value of the first.
  if (_periodState != tPeriodState::kDone) _nthMeasurementPeriod = _firstMeasurementPeriod;

  setF64(kSLFirstMeasurementPeriod, _firstMeasurementPeriod, status);
  setF64(kSLNthMeasurementPeriod, _nthMeasurementPeriod, status);
  setI32(kSLNumPointsPerScan, static_cast<int32_t>(points), status);
  // The state advances only when the results were stored as well.
  if (failed(status)) return;
  _generationState = tGenerationState::kWritten;
}

}  // namespace nQXSLGEN300
