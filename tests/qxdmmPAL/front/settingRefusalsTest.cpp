// Settings, alone and together, on simulated sessions of every model through
// the plug-in: a value no read can use is refused where it is set, and a
// combination the read cannot take is refused by the read, whose error
// information names the attribute, its value and its limit (or the setting
// it conflicts with). A setting the model lacks is refused as unsupported.
// A refusal where it is set leaves the session as it was; after either kind
// of refusal, the session reads once the setting is undone.
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "realFamily.h"
#include "sessionSnapshot.h"

namespace fronttest {
namespace {

using nQXDMM220::kFunctionDCVolts;
using nQXDMM220::kFunctionTemperature;
using nQXDMM220::kTransducerFourWireRTD;
using nQXDMM220::kTransducerThermocouple;

constexpr ViStatus kSettingNotWritable = static_cast<ViStatus>(0xBFFA000D);
constexpr ViStatus kAttributeNotSupported = static_cast<ViStatus>(0xBFFA000C);
constexpr ViStatus kNoAbsoluteResolution = static_cast<ViStatus>(0xBFFA4024);
constexpr ViStatus kAveragingNotAllowed = QXDMM_ERROR_AVERAGING_NOT_ALLOWED;
constexpr ViStatus kTooManyADCSamples = QXDMM_ERROR_TOO_MANY_ADC_SAMPLES;
constexpr ViStatus kAveragingNeedsAutoZero = QXDMM_ERROR_AVERAGING_NEEDS_AUTO_ZERO;

ViStatus readOnce(ViSession vi) {
  ViReal64 reading = 0.0;
  return qxdmmPAL_Read(vi, -1, &reading);
}

// One setting or a combination: `set` makes it on a session that measures DC
// volts on the 10 V range, after `prepare`. Refused where it is set: `set`
// returns `setCode` and the error information reads `setNames`, and the
// session is as it was. Taken where it is set (`setCode` 0): `read` returns
// `readCode` with `readNames`. Then `undo` puts back what `prepare` and `set`
// changed, and the session reads.
struct tSettingRow {
  const char* what;
  unsigned models = kAllModels;
  std::function<ViStatus(ViSession)> prepare = nullptr;
  std::function<ViStatus(ViSession)> set;
  ViStatus setCode = VI_SUCCESS;
  std::string setNames = {};
  std::function<ViStatus(ViSession)> read = readOnce;
  ViStatus readCode = VI_SUCCESS;
  std::string readNames = {};
  std::function<ViStatus(ViSession)> undo = nullptr;
};

ViStatus setInt32(ViSession vi, ViAttr attribute, ViInt32 value) {
  return qxdmmPAL_SetAttributeViInt32(vi, "", attribute, value);
}

// The state a caller could write before: every value, those of the four
// states among them, is refused by set and check alike.
void addSessionStates(std::vector<tSettingRow>& rows) {
  for (ViInt32 state : {-1, 4, 5, 6, 100, INT_MIN + 1, 0x7FFFFFFE, 0, 1, 2, 3}) {
    rows.push_back({.what = "QXDMM_ATTR_SESSION_STATE set",
                    .set = [state](ViSession vi) { return setInt32(vi, QXDMM_ATTR_SESSION_STATE, state); },
                    .setCode = kSettingNotWritable,
                    .setNames = "QXDMM_ATTR_SESSION_STATE"});
    rows.push_back({.what = "QXDMM_ATTR_SESSION_STATE check",
                    .set =
                        [state](ViSession vi) {
                          return qxdmmPAL_CheckAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, state);
                        },
                    .setCode = kSettingNotWritable,
                    .setNames = "QXDMM_ATTR_SESSION_STATE"});
  }
}

ViStatus measureDCVolts(ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, kFunctionDCVolts, 10.0, 5.5); }

ViStatus measureTemperature(ViSession vi) {
  return qxdmmPAL_ConfigureMeasurement(vi, kFunctionTemperature, 0.0, 5.5);
}

// The read's refusal of a setting: the attribute, its value, its limit and
// the setting it conflicts with, as the error information gives them.
std::string named(const std::string& attribute, const std::string& value, const std::string& limit,
                  const std::string& conflicting = "") {
  std::string text = "Attribute Name: " + attribute + "\nInvalid Value: " + value;
  if (!limit.empty()) text += "\n" + limit;
  if (!conflicting.empty()) text += "\nConflicting Property: " + conflicting;
  return text;
}

