// A refused export changes nothing: every export that writes more than one
// setting, with each argument made bad in turn (and values good alone but
// not together), on simulated sessions that measure in scalar, multi-point
// and waveform mode. After the refusal every attribute reads as before and
// the next read gives what the read before the call gave. One row refuses
// from inside a write callback, after the callback has written what it
// writes: no check made before the first write can see that refusal.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "modeReads.h"
#include "qxivi/attributes.h"
#include "qxivi/testing.h"
#include "realFamily.h"
#include "sessionSnapshot.h"

namespace fronttest {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct tRefusedRow {
  const char* what;
  std::function<ViStatus(ViSession)> call;
  unsigned models = kAllModels;
};

// clang-format off
const std::vector<tRefusedRow>& refusedRows() {
  static const std::vector<tRefusedRow> rows = {
      {"ConfigureMeasurement: no such function", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, 9999, 10.0, 5.5); }},
      {"ConfigureMeasurement: range below every one", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_2_WIRE_RES, -7.0, 6.5); }},
      {"ConfigureMeasurement: a range the new function lacks", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 1e6, 5.5); }},
      {"ConfigureMeasurement: digits no range has", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_2_WIRE_RES, 1000.0, 99.0); }},
      {"ConfigureMeasurementDigits: range below every one", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementDigits(vi, QXDMM_VAL_DC_CURRENT, -0.5, 6.5); }},
      {"ConfigureMeasurementDigits: digits no range has", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementDigits(vi, QXDMM_VAL_AC_VOLTS, 1.0, 99.0); }},
      {"ConfigureMeasurementAbsolute: a resolution the range lacks", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_2_WIRE_RES, 1e6, 1e-3); }},
      {"ConfigureMeasurementAbsolute: no such function", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, 9999, 10.0, 1e-3); }},
      {"ConfigureMeasurementAbsolute: negative resolution", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_AC_VOLTS, 10.0, -1.0); }},
      {"Configure: AC maximum beyond the band", [](ViSession vi) { return qxdmmPAL_Configure(vi, QXDMM_VAL_AC_VOLTS, 10.0, 5.5, 10.0, 1e12); }},
      {"Configure: AC minimum above the maximum", [](ViSession vi) { return qxdmmPAL_Configure(vi, QXDMM_VAL_AC_VOLTS, 10.0, 5.5, 1e3, 10.0); }},
      {"Configure: a range the new function lacks", [](ViSession vi) { return qxdmmPAL_Configure(vi, QXDMM_VAL_AC_CURRENT, 1e6, 5.5, 20.0, 2e4); }},
      {"Configure: digits no range has", [](ViSession vi) { return qxdmmPAL_Configure(vi, QXDMM_VAL_2_WIRE_RES, 1e3, 99.0, 20.0, 2e4); }},
      {"Measure: no such function", [](ViSession vi) { ViReal64 r = 0; return qxdmmPAL_Measure(vi, 9999, 1000, &r); }},
      {"Measure: a negative time", [](ViSession vi) { ViReal64 r = 0; return qxdmmPAL_Measure(vi, QXDMM_VAL_2_WIRE_RES, -5, &r); }},
      {"MeasureMultiPoint: no reading array", [](ViSession vi) { ViInt32 n = 0; return qxdmmPAL_MeasureMultiPoint(vi, QXDMM_VAL_2_WIRE_RES, 1000, 4, nullptr, &n); }},
      {"ConfigureMultiPoint: negative interval", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 2, 5, 10, -3.0); }},
      {"ConfigureMultiPoint: no such sample trigger", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 4, 5, 9999, 0.1); }},
      {"ConfigureMultiPoint: negative sample count", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 4, -5, 10, 0.1); }},
      {"ConfigureMultiPointAcquisition: negative sample count", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 4, -1); }},
      {"ConfigureMultiPointAcquisition: negative trigger count", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, -1, 4); }},
      {"ConfigureTrigger: no such source", [](ViSession vi) { return qxdmmPAL_ConfigureTrigger(vi, 9999, 0.5); }},
      {"ConfigureTrigger: negative delay", [](ViSession vi) { return qxdmmPAL_ConfigureTrigger(vi, QXDMM_VAL_TRIGGER_SOURCE_SOFTWARE, -5.0); }},
      {"ConfigureSoftwareStartTrigger: negative delay", [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, -5.0); }},
      {"ConfigureDigitalEdgeStartTrigger: a control character", [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI\x01Trig1", 0.5); }},
      {"ConfigureDigitalEdgeStartTrigger: negative delay", [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig1", -5.0); }},
      {"ConfigureDigitalEdgeSampleTrigger: a control character", [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI\x01Trig2"); }},
      {"ConfigureIntervalSampleTrigger: interval NaN", [](ViSession vi) { return qxdmmPAL_ConfigureIntervalSampleTrigger(vi, kNaN); }},
      {"ConfigureMeasurementComplete: no such slope", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementComplete(vi, QXDMM_VAL_TRIGGER_SOURCE_SOFTWARE, 9999); }},
      {"ConfigureStartTrigger: no such second value", [](ViSession vi) { return qxdmmPAL_ConfigureStartTrigger(vi, 1, 9999); }},
      {"ExportSignal: a control character", [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, "PXI\x01Trig3"); }},
      {"ConfigureACBandwidth: maximum beyond the band", [](ViSession vi) { return qxdmmPAL_ConfigureACBandwidth(vi, 10.0, 1e12); }},
      {"ConfigureACBandwidth: minimum above the maximum", [](ViSession vi) { return qxdmmPAL_ConfigureACBandwidth(vi, 1e3, 10.0); }},
      {"ConfigureThermocouple: no such reference junction", [](ViSession vi) { return qxdmmPAL_ConfigureThermocouple(vi, 1, 9999); }},
      {"ConfigureRTDType: negative resistance", [](ViSession vi) { return qxdmmPAL_ConfigureRTDType(vi, 1, -5.0); }},
      {"ConfigureRTDCustom: last coefficient NaN", [](ViSession vi) { return qxdmmPAL_ConfigureRTDCustom(vi, 0.004, -6e-7, kNaN); }},
      {"ConfigureThermistorCustom: last coefficient NaN", [](ViSession vi) { return qxdmmPAL_ConfigureThermistorCustom(vi, 0.0011, 0.00025, kNaN); }},
      {"ConfigureShortCableCompValues: reactance NaN", [](ViSession vi) { return qxdmmPAL_ConfigureShortCableCompValues(vi, 0.1, kNaN); }},
      {"ConfigureOpenCableCompValues: susceptance NaN", [](ViSession vi) { return qxdmmPAL_ConfigureOpenCableCompValues(vi, 1e-6, kNaN); }},
      {"ConfigureWaveformAcquisition: no such function", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, 9999, 10.0, 1e5, 50); }},
      {"ConfigureWaveformAcquisition: range below every one", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_CURRENT, -7.0, 1e5, 50); }},
      {"ConfigureWaveformAcquisition: negative rate", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 1.0, -1.0, 50); }},
      {"ConfigureWaveformAcquisition: no points", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 1.0, 1e5, 0); }},
  };
  return rows;
}
// clang-format on

