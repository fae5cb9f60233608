// Builds the session's measurement pipeline for the configuration at commit
// time and stores its head. Each object comes from the platform allocator
// with the status code as failure slot; whenever the build ends early, what
// was built is destroyed and nothing is stored.
#include <cmath>

#include "driverCodes.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/acquisitionPlan.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/sessionControl.h"
#include "qxdmmAttributes.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/component.h"
#include "streams/compensationFilters.h"
#include "streams/streamSupport.h"
#include "streams/tFIFOReader.h"
#include "streams/tIsUnderRangeFilter.h"
#include "streams/tLCAveragingReader.h"
#include "streams/tLCExtractor.h"
#include "streams/tMXStreamReader.h"
#include "streams/tMeasurementReader.h"
#include "streams/tSimulStreamGenerator.h"
#include "streams/tStatusExtractor.h"
#include "streams/temperatureFilters.h"
#include "streams/waveformReaders.h"
#include "streams/wordDecoders.h"
#include "tIVIStatusWrapper.h"

namespace nQXDMM220 {

namespace {

constexpr const char* kSourceFile = "source/streams/qxdmm20_BuildStreamPipeline";
constexpr int32_t kLineNoRecord = 60;
constexpr int32_t kLineNoDecoder = 80;
constexpr int32_t kLineTransferMode = 120;
constexpr int32_t kLineAllocation = 140;
constexpr int32_t kLineWaveformPoints = 160;
constexpr int32_t kLineTooManyPoints = 170;

// A simulated or real waveform with a negative number of points.
constexpr int32_t kInvalidWaveformPoints = static_cast<int32_t>(0xBFFA4018);

constexpr ViInt32 kFunctionTemperature = 108;
constexpr ViInt32 kFunctionDeviceTemperature = 1050;

enum tTransducer : ViInt32 {
  kThermocouple = 1,
  kThermistor = 2,
  kRtd3Wire = 3,
  kRtd4Wire = 4,
};

enum tCableCompensationType : ViInt32 {
  kCompensationOpen = 1,
  kCompensationShort = 2,
  kCompensationBoth = 3,
};

// The pieces built so far; whatever is still here when the build ends is
// destroyed. Adopting a piece into the next object hands its ownership over.
struct tPieces {
  iStreamWordReader* reader = nullptr;
  iStreamFilter* chain = nullptr;
  iStreamReader* head = nullptr;

