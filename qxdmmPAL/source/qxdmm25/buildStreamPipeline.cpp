// Builds the V22A session's measurement pipeline at commit time: the
// configuration's selectors, its calibration constants from the EEPROM (in
// one reservation, always given back), the plan, and exactly the plan's
// objects, each from the platform allocator with the status code as failure
// slot. Whenever the build ends early, what was built is destroyed and
// nothing is stored.
#include "qxdmm25/buildStreamPipeline.h"

#include <cstdint>
#include <utility>

#include "driverCommon/functionRange.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/rangeTableLookups.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/sessionStateMachine.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/tQXGEL.h"
#include "qxdmm25/autorange.h"
#include "qxdmm25/tV22AAttributeActualValue.h"
#include "qxdmm25/v22aSelectors.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/unitStatus.h"
#include "streams/V22A/v22aFilters.h"
#include "streams/pipelinePieces.h"
#include "streams/sessionTemperatureFilter.h"
#include "streams/streamSupport.h"
#include "streams/tFIFOReader.h"
#include "streams/tMXStreamReader.h"
#include "streams/tMeasurementReader.h"
#include "streams/tOverRangeFilter.h"
#include "streams/tSimulStreamGenerator.h"

namespace nQXDMM220 {

namespace {

using nQXMDBG100::tStatus2;
using namespace nQXDMMCAPS000;

// Records a code in a status together with this unit's name. The kLine numbers passed with it tell
// apart places that record the same code: kMissingObject comes from a null engine (40) as well as
// from a missing record (60).
constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/buildStreamPipeline"};
constexpr int32_t kLineNoEngine = 40;
constexpr int32_t kLineNoRecord = 60;
constexpr int32_t kLineTooManyPoints = 70;
constexpr int32_t kLineTooManySamples = 75;
constexpr int32_t kLineCoefficients = 90;
constexpr int32_t kLineTransducer = 100;
constexpr int32_t kLineTransferMode = 120;
constexpr int32_t kLineAllocation = 140;
constexpr int32_t kLineLimitsRefused = 150;

// QXDMM_ATTR_DC_NOISE_REJECTION when it gives no window: the record decides.
constexpr ViInt32 kRecordDecides = -1;

// The ohms of the reference resistance when the EEPROM gives none.
constexpr float kDefaultReferenceResistance = 1e15f;

// Both readConstants and planV22AChain ask this, so the third constant read from the EEPROM and
// the scaling stage that uses it stay in step.
bool isAC(int32_t function) noexcept { return function == kFunctionACVolts || function == kFunctionACCurrent; }

// Temperature counts as resistance for the transducers from thermistor to four-wire RTD, which
// relies on those codes being contiguous. A thermocouple is not among them and takes the plain
// gain and offset path. For temperature, `transducer` must have been read before this is asked.
bool isResistance(const tV22AChainSettings& s) noexcept {
  if (s.function == kFunctionTemperature) {
    return s.transducer >= kTransducerThermistor && s.transducer <= kTransducerFourWireRTD;
  }
  return s.function == kFunctionTwoWireResistance || s.function == kFunctionFourWireResistance;
}

// `any` tells whether the result counts: for an unknown transducer it is false and the returned
// rawCode is a filler that the caller must ignore.
tV22AStage temperatureStage(int32_t transducer, bool& any) noexcept {
  any = true;
  switch (transducer) {
    case kTransducerThermocouple: return tV22AStage::thermocouple;
    case kTransducerThermistor: return tV22AStage::thermistor;
    case kTransducerTwoWireRTD:
    case kTransducerFourWireRTD:
      return tV22AStage::rtd;
    default:
      any = false;
      return tV22AStage::rawCode;
  }
}

}  // namespace

// An explicit 0 or 1 wins over the record; other values, -1 among them, leave the choice to
// `recordTriangular`.
bool v22aTriangularWindow(int32_t dcNoiseRejection, bool recordTriangular) noexcept {
  if (dcNoiseRejection == 1) return true;
  if (dcNoiseRejection == 0) return false;
  return recordTriangular;
}

// Decides the whole pipeline from the settings without touching the session or the engine. The
// plan is reset first, so nothing of an earlier plan survives. `level` switches stages on step by
// step: decoding from 1, linearization from 2, scaling from 3, averaging from 4, limits and
// temperature conversion from 5.
tV22AChainResult planV22AChain(const tV22AChainSettings& s, tV22AChainPlan& plan) noexcept {
  plan = tV22AChainPlan{};
  const uint64_t perReading = s.level >= 4 ? s.samplesPerReading : 1u;
  // Multiplied in 64 bits so that a large product is noticed instead of wrapping. The bound is
  // INT32_MAX because store writes the value as a ViInt32. At level 4, 1000 samples per reading
  // and 4 averages give 4000 values per point; 100000 of each would give 10^10 and are refused.
  const uint64_t m = perReading * s.averages;
  if (m > static_cast<uint64_t>(INT32_MAX)) return tV22AChainResult::tooManySamples;
  plan.samplesPerReading = static_cast<uint32_t>(perReading);
  plan.averages = s.averages;
  plan.valuesPerPoint = static_cast<uint32_t>(m);
  // A simulated plan ends here with no source and no stages, so the transfer mode, which the build
  // does not read for a simulated session, is not looked at.
  if (s.simulated) {
    plan.head = tV22AHead::generator;
    return tV22AChainResult::ok;
  }
  if (s.transferMode == kV22ATransferFIFO) {
    plan.source = tV22ASource::fifo;
  } else if (s.transferMode == kV22ATransferDMA) {
    plan.source = tV22ASource::dma;
  } else {
    // Clears the counts already filled in, so a refused plan holds just its defaults.
    plan = tV22AChainPlan{};
    return tV22AChainResult::unsupportedTransferMode;
  }
  // The order of these calls is the order in which makeChain wraps the filters, innermost first.
  // There is no bounds check: one plan adds at most six stages (decoding, linearization, one
  // scaling, averaging, limits, temperature), and a further stage needs room in the array.
  auto add = [&plan](tV22AStage stage) { plan.stages[plan.stageCount++] = stage; };
  add(tV22AStage::rawCode);
  // Level 0 or below still gets the raw code filter, but as a pass-through, so a hardware chain
  // has at least one stage.
  plan.rawMode = s.level <= 0 ? tV22ARawCodeFilter::kPassThrough : tV22ARawCodeFilter::kDecode;
  if (s.level > 1) add(tV22AStage::linearization);
  if (s.level > 2) {
    if (isAC(s.function)) {
      add(tV22AStage::rmsScale);
    } else if (isResistance(s)) {
      add(tV22AStage::resistanceScale);
    } else {
      // No stage of its own: gain and offset go into the linearization filter, which is present
      // because this level is above 1 as well.
      plan.scaledLinearization = true;
    }
  }
  if (plan.valuesPerPoint > 1 && s.level > 3) add(tV22AStage::averaging);
  // Comes after averaging, so the limits apply to the averaged reading and not to single samples.
  // With kAutoRangeOn there is no fixed range to take limits from.
  if (s.level > 4 && s.range != kAutoRangeOn && s.function != kFunctionDeviceTemperature) {
    add(tV22AStage::overRange);
    plan.limits = selectOverRangeLimits(
        {s.function, s.transducer, s.range, s.onTopRange, s.currentSource, s.diodeThreshold});
  }
  // Added last, so the limits before it are compared with the electrical value and not with the
  // converted temperature.
  if (s.function == kFunctionTemperature && s.level > 4) {
    bool any = false;
    const tV22AStage stage = temperatureStage(s.transducer, any);
    if (any) add(stage);
  }
  return tV22AChainResult::ok;
}

namespace {

// The calibration constants of one configuration.
struct tV22AConstants {
  // Grown to its full length before the EEPROM read, which writes straight into its elements.
  nQXSLGEN300::tGrowableArray<float> coefficients;
  float gain = 0.0f;
  float offset = 0.0f;
  float offsetRms = 0.0f;
  // Replaced just for resistance configurations, which read their own value; the others keep the
  // default.
  float referenceResistance = kDefaultReferenceResistance;
};

// One EEPROM reservation for the configuration's constants: the
// linearization coefficients, gain and offset, and the third constant
// (offsetRMS for AC, the reference resistance for resistance). The release
// runs on a status of its own, merged in, whatever happened before it. A
// failing transducer read (temperature) is returned after the release.
ViStatus readConstants(ViSession vi, tQXGEL& engine, const tDMMCaps& caps, const tV22ASelectors& sel,
                       tV22AChainSettings& settings, tV22AConstants& constants, tStatus2& status) {
  // Fills `constants` and, for temperature, also `settings.transducer`. planV22AChain depends on
  // that transducer, so this has to run before the planning.
  const uint32_t area = caps.eepromLayout[layoutPosition::kSelfCalArea];
  // The constants share area, function, range and input and differ in the layout field alone, so
  // wrong selectors would shift all of them together.
  auto address = [&](uint32_t field) {
    return static_cast<uint16_t>(engine.calculateEEPROMAddr(
        area, caps.eepromLayout[field], static_cast<uint32_t>(sel.function), static_cast<uint32_t>(sel.range),
        static_cast<uint32_t>(sel.input), status));
  };
  // From here to the release no path returns early. Each step is guarded by a condition instead,
  // because a return in between would leave the EEPROM reserved. Keep it so when adding a read.
  engine.reserveEEPROM(status);
  const int32_t count = caps.deviceInfo->infoWordsG[1];
  // A count whose bytes do not fit is refused like a failed allocation.
  if (count < 0 || static_cast<uint64_t>(count) * sizeof(float) > UINT32_MAX) {
    // With 4-byte floats, 1073741823 coefficients (4294967292 bytes) still pass and 1073741824 are
    // refused. The recorded error also keeps the loop below from running.
    setCode(status, kStatus2MemoryFull, kLineCoefficients);
  }
  for (int32_t i = 0; status.isNotFatal() && i < count; ++i) {
    if (!constants.coefficients.append(0.0f)) setCode(status, kStatus2MemoryFull, kLineCoefficients);
  }
  ViStatus read = 0;
  if (status.isNotFatal()) {
    const auto n = static_cast<uint32_t>(constants.coefficients.size());
    // A count of 0 is accepted: there is no element whose address could be taken, and makeChain
    // then hands the filter a null pointer with length 0.
    if (n > 0) engine.getEEPROMF32(address(layoutPosition::kV22ALinearizationField), n, &constants.coefficients[0],
                                   status);
    engine.getEEPROMF32(address(layoutPosition::kSlopeField), &constants.gain, status);
    engine.getEEPROMF32(address(layoutPosition::kOffsetField), &constants.offset, status);
    if (settings.function == kFunctionTemperature) {
      // Must precede the isResistance call below, which decides by the transducer whether the
      // third constant is read.
      read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, &settings.transducer);
      if (read == 0 && (settings.transducer < kTransducerThermocouple ||
                        settings.transducer > kTransducerFourWireRTD)) {
        setCode(status, kInternalDriverError, kLineTransducer);
      }
    }
    // The same EEPROM field serves both cases; the function decides whether its value is an RMS
    // offset or a reference resistance. Other functions, and a thermocouple, do not read it.
    if (read == 0 && isAC(settings.function)) {
      engine.getEEPROMF32(address(layoutPosition::kV22AOffsetField), &constants.offsetRms, status);
    } else if (read == 0 && isResistance(settings)) {
      engine.getEEPROMF32(address(layoutPosition::kV22AOffsetField), &constants.referenceResistance, status);
    }
  }
  tStatus2 released;
  engine.releaseEEPROM(released);
  status.merge(released);
  // An IVI failure travels in the return value and is not put into the status, so the caller has
  // to check both.
  return read;
}

// The settings of the configuration that the plan and the filters need,
// besides those read first.
struct tBuildInputs {
  // makeChain dereferences this without a check; the build sets it and refuses null before it gets
  // there.
  const tDMMCaps* caps = nullptr;
  bool simulated = false;
  ViInt32 sampleCount = 0;
  ViInt32 triggerCount = 0;
  ViReal64 range = 0.0;
  ViReal64 currentSource = 0.0;
  ViInt32 level = kFullScaling;
  ViInt32 function = kFunctionDCVolts;
  // The positions of function, range and input that address the EEPROM constants and the record's
  // resolution codes.
  tV22ASelectors selectors;
};

// A simulated session on an automatic range generates values on the
// function's largest range; its constants are read for that range too (the
// automatic range has none in the EEPROM).
ViStatus simulatedRangeSelector(ViSession vi, const tDMMCaps& caps, tBuildInputs& in, tStatus2& status) noexcept {
  // Both sides are widened to 64 bits, so a negative function value is not turned into a large
  // unsigned one in the comparison.
  const bool ordinary = in.function != kFunctionTemperature && in.function != kFunctionDeviceTemperature &&
                        int64_t{in.function} < int64_t{caps.deviceInfo->firstCalConfigId};
  // A range of 0 or below counts as automatic here, which covers both -1 and -3. In the other
  // cases the selectors stay as computeV22ASelectors left them.
  if (!in.simulated || in.range > 0.0 || !ordinary || status.isFatal()) return 0;
  ViReal64 largest = 0.0;
  const ViStatus found = largestRangeOfFunction(vi, in.function, largest);
  if (found != 0) return found;
  // Replaces the range selector alone; `in.range` keeps the automatic code.
  lookupViReal64CmdValue(vi, "", QXDMM_ATTR_RANGE, &in.selectors.range, nullptr, status, largest);
  return 0;
}

// Averages per value: the record's count for an automatic aperture, else
// the number of averages (-1: one).
uint32_t averagesOf(ViSession vi, const tDMMCaps& caps, tStatus2& status) noexcept {
  // Both start on their "automatic" and "not given" values.
  ViReal64 seconds = v22a::kAutomaticTime;
  ViInt32 requested = v22a::kNotGiven;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 0, &seconds, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_NUMBER_OF_AVERAGES, 0, &requested, status);
  // The 1 is a filler: the build ends on the fatal status before it plans with it.
  if (status.isFatal()) return 1;
  if (seconds == v22a::kAutomaticTime) {
    ViReal64 digits = 0.0;
    tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits, status);
    if (status.isFatal()) return 1;
    // With an automatic aperture the record's answer replaces the attribute, even a count the user
    // gave; that count is just one of the inputs. With a fixed aperture a given 4 stays 4, and -1
    // becomes 1.
    requested = caps.getNumberOfAverages(0, 0, 0, 0, requested, nullptr, digits, 0.0, 0.0);
  } else if (requested == v22a::kNotGiven) {
    requested = 1;
  }
  // A count the averaging cannot run (0 or less) is taken as given: the
  // filter and the head count it as one.
  return static_cast<uint32_t>(requested);
}

