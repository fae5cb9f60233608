/*
 * Turns a group of settings into a pipeline plan without touching a session or device. planChain
 * picks the multimeter or waveform planner by operation mode; that planner chooses decoder and
 * head and computes the record layout, and the transfer mode then decides the source. A plan is
 * handed out complete or, on any failure, in its default state, so a caller never sees a
 * half-filled one.
 */
#include "qxdmm20/chainPlan.h"
#include "driverCommon/qxdmmValues.h"

namespace nQXDMM220 {

namespace {

// The type must fit the LC model: open needs the parallel model, short the series one, and both
// works with either. A mismatch, such as open with series, quietly gives no compensation instead
// of an error.
tCableCompensation compensationOf(const tChainSettings& s) noexcept {
  const bool parallel = s.lcModel == s.parallelModel;
  const bool series = s.lcModel == s.seriesModel;
  if (s.compensationType == kCompensationOpen && parallel) return tCableCompensation::openParallel;
  if (s.compensationType == kCompensationShort && series) return tCableCompensation::shortSeries;
  if (s.compensationType == kCompensationBoth && parallel) return tCableCompensation::bothParallel;
  if (s.compensationType == kCompensationBoth && series) return tCableCompensation::bothSeries;
  return tCableCompensation::none;
}

tTemperatureKind temperatureOf(int32_t transducer) noexcept {
  switch (transducer) {
    case kTransducerThermocouple: return tTemperatureKind::thermocouple;
    case kTransducerThermistor: return tTemperatureKind::thermistor;
    case kTransducerTwoWireRTD:
    case kTransducerFourWireRTD:
      return tTemperatureKind::rtd;
    default: return tTemperatureKind::none;
  }
}

tSourceKind sourceOf(uint32_t transferMode) noexcept {
  if (transferMode == kTransferProgrammedIO) return tSourceKind::fifo;
  if (transferMode == kTransferDMA) return tSourceKind::dma;
  return tSourceKind::none;
}

tChainResult planMultimeter(const tChainSettings& s, tChainPlan& plan) noexcept {
  if (s.dataProcessing == s.codes.standard) {
    plan.decoder = tDecoderKind::float32;
    plan.valueWords = 1;
  } else if (s.dataProcessing == s.codes.threeWord) {
    plan.decoder = tDecoderKind::float64;
    plan.valueWords = 2;
  } else {
    return tChainResult::unsupported;
  }
  plan.statusIndex = plan.valueWords;
  plan.wordsPerPoint = plan.valueWords + 1;
  // An LC record carries six more words ahead of the status word. With float32 that makes 1 + 1 +
  // 6 = 8 words with the status at index 7; four averages then give 32 values per point.
  if (s.lcPoint) {
    plan.wordsPerPoint += 6;
    plan.statusIndex += 6;
    plan.compensation = compensationOf(s);
    plan.underRange = s.rangeChecked;
    plan.lcExtractor = true;
    plan.averages = s.lcAverages > 1 ? static_cast<uint32_t>(s.lcAverages) : 1u;
  }
  if (s.function == kFunctionTemperature) plan.temperature = temperatureOf(s.transducer);
  plan.head = s.simulated ? tHeadKind::generator : tHeadKind::measurement;
  plan.valuesPerPoint = int64_t{plan.wordsPerPoint} * plan.averages;
  return tChainResult::ok;
}

tChainResult planWaveform(const tChainSettings& s, tChainPlan& plan) noexcept {
  if (s.waveformPoints < 0) return tChainResult::invalidWaveformPoints;
  const auto p = static_cast<uint64_t>(s.waveformPoints);
  uint64_t statusIndex = 0;
  uint64_t recordWords = 0;
  if (s.dataProcessing == s.codes.standard) {
    plan.decoder = tDecoderKind::float32;
    statusIndex = p;
    recordWords = p + 1;
  } else if (s.dataProcessing == s.codes.packedWaveform) {
    // Gain and offset words, the samples two to a word, the status word.
    plan.decoder = tDecoderKind::int16Pair;
    // An odd sample count rounds up to a whole word. Five samples take 3 words after the gain and
    // offset words, so the status is at index 5 and the record has 6 words.
    statusIndex = (p + 1) / 2 + 2;
    recordWords = (p + 1) / 2 + 3;
  } else {
    return tChainResult::unsupported;
  }
  // P is at most 2^31 - 1, so the record fits in 32 bits.
  plan.valueWords = 1;
  plan.statusIndex = static_cast<uint32_t>(statusIndex);
  plan.wordsPerPoint = static_cast<uint32_t>(recordWords);
  if (s.simulated) {
    plan.head = tHeadKind::generator;
  } else {
    plan.head = plan.decoder == tDecoderKind::float32 ? tHeadKind::waveformF32 : tHeadKind::waveformI16;
  }
  plan.valuesPerPoint = static_cast<int64_t>(recordWords);
  return tChainResult::ok;
}

}  // namespace

tChainResult planChain(const tChainSettings& settings, tChainPlan& plan) noexcept {
  plan = tChainPlan{};
  tChainResult result = tChainResult::unsupported;
  if (settings.operationMode == kOperationMultimeter) {
    result = planMultimeter(settings, plan);
  } else if (settings.operationMode == kOperationWaveform) {
    result = planWaveform(settings, plan);
  }
  if (result == tChainResult::ok) {
    // The source is settled last, so an unsuitable decoder or point count is reported ahead of an
    // unsupported transfer mode.
    plan.source = sourceOf(settings.transferMode);
    if (plan.source == tSourceKind::none) result = tChainResult::unsupported;
  }
  if (result != tChainResult::ok) plan = tChainPlan{};
  return result;
}

}  // namespace nQXDMM220