// Temperature: a range below 0 (automatic ranging among them) is refused
// where it is set, whichever export sets it; one beyond the transducer's
// ranges is refused by the read, which names it, the largest range and the
// transducer.
void addTemperatureRanges(std::vector<tSettingRow>& rows) {
  for (double range : {-1.0, -2.0, -3.0, -4.9e-324}) {
    rows.push_back({.what = "ConfigureMeasurement(temperature, range < 0)",
                    .set = [range](ViSession vi) {
                      return qxdmmPAL_ConfigureMeasurement(vi, kFunctionTemperature, range, 5.5);
                    },
                    .setCode = kInvalidValue,
                    .setNames = "Range",
                    .undo = measureDCVolts});
  }
  rows.push_back({.what = "ConfigureMeasurementDigits(temperature, -1)",
                  .set = [](ViSession vi) {
                    return qxdmmPAL_ConfigureMeasurementDigits(vi, kFunctionTemperature, -1.0, 5.5);
                  },
                  .setCode = kInvalidValue,
                  .setNames = "Range",
                  .undo = measureDCVolts});
  rows.push_back({.what = "ConfigureMeasurementAbsolute(temperature, -1): no resolution is dropped",
                  .set = [](ViSession vi) {
                    return qxdmmPAL_ConfigureMeasurementAbsolute(vi, kFunctionTemperature, -1.0, 0.01);
                  },
                  .setCode = kInvalidValue,
                  .setNames = "Range",
                  .undo = measureDCVolts});
  rows.push_back({.what = "ConfigureMeasurementAbsolute(temperature, 0): no absolute resolution",
                  .set = [](ViSession vi) {
                    return qxdmmPAL_ConfigureMeasurementAbsolute(vi, kFunctionTemperature, 0.0, 0.01);
                  },
                  .setCode = kNoAbsoluteResolution,
                  .setNames = "Resolution in Absolute Units (resolutionAbsolute)",
                  .undo = measureDCVolts});
  rows.push_back({.what = "QXDMM_ATTR_RANGE -1 under temperature, set",
                  .prepare = measureTemperature,
                  .set = [](ViSession vi) { return qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, -1.0); },
                  .setCode = kInvalidValue,
                  .setNames = "QXDMM_ATTR_RANGE",
                  .undo = measureDCVolts});
  rows.push_back({.what = "QXDMM_ATTR_RANGE -1 under temperature, check",
                  .prepare = measureTemperature,
                  .set = [](ViSession vi) { return qxdmmPAL_CheckAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, -1.0); },
                  .setCode = kInvalidValue,
                  .setNames = "QXDMM_ATTR_RANGE",
                  .undo = measureDCVolts});
  // A thermocouple measures on the DC volts ranges: up to 1000 V on the V31B,
  // 300 V on the others. A range a 4-wire RTD takes is beyond them.
  for (const auto& [models, largest] :
       {std::pair{unsigned{kV31A | kV31C | kV22A}, "300"}, std::pair{unsigned{kV31B}, "1000"}}) {
    rows.push_back({.what = "temperature range beyond the thermocouple's ranges",
                    .models = models,
                    .set = [](ViSession vi) {
                      return qxdmmPAL_ConfigureMeasurement(vi, kFunctionTemperature, 1e9, 5.5);
                    },
                    .readCode = kInvalidValue,
                    .readNames = named("QXDMM_ATTR_RANGE", "1000000000", std::string("Maximum Value: ") + largest,
                                       "QXDMM_ATTR_TEMP_TRANSDUCER_TYPE = 1"),
                    .undo = measureDCVolts});
    rows.push_back({.what = "a 4-wire RTD's range, then a thermocouple",
                    .models = models,
                    .prepare = [](ViSession vi) { return qxdmmPAL_ConfigureTransducerType(vi, kTransducerFourWireRTD); },
                    .set =
                        [](ViSession vi) {
                          const ViStatus set = qxdmmPAL_ConfigureMeasurement(vi, kFunctionTemperature, 1e4, 5.5);
                          return set < 0 ? set : qxdmmPAL_ConfigureTransducerType(vi, kTransducerThermocouple);
                        },
                    .readCode = kInvalidValue,
                    .readNames = named("QXDMM_ATTR_RANGE", "10000", std::string("Maximum Value: ") + largest,
                                       "QXDMM_ATTR_TEMP_TRANSDUCER_TYPE = 1"),
                    .undo = measureDCVolts});
  }
}

// The V31B averages the caller's count with an aperture of its own; the
// others take the automatic one (-1) as well.
constexpr double kV31bAperture = 0.001;

ViStatus setAperture(ViSession vi, double aperture) {
  return qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, aperture);
}

