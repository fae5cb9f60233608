// Self-calibration of a V31x device: input check, magic number, the measured
// configurations, new constants, and the count, temperature and date kept
// in the EEPROM; and the measurement of the device's internal temperature.
#include <cmath>
#include <cstring>
#include <ctime>

#include "driverCommon/calibrationRecord.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIRestoreState.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "driverCommon/temporaryConfiguration.h"
#include "gel/tQXGEL.h"
#include "log/tCalibrationReport.h"
#include "log/tCalibrationReportScope.h"
#include "qxdmm20/calibrationServices.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/selfCalTracker.h"
#include "qxdmm20/selfCalV31xDataStructures.h"
#include "qxdmm20/selfCalV31xImplementation.h"
#include "qxdmm20/selfCalV31xLogging.h"
#include "qxdmm20/temperatureConfiguration.h"
#include "qxdmm20/v31xUtility.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxneutral/utcCalendar.h"
#include "qxrt/codes.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"
#include "qxsld/tFirmwareProgramHelper.h"
#include "qxslgen/attributeIds.h"
#include "streams/tDeadlineTimer.h"

namespace nQXDMM220 {

namespace {

using nQXMDBG100::tStatus2;
using namespace nQXDMMCAPS000::layoutPosition;

// Calling this object records a code in a status together with a number for the place that
// recorded it. The kLine constants below are those numbers. Several are shared by more than one
// check, such as kLineInfoList and kLineWaveformResult, so a number narrows the place down without
// always naming a single statement.
constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/selfcal"};
constexpr int32_t kLineNoEngine = 60;
constexpr int32_t kLineCopyBuffer = 124;
constexpr int32_t kLineFirstReset = 205;
constexpr int32_t kLineInputRefused = 270;
constexpr int32_t kLineInputResult = 281;
constexpr int32_t kLineWaveformBuffers = 330;
constexpr int32_t kLineWaveformResult = 344;
constexpr int32_t kLineNoSamples = 350;
constexpr int32_t kLineSampleOutOfRange = 356;
constexpr int32_t kLineMagicNumber = 362;
constexpr int32_t kLineMagicOutOfRange = 366;
constexpr int32_t kLineReference = 420;
constexpr int32_t kLineConstant = 440;
constexpr int32_t kLineInfoList = 470;
constexpr int32_t kLineInfoAppend = 495;
constexpr int32_t kLineFetch = 530;
constexpr int32_t kLineComputation = 552;
constexpr int32_t kLineNotStorable = 560;
constexpr int32_t kLineEntryNotStorable = 575;
constexpr int32_t kLineTemperature = 640;
constexpr int32_t kLineSequenceResult = 760;
constexpr int32_t kLineStoppedBeforeMagic = 745;
constexpr int32_t kLineStoppedAtMagic = 752;
constexpr int32_t kLineStoppedAtConstants = 768;
constexpr int32_t kLineEndingReset = 775;

// Thresholds of the input check: a DC or AC voltage above 30 V, a frequency
// above 20 kHz means a signal is connected.
constexpr double kVoltageLimit = 30.0;
constexpr double kFrequencyLimit = 20000.0;
// Also the fetch timeout of the temperature reading in SelfCal_GetCurrentCalTemp, so a change here
// reaches beyond the input check.
constexpr ViInt32 kInputCheckTimeout = 10000;
// The working magic number while the inputs are checked, and while the raw
// reference waveform is acquired.
constexpr int32_t kCheckMagicNumber = 3900;
constexpr int32_t kRawMagicNumber = 1;
// A measured magic number outside these bounds cannot be a device's.
constexpr int32_t kMagicNumberLowest = 2000;
constexpr int32_t kMagicNumberHighest = 6000;
// The raw reference waveform.
constexpr ViInt32 kWaveformPoints = 300000;
// At this rate the 300000 points last 300000 / 1.8e6, about 0.17 seconds, so the fetch timeout
// leaves ample room for the acquisition.
constexpr double kWaveformRate = 1.8e6;
constexpr ViInt32 kWaveformTimeout = 10000;
constexpr uint32_t kMagicFunctionPosition = 63;
// The configurations' measurement.
constexpr ViInt32 kConfigurationLatency = 8;
constexpr ViInt32 kConfigurationReadingRate = 5000;
constexpr ViInt32 kConfigurationTimeout = 60000;
constexpr uint32_t kNoSelfCalSampleCount = 0xFFFFFFFF;
// Board revisions up to 'J' of the PXI-V31A need the two driver controls.
constexpr ViInt32 kPxiV31AProduct = 11728;
// Compared as a character code: 'J' itself still gets the controls and 'K' does not. Any byte
// below 'J' passes too, including 0.
constexpr uint8_t kLastRevisionNeedingControls = 'J';
constexpr uint32_t kControlBoardState = 11;
constexpr uint32_t kControlBoardSettle = 12;
constexpr int kBoardControlRounds = 2;
// The simulated sequence only waits this long.
constexpr uint64_t kSimulatedSeconds = 55;

// The configuration the device temperature is measured with.
constexpr ViAttr kTemperatureTexts[] = {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER,
                                        QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST};
// One trigger with one sample gives the single reading that SelfCal_GetCurrentCalTemp fetches.
// Raising either count would leave readings behind that nobody collects.
constexpr tInt32Setting kTemperatureInt32s[] = {
    {QXDMM_ATTR_OPERATION_MODE, kOperationMultimeter},
    {QXDMM_ATTR_FUNCTION, kFunctionDeviceTemperature},
    {QXDMM_ATTR_READING_RATE, 5000},
    {QXDMM_ATTR_LATENCY, 1},
    {QXDMM_ATTR_TRIGGER_TYPE, kTriggerTypeImmediate},
    {QXDMM_ATTR_SAMPLE_COUNT, 1},
    {QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, kTriggerTypeImmediate},
    {QXDMM_ATTR_TRIGGER_COUNT, 1},
    {QXDMM_ATTR_APERTURE_TIME_UNITS, kApertureSeconds},
    {QXDMM_ATTR_AUTO_ZERO, -1},
    {QXDMM_ATTR_ADC_CALIBRATION, -1},
    {QXDMM_ATTR_DC_NOISE_REJECTION, -1},
    {QXDMM_ATTR_BUFFER_SIZE, -1},
    {QXDMM_ATTR_NUMBER_OF_AVERAGES, -1},
    {QXDMM_ATTR_DATA_PROCESSING_TYPE, 1},
};
constexpr tReal64Setting kTemperatureReal64s[] = {
    {QXDMM_ATTR_RESOLUTION_DIGITS, 5.5},         {QXDMM_ATTR_TRIGGER_DELAY, -1.0}, {QXDMM_ATTR_APERTURE_TIME, -1.0},
    {QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, -1.0}, {QXDMM_ATTR_SETTLE_TIME, -1.0},
};
// What the function's write changes: the input resistance it implies, and
// the waveform over-range check an L/C function turns off when the user's
// function is written back.
constexpr ViAttr kTemperatureFollowers[] = {QXDMM_ATTR_INPUT_RESISTANCE, QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK};
constexpr tTemporaryConfiguration kTemperatureConfiguration{kTemperatureTexts, kTemperatureInt32s, kTemperatureReal64s,
                                                            kTemperatureFollowers};

// ---- EEPROM helpers

struct tContext {
  // The session's objects, passed through the steps together. The engine and the capabilities are
  // references, which is why qxdmm20_SelfCal checks both pointers before it builds the context.
  // The report may be null, so each print or merge tests it first.
  ViSession vi;
  tQXGEL& engine;
  const nQXDMMCAPS000::tDMMCaps& caps;
  tCalibrationReport* report;
};

// Fields that exist once per area, such as the count or the magic number, are looked up with the
// default triple. The slope, offset and auto-zero fields need the entry's own triple, or the
// address would not be that of the entry.
uint16_t addressOf(tContext& c, uint32_t area, uint32_t field, tStatus2& status,
                   const nQXDMMCAPS000::tDMMCapsTriple& t = {}) {
  return calibrationFieldAddress(c.engine, c.caps, area, field, static_cast<uint32_t>(t.mode),
                                 static_cast<uint32_t>(t.range), static_cast<uint32_t>(t.third), status);
}

bool sameTriple(const nQXDMMCAPS000::tDMMCapsTriple& a, const nQXDMMCAPS000::tDMMCapsTriple& b) noexcept {
  return a.mode == b.mode && a.range == b.range && a.third == b.third;
}

// The self-calibration plan's groups, in the order of a constant set.
struct tGroupPlan {
  uint32_t count;
  const nQXDMMCAPS000::tDMMCapsTriple* triples;
};
tGroupPlan groupPlan(const nQXDMMCAPS000::tDMMCapsSelfCalPlan& plan, int32_t group) noexcept {
  switch (group) {
    case kGroupDCVoltage:
      return {plan.dcVoltageCount, plan.dcVoltage};
    case kGroupACVoltage:
      return {plan.acVoltageCount, plan.acVoltage};
    case kGroupDCCurrent:
      return {plan.dcCurrentCount, plan.dcCurrent};
    case kGroupACCurrent:
      return {plan.acCurrentCount, plan.acCurrent};
    case kGroupResistance2Wire:
      return {plan.resistance2WireCount, plan.resistance2Wire};
    case kGroupResistance4Wire:
      return {plan.resistance4WireCount, plan.resistance4Wire};
    // The DC-coupled AC voltage group has no count of its own: it is read with the count of the AC
    // voltage group, so both tables must have the same length. Any group number not listed above
    // ends up here as well.
    default:
      return {plan.acVoltageCount, plan.acVoltageDcCoupled};
  }
}

// The order the current constants are read in, and the order the new ones
// are written in (the first three also during an external calibration).
constexpr int32_t kReadOrder[] = {kGroupDCVoltage,       kGroupACVoltage,          kGroupResistance2Wire,
                                  kGroupResistance4Wire, kGroupACVoltageDCCoupled, kGroupDCCurrent,
                                  kGroupACCurrent};
constexpr int32_t kWriteOrder[] = {kGroupDCVoltage, kGroupResistance2Wire,    kGroupResistance4Wire,
                                   kGroupACVoltage, kGroupACVoltageDCCoupled, kGroupACCurrent,
                                   kGroupDCCurrent};
// With three groups an external calibration gets the DC voltage, 2-wire and 4-wire constants. The
// AC and current groups are computed but not written then. Reordering kWriteOrder therefore
// changes what an external calibration stores, and notifyTracker has to match it.
constexpr size_t kWrittenDuringExtCal = 3;

// Overwrites `result` with the outcome of the read, even when that is 0, so callers call it only
// while their result is still 0 and no earlier code gets lost. A failed read or a warning counts
// as "no external calibration".
bool readExtCalValid(ViSession vi, ViStatus& result) noexcept {
  ViBoolean valid = VI_FALSE;
  result = Ivi_GetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, 0, &valid);
  return result == 0 && valid != VI_FALSE;
}

// ---- the steps

// The external-calibration area into the self-calibration area, keeping the
// self-calibration count.
ViStatus copySelfCalSection(tContext& c, tStatus2& status) noexcept {
  if (status.isFatal()) return status.code;
  const uint32_t length = c.caps.eepromAddressTable[nQXDMMCAPS000::addressTablePosition::kAreaLength];
  tMemScratch<uint8_t> buffer(length);
  uint32_t usable = length;
  if (buffer.data == nullptr) {
    setCode(status, kStatus2MemoryFull, kLineCopyBuffer);
    // With a length of 0 the map calls below are not asked to move any bytes through the null
    // buffer. The function still runs to its end, so the reservation made next is released again.
    usable = 0;
  } else {
    std::memset(buffer.data, 0, length);
  }
  c.engine.reserveEEPROM(status);
  // The copy replaces the whole area, the count included, so the count is read before it and
  // written back after it. In another order the self-calibration count would become whatever the
  // external-calibration area holds at that offset.
  const uint16_t countAddress = addressOf(c, kSelfCalArea, kCalCountField, status);
  uint32_t count = 0;
  c.engine.getEEPROMU32(countAddress, &count, status);
  c.engine.getEEPROMMap(c.caps.eepromLayout[kExtCalArea], usable, buffer.data, status);
  c.engine.writeEEPROMMap(c.caps.eepromLayout[kSelfCalArea], usable, buffer.data, status);
  c.engine.writeEEPROMU32(countAddress, count, status);
  releaseEEPROMMerged(c.engine, status);
  return status.code;
}

// Early PXI-V31A boards are brought into the state calibration expects by
// their kernel driver.
void prepareEarlyBoard(tContext& c, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  ViInt32 product = 0;
  tIVIStatusWrapper::getAttributeViInt32(c.vi, "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, &product, status);
  // A device that is not the PXI-V31A leaves here, before its EEPROM is read for a revision.
  if (status.isFatal() || product != kPxiV31AProduct) return;
  uint8_t revision = 0;
  c.engine.getEEPROMU8(addressOf(c, kExtCalArea, kBoardRevisionField, status), &revision, status);
  if (status.isNotFatal() && revision <= kLastRevisionNeedingControls) {
    // Each round asks for the board's state and stops as soon as it is nonzero. Otherwise it sends
    // the second control and asks again. After two rounds the function goes on without reading the
    // state a third time, and a fatal status ends the loop early.
    for (int round = 0; round < kBoardControlRounds && status.isNotFatal(); ++round) {
      nQXMRL100::tFixedSizeControlParameterBlock state(4, status);
      c.engine.driverControl(kControlBoardState, nullptr, &state, status);
      if (state.readU32(status) != 0) break;
      c.engine.driverControl(kControlBoardSettle, nullptr, nullptr, status);
    }
  }
  // This one code is dropped, so it does not end the calibration. Other codes stay in the status,
  // where qxdmm20_SelfCal finds them after the input check and stops the run.
  if (status.code == qxrt::kReadPastEnd) status.clear();
}

// One measurement of the input check.
struct tInputSetting {
  // One attribute write. The value is kept as a double for both kinds, which holds any 32-bit
  // integer exactly. `real` picks the setter in setSetting, and a wrong flag would send the value
  // to the attribute through the wrong type.
  ViAttr id;
  double value;
  bool real;
  ViInt32 flags;
};
// The settings are written in array order, function first, and `count` tells how many of the five
// slots are used. A step with fewer settings leaves the rest zeroed, and a count that is too high
// would write attribute 0.
struct tInputStep {
  tInputSetting settings[5];
  size_t count;
  double limit;
  bool magnitude;            // the limit bounds |reading|
  bool overRangeRefuses;     // the over-range warning is a signal
  bool underRangeIsSuccess;  // the under-range warning counts as success
};
// clang-format off
constexpr tInputStep kInputSteps[] = {
    {{{QXDMM_ATTR_FUNCTION, kFunctionDCVolts, false, 0},
      {QXDMM_ATTR_RANGE, 30.0, true, 0},
      {QXDMM_ATTR_RESOLUTION_ABSOLUTE, 0.01, true, 0},
      {QXDMM_ATTR_LATENCY, 1, false, kOptionDontMarkAsSetByUser}},
     4, kVoltageLimit, true, true, false},
    {{{QXDMM_ATTR_FUNCTION, kFunctionACVolts, false, 0},
      {QXDMM_ATTR_RANGE, 30.0, true, 0},
      {QXDMM_ATTR_RESOLUTION_ABSOLUTE, 0.01, true, 0},
      {QXDMM_ATTR_DC_NOISE_REJECTION, 2, false, 0},
      {QXDMM_ATTR_LATENCY, 1, false, kOptionDontMarkAsSetByUser}},
     5, kVoltageLimit, true, true, false},
    {{{QXDMM_ATTR_FUNCTION, kFunctionFrequency, false, 0},
      {QXDMM_ATTR_RANGE, 10000.0, true, 0},
      {QXDMM_ATTR_FREQ_VOLTAGE_RANGE, 30.0, true, 0},
      {QXDMM_ATTR_LATENCY, 1, false, kOptionDontMarkAsSetByUser}},
     4, kFrequencyLimit, false, false, true},
};
// clang-format on

ViStatus setSetting(ViSession vi, const tInputSetting& s) noexcept {
  if (s.real) return Ivi_SetAttributeViReal64(vi, "", s.id, s.flags, s.value);
  return Ivi_SetAttributeViInt32(vi, "", s.id, s.flags, static_cast<ViInt32>(s.value));
}

// Refuses a calibration while a signal is present at the input: a reading
// beyond its step's limit, one that is not a number, or the over-range
// warning of a voltage step.
ViStatus checkSelfCalInputs(tContext& c, tStatus2& status) noexcept {
  if (status.isFatal()) return status.code;
  const bool simulated = Ivi_Simulating(c.vi) != VI_FALSE;
  ViStatus e = 0;
  // `e` carries the outcome from step to step. A step starts only while it is 0, so a warning that
  // is not turned into success below also keeps the following steps from running.
  for (const tInputStep& step : kInputSteps) {
    if (e != 0) break;
    for (size_t i = 0; i < step.count && e == 0; ++i) e = setSetting(c.vi, step.settings[i]);
    if (e == 0) e = qxdmm20_Initiate(c.vi);
    double reading = 0.0;
    ViInt32 points = 0;
    bool fetched = false;
    if (e == 0) {
      e = qxdmm20_FetchMultiPoint(c.vi, kInputCheckTimeout, 1, &reading, &points);
      // `reading` starts as 0.0, which would pass the limit. Counting the points separates a real
      // reading from that starting value, so the limit is applied only to something that was
      // fetched.
      fetched = points > 0;
    }
    // Warnings are judged too, as an over-range warning is itself evidence of a signal. A negative
    // code means that the measurement failed, and it is returned as it is.
    if (!simulated && e >= 0) {
      const double measured = step.magnitude ? std::fabs(reading) : reading;
      // The test asks for a good reading and negates it, so NaN and infinity are refused along
      // with large values. In the DC step a reading of -31.5 becomes 31.5 and is refused, while
      // exactly 30.0 passes. The frequency step compares the signed reading and ignores an
      // over-range warning.
      const bool signal = (step.overRangeRefuses && e == kOverRangeWarning) ||
                          (fetched && !(std::isfinite(reading) && measured <= step.limit));
      if (signal) {
        setCode(status, kSignalAtInput, kLineInputRefused);
        e = kSignalAtInput;
      }
    }
    // This comes after the signal test, which has already replaced the warning in `e` if the
    // reading was refused. A quiet input has no frequency to measure, so under-range is the
    // expected outcome there.
    if (step.underRangeIsSuccess && e == kUnderRangeWarning) e = 0;
  }
  if (e != 0) {
    setCode(status, e, kLineInputResult);
    return e;
  }
  return status.code;
}

// Auto-zero, noise rejection, ADC calibration, offset compensation and the
// waveform's over-range check off; the first failure is returned.
ViStatus disableReadingCorrections(ViSession vi) noexcept {
  // The list stops at the first nonzero code, a warning included, and the remaining corrections
  // then stay as they were. Nothing here puts the settings back: the reset at the end of
  // qxdmm20_SelfCal does.
  const ViAttr int32s[] = {QXDMM_ATTR_AUTO_ZERO, QXDMM_ATTR_DC_NOISE_REJECTION, QXDMM_ATTR_ADC_CALIBRATION,
                           QXDMM_ATTR_OFFSET_COMP_OHMS};
  for (ViAttr id : int32s) {
    const ViStatus set = Ivi_SetAttributeViInt32(vi, "", id, 0, 0);
    if (set != 0) return set;
  }
  return Ivi_SetAttributeViBoolean(vi, "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, 0, VI_FALSE);
}

// The device works with the new number after its coefficients are reloaded, so callers follow this
// with a reload. `alsoImage` adds the value to the changed map. It is left off for the temporary
// numbers 3900 and 1, which are not meant to outlast the run.
void writeWorkingMagic(tContext& c, int32_t magic, bool alsoImage, tStatus2& status) noexcept {
  const uint16_t address = addressOf(c, kWorkingArea, kMagicNumberField, status);
  c.engine.writeEEPROMI32(address, magic, status);
  if (alsoImage) writeChangedMapI32(c.vi, address, magic, status);
}

// The samples as integers, truncated toward zero; false when one is not a
// number or outside int32.
bool truncateSamples(const double* samples, int32_t n, int32_t* integers) noexcept {
  for (int32_t i = 0; i < n; ++i) {
    const double t = std::trunc(samples[i]);
    // Written as a negated range test because a comparison with NaN is false, so NaN is refused as
    // well. The test must precede the cast, since converting a double outside the int32 range is
    // undefined. For example, -3.7 becomes -3. On false, the earlier samples have already been
    // stored.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;
    integers[i] = static_cast<int32_t>(t);
  }
  return true;
}

// The magic number from a raw waveform of the reference, written as the
// device's working magic number.
ViStatus Calibration_MagicNumber(tContext& c, tStatus2& status, const char* directory) noexcept {
  if (status.isFatal()) return status.code;
  // Declared before the report section, which keeps its address: locals are destroyed in reverse
  // order, so the variable is still there when the section ends.
  ViStatus result = 0;
  const ViInt32 function = c.caps.modeConstants[kMagicFunctionPosition];
  tCalibrationReportScope section(c.report, "Calibration_MagicNumber()", status, &result);
  result = disableReadingCorrections(c.vi);
  // The waveform has to be taken with this number in force, so the write and the reload come
  // before the acquisition. From here until the new number is written, an early return leaves 1 in
  // the working area, and qxdmm20_SelfCal puts the saved number back.
  writeWorkingMagic(c, kRawMagicNumber, false, status);
  abortAndReloadCalCoeffs(c.vi, &c.engine, status);
  if (result == 0) result = status.code;
  if (result == 0) {
    // The six settings as numbered steps, so the loop below can stop at the first nonzero code.
    // The operation mode and the function come first and the waveform's rate and length follow.
    // The last two are flagged as not set by the user.
    const auto steps = [&](int i) -> ViStatus {
      switch (i) {
        case 0:
          return Ivi_SetAttributeViInt32(c.vi, "", QXDMM_ATTR_OPERATION_MODE, 0, kOperationWaveform);
        case 1:
          return Ivi_SetAttributeViInt32(c.vi, "", QXDMM_ATTR_FUNCTION, 0, function);
        case 2:
          return Ivi_SetAttributeViReal64(c.vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, kWaveformRate);
        case 3:
          return Ivi_SetAttributeViInt32(c.vi, "", QXDMM_ATTR_WAVEFORM_POINTS, 0, kWaveformPoints);
        case 4:
          return Ivi_SetAttributeViInt32(c.vi, "", QXDMM_ATTR_LATENCY, kOptionDontMarkAsSetByUser, -1);
        default:
          return Ivi_SetAttributeViBoolean(c.vi, "", QXDMM_ATTR_HOST_MODE, kOptionDontMarkAsSetByUser, VI_TRUE);
      }
    };
    for (int i = 0; i < 6 && result == 0; ++i) result = steps(i);
  }
  // The two buffers take 300000 * 8 and 300000 * 4 bytes, about 3.6 MB together, which is too much
  // for a typical thread stack. They belong to the scratch objects and need no release on the
  // returns below.
  tMemScratch<double> waveform(kWaveformPoints);
  tMemScratch<int32_t> integers(kWaveformPoints);
  if (waveform.data == nullptr || integers.data == nullptr) {
    setCode(status, kStatus2MemoryFull, kLineWaveformBuffers);
    return status.code;
  }
  std::memset(waveform.data, 0, kWaveformPoints * sizeof(double));
  std::memset(integers.data, 0, kWaveformPoints * sizeof(int32_t));
  ViInt32 n = 0;
  if (result == 0) {
    result = qxdmm20_Initiate(c.vi);
    if (result == 0) result = qxdmm20_FetchWaveform(c.vi, kWaveformTimeout, kWaveformPoints, waveform.data, &n);
  }
  // A waveform that touches the end of the range is still evaluated. Another warning does not stop
  // the computation either, but it stays in `result`, is returned at the end and makes
  // qxdmm20_SelfCal end the run and restore the saved number.
  if (result == kOverRangeWarning) result = 0;
  if (result != 0) {
    setCode(status, result, kLineWaveformResult);
    if (status.isFatal()) return result;
  }
  // A waveform without samples, or with one that is no int32, has no magic
  // number; nor has a result no device can have.
  uint32_t magic = 0;
  // The count is checked before it is used as a loop bound and as the sample count of the
  // computation, so neither can run past the buffers.
  if (n <= 0 || n > kWaveformPoints) {
    setCode(status, kUnsupportedMode, kLineNoSamples);
  } else if (!truncateSamples(waveform.data, n, integers.data)) {
    setCode(status, kUnsupportedMode, kLineSampleOutOfRange);
  } else {
    setCode(status, analyzeMagicNumber(n, integers.data, &magic, directory), kLineMagicNumber);
    const auto value = static_cast<int32_t>(magic);
    // Both bounds are allowed values: 2000 and 6000 pass, 1999 and 6001 are refused. The unsigned
    // result is compared as a signed one, so a value too large for int32 turns negative and falls
    // below the lower bound.
    if (status.isNotFatal() && (value < kMagicNumberLowest || value > kMagicNumberHighest)) {
      setCode(status, kVerifyOutOfBounds, kLineMagicOutOfRange);
    }
  }
  if (c.report != nullptr) c.report->print("NewMagicNumber = %d\n", static_cast<int32_t>(magic));
  if (status.isNotFatal()) {
    // Drops a warning left by the steps above. Otherwise it would be returned as this function's
    // code and the caller would take the run as stopped. The fatal case has been excluded by the
    // condition.
    status.clear();
    bool extCal = false;
    if (result == 0) extCal = readExtCalValid(c.vi, result);
    if (result != 0) setCode(status, result, kLineWaveformResult);
    // This replaces the raw number 1, and the reload after it makes the device use the measured
    // one. During an external calibration the number also goes to the changed map.
    // SelfCal_DoSelfCal reads it back from the working area.
    writeWorkingMagic(c, static_cast<int32_t>(magic), extCal, status);
    abortAndReloadCalCoeffs(c.vi, &c.engine, status);
  }
  if (c.report != nullptr) c.report->mergeStatusInto(status);
  return result != 0 ? result : status.code;
}

// The constants of a group as they stand, slopes per raw count.
ViStatus readSelfCalConstants(tContext& c, uint32_t area, const tGroupPlan& group, int32_t magic,
                              tSelfCalConstantArray& target, tStatus2& status) noexcept {
  if (status.isFatal()) return status.code;
  // Collects values that are not finite without ending the loop, so the rest of the group is still
  // read. It joins the main status after the loop, whereas a failed EEPROM read ends the function
  // at once.
  tStatus2 first;
  for (uint32_t e = 0; e < group.count && static_cast<int32_t>(e) < target.count(); ++e) {
    const nQXDMMCAPS000::tDMMCapsTriple& t = group.triples[e];
    float slope = 0.0f;
    float offset = 0.0f;
    float az = 0.0f;
    c.engine.getEEPROMF32(addressOf(c, area, kSlopeField, status, t), &slope, status);
    c.engine.getEEPROMF32(addressOf(c, area, kOffsetField, status, t), &offset, status);
    c.engine.getEEPROMF32(addressOf(c, area, kAZOffsetField, status, t), &az, status);
    if (status.isFatal()) return status.code;
    // The EEPROM holds the slope times the magic number: a stored 2.0 with magic number 4000 gives
    // 0.0005 per count. A magic number of 0 would yield infinity or NaN here, which the check
    // below turns into kConstantNotANumber.
    const float perCount = slope / static_cast<float>(magic);
    target[static_cast<int32_t>(e)] = {perCount, offset, az};
    for (float v : {perCount, offset, az}) {
      if (!std::isfinite(v)) setCode(first, kConstantNotANumber, kLineConstant);
    }
  }
  status.merge(first);
  return first.code;
}

// The three floats of an entry as the EEPROM keeps them: the slope times the
// magic number, the offset and the auto-zero offset. False, `values`
// untouched and nothing narrowed, when one of them is no finite float.
bool storedForm(const tSelfCalConstant& k, int32_t magic, float (&values)[3]) noexcept {
  // The product is formed in double and tested before narrowing, so a slope that overflows a float
  // is noticed instead of being stored as infinity. With magic number 4000 a slope of 0.00025 is
  // stored as 1.0, and readSelfCalConstants divides by the same number to get it back.
  const double exact[3] = {magic * k.slope, k.offset, k.azOffset};
  for (double v : exact) {
    if (!fitsFloat(v)) return false;
  }
  for (int i = 0; i < 3; ++i) values[i] = static_cast<float>(exact[i]);
  return true;
}

// Every entry of the set in its EEPROM form.
bool setIsStorable(const tSelfCalConstantSet& set, int32_t magic) noexcept {
  for (const tSelfCalConstantArray* group : set.groups) {
    // A group that was not created makes the whole set unstorable, so the writing loop may
    // dereference the groups without testing them.
    if (group == nullptr) return false;
    for (int32_t e = 0; e < group->count(); ++e) {
      float values[3];
      if (!storedForm((*group)[e], magic, values)) return false;
    }
  }
  return true;
}

// `alsoImage` is true during an external calibration. The changed map then receives the same
// address and value as the EEPROM, so the two do not drift apart.
void writeConstant(tContext& c, uint32_t area, const nQXDMMCAPS000::tDMMCapsTriple& t, const float (&values)[3],
                   bool alsoImage, tStatus2& status) noexcept {
  const uint32_t fields[3] = {kSlopeField, kOffsetField, kAZOffsetField};
  for (int i = 0; i < 3; ++i) {
    const uint16_t address = addressOf(c, area, fields[i], status, t);
    c.engine.writeEEPROMF32(address, values[i], status);
    if (alsoImage) writeChangedMapF32(c.vi, address, values[i], status);
  }
}

// The new constants of a group, slopes stored times the magic number; the
// mirror source's values also go to every mirror entry. An entry that is no
// finite float in that form records 0xBFFA4013 and ends the writing.
ViStatus writeSelfCalConstants(tContext& c, const tGroupPlan& group, int32_t magic, const tSelfCalConstantArray& source,
                               bool extCal, tStatus2& status) noexcept {
  if (status.isFatal()) return status.code;
  // During an external calibration the new constants go to the working area. Otherwise they go to
  // the self-calibration area, which copySelfCalSection filled at the start of the run.
  const uint32_t area = extCal ? kWorkingArea : kSelfCalArea;
  const nQXDMMCAPS000::tDMMCapsSelfCalPlan& plan = *c.caps.selfCalPlan;
  // The entry whose constants other entries share: DC voltage, the 10 range and the 1G impedance,
  // spelled in this device's own constants.
  const nQXDMMCAPS000::tDMMCapsTriple mirrorSource = {
      c.caps.modeConstants[nQXDMMCAPS000::modePosition::kModeDCVoltage],
      c.caps.rangeConstants[nQXDMMCAPS000::rangePosition::kRange10],
      c.caps.impedanceConstants[nQXDMMCAPS000::impedancePosition::kImpedance1G]};
  for (uint32_t e = 0; e < group.count && static_cast<int32_t>(e) < source.count(); ++e) {
    float values[3];
    if (!storedForm(source[static_cast<int32_t>(e)], magic, values)) {
      setCode(status, kConstantNotANumber, kLineEntryNotStorable);
      return status.code;
    }
    writeConstant(c, area, group.triples[e], values, extCal, status);
    // The mirror entries are not listed in the group, so they are filled when their source passes
    // through this loop. If the source were missing from the plan, they would keep what the area
    // held before.
    if (!sameTriple(group.triples[e], mirrorSource)) continue;
    for (uint32_t m = 0; m < plan.mirrorCount; ++m) writeConstant(c, area, plan.mirror[m], values, extCal, status);
  }
  return status.code;
}

// Tells an external calibration's tracker which entries changed.
void notifyTracker(tContext& c, tStatus2& status) noexcept {
  auto* tracker = static_cast<iSelfCalDependencyTracker*>(getDependencyTrackerPtr(c.vi));
  if (tracker == nullptr || status.isFatal()) return;
  const nQXDMMCAPS000::tDMMCapsSelfCalPlan& plan = *c.caps.selfCalPlan;
  // With `both` an entry is announced twice, once with 0 and once with 1. The DC voltage and
  // mirror entries get both, the resistance entries just the first.
  const auto tell = [&](const nQXDMMCAPS000::tDMMCapsTriple* triples, uint32_t count, bool both) {
    for (uint32_t e = 0; e < count; ++e) {
      tracker->notify(0, triples[e].mode, triples[e].range, triples[e].third, status);
      if (both) tracker->notify(1, triples[e].mode, triples[e].range, triples[e].third, status);
    }
  };
  tell(plan.dcVoltage, plan.dcVoltageCount, true);
  tell(plan.mirror, plan.mirrorCount, true);
  // With a single 2-wire entry neither resistance table is announced. Otherwise the last 2-wire
  // entry is left out: of seven entries the first six are announced, followed by the whole 4-wire
  // table. A count of 0 is caught before the subtraction, which would wrap around in unsigned
  // arithmetic.
  if (plan.resistance2WireCount != 1) {
    tell(plan.resistance2Wire, plan.resistance2WireCount > 0 ? plan.resistance2WireCount - 1 : 0, false);
    tell(plan.resistance4Wire, plan.resistance4WireCount, false);
  }
}

// Runs a step on a status of its own and merges its outcome: clean-up steps
// run whatever the status holds.
template <class tStep>
void runFresh(tStatus2& status, tStep&& step) noexcept {
  tStatus2 fresh;
  step(fresh);
  status.merge(fresh);
}

// The measurement info of configuration k, from the template.
nQXSLGEN300::iMeasurementInfo* configurationInfo(tContext& c, nQXSLGEN300::iScanListGenFactory& factory,
                                                 nQXSLGEN300::iMeasurementInfo* model, uint32_t k,
                                                 tStatus2& status) noexcept {
  nQXDMMCAPS000::tDMMCapsSelfCalTiming timing{};
  if (c.caps.getSelfCalTiming(k, &timing) != 0) {
    setCode(status, kInternalDriverError, kLineInfoList);
    return nullptr;
  }
  // Each configuration gets a clone of its own, so the settings below do not touch the template.
  // The caller owns the returned object until the engine's list has taken it. Null means that the
  // status already holds a fatal code or has just been given one.
  nQXSLGEN300::iMeasurementInfo* info = factory.cloneMeasurementInfo(model, status);
  if (info == nullptr) {
    if (status.isNotFatal()) setCode(status, kStatus2MemoryFull, kLineInfoList);
    return nullptr;
  }
  using namespace nQXSLGEN300;
  // The timing's flag decides two settings together: a nonzero flag selects the first auto-zero
  // constant and is also passed on as the ohms offset, while 0 selects the fourth constant.
  const int32_t ohmsOffset = timing.flag;
  info->setI32(kMIMode, static_cast<int32_t>(timing.id), status);
  info->setI32(kMIAutoZero, ohmsOffset != 0 ? c.caps.constantsG[0] : c.caps.constantsG[3], status);
  info->setI32(kMIOhmsOffset, ohmsOffset, status);
  info->setF64(kMISwitchTime, -1.0, status);
  info->setF64(kMISettleTime, timing.firstTime, status);
  info->setF64(kMIMeasureTime, timing.secondTime, status);
  for (int32_t id : {kMIVMC, kMISA, kMISync, kMIADCCal}) info->setI32(id, 0, status);
  info->setF64(kMIACMinFreq, 10, status);
  info->setF64(kMIACMaxFreq, 300000, status);
  info->setI32(kMIRepeatCount, 8, status);
  info->setI32(kMIReturnAZMeasurement, 1, status);
  info->setI32(kMIDecimationType, c.caps.constantsI[1], status);
  info->setI32(kMIDataTransferWidth, c.caps.constantsJ[1], status);
  return info;
}

// The readings of the configurations, the new constants computed from them
// and written.
ViStatus SelfCal_DoSelfCal(tContext& c, tStatus2& status, const char* directory, bool& written) noexcept {
  if (status.isFatal()) return status.code;
  ViStatus result = 0;
  tCalibrationReportScope section(c.report, "SelfCal_DoSelfCal()", status, &result);
  const auto n = static_cast<int32_t>(c.caps.selfCalConfigCount);
  const auto samples = static_cast<ViInt32>(kSelfCalReadingsPerConfiguration * n);
  const nQXDMMCAPS000::tDMMCapsSelfCalPlan& plan = *c.caps.selfCalPlan;
  // These flags and the three arrays live outside the lambda because the clean-up reads them.
  // Their starting values have to describe a run that has not yet got anywhere.
  bool extCal = false;
  bool configured = false;
  tSelfCalConstantSet cur;
  tSelfCalConstantSet next;
  tSelfCalMeasurementArray measurements;
  double vRef = 0.0;
  double rRef100uA = 0.0;
  double rRef10uA = 0.0;
  int32_t magic = 0;
  nQXSLGEN300::iScanListGenFactory* factory = nullptr;

  // The work sits in a lambda that is called at once, so each return inside it leads to the
  // clean-up below and not out of the function. A plain return placed after the lambda's end would
  // skip part of that clean-up.
  [&] {
    if (result == 0) extCal = readExtCalValid(c.vi, result);
    // The references and the current constants come from the same area. During an external
    // calibration that is the working area, where its fresh values are, and otherwise the stored
    // external-calibration area.
    const uint32_t referenceArea = extCal ? kWorkingArea : kExtCalArea;
    float references[3] = {};
    const uint32_t referenceFields[3] = {kVRefField, kRRef100uAField, kRRef10uAField};
    for (int i = 0; i < 3; ++i) {
      c.engine.getEEPROMF32(addressOf(c, referenceArea, referenceFields[i], status), &references[i], status);
    }
    if (status.isFatal()) return;
    for (float r : references) {
      if (!std::isfinite(r)) return setCode(status, kConstantNotANumber, kLineReference);
    }
    vRef = references[0];
    rRef100uA = references[1];
    rRef10uA = references[2];
    c.engine.getEEPROMI32(addressOf(c, kWorkingArea, kMagicNumberField, status), &magic, status);

    int32_t counts[kSelfCalGroupCount] = {};
    for (int32_t g = 0; g < kSelfCalGroupCount; ++g) counts[g] = static_cast<int32_t>(groupPlan(plan, g).count);
    cur.create(counts, status);
    for (int32_t g : kReadOrder) {
      if (status.isFatal()) return;
      readSelfCalConstants(c, referenceArea, groupPlan(plan, g), magic, *cur.groups[g], status);
    }
    // Each configuration fills two entries, as its readings alternate between two series. Ten
    // configurations would need 20 entries.
    measurements.create(2 * n, kSelfCalValuesPerEntry, status);
    if (status.isFatal()) return;
    if (result == 0) result = Ivi_SetAttributeViInt32(c.vi, "", QXDMM_ATTR_OPERATION_MODE, 0, kOperationMultimeter);

    // The engine's list becomes the configurations, each from a template.
    factory = c.engine.getScanListGenFactory(status);
    nQXSLGEN300::tMeasurementInfoArray& infos = c.engine.getMeasurementInfoVtrRef(status);
    if (status.isFatal() || factory == nullptr || infos.empty()) {
      if (status.isNotFatal()) setCode(status, kMissingObject, kLineInfoList);
      return;
    }
    // The template has to be cloned before the list is emptied, since its first element is gone
    // afterwards. The clone belongs to this function and is destroyed after the loop, on success
    // and on failure alike.
    nQXSLGEN300::iMeasurementInfo* model = factory->cloneMeasurementInfo(infos[0], status);
    c.engine.resizeMeasurementInfos(0, status);
    if (model == nullptr && status.isNotFatal()) setCode(status, kStatus2MemoryFull, kLineInfoList);
    for (int32_t k = 0; k < n && status.isNotFatal(); ++k) {
      if (result == 0) result = Ivi_SetAttributeViInt32(c.vi, "", QXDMM_ATTR_LATENCY, 0, kConfigurationLatency);
      nQXSLGEN300::iMeasurementInfo* info = configurationInfo(c, *factory, model, static_cast<uint32_t>(k), status);
      // A list that cannot grow has not taken the object, so it must be destroyed here. The
      // separate status keeps the outcome of that from mixing with the memory error being
      // recorded.
      if (info != nullptr && !infos.append(info)) {
        tStatus2 dropped;
        factory->destroyMeasurementInfo(info, dropped);
        setCode(status, kStatus2MemoryFull, kLineInfoAppend);
      }
      if (result == 0) result = status.code;
    }
    if (model != nullptr) {
      tStatus2 dropped;
      factory->destroyMeasurementInfo(model, dropped);
    }
    if (status.isFatal()) return;

    // From here on the session's dirty flags no longer follow its attributes, and the clean-up has
    // to mark the configuration as changed. It is set before the first flag is touched, so a
    // failure halfway through is covered too.
    configured = true;
    // The measurement configuration is marked clean so that the next initiate keeps the list built
    // above instead of filling it from the attributes. The scan list and the device configuration
    // are marked dirty, so both are made anew from that list.
    const auto flags = [&](int i) -> ViStatus {
      switch (i) {
        case 0:
          return Ivi_SetAttributeViBoolean(c.vi, "", QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, 0, VI_FALSE);
        case 1:
          return Ivi_SetAttributeViBoolean(c.vi, "", QXDMM_ATTR_SCANLIST_DIRTY, 0, VI_TRUE);
        case 2:
          return Ivi_SetAttributeViInt32(c.vi, "", QXDMM_ATTR_READING_RATE, 0, kConfigurationReadingRate);
        case 3:
          return Ivi_SetAttributeViBoolean(c.vi, "", QXDMM_ATTR_DEVICE_CONFIG_DIRTY, 0, VI_TRUE);
        default:
          return Ivi_SetAttributeViInt32(c.vi, "", QXDMM_ATTR_BUFFER_SIZE, 0, samples);
      }
    };
    ViStatus set = 0;
    for (int i = 0; i < 5 && set == 0; ++i) set = flags(i);
    if (set < 0) {
      result = set;
      return;
    }
    // Announces the run and its total number of readings before the measurement starts. The
    // counterpart at the end of the clean-up takes it back with 0.
    c.engine.setRunningSelfCal(1, static_cast<uint32_t>(samples), status);
    if (status.isFatal()) return;
    if (result == 0) result = qxdmm20_Initiate(c.vi);
    // The sample count is written after the initiate, whatever its outcome. The initiate's code is
    // examined first, so its failure is the one reported if both fail.
    set = Ivi_SetAttributeViInt32(c.vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, samples);
    if (result < 0) return;
    if (set < 0) {
      result = set;
      return;
    }

    // One measurement supplies the readings of the whole list, and each pass fetches the share of
    // one configuration with a timeout of its own. A warning ends the loop as well, and since
    // `result` stays nonzero the computation and the writing are then skipped.
    for (int32_t k = 0; k < n; ++k) {
      if (result != 0) break;
      double readings[kSelfCalReadingsPerConfiguration] = {};
      ViInt32 points = 0;
      result =
          qxdmm20_FetchMultiPoint(c.vi, kConfigurationTimeout, kSelfCalReadingsPerConfiguration, readings, &points);
      setCode(status, result, kLineFetch);
      if (status.isFatal()) return;
      // Separates the alternating readings. For k = 3, readings 0, 2, 4 and so on go to entry 6,
      // and readings 1, 3, 5 and so on to entry 7. The order of the entries must follow that of
      // the configurations, because the entry index is all that identifies them later.
      tSelfCalValueArray& even = *measurements.entry(2 * k);
      tSelfCalValueArray& odd = *measurements.entry(2 * k + 1);
      for (int32_t i = 0; i < kSelfCalValuesPerEntry; ++i) {
        even[i] = readings[2 * i];
        odd[i] = readings[2 * i + 1];
      }
    }

    next.createLike(cur, status);
    if (c.report != nullptr) {
      c.report->print("rRef100uA = %1.9e\n", rRef100uA);
      c.report->print("rRef10uA = %1.9e\n", rRef10uA);
      c.report->print("vRef = %1.9e\n", vRef);
    }
    if (status.isFatal()) return;
    if (result == 0) {
      tSelfCalConstantSet unused;
      // The three references are plain doubles and come in a different order here than in the
      // EEPROM reads above, so the compiler would not notice a swap. The call also scales some
      // slopes in `cur`, which therefore no longer holds the constants as read.
      result =
          selfProcessCalibrationData(magic, &cur, &measurements, &unused, &next, directory, rRef100uA, vRef, rRef10uA);
      setCode(status, result, kLineComputation);
    }
    if (result != 0) return;
    // Nothing is written unless every value can be stored.
    if (!setIsStorable(next, magic)) {
      result = kConstantNotANumber;
      return setCode(status, result, kLineNotStorable);
    }
    // The stored slopes are products with this magic number, so the area that receives them needs
    // the same number beside them. During an external calibration they go to the working area,
    // where Calibration_MagicNumber has already put it.
    if (!extCal) {
      c.engine.writeEEPROMU32(addressOf(c, kSelfCalArea, kMagicNumberField, status), static_cast<uint32_t>(magic),
                              status);
    }
    const size_t groups = extCal ? kWrittenDuringExtCal : std::size(kWriteOrder);
    for (size_t i = 0; i < groups; ++i) {
      const int32_t g = kWriteOrder[i];
      writeSelfCalConstants(c, groupPlan(plan, g), magic, *next.groups[g], extCal, status);
    }
    // Tells the caller whether new constants reached the EEPROM. It stays false on the returns
    // above, and qxdmm20_SelfCal uses it to tell a warning after a finished write from one that
    // stopped the work earlier.
    written = status.isNotFatal();
  }();

  // Clean-up, on every path.
  runFresh(status, [&](tStatus2& fresh) { abortAndReloadCalCoeffs(c.vi, &c.engine, fresh); });
  cur.release();
  next.release();
  measurements.release();
  runFresh(status, [&](tStatus2& fresh) { c.engine.resizeMeasurementInfos(0, fresh); });
  // The emptied list holds nothing of the session's configuration: the next
  // measurement fills it anew.
  if (configured) {
    runFresh(status, [&](tStatus2& fresh) {
      tIVIStatusWrapper::setAttributeViBoolean(c.vi, "", QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, 0, VI_TRUE, fresh);
      tIVIStatusWrapper::setAttributeViBoolean(c.vi, "", QXDMM_ATTR_SCANLIST_DIRTY, 0, VI_TRUE, fresh);
    });
  }
  // Uses the run's own status on purpose: after a fatal error the tracker is not told about
  // entries that may not have changed.
  if (extCal) notifyTracker(c, status);
  if (c.report != nullptr) c.report->mergeStatusInto(status);
  runFresh(status, [&](tStatus2& fresh) { c.engine.setRunningSelfCal(0, kNoSelfCalSampleCount, fresh); });
  return result != 0 ? result : status.code;
}

// The count one up and the device temperature; a temperature that cannot be
// measured is stored as 0.0 and only its warning is returned.
ViStatus writeSelfCalCountAndTemperature(tContext& c, tStatus2& status) noexcept {
  if (status.isFatal()) return status.code;
  const uint16_t countAddress = addressOf(c, kSelfCalArea, kCalCountField, status);
  uint32_t count = 0;
  c.engine.getEEPROMU32(countAddress, &count, status);
  // The old count is the one copySelfCalSection carried over, so 41 becomes 42. After 0xFFFFFFFF
  // the unsigned count starts again at 0.
  c.engine.writeEEPROMU32(countAddress, count + 1, status);
  double temperature = 0.0;
  // A status of its own, so a failed temperature measurement does not block the EEPROM writes here
  // and the later ones of the date.
  tStatus2 measured;
  SelfCal_GetCurrentCalTemp(c.vi, temperature, measured);
  if (measured.isFatal()) temperature = 0.0;
  uint8_t bytes[4] = {};
  encodeCalibrationTemperature(temperature, bytes);
  c.engine.writeEEPROMU8(addressOf(c, kSelfCalArea, kCalTemperatureField, status), 4, bytes, status);
  if (status.isFatal()) return status.code;
  // A positive code is passed on as a warning, while a failed measurement yields 0, as the 0.0 has
  // been stored in its place. A negative return from this function therefore means that the EEPROM
  // access failed.
  return measured.code > 0 ? measured.code : 0;
}

ViStatus writeSelfCalDate(tContext& c, tStatus2& status) noexcept {
  if (status.isFatal()) return status.code;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  const bool converted = now != static_cast<std::time_t>(-1) && qxneutral::utcCalendar(now, utc);
  uint8_t bytes[6] = {};
  // Without a usable clock the encoder gets a null pointer and its result is still written, so the
  // date copied from the external-calibration area does not remain as if it were this run's.
  encodeCalibrationDate(converted ? &utc : nullptr, bytes);
  c.engine.writeEEPROMU8(addressOf(c, kSelfCalArea, kCalDateField, status), 6, bytes, status);
  return status.isFatal() ? status.code : 0;
}

// Waits and resets without touching the engine or the EEPROM. The reset's code takes precedence,
// and the timer's own code is returned when the reset gives 0.
ViStatus simulatedSelfCal(ViSession vi) noexcept {
  int32_t waited = 0;
  tDeadlineTimer timer;
  timer.start(kSimulatedSeconds, kTimerUnitSeconds, true, &waited);
  timer.sleepUntilExpired(&waited);
  const ViStatus reset = qxdmm20_reset(vi);
  return reset != 0 ? reset : waited;
}

// What the sequence leaves behind when it ends before the constants are
// measured: the working magic number it found, reloaded, and mode word 0.
struct tWorkingMagic {
  int32_t saved = 0;
  bool changed = false;
};
void restoreBeforeMeasurement(tContext& c, const tWorkingMagic& magic, bool extCal, tStatus2& cleanup) noexcept {
  // During an external calibration the old number goes to the changed map as well, because
  // Calibration_MagicNumber may already have put the new one there. The mode word is reset under
  // the same condition under which the run set it to 1.
  if (magic.changed) {
    writeWorkingMagic(c, magic.saved, extCal, cleanup);
    c.engine.reloadSharcCalCoeffs(cleanup);
  }
  if (!extCal) c.engine.setEEPROMModeWord(0, cleanup);
}

// A warning that ends the sequence before new constants are written is no
// success: the caller (and the plug-in, which drops warnings) must see it.
ViStatus refuseEarlyWarning(ViStatus code, tStatus2& status, int32_t line) noexcept {
  // Zero and errors pass unchanged. A positive code, such as an over-range warning that stopped
  // the run, is recorded and returned as kUnsupportedMode.
  if (code <= 0) return code;
  setCode(status, kUnsupportedMode, line);
  return kUnsupportedMode;
}

}  // namespace

void applyTemperatureConfiguration(ViSession vi, tIVIRestoreState& saved, nQXMDBG100::tStatus2& status) noexcept {
  applyTemporaryConfiguration(vi, kTemperatureConfiguration, saved, status);
}

void SelfCal_GetCurrentCalTemp(ViSession vi, double& temperature, nQXMDBG100::tStatus2& status) {
  tQXGEL* engine = getSessionQXGEL(vi);
  tCalibrationReport* report = calibrationReportOf(engine != nullptr ? engine->getAuxiliaryStream() : nullptr);
  tCalibrationReportScope section(report, "SelfCal_GetCurrentCalTemp()", status);
  tIVIRestoreState saved(0, 1);
  applyTemperatureConfiguration(vi, saved, status);
  double value = 0.0;
  ViInt32 points = 0;
  // Runs even if the configuration failed, and its code is recorded after the configuration's. A
  // warning from the initiate still allows the fetch.
  ViStatus measured = qxdmm20_Initiate(vi);
  if (measured >= 0) measured = qxdmm20_FetchMultiPoint(vi, kInputCheckTimeout, 1, &value, &points);
  temperature = points > 0 ? value : 0.0;
  if (report != nullptr) report->print("Temperature = %1.9e\n", temperature);
  setCode(status, measured, kLineTemperature);
  // The attributes are restored under a fresh status, so an earlier failure does not prevent it.
  // Merging afterwards keeps the measurement's code ahead of a restore failure.
  tStatus2 restored;
  saved.restoreAll(restored);
  status.merge(restored);
}

}  // namespace nQXDMM220

using namespace nQXDMM220;

// Saves the working magic number, checks the inputs, measures a new magic number and then the
// constants. Each stage relies on the one before it, and an early stop resets the session and puts
// back the saved number. Once SelfCal_DoSelfCal has started, the new magic number stays. Outside
// an external calibration the EEPROM remains reserved for the whole run, so every exit after that
// point has to release it.
extern "C" ViStatus qxdmm20_SelfCal(ViSession vi) {
  if (Ivi_Simulating(vi) != VI_FALSE) return simulatedSelfCal(vi);
  tQXGEL* engine = getSessionQXGEL(vi);
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  if (engine == nullptr || caps == nullptr || caps->selfCalPlan == nullptr) {
    tStatus2 status;
    setCode(status, kInternalDriverError, kLineNoEngine);
    return status.code;
  }
  tContext c{vi, *engine, *caps, calibrationReportOf(engine != nullptr ? engine->getAuxiliaryStream() : nullptr)};
  tStatus2 status;
  tStatus2 cleanup;
  ViStatus result = 0;
  bool extCal = false;
  tWorkingMagic workingMagic;

  tIVIStatusWrapper::setAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_STARTED, 0, VI_TRUE, status);
  tCalibrationReportScope section(c.report, "\nFunction: qxdmm20_SelfCal()", status, &result);
  if (c.report != nullptr) c.report->printTime(status);
  if (status.isFatal()) return status.code;