// Whether the record asks for the triangular window for the configuration.
bool recordTriangular(ViSession vi, const tDMMCaps& caps, const tV22ASelectors& sel, tStatus2& status) noexcept {
  ViReal64 digits = 0.0;
  ViReal64 acMinimum = 0.0;
  ViReal64 aperture = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits, status);
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_AC_MIN_FREQ, 0, &acMinimum, status);
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, &aperture, status);
  if (status.isFatal()) return false;
  // The record's resolution code for this configuration is compared with the one code that stands
  // for the triangular window.
  return caps.getResolutionCode(static_cast<uint32_t>(sel.function), static_cast<uint32_t>(sel.range),
                                static_cast<uint32_t>(sel.input), static_cast<uint32_t>(caps.constantsH[1]), digits,
                                acMinimum, aperture) == caps.constantsC[1];
}

// The generator of a simulated session over the acquisition's points (0:
// continuous), on the function's largest range when the range is automatic.
ViStatus makeGenerator(ViSession vi, tQXGEL& engine, const tBuildInputs& in, uint32_t total, tPipelinePieces& pieces,
                       tStatus2& status) {
  // Read again from the session, because `in.range` may be automatic and the range may be replaced
  // below.
  ViReal64 range = 0.0;
  ViReal64 digits = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range, status);
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits, status);
  // A status of its own: a fatal timing error ends the build with its code, while a warning is not
  // carried into the build's status.
  tStatus2 timing;
  double first = 0.0;
  double period = 0.0;
  engine.getMeasurementPeriod(first, period, timing);
  if (timing.isFatal()) return timing.code;
  // Written as a negation so that a NaN range is replaced too. The device temperature keeps its
  // range as read.
  if (!(range > 0.0) && in.function != kFunctionDeviceTemperature) {
    const ViStatus largest = largestRangeOfFunction(vi, in.function, range);
    if (largest != 0) return largest;
    // Reports the range the generator uses as the one auto-ranging found, without marking the
    // attribute as set by the user.
    const ViStatus written =
        Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, kOptionDontMarkAsSetByUser, range);
    if (written != 0) return written;
  }
  pieces.makeHead<tSimulStreamGenerator>(status, total, in.function, nullptr, nullptr, range, digits, period);
  return 0;
}