// Averages back at automatic, auto zero and the aperture too.
ViStatus undoAverages(ViSession vi) {
  ViStatus status = setInt32(vi, QXDMM_ATTR_NUMBER_OF_AVERAGES, -1);
  if (status >= 0) status = setInt32(vi, QXDMM_ATTR_AUTO_ZERO, -1);
  if (status >= 0) status = qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, -1.0);
  return status < 0 ? status : measureDCVolts(vi);
}

// Averaging: a count whose reading lasts longer than any read waits, a count
// above 1 where auto zero is not on or the function does not average. The
// read names the count, its largest value and what limits it.
void addAverages(std::vector<tSettingRow>& rows) {
  const auto averagesWith = [](ViAttr other, ViInt32 value, ViInt32 averages) {
    return [=](ViSession vi) {
      const ViStatus set = setInt32(vi, other, value);
      return set < 0 ? set : setInt32(vi, QXDMM_ATTR_NUMBER_OF_AVERAGES, averages);
    };
  };
  // With the automatic aperture an average takes about 2.28 ms on the V31A
  // and the V31C; the V31B averages only with an aperture of its own.
  const struct {
    unsigned models;
    double aperture;
    const char* largest;
  } longest[] = {{kV31A | kV31C, -1.0, "37821020"}, {kV31B, kV31bAperture, "20250002"}};
  for (const auto& [models, aperture, largest] : longest) {
    rows.push_back({.what = "the most averages with auto zero on: no read lasts so long",
                    .models = models,
                    .prepare = [aperture](ViSession vi) { return setAperture(vi, aperture); },
                    .set = averagesWith(QXDMM_ATTR_AUTO_ZERO, 1, 0x7FFFFFFE),
                    .readCode = kInvalidValue,
                    .readNames = named("QXDMM_ATTR_NUMBER_OF_AVERAGES", "2147483646",
                                       std::string("Maximum Value: ") + largest),
                    .undo = undoAverages});
  }
  // Three conversions an average at the automatic aperture of 1/300 s, at
  // most 0xFFFE a reading.
  rows.push_back({.what = "the most averages: more samples than a reading takes",
                  .models = kV22A,
                  .set = averagesWith(QXDMM_ATTR_AUTO_ZERO, 1, 0x7FFFFFFE),
                  .readCode = kTooManyADCSamples,
                  .readNames = named("QXDMM_ATTR_NUMBER_OF_AVERAGES", "2147483646", "Maximum Value: 21844",
                                     "QXDMM_ATTR_APERTURE_TIME = 0.003333333333333333"),
                  .undo = undoAverages});
  for (ViInt32 zero : {-1, 0}) {
    rows.push_back({.what = "two averages, auto zero not on",
                    .models = kV31A | kV31C,
                    .set = averagesWith(QXDMM_ATTR_AUTO_ZERO, zero, 2),
                    .readCode = kAveragingNeedsAutoZero,
                    .readNames = named("QXDMM_ATTR_NUMBER_OF_AVERAGES", "2", "Maximum Value: 1",
                                       "QXDMM_ATTR_AUTO_ZERO = " + std::to_string(zero)),
                    .undo = undoAverages});
  }
  rows.push_back({.what = "two averages, auto zero on, taken",
                  .models = kAllModels,
                  .set = averagesWith(QXDMM_ATTR_AUTO_ZERO, 1, 2),
                  .undo = undoAverages});
  rows.push_back({.what = "two averages of AC volts",
                  .models = kV31A | kV31C,
                  .prepare = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, nQXDMM220::kFunctionACVolts, 10.0, 5.5); },
                  .set = averagesWith(QXDMM_ATTR_AUTO_ZERO, 1, 2),
                  .readCode = kAveragingNotAllowed,
                  .readNames = named("QXDMM_ATTR_NUMBER_OF_AVERAGES", "2", "Maximum Value: 1", "QXDMM_ATTR_FUNCTION = 2"),
                  .undo = undoAverages});
}

ViStatus readWaveform(ViSession vi) {
  ViReal64 points[4] = {};
  ViInt32 actual = 0;
  return qxdmmPAL_ReadWaveform(vi, -1, 4, points, &actual);
}

// What the read says to change when the function and the operation mode do
// not fit.
const std::string kWaveformFunctionInMultimeterMode =
    "QXDMM_ATTR_FUNCTION holds a waveform function, which only the waveform mode measures: set "
    "QXDMM_ATTR_OPERATION_MODE to 1 (QXDMM_VAL_OPERATION_WAVEFORM) and read with qxdmmPAL_ReadWaveform, or set "
    "QXDMM_ATTR_FUNCTION to a function of the multimeter mode.\n";