  result = qxdmm20_Abort(vi);
  if (result == 0) extCal = readExtCalValid(vi, result);
  // An external calibration is taken to manage the EEPROM itself: the reservation, the copy of its
  // area and the mode word are left out here and in the endings below. The copy also gives entries
  // outside the self-calibration plan their external-calibration values.
  if (!extCal) {
    engine->reserveEEPROM(status);
    if (status.isFatal()) {
      if (result == 0) result = status.code;
      engine->releaseEEPROM(cleanup);
      return result;
    }
    copySelfCalSection(c, status);
  }
  prepareEarlyBoard(c, status);
  // From this reset on the run sets the session's attributes to its own
  // measurements: every ending leaves the session reset, as a successful run
  // does (it began with a reset, so no user configuration is left to keep).
  bool reconfigured = false;
  if (result == 0) {
    reconfigured = true;
    result = qxdmm20_reset(vi);
  }
  if (result != 0) setCode(status, result, kLineFirstReset);
  if (!extCal) engine->setEEPROMModeWord(1, status);
  // The old number must be read before 3900 replaces it, and the write is skipped if that read
  // failed. The reload that follows puts the check number into force for the input check.
  const uint16_t magicAddress = addressOf(c, kWorkingArea, kMagicNumberField, status);
  engine->getEEPROMI32(magicAddress, &workingMagic.saved, status);
  if (status.isNotFatal()) {
    workingMagic.changed = true;
    writeWorkingMagic(c, kCheckMagicNumber, false, status);
  }
  abortAndReloadCalCoeffs(vi, engine, status);
  if (result == 0) result = checkSelfCalInputs(c, status);

