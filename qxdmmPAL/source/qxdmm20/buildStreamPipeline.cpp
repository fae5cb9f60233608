// Builds the session's measurement pipeline for the configuration at commit
// time and stores its head. Each object comes from the platform allocator
// with the status code as failure slot; whenever the build ends early, what
// was built is destroyed and nothing is stored.
#include <cmath>

#include "driverCommon/functionRange.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/acquisitionPlan.h"
#include "qxdmm20/chainPlan.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/sessionControl.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "streams/compensationFilters.h"
#include "streams/pipelinePieces.h"
#include "streams/streamSupport.h"
#include "streams/tFIFOReader.h"
#include "streams/tIsUnderRangeFilter.h"
#include "streams/tLCAveragingReader.h"
#include "streams/tLCExtractor.h"
#include "streams/tMXStreamReader.h"
#include "streams/tMeasurementReader.h"
#include "streams/tSimulStreamGenerator.h"
#include "streams/tStatusExtractor.h"
#include "streams/sessionTemperatureFilter.h"
#include "streams/waveformReaders.h"
#include "streams/wordDecoders.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/qxdmm20_BuildStreamPipeline"};
// These numbers only tell the failure sites apart. Two are shared: kLineNoRecord marks a null
// engine as well as null caps, kLineNoDecoder an unsupported plan as well as an unknown operation
// mode.
constexpr int32_t kLineNoRecord = 60;
constexpr int32_t kLineNoDecoder = 80;
constexpr int32_t kLineTransferMode = 120;
constexpr int32_t kLineAllocation = 140;
constexpr int32_t kLineWaveformPoints = 160;
constexpr int32_t kLineTooManyPoints = 170;

// The words a device's source holds from the commit on, so that the fetches
// of the acquisition allocate nothing: all of a finite acquisition (`points`
// of `wordsEach`), up to the largest DMA buffer. A simulated session reads no
// words, a continuous acquisition has no end to plan for.
uint32_t reservedWords(const tChainPlan& plan, int64_t points, int64_t wordsEach) noexcept {
  constexpr int64_t kLargest = static_cast<int64_t>(kDmaBufferCap / sizeof(uint32_t));
  if (plan.head == tHeadKind::generator || points <= 0 || wordsEach <= 0) return 0;
  // Comparing against the quotient keeps the product from overflowing. Twenty points of 32 words
  // reserve 640 words while 20 is below kLargest / 32; from that quotient upwards the cap itself
  // is reserved. A single record therefore gets the whole cap as soon as it is longer than half of
  // it.
  return static_cast<uint32_t>(points < kLargest / wordsEach ? points * wordsEach : kLargest);
}

// The source of the words: the FIFO by programmed I/O or the DMA stream,
// holding `reserve` words.
bool makeSource(tPipelinePieces& pieces, tQXGEL& engine, const tChainPlan& plan, uint32_t reserve,
                nQXMDBG100::tStatus2& status) {
  nQXMRL110::iRuntime* runtime = engine.getRuntime(status);
  if (status.isFatal()) return false;
  if (plan.source == tSourceKind::fifo) {
    if (!pieces.wrapReader<tFIFOReader>(status, plan.wordsPerPoint, runtime)) return false;
    // The cast holds only because wrapReader has just made this reader the current one. The source
    // is the innermost reader, so makeSource has to run before the other wrapReader calls.
    static_cast<tFIFOReader*>(pieces.reader)->reserve(reserve, status);
    return status.isNotFatal();
  }
  if (plan.source == tSourceKind::dma) {
    if (!pieces.wrapReader<tMXStreamReader>(status, plan.wordsPerPoint, runtime)) return false;
    static_cast<tMXStreamReader*>(pieces.reader)->reserve(reserve, status);
    return status.isNotFatal();
  }
  // planChain already rejects a transfer mode without a source, so this is reached only by a plan
  // that did not come from it, or by a new source kind that has no branch above.
  setCode(status, kUnsupportedMode, kLineTransferMode);
  return false;
}