const std::string kMultimeterFunctionInWaveformMode =
    "QXDMM_ATTR_FUNCTION holds a function the waveform mode does not measure: set QXDMM_ATTR_OPERATION_MODE to 0 "
    "(QXDMM_VAL_OPERATION_MULTIMETER) and read with qxdmmPAL_Read, or set QXDMM_ATTR_FUNCTION to a waveform "
    "function.\n";

ViStatus configureWaveform(ViSession vi) {
  return qxdmmPAL_ConfigureWaveformAcquisition(vi, nQXDMM220::kFunctionWaveformVoltage, 10.0, 1000.0, 5);
}

// The operation mode and the function set directly: the V22A has no waveform
// mode; on the V31x either is taken whatever the other holds, as a document
// writes the mode first, and the read names the function the mode lacks and
// what to change.
void addOperationModes(std::vector<tSettingRow>& rows) {
  rows.push_back({.what = "the waveform mode of the V22A, set",
                  .models = kV22A,
                  .set = [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_OPERATION_MODE, 1); },
                  .setCode = kNotSupported,
                  .setNames = "QXDMM_ATTR_OPERATION_MODE"});
  rows.push_back({.what = "the waveform mode of the V22A, checked",
                  .models = kV22A,
                  .set = [](ViSession vi) { return qxdmmPAL_CheckAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 1); },
                  .setCode = kNotSupported,
                  .setNames = "QXDMM_ATTR_OPERATION_MODE"});
  rows.push_back({.what = "the waveform mode with DC volts",
                  .models = kV31x,
                  .set = [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_OPERATION_MODE, 1); },
                  .read = readWaveform,
                  .readCode = kInvalidValue,
                  .readNames = kMultimeterFunctionInWaveformMode +
                               named("QXDMM_ATTR_FUNCTION", "1", "", "QXDMM_ATTR_OPERATION_MODE = 1"),
                  .undo = measureDCVolts});
  rows.push_back({.what = "DC volts in the waveform mode",
                  .models = kV31x,
                  .prepare = configureWaveform,
                  .set = [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_FUNCTION, kFunctionDCVolts); },
                  .read = readWaveform,
                  .readCode = kInvalidValue,
                  .readNames = kMultimeterFunctionInWaveformMode +
                               named("QXDMM_ATTR_FUNCTION", "1", "", "QXDMM_ATTR_OPERATION_MODE = 1"),
                  .undo = measureDCVolts});
  rows.push_back({.what = "the multimeter mode with a waveform's voltage",
                  .models = kV31x,
                  .set =
                      [](ViSession vi) {
                        const ViStatus set = configureWaveform(vi);
                        return set < 0 ? set : setInt32(vi, QXDMM_ATTR_OPERATION_MODE, 0);
                      },
                  .readCode = kInvalidValue,
                  .readNames = kWaveformFunctionInMultimeterMode +
                               named("QXDMM_ATTR_FUNCTION", "1003", "", "QXDMM_ATTR_OPERATION_MODE = 0"),
                  .undo = measureDCVolts});
  rows.push_back({.what = "a waveform's voltage in the multimeter mode",
                  .models = kV31x,
                  .set =
                      [](ViSession vi) {
                        return setInt32(vi, QXDMM_ATTR_FUNCTION, nQXDMM220::kFunctionWaveformVoltage);
                      },
                  .readCode = kInvalidValue,
                  .readNames = kWaveformFunctionInMultimeterMode +
                               named("QXDMM_ATTR_FUNCTION", "1003", "", "QXDMM_ATTR_OPERATION_MODE = 0"),
                  .undo = measureDCVolts});
}