  ~tPieces() {
    delete head;
    delete reader;
    delete chain;
  }
  template <class T, class... Args>
  bool wrapReader(nQXMDBG100::tStatus2& status, Args&&... args) {
    T* next = newWithStatus<T>(status, kSourceFile, kLineAllocation, std::forward<Args>(args)...);
    if (next == nullptr) return false;
    reader = next;
    return true;
  }
  template <class T, class... Args>
  bool wrapFilter(nQXMDBG100::tStatus2& status, Args&&... args) {
    T* next = newWithStatus<T>(status, kSourceFile, kLineAllocation, std::forward<Args>(args)...);
    if (next == nullptr) return false;
    chain = next;
    return true;
  }
  // The head takes the reader and the chain.
  template <class T, class... Args>
  bool makeHead(nQXMDBG100::tStatus2& status, Args&&... args) {
    T* made = newWithStatus<T>(status, kSourceFile, kLineAllocation, std::forward<Args>(args)...);
    if (made == nullptr) return false;
    head = made;
    reader = nullptr;
    chain = nullptr;
    return true;
  }
};

void setCode(nQXMDBG100::tStatus2& status, int32_t code, int32_t line) noexcept {
  status.setCode(code, qxrt::kComponent, kSourceFile, line);
}

// The source of the words: the FIFO by programmed I/O or the DMA stream.
bool makeSource(tPieces& pieces, tQXGEL& engine, uint32_t wordsPerPoint, nQXMDBG100::tStatus2& status) {
  const uint32_t mode = engine.getDataTransferMode(status);
  nQXMRL110::iRuntime* runtime = engine.getRuntime(status);
  if (status.isFatal()) return false;
  if (mode == kTransferProgrammedIO) return pieces.wrapReader<tFIFOReader>(status, wordsPerPoint, runtime);
  if (mode == kTransferDMA) return pieces.wrapReader<tMXStreamReader>(status, wordsPerPoint, runtime);
  setCode(status, kUnsupportedMode, kLineTransferMode);
  return false;
}

// The largest range of the function, for generators on auto range.
ViStatus largestRange(ViSession vi, ViInt32 function, ViReal64& range) noexcept {
  ViAttr rangeAttribute = 0;
  const ViStatus mapped = getRangeAttributeForFunction(vi, "", function, &rangeAttribute);
  if (mapped != 0) return mapped;
  ViReal64 minimum = 0.0;
  ViBoolean hasMin = 0;
  ViBoolean hasMax = 0;
  return Ivi_GetAttrMinMaxViReal64(vi, "", rangeAttribute, &minimum, &range, &hasMin, &hasMax);
}

// The temperature filter of the transducer; an IVI failure of its reads.
ViStatus appendTemperatureFilter(ViSession vi, tPieces& pieces, nQXMDBG100::tStatus2& status) {
  ViInt32 transducer = 0;
  ViStatus read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, &transducer);
  if (read != 0) return read;
  if (transducer == kThermocouple) {
    ViInt32 type = 0;
    ViReal64 junction = 25.0;
    if ((read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TC_TYPE, 0, &type)) != 0) return read;
    if ((read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC, 0, &junction)) != 0) return read;
    pieces.wrapFilter<tThermocoupleFilter>(status, pieces.chain, static_cast<double>(type), junction);
  } else if (transducer == kThermistor) {
    ViReal64 a = 0.0, b = 0.0, c = 0.0;
    if ((read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_THERMISTOR_A, 0, &a)) != 0) return read;
    if ((read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_THERMISTOR_B, 0, &b)) != 0) return read;
    if ((read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_THERMISTOR_C, 0, &c)) != 0) return read;
    pieces.wrapFilter<tThermistorFilter>(status, pieces.chain, a, b, c);
  } else if (transducer == kRtd3Wire || transducer == kRtd4Wire) {
    ViReal64 r0 = 0.0, a = 0.0, b = 0.0, c = 0.0;
    if ((read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_RTD_RES, 0, &r0)) != 0) return read;
    if ((read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_RTD_A, 0, &a)) != 0) return read;
    if ((read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_RTD_B, 0, &b)) != 0) return read;
    if ((read = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_RTD_C, 0, &c)) != 0) return read;
    pieces.wrapFilter<tRTDFilter>(status, pieces.chain, r0, a, b, c);
  }
  return 0;
}

struct tBuildInputs {
  const nQXDMMCAPS000::tDMMCaps* caps;
  bool simulated;
  ViInt32 dataProcessing;
  ViInt32 sampleCount;
  ViInt32 triggerCount;
  ViReal64 period;
  ViReal64 digits;
};