// Values that buildStreamPipeline reads once and both builders share unchanged. The counts matter
// only to multimeter points, and the period and digits end up only in the simulation generator,
// yet a failed read of the counts or the period stops every build.
struct tBuildInputs {
  const nQXDMMCAPS000::tDMMCaps* caps;
  bool simulated;
  ViInt32 dataProcessing;
  ViInt32 sampleCount;
  ViInt32 triggerCount;
  ViReal64 period;
  ViReal64 digits;
};

// The plan's verdict as the build's code.
bool acceptPlan(tChainResult result, nQXMDBG100::tStatus2& status) noexcept {
  // planChain knows nothing of the status object, so its result is translated here. On false an
  // error is recorded, which lets the callers return status.code directly.
  if (result == tChainResult::invalidWaveformPoints) setCode(status, kWaveformNotConfigurable, kLineWaveformPoints);
  if (result == tChainResult::unsupported) setCode(status, kUnsupportedMode, kLineNoDecoder);
  return result == tChainResult::ok;
}

// Fills in what both modes need. The caller adds the operation mode and its own settings, and must
// test the status before planning, because reading the transfer mode can record an error here
// without stopping.
tChainSettings chainSettingsOf(const tBuildInputs& in, tQXGEL& engine, nQXMDBG100::tStatus2& status) {
  const nQXDMMCAPS000::tDMMCaps& caps = *in.caps;
  tChainSettings s;
  s.dataProcessing = in.dataProcessing;
  s.codes = {caps.constantsJ[0], caps.constantsJ[1], caps.constantsJ[2]};
  s.transferMode = engine.getDataTransferMode(status);
  s.simulated = in.simulated;
  s.parallelModel = caps.constantsD[1];
  s.seriesModel = caps.constantsD[2];
  return s;
}