// Functions a caller can name that a model measures in none of its modes
// are unsupported; a value that names no function stays an invalid value,
// and so does a waveform function a measurement is configured with.
void addFunctions(std::vector<tSettingRow>& rows) {
  using namespace nQXDMM220;
  const struct {
    unsigned models;
    std::vector<ViInt32> lacked;
  } lacking[] = {
      {kV31A | kV31B, {kFunctionACPlusDCVolts, kFunctionACPlusDCCurrent, kFunctionCapacitance, kFunctionInductance}},
      {kV31C, {kFunctionACPlusDCVolts, kFunctionACPlusDCCurrent}},
      {kV22A,
       {kFunctionFrequency, kFunctionPeriod, kFunctionACPlusDCVolts, kFunctionACPlusDCCurrent,
        kFunctionACVoltsDCCoupled, kFunctionWaveformVoltage, kFunctionWaveformCurrent, kFunctionCapacitance,
        kFunctionInductance}},
  };
  for (const auto& [models, lacked] : lacking) {
    for (ViInt32 function : lacked) {
      rows.push_back({.what = "a function the model lacks, set",
                      .models = models,
                      .set = [function](ViSession vi) { return setInt32(vi, QXDMM_ATTR_FUNCTION, function); },
                      .setCode = kNotSupported,
                      .setNames = "QXDMM_ATTR_FUNCTION"});
      rows.push_back({.what = "a function the model lacks, checked",
                      .models = models,
                      .set = [function](ViSession vi) {
                        return qxdmmPAL_CheckAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, function);
                      },
                      .setCode = kNotSupported,
                      .setNames = "QXDMM_ATTR_FUNCTION"});
      rows.push_back({.what = "a function the model lacks, configured",
                      .models = models,
                      .set = [function](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, function, 1.0, 5.5); },
                      .setCode = kNotSupported,
                      .setNames = "Measurement Function"});
    }
  }
  // Auto zero off and once, the strongest DC noise rejection: the V31x
  // family's, which the V22A lacks.
  for (const auto& [attribute, value] : {std::pair{QXDMM_ATTR_AUTO_ZERO, 0}, std::pair{QXDMM_ATTR_AUTO_ZERO, 2},
                                         std::pair{QXDMM_ATTR_DC_NOISE_REJECTION, 2}}) {
    rows.push_back({.what = "a setting of the V31x family the V22A lacks",
                    .models = kV22A,
                    .set = [attribute, value](ViSession vi) { return setInt32(vi, attribute, value); },
                    .setCode = kNotSupported,
                    .setNames = attribute == QXDMM_ATTR_AUTO_ZERO ? "QXDMM_ATTR_AUTO_ZERO"
                                                                  : "QXDMM_ATTR_DC_NOISE_REJECTION"});
  }
  rows.push_back({.what = "an auto zero no model takes",
                  .set = [](ViSession vi) { return setInt32(vi, QXDMM_ATTR_AUTO_ZERO, 3); },
                  .setCode = kInvalidValue,
                  .setNames = "QXDMM_ATTR_AUTO_ZERO"});
  for (ViInt32 value : {0, 6, 103, 1051, INT_MIN}) {
    rows.push_back({.what = "a value that names no function",
                    .set = [value](ViSession vi) { return setInt32(vi, QXDMM_ATTR_FUNCTION, value); },
                    .setCode = kInvalidValue,
                    .setNames = "QXDMM_ATTR_FUNCTION"});
    // Refused before the operation mode is written, which writes the data
    // processing type of its own on the V31B.
    rows.push_back({.what = "a value that names no function, configured",
                    .set = [value](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, value, 10.0, 5.5); },
                    .setCode = kInvalidValue,
                    .setNames = "Measurement Function"});
  }
  const auto configureWaveformVoltage = [](ViSession vi) {
    return qxdmmPAL_ConfigureMeasurement(vi, kFunctionWaveformVoltage, 10.0, 5.5);
  };
  rows.push_back({.what = "a waveform function configured in the multimeter mode",
                  .models = kV31x,
                  .set = configureWaveformVoltage,
                  .setCode = kInvalidValue,
                  .setNames = "Measurement Function"});
  rows.push_back({.what = "a waveform function configured in the waveform mode",
                  .models = kV31x,
                  .prepare = configureWaveform,
                  .set = configureWaveformVoltage,
                  .setCode = kInvalidValue,
                  .setNames = "Measurement Function",
                  .undo = measureDCVolts});
}

ViStatus undoTriggers(ViSession vi) {
  ViStatus status = qxdmmPAL_DisableStartTrigger(vi);
  if (status >= 0) status = qxdmmPAL_DisableSampleTrigger(vi);
  if (status >= 0) status = qxdmmPAL_ExportSignal(vi, -1, "");
  if (status >= 0) status = qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 1);
  if (status >= 0) status = qxdmmPAL_ConfigureTriggerSlope(vi, 1);
  if (status >= 0) status = qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_SETTLE_TIME, -1.0);
  return status < 0 ? status : measureDCVolts(vi);
}