class RefusedConfigure : public RealFamily {
 protected:
  // Every row on `vi`, which measures in `mode` as `start` configured it:
  // after each refusal every attribute reads as before, with its mark and
  // its stored range table, and the read gives what it gave before.
  void runRows(ViSession vi, const tModel& model, tMode mode, const std::string& start,
               const std::vector<tRefusedRow>& rows) {
    const std::string session = std::string(model.setup) + " " + start;
    const tReadResult readBefore = readOf(vi, mode);
    ASSERT_GE(readBefore.status, 0) << session << ": " << takeError(vi).elaboration;
    for (const tRefusedRow& row : rows) {
      if ((row.models & model.bit) == 0) continue;
      const std::string run = session + ": " + row.what;
      const tSnapshot before = snapshotWithTables(vi);
      EXPECT_LT(row.call(vi), 0) << run;
      Ivi_ClearErrorInfo(vi);
      EXPECT_EQ(snapshotDifferences(vi, before, snapshotWithTables(vi)), "") << run;
      const tReadResult readAfter = readOf(vi, mode);
      EXPECT_EQ(describe(readAfter), describe(readBefore)) << run << ": " << takeError(vi).elaboration;
    }
  }
};

TEST_F(RefusedConfigure, ChangesNothingInAnyMode) {
  for (const tModel& model : {kV31aModel, kV31cModel, kV22aModel}) {
    for (tMode mode : {kScalar, kMultiPoint, kWaveform}) {
      const ViSession vi = open(model);
      ASSERT_NE(vi, VI_NULL);
      if (enterMode(vi, mode) >= 0) {
        runRows(vi, model, mode, modeName(mode), refusedRows());
      } else {
        // A model without waveforms has no waveform mode.
        EXPECT_EQ(mode, kWaveform) << model.setup << ": " << takeError(vi).elaboration;
      }
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
}

// The range a session of each function is configured with before the rows:
// one every model that has the function takes (coerced to one of its own).
// Temperatures have no range table; the range picks none of a transducer's.
struct tFunctionStart {
  ViInt32 function;
  ViReal64 range;
  // Measured in the waveform mode, configured with its acquisition.
  bool waveform = false;
};

// clang-format off
constexpr tFunctionStart kFunctionStarts[] = {
    {.function = QXDMM_VAL_DC_VOLTS, .range = 10.0},
    {.function = QXDMM_VAL_AC_VOLTS, .range = 5.0},
    {.function = QXDMM_VAL_DC_CURRENT, .range = 0.1},
    {.function = QXDMM_VAL_AC_CURRENT, .range = 0.1},
    {.function = QXDMM_VAL_2_WIRE_RES, .range = 1000.0},
    {.function = QXDMM_VAL_4_WIRE_RES, .range = 1000.0},
    {.function = QXDMM_VAL_DIODE_ALIAS, .range = 10.0},
    {.function = QXDMM_VAL_FREQ, .range = 1000.0},
    {.function = QXDMM_VAL_PERIOD, .range = 0.01},
    {.function = QXDMM_VAL_AC_PLUS_DC_VOLTS, .range = 5.0},
    {.function = QXDMM_VAL_AC_PLUS_DC_CURRENT, .range = 0.1},
    {.function = QXDMM_VAL_TEMPERATURE, .range = 1.0},
    {.function = QXDMM_VAL_AC_VOLTS_DC_COUPLED, .range = 5.0},
    {.function = QXDMM_VAL_DIODE, .range = 10.0},
    {.function = QXDMM_VAL_WAVEFORM_VOLTAGE, .range = 10.0, .waveform = true},
    {.function = QXDMM_VAL_WAVEFORM_CURRENT, .range = 0.2, .waveform = true},
    {.function = QXDMM_VAL_CAPACITANCE, .range = 1e-6},
    {.function = QXDMM_VAL_INDUCTANCE, .range = 1e-3},
    {.function = QXDMM_VAL_DEVICE_TEMPERATURE, .range = 1.0},
};
// clang-format on

// The functions a caller can configure on the session's model: those of
// its function tables, the multimeter mode's and the waveform mode's, but
// the private ones.
std::vector<ViInt32> configurableFunctions(ViSession vi) {
  std::vector<ViInt32> functions;
  for (ViAttr holder : {QXDMM_ATTR_FUNCTION_SCALER, QXDMM_ATTR_FUNCTION_WAVEFORM}) {
    ViAddr table = nullptr;
    ViInt32 rows = 0;
    if (Ivi_GetAttributeViAddr(vi, "", holder, 0, &table) < 0 || table == nullptr ||
        Ivi_GetRangeTableNumEntries(static_cast<IviRangeTablePtr>(table), &rows) < 0) {
      continue;
    }
    for (ViInt32 i = 0; i < rows; ++i) {
      const auto function =
          static_cast<ViInt32>(static_cast<IviRangeTablePtr>(table)->rangeValues[i].discreteOrMinValue);
      if (function < qxdmm::kFirstPrivateFunction) functions.push_back(function);
    }
  }
  Ivi_ClearErrorInfo(vi);
  return functions;
}

// Every row, from every function each model measures: the function
// configured through the exports, as a caller configures it.
TEST_F(RefusedConfigure, ChangesNothingFromEveryFunctionOfEveryModel) {
  for (const tModel& model : {kV31aModel, kV31bModel, kV31cModel, kV22aModel}) {
    const ViSession probe = open(model);
    const std::vector<ViInt32> functions = configurableFunctions(probe);
    EXPECT_EQ(qxdmmPAL_close(probe), VI_SUCCESS);
    EXPECT_GE(functions.size(), 9u) << model.setup;
    for (ViInt32 function : functions) {
      const auto start = std::ranges::find(kFunctionStarts, function, &tFunctionStart::function);
      if (start == std::end(kFunctionStarts)) {
        ADD_FAILURE() << model.setup << ": function " << function << " has no start";
        continue;
      }
      const std::string name = "from function " + std::to_string(function);
      const tMode mode = start->waveform ? kWaveform : kScalar;
      const ViSession vi = open(model);
      ASSERT_NE(vi, VI_NULL);
      const ViStatus configured =
          start->waveform ? qxdmmPAL_ConfigureWaveformAcquisition(vi, function, start->range, 1e5, kWaveformPoints)
                          : qxdmmPAL_ConfigureMeasurement(vi, function, start->range, 5.5);
      EXPECT_EQ(configured, VI_SUCCESS) << model.setup << " " << name << ": " << takeError(vi).elaboration;
      if (configured >= 0) runRows(vi, model, mode, name, refusedRows());
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
}

// Refusals of a resolution after the device temperature, which has a range
// of its own, each with the code and the position it gives: the function
// and range the refused call named are not left behind.
struct tSeenRow {
  const char* what;
  ViStatus (*start)(ViSession vi);
  ViStatus (*call)(ViSession vi);
  ViStatus code;
  ViInt32 position;
};

ViStatus deviceTemperature(ViSession vi) {
  return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DEVICE_TEMPERATURE, 1.0, 5.5);
}

// clang-format off
const tSeenRow kSeenRows[] = {
    {.what = "4-wire resistance with 5 digits",
     .start = deviceTemperature,
     .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_4_WIRE_RES, 1.0, 5.0); },
     .code = kInvalidValue, .position = 4},
    {.what = "2-wire resistance with 99 digits",
     .start = deviceTemperature,
     .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_2_WIRE_RES, 1000.0, 99.0); },
     .code = kInvalidValue, .position = 4},
    {.what = "temperature with -1e300 digits",
     .start = deviceTemperature,
     .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_TEMPERATURE, 3.0, -1e300); },
     .code = kInvalidValue, .position = 4},
    {.what = "the diode with 1e-300 digits after the device temperature's digits",
     .start = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementDigits(vi, QXDMM_VAL_DEVICE_TEMPERATURE, 0.001, 6.5); },
     .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementDigits(vi, QXDMM_VAL_DIODE_ALIAS, 0.0001, 1e-300); },
     .code = kInvalidValue, .position = 4},
};
// clang-format on