// Multimeter points: decoder, optional cable compensation and range check,
// optional temperature; source, optional averaging, optional LC extraction,
// status extraction; head or generator.
ViStatus buildMultimeter(ViSession vi, tQXGEL& engine, const tBuildInputs& in, tPipelinePieces& pieces,
                         nQXMDBG100::tStatus2& status) {
  const nQXDMMCAPS000::tDMMCaps& caps = *in.caps;
  tChainSettings s = chainSettingsOf(in, engine, status);
  s.operationMode = kOperationMultimeter;
  ViStatus read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &s.function);
  if (read != 0) return read;
  ViInt32 command = 0;
  // Both forms of the function are needed: the attribute value in s.function selects temperature
  // handling and feeds the filters and generator, while the command value is what the capability
  // record is asked about.
  getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_FUNCTION, &command, nullptr, status);
  int32_t functionCommand = command;
  int32_t rangeCommand = 0;
  int32_t biasCommand = 0;
  // Commands from firstCalConfigId upwards stand for whole calibration configurations. They are
  // split into function, range and bias commands, so that the LC tests below work on a function
  // command in both cases.
  const bool privateFunction = static_cast<uint32_t>(command) >= caps.deviceInfo->firstCalConfigId;
  if (privateFunction) {
    caps.getCalConfigSettings(static_cast<uint32_t>(command), &functionCommand, &rangeCommand, &biasCommand);
  }
  s.lcPoint = caps.usesCableCompensation(static_cast<uint32_t>(functionCommand), 0, 0) != 0;
  if (s.lcPoint) {
    ViInt32 model = 0;
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_LC_CALCULATION_MODEL, 0, &model, status);
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_CABLE_COMP_TYPE, 0, &s.compensationType, status);
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 0, &s.lcAverages, status);
    // A calibration configuration has already supplied its own range and bias; reading the
    // session's attributes here would overwrite them.
    if (!privateFunction) {
      getViReal64AttrCmdValue(vi, "", QXDMM_ATTR_RANGE, &rangeCommand, nullptr, status);
      getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_DC_BIAS, &biasCommand, nullptr, status);
    }
    // The plan compares the model with the record's parallel and series codes, so s.lcModel must
    // hold a command value. An automatic model is resolved from function, range and bias, which is
    // why those are settled first; an explicit one is translated from its attribute value.
    if (model == kAutomaticSetting) {
      model = caps.getDefaultLCModel(static_cast<uint32_t>(functionCommand), static_cast<uint32_t>(rangeCommand),
                                     static_cast<uint32_t>(biasCommand));
    } else {
      getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_LC_CALCULATION_MODEL, &model, nullptr, status);
    }
    s.lcModel = model;
    using nQXDMMCAPS000::modePosition::kModeCapacitance;
    using nQXDMMCAPS000::modePosition::kModeInductance;
    s.rangeChecked = functionCommand == caps.modeConstants[kModeCapacitance] ||
                     functionCommand == caps.modeConstants[kModeInductance];
  }
  if (s.function == kFunctionTemperature) {
    read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, &s.transducer);
    if (read != 0) return read;
  }
  if (status.isFatal()) return status.code;
  tChainPlan plan;
  if (!acceptPlan(planChain(s, plan), status)) return status.code;

  // Filters are added in the order they process a point. The decoder comes first because the later
  // ones work on decoded values, and each of those is handed the chain as built so far.
  if (plan.decoder == tDecoderKind::float64) {
    pieces.wrapFilter<tFloat64WordFilter>(status);
  } else {
    pieces.wrapFilter<tFloat32WordFilter>(status);
  }
  if (plan.compensation != tCableCompensation::none) {
    pieces.wrapFilter<tCompensationFilter>(status, plan.compensation, vi, pieces.chain, s.function, plan.valueWords,
                                           status);
  }
  if (plan.underRange) {
    pieces.wrapFilter<tIsUnderRangeFilter>(status, vi, pieces.chain, in.caps, &engine, plan.statusIndex, status);
  }
  if (status.isFatal()) return status.code;
  if (plan.temperature != tTemperatureKind::none) {
    // The helper reports through its return value and through the status, so both are tested
    // before going on.
    const ViStatus temperature =
        appendSessionTemperatureFilter(vi, s.transducer, pieces.chain, status, setCode, kLineAllocation);
    if (temperature != 0) return temperature;
  }
  if (status.isFatal()) return status.code;

  // Widened before multiplying: 100000 samples by 100000 triggers is 10^10, far beyond 32 bits.
  // Each point then counts valuesPerPoint words, which includes the repeats that are averaged
  // away.
  const int64_t points = int64_t{in.sampleCount} * in.triggerCount;
  if (!makeSource(pieces, engine, plan, reservedWords(plan, points, plan.valuesPerPoint), status)) {
    return status.code;
  }
  // Averaging sits directly on the source because it works on complete records, status word
  // included. The LC extractor has to come after it, so that it sees one averaged record per
  // point.
  if (plan.averages > 1 &&
      !pieces.wrapReader<tLCAveragingReader>(status, plan.wordsPerPoint, plan.statusIndex, plan.averages,
                                             pieces.reader, vi, status)) {
    return status.code;
  }
  if (status.isFatal()) return status.code;
  if (plan.lcExtractor &&
      !pieces.wrapReader<tLCExtractor>(status, plan.wordsPerPoint, plan.valueWords, pieces.reader, vi)) {
    return status.code;
  }
  if (!pieces.wrapReader<tStatusExtractor>(status, plan.wordsPerPoint, plan.statusIndex, pieces.reader, vi, in.caps,
                                           &engine)) {
    return status.code;
  }

  if (plan.head == tHeadKind::measurement) {
    pieces.makeHead<tMeasurementReader>(status, plan.wordsPerPoint, pieces.reader, pieces.chain);
  } else {
    ViReal64 range = 0.0;
    ViStatus ranged = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range);
    // The generator needs a positive range. Zero, a negative setting or NaN all fail this test and
    // are replaced by the function's largest range; device temperature is exempt and keeps the
    // value as read.
    if (ranged == 0 && !(range > 0.0) && s.function != kFunctionDeviceTemperature) {
      ranged = largestRangeOfFunction(vi, s.function, range);
    }
    if (ranged != 0) return ranged;
    // The generator ends with the acquisition: every trigger's samples.
    const int64_t total = int64_t{in.sampleCount} * in.triggerCount;
    // The narrowing cast loses nothing: this head is planned only for simulated sessions, and
    // buildStreamPipeline has refused their totals outside 0 to UINT32_MAX.
    pieces.makeHead<tSimulStreamGenerator>(status, static_cast<uint32_t>(total), s.function, pieces.reader,
                                           pieces.chain, range, in.digits, in.period);
  }
  if (status.isFatal()) return status.code;
  // Set only once the head exists, so a build that fails earlier leaves the attribute alone. It
  // counts raw words: an 8-word LC record averaged 4 times reports 32.
  tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_VALUES_PER_POINT, kOptionDontMarkAsSetByUser,
                                         static_cast<ViInt32>(plan.valuesPerPoint), status);
  return status.code;
}