// Trigger settings a commit refuses together, and times the sequencer cannot
// wait: the read names the setting and the one it conflicts with.
void addTriggers(std::vector<tSettingRow>& rows) {
  rows.push_back({.what = "automatic ranging with a software trigger",
                  .models = kV22A,
                  .set =
                      [](ViSession vi) {
                        const ViStatus set = qxdmmPAL_ConfigureMeasurement(vi, kFunctionDCVolts, -1.0, 5.5);
                        return set < 0 ? set : setInt32(vi, QXDMM_ATTR_TRIGGER_TYPE, 3);
                      },
                  .readCode = QXDMM_ERROR_AUTO_RANGE_WITH_TRIGGER,
                  .readNames = named("QXDMM_ATTR_TRIGGER_TYPE", "3", "", "QXDMM_ATTR_RANGE = -1"),
                  .undo = [](ViSession vi) {
                    const ViStatus set = setInt32(vi, QXDMM_ATTR_TRIGGER_TYPE, -1);
                    return set < 0 ? set : undoTriggers(vi);
                  }});
  rows.push_back({.what = "a sample trigger on another terminal than the trigger",
                  .set =
                      [](ViSession vi) {
                        ViStatus set = qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig1", 0.0);
                        if (set >= 0) set = qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI_Trig2");
                        return set < 0 ? set : qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 2);
                      },
                  .readCode = QXDMM_ERROR_TRIGGER_MISMATCH,
                  .readNames = named("QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER", "PXI_Trig2", "",
                                     "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE = PXI_Trig1"),
                  .undo = undoTriggers});
  rows.push_back({.what = "a sample trigger on the trigger's terminal with another slope",
                  .set =
                      [](ViSession vi) {
                        ViStatus set = qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig1", 0.0);
                        if (set >= 0) set = qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI_Trig1");
                        if (set >= 0) set = qxdmmPAL_ConfigureTriggerSlope(vi, 0);
                        return set < 0 ? set : qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 2);
                      },
                  .readCode = QXDMM_ERROR_TRIGGER_MISMATCH,
                  .readNames = named("QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE", "1", "", "QXDMM_ATTR_TRIGGER_SLOPE = 0"),
                  .undo = undoTriggers});
  rows.push_back({.what = "the measurement-complete signal on the trigger's terminal",
                  .set =
                      [](ViSession vi) {
                        const ViStatus set = qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig1", 0.0);
                        return set < 0 ? set : qxdmmPAL_ExportSignal(vi, 1, "PXI_Trig1");
                      },
                  .readCode = QXDMM_ERROR_TERMINAL_CLASH,
                  .readNames = named("QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST", "PXI_Trig1", "",
                                     "QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE = PXI_Trig1"),
                  .undo = undoTriggers});
  rows.push_back({.what = "a settle time and a trigger delay longer together than the sequencer waits",
                  .set =
                      [](ViSession vi) {
                        const ViStatus set = qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_SETTLE_TIME, 100.0);
                        return set < 0 ? set : qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig1", 100.0);
                      },
                  .readCode = QXDMM_ERROR_TIMING_ABOVE_LIMIT,
                  .readNames = named("QXDMM_ATTR_TRIGGER_DELAY", "100", "Maximum Value: 49.130808",
                                     "QXDMM_ATTR_SETTLE_TIME = 100"),
                  .undo = undoTriggers});
}

const std::vector<tSettingRow>& settingRows() {
  static const std::vector<tSettingRow> rows = [] {
    std::vector<tSettingRow> r;
    addSessionStates(r);
    addTemperatureRanges(r);
    addAverages(r);
    addOperationModes(r);
    addFunctions(r);
    addTriggers(r);
    return r;
  }();
  return rows;
}

class SettingRefusals : public RealFamily {
 protected:
  // The texts are compared in English, whatever language an earlier open
  // left the process in.
  ViSession openInEnglish(const tModel& model) {
    EXPECT_TRUE(libraryHasItsTable(model.bit == kV22A ? QX_V22A_LIBRARY_PATH : QX_V31X_LIBRARY_PATH));
    return openSimulated(std::string(model.setup) + ";Language:en");
  }

  void run(ViSession vi, const tSettingRow& row, size_t index) {
    SCOPED_TRACE("row " + std::to_string(index) + ": " + row.what);
    if (row.prepare != nullptr) {
      ASSERT_EQ(row.prepare(vi), VI_SUCCESS) << takeError(vi).elaboration;
    }
    const tSnapshot before = snapshot(vi);
    Ivi_ClearErrorInfo(vi);
    const ViStatus set = row.set(vi);
    EXPECT_EQ(set, row.setCode);
    if (row.setCode < 0) {
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, row.setCode);
      EXPECT_EQ(info.elaboration, row.setNames);
      expectSameSnapshot(vi, before, "after the refused set");
    } else if (set >= 0) {
      Ivi_ClearErrorInfo(vi);
      EXPECT_EQ(row.read(vi), row.readCode);
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, row.readCode);
      EXPECT_EQ(info.elaboration, row.readNames);
    }
    if (row.undo != nullptr) {
      EXPECT_EQ(row.undo(vi), VI_SUCCESS) << takeError(vi).elaboration;
    }
    EXPECT_EQ(readOnce(vi), VI_SUCCESS) << takeError(vi).elaboration;
  }
};