// The filters of the plan, innermost first, with the constants; false when
// the build ends (the status or `read` says why).
bool makeChain(ViSession vi, const tBuildInputs& in, const tV22AChainSettings& settings, const tV22AChainPlan& plan,
               const tV22AConstants& k, tPipelinePieces& pieces, ViStatus& read, tStatus2& status) {
  // Each new filter takes the chain built so far as its input and becomes the new `pieces.chain`;
  // the raw code filter is the innermost and takes none. A failed stage stops the loop through the
  // status.
  for (uint32_t i = 0; i < plan.stageCount && status.isNotFatal(); ++i) {
    switch (plan.stages[i]) {
      case tV22AStage::rawCode:
        pieces.wrapFilter<tV22ARawCodeFilter>(status, plan.rawMode);
        break;
      case tV22AStage::linearization: {
        // Gain 1 and offset 0 leave the linearized value unchanged. That is what level 2 delivers,
        // and also what AC and resistance need, since their own scaling stage follows.
        auto* made = pieces.wrapFilter<tV22ALinearizeScaleFilter>(
            status, pieces.chain, static_cast<uint32_t>(k.coefficients.size()),
            k.coefficients.empty() ? nullptr : &k.coefficients[0], 1.0f, 0.0f);
        if (made != nullptr && plan.scaledLinearization) made->setScaling(status, k.gain, k.offset);
        break;
      }
      case tV22AStage::rmsScale:
        pieces.wrapFilter<tV22ARmsScaleFilter>(status, pieces.chain, k.gain, k.offset, k.offsetRms);
        break;
      case tV22AStage::resistanceScale:
        pieces.wrapFilter<tV22AResistanceScaleFilter>(status, pieces.chain, k.referenceResistance, k.gain, k.offset);
        break;
      case tV22AStage::averaging: {
        ViInt32 rejection = kRecordDecides;
        tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_DC_NOISE_REJECTION, 0, &rejection, status);
        // The record is asked just when the attribute is neither 0 nor 1, so an explicit choice
        // does not depend on the three further attribute reads.
        const bool record = rejection != 0 && rejection != 1 && recordTriangular(vi, *in.caps, in.selectors, status);
        const bool triangular = v22aTriangularWindow(rejection, record);
        pieces.wrapFilter<tV22AAveragingFilter>(status, pieces.chain, plan.samplesPerReading, plan.averages,
                                                triangular ? 1 : 0);
        break;
      }
      case tV22AStage::overRange: {
        auto* made = pieces.wrapFilter<tOverRangeFilter>(status, pieces.chain);
        // Leaves the switch, not the loop; the failed allocation is in the status and ends the
        // loop at its next check.
        if (made == nullptr) break;
        for (uint32_t j = 0; j < plan.limits.count; ++j) made->addLimit(plan.limits.limits[j]);
        // A limit left out would let readings beyond it pass as valid.
        if (made->limitsRefused()) setCode(status, kStatus2MemoryFull, kLineLimitsRefused);
        break;
      }
      case tV22AStage::thermocouple:
      case tV22AStage::thermistor:
      case tV22AStage::rtd:
        // One call serves the three stages, since the filter is chosen by the transducer. An IVI
        // failure comes back in `read`, other errors in the status.
        read = appendSessionTemperatureFilter(vi, settings.transducer, pieces.chain, status, setCode,
                                              kLineAllocation);
        if (read != 0) return false;
        break;
    }
  }
  // Catches an error recorded by the last stage, after which the loop condition has nothing more
  // to stop.
  return status.isNotFatal();
}