// Waveforms: one record of P samples and the status word; the waveform
// reader owns its decoder.
ViStatus buildWaveform(ViSession vi, tQXGEL& engine, const tBuildInputs& in, tPipelinePieces& pieces,
                       nQXMDBG100::tStatus2& status) {
  tChainSettings s = chainSettingsOf(in, engine, status);
  s.operationMode = kOperationWaveform;
  const ViStatus read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_WAVEFORM_POINTS, 0, &s.waveformPoints);
  if (read != 0) return read;
  ViReal64 range = 0.0;
  ViBoolean check = 0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range, status);
  tIVIStatusWrapper::getAttributeViBoolean(vi, "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, 0, &check, status);
  if (status.isFatal()) return status.code;
  tChainPlan plan;
  if (!acceptPlan(planChain(s, plan), status)) return status.code;
  // Five percent above the range is tolerated: a range of 10 gives a limit of 10.5. With the check
  // switched off the limit passed on is 0.
  const double limit = check != 0 ? 1.05 * range : 0.0;
  const auto p = static_cast<uint32_t>(s.waveformPoints);
  // The waveform heads take the concrete decoder type, the generator takes the general chain, so
  // both pointers are kept. planWaveform pairs float32 with the F32 head and int16Pair with the
  // I16 head, so the pointer handed over is the one that was set.
  tFloat32WordFilter* singleDecoder = nullptr;
  tInt16PairFilter* pairDecoder = nullptr;
  if (plan.decoder == tDecoderKind::int16Pair) {
    pairDecoder = newWithStatus<tInt16PairFilter>(status, setCode, kLineAllocation);
    pieces.chain = pairDecoder;
  } else {
    singleDecoder = newWithStatus<tFloat32WordFilter>(status, setCode, kLineAllocation);
    pieces.chain = singleDecoder;
  }
  if (status.isFatal()) return status.code;
  // A waveform is planned as one point whose size is the whole record; the sample and trigger
  // counts play no part in it.
  if (!makeSource(pieces, engine, plan, reservedWords(plan, 1, plan.wordsPerPoint), status)) return status.code;
  if (!pieces.wrapReader<tStatusExtractor>(status, plan.wordsPerPoint, plan.statusIndex, pieces.reader, vi, in.caps,
                                           &engine)) {
    return status.code;
  }
  if (plan.head == tHeadKind::generator) {
    ViInt32 function = 0;
    ViReal64 rate = 0.0;
    ViStatus r = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &function);
    if (r == 0) r = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, &rate);
    if (r != 0) return r;
    // Here the spacing comes from the waveform rate, not from in.period: a rate of 1000 gives
    // 0.001. The generator's count is the number of samples, without the record's extra words.
    pieces.makeHead<tSimulStreamGenerator>(status, p, function, pieces.reader, pieces.chain, range, in.digits,
                                           1.0 / rate);
  } else if (plan.head == tHeadKind::waveformI16) {
    pieces.makeHead<tWaveformReaderI16>(status, p, pieces.reader, pairDecoder, limit);
  } else {
    pieces.makeHead<tWaveformReaderF32>(status, p, pieces.reader, singleDecoder, limit);
  }
  if (status.isFatal()) return status.code;
  tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_VALUES_PER_POINT, kOptionDontMarkAsSetByUser,
                                         static_cast<ViInt32>(plan.valuesPerPoint), status);
  return status.code;
}

}  // namespace

