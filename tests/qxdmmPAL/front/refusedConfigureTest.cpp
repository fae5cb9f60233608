// A refused export changes nothing: every export that writes more than one
// setting, with each argument made bad in turn (and values good alone but
// not together), on simulated sessions that measure in scalar, multi-point
// and waveform mode. After the refusal every attribute reads as before and
// the next read gives what the read before the call gave. One row refuses
// from inside a write callback, after the callback has written what it
// writes: no check made before the first write can see that refusal.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "qxivi/attributes.h"
#include "realFamily.h"
#include "sessionSnapshot.h"

namespace fronttest {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum tMode { kScalar, kMultiPoint, kWaveform };

// Each mode's read asks for exactly the points its acquisition gives.
constexpr ViInt32 kMultiPointValues = 2 * 3;
constexpr ViInt32 kWaveformPoints = 50;
const char* modeName(tMode mode) {
  return mode == kScalar ? "scalar" : mode == kMultiPoint ? "multi-point" : "waveform";
}

// The mode a session measures in before the call.
ViStatus enterMode(ViSession vi, tMode mode) {
  ViStatus status = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5);
  if (status >= 0 && mode == kMultiPoint) status = qxdmmPAL_ConfigureMultiPoint(vi, 2, 3, 1, 0.0);
  if (status >= 0 && mode == kWaveform) {
    status = qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 10.0, 1e5, kWaveformPoints);
  }
  return status;
}

// What a read of the mode gives: its status, its measurement period and its
// values to three digits. A simulated value is half the range and a noise
// below the resolution, which differs from read to read; the three digits
// tell the function and range it was measured with.
struct tReadResult {
  ViStatus status = 0;
  ViReal64 period = 0.0;
  std::vector<double> values;
};

tReadResult readOf(ViSession vi, tMode mode) {
  tReadResult result;
  ViReal64 values[64] = {};
  ViInt32 points = 0;
  if (mode == kScalar) {
    result.status = qxdmmPAL_Read(vi, -1, values);
    points = 1;
  } else if (mode == kMultiPoint) {
    result.status = qxdmmPAL_ReadMultiPoint(vi, -1, kMultiPointValues, values, &points);
  } else {
    result.status = qxdmmPAL_ReadWaveform(vi, -1, kWaveformPoints, values, &points);
  }
  if (result.status >= 0) result.values.assign(values, values + points);
  if (qxdmmPAL_GetMeasurementPeriod(vi, &result.period) < 0) result.period = -1.0;
  return result;
}

std::string describe(const tReadResult& read) {
  char text[64];
  std::snprintf(text, sizeof text, "status %d, period %a:", static_cast<int>(read.status), read.period);
  std::string described = text;
  for (double v : read.values) {
    std::snprintf(text, sizeof text, " %.3g", v);
    described += text;
  }
  return described;
}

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
  // Every row on a session of `model` in `mode`; false when the model cannot
  // measure in the mode.
  void runRows(const tModel& model, tMode mode, const std::vector<tRefusedRow>& rows) {
    const ViSession vi = open(model);
    ASSERT_NE(vi, VI_NULL);
    if (enterMode(vi, mode) < 0) {
      // A model without waveforms has no waveform mode.
      EXPECT_EQ(mode, kWaveform) << model.setup << ": " << takeError(vi).elaboration;
      ASSERT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
      return;
    }
    const tReadResult readBefore = readOf(vi, mode);
    ASSERT_GE(readBefore.status, 0) << model.setup << " " << modeName(mode) << ": " << takeError(vi).elaboration;
    for (const tRefusedRow& row : rows) {
      if ((row.models & model.bit) == 0) continue;
      const std::string run = std::string(model.setup) + " " + modeName(mode) + ": " + row.what;
      const tSnapshot before = snapshot(vi);
      EXPECT_LT(row.call(vi), 0) << run;
      Ivi_ClearErrorInfo(vi);
      expectSameSnapshot(vi, before, run);
      const tReadResult readAfter = readOf(vi, mode);
      EXPECT_EQ(describe(readAfter), describe(readBefore)) << run << ": " << takeError(vi).elaboration;
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
};

TEST_F(RefusedConfigure, ChangesNothingInAnyMode) {
  for (const tModel& model : {kV31aModel, kV31cModel, kV22aModel}) {
    for (tMode mode : {kScalar, kMultiPoint, kWaveform}) runRows(model, mode, refusedRows());
  }
}

// The range's write callback does what it does, then refuses: the refusal
// comes after the export's checks and after the function was written, from
// inside the engine's write.
ViAddr gRangeWrite = nullptr;
constexpr ViStatus kCallbackRefusal = static_cast<ViStatus>(0xBFFA4006);
ViStatus refusingRangeWrite(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value) {
  const auto original = reinterpret_cast<WriteAttrViReal64_CallbackPtr>(gRangeWrite);
  const ViStatus status = original != nullptr ? original(vi, io, channel, id, value) : VI_SUCCESS;
  return status < 0 ? status : kCallbackRefusal;
}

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
                                  reinterpret_cast<ViAddr>(&refusingRangeWrite)),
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

}  // namespace
}  // namespace fronttest