// The source the plan names, over the engine's runtime.
bool makeSource(tQXGEL& engine, const tV22AChainPlan& plan, tPipelinePieces& pieces, tStatus2& status) {
  nQXMRL110::iRuntime* runtime = engine.getRuntime(status);
  if (status.isFatal()) return false;
  // A null reader means the allocation failed, with the reason in the status.
  if (plan.source == tV22ASource::fifo) return pieces.wrapReader<tFIFOReader>(status, 1u, runtime) != nullptr;
  return pieces.wrapReader<tMXStreamReader>(status, 1u, runtime) != nullptr;
}

// Puts the head into the session (and M into QXDMM_ATTR_VALUES_PER_POINT);
// the IVI code of a failing write, the head then destroyed with the pieces.
ViStatus store(ViSession vi, uint32_t valuesPerPoint, tPipelinePieces& pieces, tStatus2& status) {
  // Written before the head is handed over: if this fails, the head still belongs to `pieces` and
  // goes with them.
  const ViStatus counted = Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_VALUES_PER_POINT, kOptionDontMarkAsSetByUser,
                                                   static_cast<ViInt32>(valuesPerPoint));
  if (counted != 0) return counted;
  const ViStatus stored =
      qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kPipelineHead, kOptionDontMarkAsSetByUser, pieces.head);
  if (stored != 0) return stored;
  // The session owns the head now; without this, `pieces` would destroy it on return and leave the
  // session a dangling pointer.
  pieces.head = nullptr;
  // Not fatal at this point, but a warning collected during the build still reaches the caller.
  return status.code;
}

}  // namespace