TEST_F(RefusedConfigure, AResolutionRefusedAfterTheDeviceTemperatureLeavesItsRange) {
  for (const tModel& model : {kV31aModel, kV31cModel, kV22aModel}) {
    for (const tSeenRow& row : kSeenRows) {
      const std::string run = std::string(model.setup) + ": " + row.what;
      const ViSession vi = open(model);
      ASSERT_NE(vi, VI_NULL);
      ASSERT_EQ(row.start(vi), VI_SUCCESS) << run << ": " << takeError(vi).elaboration;
      const tReadResult readBefore = readOf(vi, kScalar);
      ViReal64 range = 0.0;
      EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, &range), VI_SUCCESS) << run;
      const tSnapshot before = snapshotWithTables(vi);
      EXPECT_EQ(row.call(vi), row.code) << run;
      const tErrorInfo error = takeError(vi);
      EXPECT_EQ(error.secondary, Ivi_ParamPositionError(row.position)) << run << ": " << error.elaboration;
      EXPECT_EQ(snapshotDifferences(vi, before, snapshotWithTables(vi)), "") << run;
      ViReal64 rangeAfter = 0.0;
      EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, &rangeAfter), VI_SUCCESS) << run;
      EXPECT_EQ(rangeAfter, range) << run;
      EXPECT_EQ(describe(readOf(vi, kScalar)), describe(readBefore)) << run << ": " << takeError(vi).elaboration;
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
}