// Replaces the session's pipeline: the old one is destroyed, the common inputs are read, one
// builder fills the pieces, and the finished head is reset and stored. Callers have to look at the
// status as well as the return value, since a status that is already fatal on entry yields 0 with
// nothing done.
ViStatus buildStreamPipeline(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (engine == nullptr) {
    setCode(status, kMissingObject, kLineNoRecord);
    return status.code;
  }
  tBuildInputs in{};
  in.simulated = engine->getIsSimulated(status) != 0;
  // From here on a failure leaves the session without a pipeline, whereas a null engine returns
  // earlier and leaves the old one in place.
  const ViStatus destroyed = destroyStreamPipeline(vi);
  if (destroyed != 0) return destroyed;
  in.caps = getCapsPtr(vi);
  if (in.caps == nullptr) {
    setCode(status, kMissingObject, kLineNoRecord);
    return status.code;
  }
  in.dataProcessing = in.caps->constantsJ[1];
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_DATA_PROCESSING_TYPE, 0, &in.dataProcessing, status);
  ViInt32 mode = 0;
  ViStatus read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &in.sampleCount);
  // Each read runs only if the one before returned 0, so the first failure is the one reported.
  if (read == 0) read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, &in.triggerCount);
  if (read == 0) read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, &mode);
  if (read == 0) read = qxdmm20_GetMeasurementPeriod(vi, &in.period);
  if (read < 0) return read;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &in.digits, status);
  const int64_t total = int64_t{in.sampleCount} * in.triggerCount;
  // The generator counts its points in 32 bits. 70000 samples by 70000 triggers make 4.9 billion,
  // above 4294967295, and are refused; sessions on a device have no such limit here.
  if (in.simulated && (total < 0 || total > int64_t{UINT32_MAX})) {
    setCode(status, kInvalidValue, kLineTooManyPoints);
    return status.code;
  }

  tPipelinePieces pieces(setCode, kLineAllocation);
  ViStatus built = 0;
  if (mode == kOperationMultimeter) {
    built = buildMultimeter(vi, *engine, in, pieces, status);
  } else if (mode == kOperationWaveform) {
    built = buildWaveform(vi, *engine, in, pieces, status);
  } else {
    setCode(status, kUnsupportedMode, kLineNoDecoder);
    built = status.code;
  }
  // The null test is not redundant: a builder returns early on any non-zero attribute status, so a
  // positive one gets past the first test with no head made.
  if (built < 0 || status.isFatal() || pieces.head == nullptr) return built != 0 ? built : status.code;

  // Reset comes before storing, so a head that cannot be reset never reaches the session.
  pieces.head->reset(status);
  if (status.isFatal()) return status.code;
  const ViStatus stored = qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kPipelineHead,
                                                  kOptionDontMarkAsSetByUser, pieces.head);
  if (stored != 0) return stored;
  // The session holds the head now. Without this line pieces would destroy it on return and leave
  // the session with a dangling pointer.
  pieces.head = nullptr;
  return status.code;
}

}  // namespace nQXDMM220
