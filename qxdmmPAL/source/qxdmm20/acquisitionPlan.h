#pragma once
// What an acquisition asks of the device engine before a commit: effective
// rate, acquisition size, transfer mode, continuous flag and host stream
// buffer size, computed from the session's settings. Every size is computed
// in 64 bits; a size beyond 32 bits is refused.

#include <cstdint>

#include "driverCommon/qxdmmValues.h"
#include "driverCommon/settingLimit.h"

namespace nQXDMM220 {

inline constexpr int32_t kAutomaticSetting = -1;
// The largest host stream buffer of a DMA acquisition, in bytes.
inline constexpr uint64_t kDmaBufferCap = 16777216;

// The largest settings any commit can take, which their range tables hold:
// a buffer of waveform points (4 bytes each and a status word) and LC
// averages of an LC point of 8 words (a multimeter point takes more bytes
// and words; its commit names the limit of its configuration).
inline constexpr uint64_t kLargestV31xBufferSize = (kLargestEngineSize - 4) / 4;
inline constexpr uint64_t kLargestLcAverages = kLargestEngineSize / 8;

// Data-processing codes of the capability record.
struct tDataProcessingCodes {
  int32_t packedWaveform;  // two 16-bit samples per word
  int32_t standard;        // one single per word
  int32_t threeWord;       // one double in two words
};

enum tTransferMode : uint32_t {
  kTransferProgrammedIO = 0,
  kTransferDMA = 2,
};

struct tAcquisitionSettings {
  int32_t bufferSize = kAutomaticSetting;    // B
  int32_t readingRate = kAutomaticSetting;   // R
  int32_t transferMode = kAutomaticSetting;  // M
  int32_t dataProcessing = 1;                // T
  int32_t operationMode = kOperationMultimeter;
  bool lcMode = false;
  int32_t lcAverages = 1;  // n
  int32_t triggerCount = 1;
  int32_t sampleCount = 1;
  double period = 0.0;  // seconds per point
  double waveformRate = 0.0;
  int32_t waveformPoints = 0;
};

struct tAcquisitionPlan {
  double rate = 0.0;
  uint32_t size = 0;
  uint32_t transferMode = kTransferProgrammedIO;
  bool continuous = false;
  uint32_t wordsPerPoint = 0;  // multimeter mode
};

enum class tPlanResult { ok, unsupportedTransferMode, sizeTooLarge };

tPlanResult planAcquisition(const tAcquisitionSettings& settings, const tDataProcessingCodes& codes,
                            tAcquisitionPlan& plan) noexcept;

// The stream buffer in bytes for the transfer mode the engine took (DMA
// buffers are capped at 16 MiB, programmed I/O ones at 0; at least 136
// bytes); 0xFFFFFFFF in operation modes without a buffer.
tPlanResult streamBufferSize(const tAcquisitionSettings& settings, const tDataProcessingCodes& codes,
                             const tAcquisitionPlan& plan, uint32_t engineTransferMode, uint32_t& bytes) noexcept;

// What a commit refused with sizeTooLarge names: the attribute of the
// largest count in a multimeter acquisition's size, or of the LC averages
// when a point alone has too many words / the buffer size, each with the
// largest value the other settings let it take.
tSizeLimit planSizeLimit(const tAcquisitionSettings& settings, const tDataProcessingCodes& codes) noexcept;
tSizeLimit bufferSizeLimit(const tAcquisitionSettings& settings, const tDataProcessingCodes& codes,
                           const tAcquisitionPlan& plan) noexcept;

// Whether DC noise rejection `rejection` (1 and 2 filter) can serve a
// waveform sampled at `rate` samples per second: the filters reach up to
// 200000 samples per second.
bool waveformRateServesRejection(double rate, int32_t rejection) noexcept;

}  // namespace nQXDMM220