// The range's write callback does what it does, then refuses: the refusal
// comes after the export's checks and after the function was written, from
// inside the engine's write.
ViAddr gRangeWrite = nullptr;
constexpr ViStatus kCallbackRefusal = static_cast<ViStatus>(0xBFFA4006);

// The write callback kept in `*original` runs, then the write is refused.
template <class T, ViAddr* original>
ViStatus refusingWrite(ViSession vi, ViSession io, ViConstString channel, ViAttr id, T value) {
  const auto write = reinterpret_cast<ViStatus (*)(ViSession, ViSession, ViConstString, ViAttr, T)>(*original);
  const ViStatus status = write != nullptr ? write(vi, io, channel, id, value) : VI_SUCCESS;
  return status < 0 ? status : kCallbackRefusal;
}
constexpr auto refusingRangeWrite = refusingWrite<ViReal64, &gRangeWrite>;

TEST_F(RefusedConfigure, ARefusalFromInsideAWriteCallbackIsUndoneToo) {
  // Each taken on its own: the values are good.
  const std::function<ViStatus(ViSession)> calls[] = {
      [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_2_WIRE_RES, 1000.0, 5.5); },
      [](ViSession vi) { return qxdmmPAL_Configure(vi, QXDMM_VAL_AC_VOLTS, 1.0, 5.5, 20.0, 2e4); },
      [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_CURRENT, 0.1, 1e-5); },
  };
  for (const tModel& model : {kV31aModel, kV31cModel, kV22aModel}) {
    const ViSession vi = open(model);
    ASSERT_EQ(enterMode(vi, kScalar), VI_SUCCESS);
    const tReadResult readBefore = readOf(vi, kScalar);
    ASSERT_EQ(Ivi_GetAttrCallback(vi, QXDMM_ATTR_RANGE, IVI_VAL_WRITE_CALLBACK, &gRangeWrite), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttrCallback(vi, QXDMM_ATTR_RANGE, IVI_VAL_WRITE_CALLBACK,
                                  reinterpret_cast<ViAddr>(refusingRangeWrite)),
              VI_SUCCESS);
    for (const auto& call : calls) {
      const tSnapshot before = snapshot(vi);
      EXPECT_EQ(call(vi), kCallbackRefusal) << model.setup;
      Ivi_ClearErrorInfo(vi);
      expectSameSnapshot(vi, before, model.setup);
    }
    ASSERT_EQ(Ivi_SetAttrCallback(vi, QXDMM_ATTR_RANGE, IVI_VAL_WRITE_CALLBACK, gRangeWrite), VI_SUCCESS);
    EXPECT_EQ(describe(readOf(vi, kScalar)), describe(readBefore)) << model.setup;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// A refusal in a frame nested into one that writes settings: the read a
// measure runs refuses before it initiates (its write of the buffering,
// refused from inside the engine's write), and the measure's function, what
// the function's callbacks wrote and the read's own writes are put back.
ViAddr gBufferedWrite = nullptr;
constexpr auto refusingBufferedWrite = refusingWrite<ViInt32, &gBufferedWrite>;

TEST_F(RefusedConfigure, ARefusalInTheReadAMeasureRunsIsUndoneWithTheMeasure) {
  for (const tModel& model : {kV31aModel, kV22aModel}) {
    const ViSession vi = open(model);
    ASSERT_EQ(enterMode(vi, kScalar), VI_SUCCESS);
    const tReadResult readBefore = readOf(vi, kScalar);
    ASSERT_EQ(Ivi_GetAttrCallback(vi, QXDMM_ATTR_BUFFERED_AQ2, IVI_VAL_WRITE_CALLBACK, &gBufferedWrite), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttrCallback(vi, QXDMM_ATTR_BUFFERED_AQ2, IVI_VAL_WRITE_CALLBACK,
                                  reinterpret_cast<ViAddr>(refusingBufferedWrite)),
              VI_SUCCESS);
    const tSnapshot before = snapshot(vi);
    ViReal64 reading = 0.0;
    EXPECT_LT(qxdmmPAL_Measure(vi, QXDMM_VAL_2_WIRE_RES, 1000, &reading), 0) << model.setup;
    Ivi_ClearErrorInfo(vi);
    expectSameSnapshot(vi, before, model.setup);
    ASSERT_EQ(Ivi_SetAttrCallback(vi, QXDMM_ATTR_BUFFERED_AQ2, IVI_VAL_WRITE_CALLBACK, gBufferedWrite), VI_SUCCESS);
    EXPECT_EQ(describe(readOf(vi, kScalar)), describe(readBefore)) << model.setup;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// The measurement's own bookkeeping stays as the refused writes left it: the
// dirty flags the function's write set stay set, so the configuration put
// back is programmed again before the next read, which reads as before.
TEST_F(RefusedConfigure, TheUndoKeepsTheMeasurementsBookkeeping) {
  for (const tModel& model : {kV31aModel, kV22aModel}) {
    const ViSession vi = open(model);
    ASSERT_EQ(enterMode(vi, kScalar), VI_SUCCESS);
    const tReadResult readBefore = readOf(vi, kScalar);
    const std::string clean = valueText(vi, QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY);
    const tSnapshot before = snapshot(vi);
    // The function is written, then the range refused.
    EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_AC_VOLTS, 1e6, 5.5), kInvalidValue) << model.setup;
    Ivi_ClearErrorInfo(vi);
    expectSameSnapshot(vi, before, model.setup);
    EXPECT_NE(valueText(vi, QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY), clean) << model.setup;
    EXPECT_EQ(describe(readOf(vi, kScalar)), describe(readBefore)) << model.setup;
    EXPECT_EQ(valueText(vi, QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY), clean) << model.setup;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// A change the engine cannot record (its record short of memory) refuses
// the write that would make it: the call fails with the shortage and the
// engine puts back what it had written, at every write of the call. A
// level of the record that cannot be opened refuses the call before its
// first write: no dirty flag is set.
TEST_F(RefusedConfigure, AShortRecordRefusesTheCallAndChangesNothing) {
  constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFA0056);
  const struct {
    const char* what;
    ViStatus (*call)(ViSession);
  } calls[] = {
      {"ConfigureMeasurement",
       [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_AC_VOLTS, 1.0, 6.5); }},
      {"ConfigureMultiPoint", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 4, 5, 10, 0.01); }},
      {"ConfigureTrigger",
       [](ViSession vi) { return qxdmmPAL_ConfigureTrigger(vi, QXDMM_VAL_TRIGGER_SOURCE_SOFTWARE, 0.5); }},
  };
  for (const tModel& model : {kV31aModel, kV22aModel}) {
    for (const auto& call : calls) {
      const std::string run = std::string(model.setup) + ": " + call.what;
      const ViSession vi = open(model);
      ASSERT_EQ(enterMode(vi, kScalar), VI_SUCCESS);
      const tReadResult readBefore = readOf(vi, kScalar);
      const std::string clean =
          valueText(vi, QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY) + valueText(vi, QXDMM_ATTR_TRIGGER_CONFIG_DIRTY);
      const tSnapshot before = snapshot(vi);
      ASSERT_EQ(qxivi_testRefuseChangeRecordOpening(vi, IVI_ERROR_OUT_OF_MEMORY), VI_SUCCESS);
      EXPECT_EQ(call.call(vi), kOutOfMemory) << run;
      EXPECT_EQ(takeError(vi).primary, kOutOfMemory) << run;
      expectSameSnapshot(vi, before, run + ", no level");
      EXPECT_EQ(valueText(vi, QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY) + valueText(vi, QXDMM_ATTR_TRIGGER_CONFIG_DIRTY),
                clean)
          << run;
      ViInt32 refused = 1;
      for (;; ++refused) {
        const tSnapshot stepBefore = snapshot(vi);
        ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, refused), VI_SUCCESS);
        const ViStatus status = call.call(vi);
        if (status >= 0) break;
        const std::string step = run + ", recording " + std::to_string(refused) + " refused";
        EXPECT_EQ(status, kOutOfMemory) << step;
        Ivi_ClearErrorInfo(vi);
        expectSameSnapshot(vi, stepBefore, step);
        EXPECT_EQ(describe(readOf(vi, kScalar)), describe(readBefore)) << step;
        if (::testing::Test::HasFailure()) break;
      }
      ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, 0), VI_SUCCESS);
      // Every write's recording was refused once.
      EXPECT_GT(refused, 2) << run;
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
}