  // The reset of an ending that failed: its own failure only joins the
  // status, behind the run's, so it is not recorded on the session.
  const auto resetSession = [&] {
    if (!reconfigured) return;
    tStatus2 ending;
    resetOnStatus(vi, ending);
    setCode(status, ending.code, kLineEndingReset);
  };
  // Ends a run that stops early. `result` is assigned although the code is also returned, because
  // the report section holds its address and would otherwise see the earlier value.
  const auto finish = [&](ViStatus code) {
    if (!extCal) engine->releaseEEPROM(cleanup);
    if (c.report != nullptr) c.report->mergeStatusInto(status);
    result = code;
    return code;
  };
  // Unlike the check after the magic number, a mere warning in the status also ends the run here.
  // The code to return is settled before the reset, so a failure of the reset cannot take its
  // place.
  if (status.code != 0 || result != 0) {
    const ViStatus code = refuseEarlyWarning(result != 0 ? result : status.code, status, kLineStoppedBeforeMagic);
    resetSession();
    cleanup.clear();
    restoreBeforeMeasurement(c, workingMagic, extCal, cleanup);
    return finish(code);
  }

  result = Calibration_MagicNumber(c, status, "");
  if (status.isFatal() || result != 0) {
    const ViStatus code = refuseEarlyWarning(result != 0 ? result : status.code, status, kLineStoppedAtMagic);
    resetSession();
    restoreBeforeMeasurement(c, workingMagic, extCal, cleanup);
    return finish(code);
  }

