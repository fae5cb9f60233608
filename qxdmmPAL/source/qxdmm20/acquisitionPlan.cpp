#include "qxdmm20/acquisitionPlan.h"

#include <cmath>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmValues.h"

namespace nQXDMM220 {

namespace {

constexpr uint64_t kSmallestBuffer = 136;
constexpr uint32_t kNoBuffer = 0xFFFFFFFF;

bool fits(int64_t v) noexcept { return v >= 0 && v <= int64_t{UINT32_MAX}; }

// The words of a multimeter point's values (a double takes two) and the
// words a point takes beside them: the status word, or the six LC values
// and the status word.
int64_t valueWords(const tAcquisitionSettings& s, const tDataProcessingCodes& codes) noexcept {
  return s.dataProcessing == codes.threeWord ? 2 : 1;
}
int64_t wordsBesideValues(const tAcquisitionSettings& s) noexcept { return s.lcMode ? 7 : 1; }
bool averagedLc(const tAcquisitionSettings& s) noexcept { return s.lcMode && s.lcAverages >= 2; }

// Words of one packed waveform record: two header words, the samples two to
// a word, the status word.
int64_t packedRecordWords(int64_t points) noexcept { return points / 2 + points % 2 + 3; }

int64_t boundedBuffer(int64_t bytes, uint64_t cap) noexcept {
  if (bytes <= static_cast<int64_t>(kSmallestBuffer) - 1) return kSmallestBuffer;
  return static_cast<uint64_t>(bytes) < cap ? bytes : static_cast<int64_t>(cap);
}

}  // namespace

tPlanResult planAcquisition(const tAcquisitionSettings& s, const tDataProcessingCodes& codes,
                            tAcquisitionPlan& plan) noexcept {
  plan = tAcquisitionPlan{};
  int64_t size = 0;
  if (s.operationMode == kOperationMultimeter) {
    // The six LC values follow the value words, as the pipeline reads them,
    // as often as they are averaged.
    int64_t w = valueWords(s, codes) + wordsBesideValues(s);
    if (averagedLc(s)) w *= s.lcAverages;
    if (!fits(w)) return tPlanResult::sizeTooLarge;
    plan.wordsPerPoint = static_cast<uint32_t>(w);
    if (s.readingRate != kAutomaticSetting) {
      plan.rate = s.readingRate;
    } else {
      const double rate = std::trunc(1.0 / s.period + 1.0);
      plan.rate = std::isfinite(rate) ? rate : 0.0;
    }
    // At most 2^31 x 2^31 x 2^34: no overflow in 64 bits before the check.
    const int64_t points = int64_t{s.sampleCount} * s.triggerCount;
    if (points < 0 || (points != 0 && w > INT64_MAX / points)) return tPlanResult::sizeTooLarge;
    size = points * w;
  } else if (s.operationMode == kOperationWaveform) {
    const double rate = std::trunc(s.waveformRate);
    plan.rate = std::isfinite(rate) ? rate : 0.0;
    const int64_t n = s.waveformPoints;
    size = s.dataProcessing == codes.packedWaveform ? packedRecordWords(n) : n + 1;
  }
  if (!fits(size)) return tPlanResult::sizeTooLarge;
  plan.size = static_cast<uint32_t>(size);

  if (s.transferMode == 0) {
    plan.transferMode = kTransferProgrammedIO;
  } else if (s.transferMode == 2 || s.transferMode == kAutomaticSetting) {
    plan.transferMode = kTransferDMA;
  } else {
    return tPlanResult::unsupportedTransferMode;
  }
  plan.continuous = s.operationMode == kOperationMultimeter && (s.triggerCount == 0 || s.sampleCount == 0);
  return tPlanResult::ok;
}

tPlanResult streamBufferSize(const tAcquisitionSettings& s, const tDataProcessingCodes& codes,
                             const tAcquisitionPlan& plan, uint32_t engineTransferMode, uint32_t& bytes) noexcept {
  const uint64_t cap = engineTransferMode == kTransferDMA ? kDmaBufferCap : 0;
  const bool packed = s.dataProcessing == codes.packedWaveform;
  const int64_t n = s.waveformPoints;
  int64_t size = kNoBuffer;
  if (s.bufferSize == kAutomaticSetting) {
    if (s.operationMode == kOperationMultimeter) {
      size = plan.continuous ? static_cast<int64_t>(cap)
                             : boundedBuffer(static_cast<int64_t>(plan.size) * 4, cap);
    } else if (s.operationMode == kOperationWaveform) {
      size = boundedBuffer((packed ? packedRecordWords(n) : n + 1) * 4, cap);
    }
  } else {
    const int64_t b = s.bufferSize;
    if (s.operationMode == kOperationMultimeter) {
      // Up to 2^32 words a point: a buffer too large is refused before its
      // bytes could leave 64 bits.
      const int64_t perPoint = int64_t{4} * plan.wordsPerPoint;
      if (b < 0 || (perPoint != 0 && b > int64_t{UINT32_MAX} / perPoint)) return tPlanResult::sizeTooLarge;
      size = b * perPoint;
      if (s.dataProcessing == codes.threeWord) size = size * 3 / 2;
    } else if (s.operationMode == kOperationWaveform) {
      size = packed ? packedRecordWords(b) * 4 : b * 4 + 4;
    }
  }
  if (!fits(size)) return tPlanResult::sizeTooLarge;
  bytes = static_cast<uint32_t>(size);
  return tPlanResult::ok;
}

tSizeLimit planSizeLimit(const tAcquisitionSettings& s, const tDataProcessingCodes& codes) noexcept {
  const uint64_t perPoint = static_cast<uint64_t>(valueWords(s, codes) + wordsBesideValues(s));
  const tSizeFactor averages{QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, static_cast<uint64_t>(s.lcAverages)};
  // A point alone with more words than a size holds.
  if (averagedLc(s)) {
    const tSizeLimit alone = sizeLimit(perPoint, {&averages, 1});
    if (alone.largest < averages.value) return alone;
  }
  const tSizeFactor factors[] = {{QXDMM_ATTR_SAMPLE_COUNT, static_cast<uint64_t>(s.sampleCount)},
                                 {QXDMM_ATTR_TRIGGER_COUNT, static_cast<uint64_t>(s.triggerCount)}, averages};
  return sizeLimit(perPoint, std::span<const tSizeFactor>(factors, averagedLc(s) ? 3 : 2));
}

tSizeLimit bufferSizeLimit(const tAcquisitionSettings& s, const tDataProcessingCodes& codes,
                           const tAcquisitionPlan& plan) noexcept {
  const tSizeFactor buffer{QXDMM_ATTR_BUFFER_SIZE, static_cast<uint64_t>(s.bufferSize)};
  if (s.operationMode == kOperationWaveform) {
    // A record of the points and its status word; a packed one of two
    // points a word and three words beside.
    const uint64_t largest = s.dataProcessing == codes.packedWaveform ? 2 * (kLargestEngineSize / 4 - 3)
                                                                      : kLargestV31xBufferSize;
    return {buffer.attribute, buffer.value, largest};
  }
  // 4 bytes a word, and half as much again for doubles.
  const uint64_t perPoint = uint64_t{4} * plan.wordsPerPoint;
  return sizeLimit(s.dataProcessing == codes.threeWord ? perPoint * 3 / 2 : perPoint, {&buffer, 1});
}

bool waveformRateServesRejection(double rate, int32_t rejection) noexcept {
  constexpr double kRejectionRateLimit = 200000.0;
  return (rejection != 1 && rejection != 2) || !(rate > kRejectionRateLimit);
}

}  // namespace nQXDMM220