// A session that cannot be put back: the sample count's write callback
// takes away the trigger count the export wrote before it, then refuses.
// The export fails with the refusal, what can be put back is, and the text
// ends by saying what to do about the rest.
ViAddr gSampleCountWrite = nullptr;
ViStatus deletingSampleCountWrite(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViInt32 value) {
  const auto original = reinterpret_cast<WriteAttrViInt32_CallbackPtr>(gSampleCountWrite);
  const ViStatus status = original != nullptr ? original(vi, io, channel, id, value) : VI_SUCCESS;
  if (status < 0) return status;
  const ViStatus deleted = Ivi_DeleteAttribute(vi, QXDMM_ATTR_TRIGGER_COUNT);
  return deleted < 0 ? deleted : kCallbackRefusal;
}

TEST_F(RefusedConfigure, WhatCannotBePutBackIsSaidWithTheRefusal) {
  for (const tModel& model : {kV31aModel, kV22aModel}) {
    const ViSession vi = open(model);
    ASSERT_EQ(enterMode(vi, kScalar), VI_SUCCESS);
    ViInt32 sampleCount = 0;
    ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &sampleCount), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttrCallback(vi, QXDMM_ATTR_SAMPLE_COUNT, IVI_VAL_WRITE_CALLBACK, &gSampleCountWrite), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttrCallback(vi, QXDMM_ATTR_SAMPLE_COUNT, IVI_VAL_WRITE_CALLBACK,
                                  reinterpret_cast<ViAddr>(&deletingSampleCountWrite)),
              VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_ConfigureMultiPointAcquisition(vi, 4, 5), kCallbackRefusal) << model.setup;
    const tErrorInfo error = takeError(vi);
    EXPECT_EQ(error.primary, kCallbackRefusal) << model.setup;
    const std::string ending =
        "could not all be put back: configure the session again (or reset it) before it measures.";
    EXPECT_NE(error.elaboration.find(ending), std::string::npos) << model.setup << ": " << error.elaboration;
    // The sample count, which is still there, is put back.
    ViInt32 now = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &now), VI_SUCCESS) << model.setup;
    EXPECT_EQ(now, sampleCount) << model.setup;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// An export that writes settings nested into the frame of one that keeps