// Multimeter points: decoder, optional cable compensation and range check,
// optional temperature; source, optional averaging, optional LC extraction,
// status extraction; head or generator.
ViStatus buildMultimeter(ViSession vi, tQXGEL& engine, const tBuildInputs& in, tPieces& pieces,
                         nQXMDBG100::tStatus2& status) {
  const nQXDMMCAPS000::tDMMCaps& caps = *in.caps;
  uint32_t valueWords = 1;
  if (in.dataProcessing == caps.constantsJ[1]) {
    pieces.wrapFilter<tFloat32WordFilter>(status);
  } else if (in.dataProcessing == caps.constantsJ[2]) {
    valueWords = 2;
    pieces.wrapFilter<tFloat64WordFilter>(status);
  } else {
    // No decoder for these points: there would be no value to give.
    setCode(status, kUnsupportedMode, kLineNoDecoder);
  }
  if (status.isFatal()) return status.code;
  uint32_t statusIndex = valueWords;
  uint32_t wordsPerPoint = valueWords + 1;

  ViInt32 function = 0;
  const ViStatus read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &function);
  if (read != 0) return read;
  ViInt32 command = 0;
  getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_FUNCTION, &command, nullptr, status);
  int32_t functionCommand = command;
  int32_t rangeCommand = 0;
  int32_t biasCommand = 0;
  if (static_cast<uint32_t>(command) >= caps.deviceInfo->firstCalConfigId) {
    caps.getCalConfigSettings(static_cast<uint32_t>(command), &functionCommand, &rangeCommand, &biasCommand);
  }

  ViInt32 averages = 1;
  const bool lcPoint = caps.usesCableCompensation(static_cast<uint32_t>(functionCommand), 0, 0) != 0;
  if (lcPoint) {
    ViInt32 model = 0;
    ViInt32 compensation = 0;
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_LC_CALCULATION_MODEL, 0, &model, status);
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_CABLE_COMP_TYPE, 0, &compensation, status);
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 0, &averages, status);
    wordsPerPoint += 6;
    statusIndex += 6;
    if (static_cast<uint32_t>(command) < caps.deviceInfo->firstCalConfigId) {
      ViInt32 range = 0;
      ViInt32 bias = 0;
      getViReal64AttrCmdValue(vi, "", QXDMM_ATTR_RANGE, &range, nullptr, status);
      getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_DC_BIAS, &bias, nullptr, status);
      rangeCommand = range;
      biasCommand = bias;
    }
    if (model == -1) {
      model = caps.getDefaultLCModel(static_cast<uint32_t>(functionCommand), static_cast<uint32_t>(rangeCommand),
                                     static_cast<uint32_t>(biasCommand));
    } else {
      getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_LC_CALCULATION_MODEL, &model, nullptr, status);
    }
    const bool parallel = model == caps.constantsD[1];
    const bool series = model == caps.constantsD[2];
    if (status.isFatal()) return status.code;
    if (compensation == kCompensationOpen && parallel) {
      pieces.wrapFilter<tOpenCompFilter>(status, vi, pieces.chain, function, valueWords, status);
    } else if (compensation == kCompensationShort && series) {
      pieces.wrapFilter<tShortCompFilter>(status, vi, pieces.chain, function, valueWords, status);
    } else if (compensation == kCompensationBoth && parallel) {
      pieces.wrapFilter<tBothParallelCompFilter>(status, vi, pieces.chain, function, valueWords, status);
    } else if (compensation == kCompensationBoth && series) {
      pieces.wrapFilter<tBothSeriesCompFilter>(status, vi, pieces.chain, function, valueWords, status);
    }
    using nQXDMMCAPS000::modePosition::kModeCapacitance;
    using nQXDMMCAPS000::modePosition::kModeInductance;
    if (functionCommand == caps.modeConstants[kModeCapacitance] ||
        functionCommand == caps.modeConstants[kModeInductance]) {
      pieces.wrapFilter<tIsUnderRangeFilter>(status, vi, pieces.chain, in.caps, &engine, statusIndex, status);
    }
    if (status.isFatal()) return status.code;
  }
  if (function == kFunctionTemperature) {
    const ViStatus temperature = appendTemperatureFilter(vi, pieces, status);
    if (temperature != 0) return temperature;
    if (status.isFatal()) return status.code;
  }

  if (!makeSource(pieces, engine, wordsPerPoint, status)) return status.code;
  if (averages > 1 &&
      !pieces.wrapReader<tLCAveragingReader>(status, wordsPerPoint, statusIndex, static_cast<uint32_t>(averages),
                                             pieces.reader, vi, status)) {
    return status.code;
  }
  if (status.isFatal()) return status.code;
  if (lcPoint && !pieces.wrapReader<tLCExtractor>(status, wordsPerPoint, valueWords, pieces.reader, vi)) {
    return status.code;
  }
  if (!pieces.wrapReader<tStatusExtractor>(status, wordsPerPoint, statusIndex, pieces.reader, vi, in.caps, &engine)) {
    return status.code;
  }

  if (!in.simulated) {
    pieces.makeHead<tMeasurementReader>(status, wordsPerPoint, pieces.reader, pieces.chain);
  } else {
    ViReal64 range = 0.0;
    ViStatus ranged = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range);
    if (ranged == 0 && !(range > 0.0) && function != kFunctionDeviceTemperature) ranged = largestRange(vi, function, range);
    if (ranged != 0) return ranged;
    // The generator ends with the acquisition: every trigger's samples.
    const int64_t total = int64_t{in.sampleCount} * in.triggerCount;
    pieces.makeHead<tSimulStreamGenerator>(status, static_cast<uint32_t>(total), function, pieces.reader,
                                           pieces.chain, range, in.digits, in.period);
  }
  if (status.isFatal()) return status.code;
  const int64_t values = int64_t{wordsPerPoint} * averages;
  tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_VALUES_PER_POINT, kInternalWrite,
                                         static_cast<ViInt32>(values), status);
  return status.code;
}

