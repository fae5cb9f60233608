#pragma once
// The shape of the measurement pipeline a configuration gets, worked out
// from the settings alone: which decoder, filters, readers and head the
// builder makes, and the point shape they share. The builder reads the
// settings, asks for the plan and makes exactly these objects.

#include <cstdint>

#include "driverCommon/qxdmmValues.h"
#include "qxdmm20/acquisitionPlan.h"
#include "streams/lcMath.h"

namespace nQXDMM220 {

enum class tDecoderKind : uint8_t { none, float32, float64, int16Pair };
enum class tTemperatureKind : uint8_t { none, thermocouple, thermistor, rtd };
enum class tSourceKind : uint8_t { none, fifo, dma };
enum class tHeadKind : uint8_t { none, measurement, generator, waveformF32, waveformI16 };

// Cable-compensation types of the session.
enum tCableCompensationType : int32_t {
  kCompensationNone = 0,
  kCompensationOpen = 1,
  kCompensationShort = 2,
  kCompensationBoth = 3,
};

struct tChainSettings {
  int32_t operationMode = kOperationMultimeter;
  int32_t dataProcessing = 1;
  tDataProcessingCodes codes{0, 1, 2};
  uint32_t transferMode = kTransferProgrammedIO;
  bool simulated = false;
  // Multimeter points.
  int32_t function = 1;
  bool lcPoint = false;            // the record's LC test of the function command
  bool rangeChecked = false;       // function command is the capacitance or inductance one
  int32_t compensationType = kCompensationNone;
  int32_t lcModel = 0;             // the model's command value
  int32_t parallelModel = 1;       // the record's model codes
  int32_t seriesModel = 2;
  int32_t lcAverages = 1;
  int32_t transducer = 0;
  // Waveforms.
  int32_t waveformPoints = 0;
};

struct tChainPlan {
  tDecoderKind decoder = tDecoderKind::none;
  tCableCompensation compensation = tCableCompensation::none;
  bool underRange = false;
  tTemperatureKind temperature = tTemperatureKind::none;
  tSourceKind source = tSourceKind::none;
  uint32_t averages = 1;  // an averaging reader when above 1
  bool lcExtractor = false;
  tHeadKind head = tHeadKind::none;
  uint32_t valueWords = 0;
  uint32_t statusIndex = 0;
  uint32_t wordsPerPoint = 0;  // a waveform's record words
  int64_t valuesPerPoint = 0;  // what QXDMM_ATTR_VALUES_PER_POINT reports
};

enum class tChainResult : uint8_t {
  ok,
  // No decoder for the data-processing type in the operation mode, another
  // operation mode, or a transfer mode without a source: nothing is built.
  unsupported,
  // A negative number of waveform points.
  invalidWaveformPoints,
};

tChainResult planChain(const tChainSettings& settings, tChainPlan& plan) noexcept;

}  // namespace nQXDMM220