// none (called from inside the buffering write a read makes) keeps its own
// point: refused at its resolution after its function and range were
// written, it puts them back, and the read around it goes on.
ViStatus gNestedConfigure = VI_SUCCESS;
ViStatus nestingBufferedWrite(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViInt32 value) {
  const auto original = reinterpret_cast<WriteAttrViInt32_CallbackPtr>(gBufferedWrite);
  const ViStatus status = original != nullptr ? original(vi, io, channel, id, value) : VI_SUCCESS;
  gNestedConfigure = qxdmmPAL_Configure(vi, QXDMM_VAL_AC_VOLTS, 1.0, 99.0, 20.0, 2e4);
  return status;
}

TEST_F(RefusedConfigure, ARefusedExportNestedIntoAReadPutsBackItsOwnWrites) {
  for (const tModel& model : {kV31aModel, kV22aModel}) {
    const ViSession vi = open(model);
    ASSERT_EQ(enterMode(vi, kScalar), VI_SUCCESS);
    const tReadResult readBefore = readOf(vi, kScalar);
    const tSnapshot before = snapshot(vi);
    ASSERT_EQ(Ivi_GetAttrCallback(vi, QXDMM_ATTR_BUFFERED_AQ2, IVI_VAL_WRITE_CALLBACK, &gBufferedWrite), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttrCallback(vi, QXDMM_ATTR_BUFFERED_AQ2, IVI_VAL_WRITE_CALLBACK,
                                  reinterpret_cast<ViAddr>(&nestingBufferedWrite)),
              VI_SUCCESS);
    gNestedConfigure = VI_SUCCESS;
    const tReadResult read = readOf(vi, kScalar);
    ASSERT_EQ(Ivi_SetAttrCallback(vi, QXDMM_ATTR_BUFFERED_AQ2, IVI_VAL_WRITE_CALLBACK, gBufferedWrite), VI_SUCCESS);
    EXPECT_EQ(gNestedConfigure, kInvalidValue) << model.setup;
    EXPECT_EQ(describe(read), describe(readBefore)) << model.setup;
    Ivi_ClearErrorInfo(vi);
    expectSameSnapshot(vi, before, model.setup);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

}  // namespace
}  // namespace fronttest