// Waveforms: one record of P samples and the status word; the waveform
// reader owns its decoder.
ViStatus buildWaveform(ViSession vi, tQXGEL& engine, const tBuildInputs& in, tPieces& pieces,
                       nQXMDBG100::tStatus2& status) {
  const nQXDMMCAPS000::tDMMCaps& caps = *in.caps;
  ViInt32 points = 0;
  const ViStatus read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_WAVEFORM_POINTS, 0, &points);
  if (read != 0) return read;
  ViReal64 range = 0.0;
  ViBoolean check = 0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range, status);
  tIVIStatusWrapper::getAttributeViBoolean(vi, "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, 0, &check, status);
  if (points < 0) {
    setCode(status, kInvalidWaveformPoints, kLineWaveformPoints);
    return status.code;
  }
  const double limit = check != 0 ? 1.05 * range : 0.0;
  const auto p = static_cast<uint32_t>(points);
  const bool packed = in.dataProcessing == caps.constantsJ[0];
  const bool singles = in.dataProcessing == caps.constantsJ[1];
  if (!packed && !singles) {
    setCode(status, kUnsupportedMode, kLineNoDecoder);
    return status.code;
  }
  // Packed records: gain and offset, the samples two to a word, the status.
  const uint32_t statusIndex = packed ? (p + 1) / 2 + 2 : p;
  const uint32_t recordWords = packed ? (p + 1) / 2 + 3 : p + 1;
  tFloat32WordFilter* singleDecoder = nullptr;
  tInt16PairFilter* pairDecoder = nullptr;
  if (packed) {
    pairDecoder = newWithStatus<tInt16PairFilter>(status, kSourceFile, kLineAllocation);
    pieces.chain = pairDecoder;
  } else {
    singleDecoder = newWithStatus<tFloat32WordFilter>(status, kSourceFile, kLineAllocation);
    pieces.chain = singleDecoder;
  }
  if (status.isFatal()) return status.code;
  if (!makeSource(pieces, engine, recordWords, status)) return status.code;
  if (!pieces.wrapReader<tStatusExtractor>(status, recordWords, statusIndex, pieces.reader, vi, in.caps, &engine)) {
    return status.code;
  }
  if (in.simulated) {
    ViInt32 function = 0;
    ViReal64 rate = 0.0;
    ViStatus r = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &function);
    if (r == 0) r = Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, &rate);
    if (r != 0) return r;
    pieces.makeHead<tSimulStreamGenerator>(status, p, function, pieces.reader, pieces.chain, range, in.digits,
                                           1.0 / rate);
  } else if (packed) {
    pieces.makeHead<tWaveformReaderI16>(status, p, pieces.reader, pairDecoder, limit);
  } else {
    pieces.makeHead<tWaveformReaderF32>(status, p, pieces.reader, singleDecoder, limit);
  }
  if (status.isFatal()) return status.code;
  tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_VALUES_PER_POINT, kInternalWrite,
                                         static_cast<ViInt32>(recordWords), status);
  return status.code;
}

}  // namespace

ViStatus qxdmm20_BuildStreamPipeline(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (engine == nullptr) {
    setCode(status, kMissingObject, kLineNoRecord);
    return status.code;
  }
  tBuildInputs in{};
  in.simulated = engine->getIsSimulated(status) != 0;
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
  if (read == 0) read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, &in.triggerCount);
  if (read == 0) read = Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, &mode);
  if (read == 0) read = qxdmm20_GetMeasurementPeriod(vi, &in.period);
  if (read < 0) return read;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &in.digits, status);
  const int64_t total = int64_t{in.sampleCount} * in.triggerCount;
  if (in.simulated && (total < 0 || total > int64_t{UINT32_MAX})) {
    setCode(status, kInvalidValue, kLineTooManyPoints);
    return status.code;
  }

  tPieces pieces;
  ViStatus built = 0;
  if (mode == kOperationMultimeter) {
    built = buildMultimeter(vi, *engine, in, pieces, status);
  } else if (mode == kOperationWaveform) {
    built = buildWaveform(vi, *engine, in, pieces, status);
  } else {
    setCode(status, kUnsupportedMode, kLineNoDecoder);
    built = status.code;
  }
  if (built < 0 || status.isFatal() || pieces.head == nullptr) return built != 0 ? built : status.code;

  pieces.head->reset(status);
  if (status.isFatal()) return status.code;
  const ViStatus stored =
      Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, kInternalWrite, pieces.head);
  if (stored != 0) return stored;
  pieces.head = nullptr;
  return status.code;
}

}  // namespace nQXDMM220
