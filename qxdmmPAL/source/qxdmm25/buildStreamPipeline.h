#pragma once
// The V22A measurement pipeline: one raw 32-bit code per sample, read from
// the FIFO or the DMA stream by the head tMeasurementReader, which keeps the
// value of the last of every M samples. The filter chain stops after the
// stage of the session's scaling level (QXDMM_ATTR_V22A_SCALING_TYPE):
//
//   0 or less  the raw code as an unsigned number
//   1          the normalised reading
//   2          + linearization (gain 1, offset 0)
//   3          + the calibration gain and offset: RMS for AC, against the
//              reference resistance for resistance, else on the linearization
//   4          + averaging, when a value spans more than one sample
//   5 or more  + the over-range stage (not on auto range, not for the device
//              temperature) and, for temperature, the conversion
//
// planV22AChain works the shape out from the settings alone; the builder
// reads the settings and the EEPROM constants and makes exactly the plan's
// objects.

#include <cstddef>
#include <cstdint>

#include "driverCommon/qxdmmValues.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "streams/tOverRangeFilter.h"

namespace nQXDMM220 {

class tQXGEL;

// Builds the pipeline of the session's configuration and stores its head in
// QXDMM_ATTR_DATA_TRANSFER_STREAM, replacing (and destroying) the one there.
// Nothing with an error status on entry (0). A failing plain attribute
// access returns its IVI code; everything else goes into the status, whose
// code is returned. Whenever the build ends early, what it built is
// destroyed, nothing is stored and the EEPROM reservation is given back.
ViStatus qxdmm25_BuildStreamPipeline(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status);

// ---- the plan

enum class tV22AStage : uint8_t {
  rawCode,
  linearization,
  rmsScale,
  resistanceScale,
  averaging,
  overRange,
  thermocouple,
  thermistor,
  rtd,
};
enum class tV22ASource : uint8_t { none, fifo, dma };
enum class tV22AHead : uint8_t { measurement, generator };

// The transfer modes a source exists for.
enum tV22ATransferMode : uint32_t { kV22ATransferFIFO = 0, kV22ATransferDMA = 2 };

// A scaling level from which the chain is complete.
inline constexpr int32_t kFullScaling = 5;

struct tV22AChainSettings {
  int32_t level = kFullScaling;
  int32_t function = kFunctionDCVolts;
  int32_t transducer = 0;  // temperature only
  uint32_t samplesPerReading = 1;  // S, used from level 4 on
  uint32_t averages = 1;
  double range = 10.0;
  bool onTopRange = false;  // the range is at least the function's largest
  double currentSource = 0.0;
  double diodeThreshold = 3.5;
  uint32_t transferMode = kV22ATransferFIFO;
  bool simulated = false;
};

struct tV22AChainPlan {
  static constexpr size_t kMaxStages = 6;
  // Innermost first.
  tV22AStage stages[kMaxStages] = {};
  uint32_t stageCount = 0;
  int32_t rawMode = 0;  // tV22ARawCodeFilter::tMode
  // The gain and offset go to the linearization (level 3 and up, neither AC
  // nor resistance).
  bool scaledLinearization = false;
  tOverRangeLimits limits{};  // with the over-range stage
  tV22ASource source = tV22ASource::none;
  tV22AHead head = tV22AHead::measurement;
  uint32_t samplesPerReading = 1;  // L of the averaging
  uint32_t averages = 1;          // B of the averaging
  uint32_t valuesPerPoint = 1;    // M = S x averages (S counted from level 4 on)
};

enum class tV22AChainResult : uint8_t {
  ok,
  // A real device's transfer mode without a source.
  unsupportedTransferMode,
  // M beyond what QXDMM_ATTR_VALUES_PER_POINT holds.
  tooManySamples,
};

// A simulated session gets the generator and no filters or source.
tV22AChainResult planV22AChain(const tV22AChainSettings& settings, tV22AChainPlan& plan) noexcept;

// The averaging window: triangular for DC noise rejection 1, flat for 0,
// otherwise what the record decides (`recordTriangular`).
bool v22aTriangularWindow(int32_t dcNoiseRejection, bool recordTriangular) noexcept;

}  // namespace nQXDMM220