  bool written = false;
  result = SelfCal_DoSelfCal(c, status, "", written);
  ViStatus temperature = 0;
  if (result == 0 && !extCal) {
    // A temperature warning still lets the date and the reset run.
    temperature = writeSelfCalCountAndTemperature(c, status);
    // Splits the outcome: an error stops the run before the date is written, while a warning is
    // kept in `temperature` and returned after a successful reset.
    result = temperature < 0 ? temperature : 0;
    if (result == 0) result = writeSelfCalDate(c, status);
  }
  // Remembers who does the reset. After a success the public reset runs and its failure becomes
  // the result. After a failure resetSession runs below, and its code merely joins the status.
  const bool resetBySequence = result == 0;
  if (resetBySequence) {
    result = qxdmm20_reset(vi);
    if (result == 0) result = temperature;
  }
  // A warning is kept when the constants were written. If they were not, it becomes
  // kUnsupportedMode, so a run that changed nothing is not reported as a success.
  if (!written) result = refuseEarlyWarning(result, status, kLineStoppedAtConstants);
  if (result != 0) setCode(status, result, kLineSequenceResult);
  if (!resetBySequence) resetSession();
  if (extCal) {
    engine->loadSharcProgram(nQXSLD110::kFirmwareSharcCalibration, status);
  } else {
    // Returns the mode word to 0 and gives up the reservation made at the start. The release has
    // its own status, so it is attempted whatever happened before, and its failure still reaches
    // the returned code when `result` is 0.
    cleanup.clear();
    engine->setEEPROMModeWord(0, cleanup);
    tStatus2 released;
    engine->releaseEEPROM(released);
    status.merge(released);
  }
  if (c.report != nullptr) c.report->mergeStatusInto(status);
  return result != 0 ? result : status.code;
}