TEST_F(SettingRefusals, AreRefusedWhereSetOrNamedByTheRead) {
  for (const tModel& model : {kV31aModel, kV31bModel, kV31cModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = openInEnglish(model);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, kFunctionDCVolts, 10.0, 5.5), VI_SUCCESS);
    const std::vector<tSettingRow>& rows = settingRows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if ((rows[i].models & model.bit) != 0) run(vi, rows[i], i);
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// The largest count of averages a read's refusal names is the largest a
// reading fits with: it reads, and one more is refused with the same limit.
TEST_F(SettingRefusals, TheLargestAveragesTheReadNamesRead) {
  for (const auto& [model, aperture] : {std::pair{kV31aModel, -1.0}, std::pair{kV31bModel, kV31bAperture}}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = openInEnglish(model);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(measureDCVolts(vi), VI_SUCCESS);
    ASSERT_EQ(setAperture(vi, aperture), VI_SUCCESS);
    ASSERT_EQ(setInt32(vi, QXDMM_ATTR_AUTO_ZERO, 1), VI_SUCCESS);
    ASSERT_EQ(setInt32(vi, QXDMM_ATTR_NUMBER_OF_AVERAGES, 0x7FFFFFFE), VI_SUCCESS);
    Ivi_ClearErrorInfo(vi);
    EXPECT_EQ(readOnce(vi), kInvalidValue);
    const std::string refusal = takeError(vi).elaboration;
    const size_t at = refusal.find("Maximum Value: ");
    ASSERT_NE(at, std::string::npos) << refusal;
    const ViInt32 largest = std::stoi(refusal.substr(at + 15));
    ASSERT_GT(largest, 1);
    ASSERT_EQ(setInt32(vi, QXDMM_ATTR_NUMBER_OF_AVERAGES, largest), VI_SUCCESS);
    EXPECT_EQ(readOnce(vi), VI_SUCCESS) << takeError(vi).elaboration;
    ASSERT_EQ(setInt32(vi, QXDMM_ATTR_NUMBER_OF_AVERAGES, largest + 1), VI_SUCCESS);
    Ivi_ClearErrorInfo(vi);
    EXPECT_EQ(readOnce(vi), kInvalidValue);
    EXPECT_EQ(takeError(vi).elaboration,
              named("QXDMM_ATTR_NUMBER_OF_AVERAGES", std::to_string(largest + 1),
                    "Maximum Value: " + std::to_string(largest)));
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// A PCI board lacks the PXI trigger lines: a terminal of the family it does
// not have is unsupported, through the attribute and the configuration
// export alike, and the driver's record of the refusal names the terminal
// and says the board has no such terminal; a value that names no terminal
// stays an invalid value.
TEST_F(SettingRefusals, APciBoardLacksThePxiTriggerLines) {
  constexpr ViInt32 kPxiStar = 131;
  for (const char* setup : {"Model:V31A;BoardType:PCI;Language:en", "Model:V22A;BoardType:PCI;Language:en"}) {
    SCOPED_TRACE(setup);
    const ViSession vi = openSimulated(setup);
    ASSERT_NE(vi, 0u);
    const tSnapshot before = snapshot(vi);
    for (ViAttr attribute : {QXDMM_ATTR_TRIGGER_SOURCE, QXDMM_ATTR_SAMPLE_TRIGGER}) {
      EXPECT_EQ(setInt32(vi, attribute, kPxiStar), kNotSupported) << attribute;
      EXPECT_EQ(qxdmmPAL_CheckAttributeViInt32(vi, "", attribute, kPxiStar), kNotSupported) << attribute;
      EXPECT_EQ(setInt32(vi, attribute, 99), kInvalidValue) << attribute;
    }
    Ivi_ClearErrorInfo(vi);
    EXPECT_EQ(qxdmmPAL_ConfigureTrigger(vi, kPxiStar, 0.0), kNotSupported);
    const tErrorInfo info = takeError(vi);
    EXPECT_EQ(info.primary, kNotSupported);
    EXPECT_EQ(info.secondary, 0);
    EXPECT_NE(info.elaboration.find("Attribute Name: QXDMM_ATTR_TRIGGER_SOURCE\nInvalid Value: 131 (PXI_Star)"),
              std::string::npos)
        << info.elaboration;
    EXPECT_NE(info.elaboration.find("The board has no such terminal"), std::string::npos) << info.elaboration;
    expectSameSnapshot(vi, before, "after the refusals");
    EXPECT_EQ(readOnce(vi), VI_SUCCESS) << takeError(vi).elaboration;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// A model without cable compensation lacks its settings, whatever the
// values: the attribute's code with what the model lacks, no parameter
// blamed, and the session as it was.
TEST_F(SettingRefusals, AModelWithoutCableCompensationSaysSo) {
  const std::pair<const char*, std::function<ViStatus(ViSession)>> exports[] = {
      {"ConfigureCableCompType", [](ViSession vi) { return qxdmmPAL_ConfigureCableCompType(vi, 1); }},
      {"ConfigureShortCableCompValues",
       [](ViSession vi) { return qxdmmPAL_ConfigureShortCableCompValues(vi, 0.5, 0.25); }},
      {"ConfigureOpenCableCompValues",
       [](ViSession vi) { return qxdmmPAL_ConfigureOpenCableCompValues(vi, 0.5, 0.25); }},
  };
  for (const tModel& model : {kV31aModel, kV31bModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = openInEnglish(model);
    ASSERT_NE(vi, 0u);
    const tSnapshot before = snapshot(vi);
    for (const auto& [name, call] : exports) {
      SCOPED_TRACE(name);
      EXPECT_EQ(call(vi), kAttributeNotSupported);
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, kAttributeNotSupported);
      EXPECT_EQ(info.secondary, 0);
      EXPECT_EQ(info.elaboration, "Cable compensation is not supported by this device.");
      expectSameSnapshot(vi, before, name);
    }
    EXPECT_EQ(readOnce(vi), VI_SUCCESS) << takeError(vi).elaboration;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// The compensation measurements set no values: a read with compensation
// says to configure the measured ones, and reads once they are.
TEST_F(SettingRefusals, AReadWithMeasuredButUnsetCompensationSaysToConfigureTheValues) {
  const ViSession vi = openInEnglish(kV31cModel);
  ASSERT_NE(vi, 0u);
  ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, nQXDMM220::kFunctionCapacitance, 1e-6, 5.5), VI_SUCCESS);
  ViReal64 resistance = 0;
  ViReal64 reactance = 0;
  ViReal64 conductance = 0;
  ViReal64 susceptance = 0;
  ASSERT_EQ(qxdmmPAL_PerformShortCableComp(vi, &resistance, &reactance), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL_PerformOpenCableComp(vi, &conductance, &susceptance), VI_SUCCESS);
  // 2: short, 3: open and short.
  for (ViInt32 type : {2, 3}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(qxdmmPAL_ConfigureCableCompType(vi, type), VI_SUCCESS);
    EXPECT_EQ(readOnce(vi), QXDMM_ERROR_COMPENSATION_VALUE_NOT_SET);
    ViStatus code = 0;
    char text[1024] = "";
    EXPECT_EQ(qxdmmPAL_GetError(vi, &code, sizeof text, text), VI_SUCCESS);
    const std::string said = text;
    EXPECT_NE(said.find("measuring them does not set them"), std::string::npos) << said;
    EXPECT_NE(said.find("qxdmmPAL_ConfigureShortCableCompValues"), std::string::npos) << said;
    EXPECT_NE(said.find("qxdmmPAL_ConfigureOpenCableCompValues"), std::string::npos) << said;
  }
  ASSERT_EQ(qxdmmPAL_ConfigureShortCableCompValues(vi, resistance, reactance), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL_ConfigureOpenCableCompValues(vi, conductance, susceptance), VI_SUCCESS);
  EXPECT_EQ(readOnce(vi), VI_SUCCESS) << takeError(vi).elaboration;
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// The state stays the caller's to read: idle before a read, committed once
// the read's acquisition ended.
TEST_F(SettingRefusals, TheSessionStateStaysReadable) {
  for (const tModel& model : {kV31aModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = openInEnglish(model);
    ASSERT_NE(vi, 0u);
    ViInt32 state = -1;
    EXPECT_EQ(qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, &state), VI_SUCCESS);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(readOnce(vi), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, &state), VI_SUCCESS);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

}  // namespace
}  // namespace fronttest