// The steps depend on each other: the selectors address the constants, the constants' read
// supplies the transducer, the plan needs both settings and transducer, and the objects follow the
// plan. A fatal status on entry returns 0, so the caller must look at the status too.
ViStatus qxdmm25_BuildStreamPipeline(ViSession vi, tQXGEL* engine, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (engine == nullptr) {
    setCode(status, kMissingObject, kLineNoEngine);
    return status.code;
  }
  tBuildInputs in;
  in.simulated = engine->getIsSimulated(status) != 0;
  ViStatus read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &in.range);
  if (read == 0) read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_CURRENT_SOURCE, 0, &in.currentSource);
  if (read != 0) return read;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_V22A_SCALING_TYPE, 0, &in.level, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &in.sampleCount, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, &in.triggerCount, status);
  if (status.isFatal()) return status.code;
  // Placed after the first settings have been read, so a failure among those returns before the
  // existing pipeline is touched.
  read = destroyStreamPipeline(vi);
  if (read != 0) return read;
  // The generator ends with the acquisition: every trigger's samples.
  const int64_t total = int64_t{in.sampleCount} * in.triggerCount;
  // The product is formed in 64 bits and must fit the generator's 32-bit count: 100000 samples
  // times 100000 triggers are refused, and 0 passes as continuous. Hardware sessions skip the
  // check because `total` goes to the generator alone.
  if (in.simulated && (total < 0 || total > int64_t{UINT32_MAX})) {
    setCode(status, kInvalidValue, kLineTooManyPoints);
    return status.code;
  }

  in.caps = qxdmm::tSessionContext(vi).capabilities();
  if (in.caps == nullptr) {
    setCode(status, kMissingObject, kLineNoRecord);
    return status.code;
  }
  const tDMMCaps& caps = *in.caps;
  ViInt32 operationMode = 0;
  read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, &operationMode);
  if (read == 0) read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &in.function);
  if (read != 0) return read;
  computeV22ASelectors(vi, caps, in.function, in.selectors, status, setCode);
  // Has to follow computeV22ASelectors, whose range selector it may overwrite.
  read = simulatedRangeSelector(vi, caps, in, status);
  if (read != 0) return read;

  tV22AChainSettings settings;
  settings.level = in.level;
  settings.function = in.function;
  settings.averages = averagesOf(vi, caps, status);
  // Uses the same level threshold as planV22AChain; if one of them changes, the other must follow.
  settings.samplesPerReading = in.level >= 4 ? getSamplesPerReading(vi, "", in.caps, status) : 1u;
  settings.range = in.range;
  settings.currentSource = in.currentSource;
  settings.diodeThreshold = caps.deviceInfo->infoValueC;
  settings.simulated = in.simulated;
  if (in.function != kFunctionTemperature && in.function != kFunctionDeviceTemperature) {
    tRangeList ranges;
    buildSortedRangeList(vi, "", ranges, status);
    // The list is ascending, so its last entry is the largest range. With 0.1, 1, 10 and 100, a
    // range of 100 is on top, while 10 and the automatic -1 are not. An empty list gives false.
    settings.onTopRange = !ranges.empty() && in.range >= ranges[ranges.size() - 1];
  }

  tV22AConstants constants;
  read = readConstants(vi, *engine, caps, in.selectors, settings, constants, status);
  if (read != 0) return read;
  // The one check for everything since the selectors: averages, samples per reading, range list
  // and constants all collect their errors in this status.
  if (status.isFatal()) return status.code;

  if (!in.simulated) settings.transferMode = static_cast<uint32_t>(engine->getDataTransferMode(status));
  tV22AChainPlan plan;
  const tV22AChainResult planned = planV22AChain(settings, plan);
  if (planned == tV22AChainResult::tooManySamples) setCode(status, kInvalidValue, kLineTooManySamples);
  if (planned == tV22AChainResult::unsupportedTransferMode) setCode(status, kUnsupportedMode, kLineTransferMode);
  if (status.isFatal()) return status.code;

  // Owns whatever is built from here on, so each return below destroys a partial pipeline without
  // further code.
  tPipelinePieces pieces(setCode, kLineAllocation);
  if (plan.head == tV22AHead::generator) {
    read = makeGenerator(vi, *engine, in, static_cast<uint32_t>(total), pieces, status);
    if (read != 0) return read;
  } else {
    // Chain and source come before the head, which is constructed from both.
    if (!makeChain(vi, in, settings, plan, constants, pieces, read, status)) return read != 0 ? read : status.code;
    if (!makeSource(*engine, plan, pieces, status)) return status.code;
    pieces.makeHead<tMeasurementReader>(status, 1u, plan.valuesPerPoint, pieces.reader, pieces.chain);
  }
  if (status.isFatal() || pieces.head == nullptr) return status.code;
  // The generator's count is stored as well, so QXDMM_ATTR_VALUES_PER_POINT is written for
  // simulated and hardware sessions alike.
  return store(vi, plan.valuesPerPoint, pieces, status);
}

}  // namespace nQXDMM220
