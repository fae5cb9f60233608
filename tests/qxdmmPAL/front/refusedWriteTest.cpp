// A refused export changes nothing, whichever of its attribute writes the
// engine refuses: every export that writes settings, with each of its
// writes refused in turn from inside the engine's write (writeRefusal.h),
// after the attribute's own write callback has done what it does. A measure
// is refused so in each write before its read. The session starts from
// settings a user made through exports and direct sets, of every type, and
// from values the driver wrote without the user's mark; after each refusal
// every attribute reads as before, with its mark and its stored range
// table, and the next read gives what the read before gave.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "modeReads.h"
#include "qxivi/attributes.h"
#include "realFamily.h"
#include "sessionSnapshot.h"
#include "writeRefusal.h"

namespace fronttest {
namespace {

std::string nameOfAttribute(ViSession vi, ViAttr id) {
  char name[256] = "";
  Ivi_GetAttributeName(vi, id, sizeof name, name);
  return name;
}

// A session in `mode` with settings of every kind: the mode's configuration
// through the exports (the function, range and resolution marked as the
// user's, the operation mode and the input resistance written by the driver
// without the mark), and direct sets of an integer, a real, a boolean and a
// text, each apart from its default.
ViStatus userSettings(ViSession vi, const tModel& model, tMode mode) {
  ViStatus status = enterMode(vi, mode);
  if (status >= 0) status = qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_AUTO_ZERO, 1);
  if (status >= 0) status = qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_POWERLINE_FREQ, 50.0);
  if (status >= 0) status = qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TC_TYPE, 10);
  if (status >= 0) status = qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_RTD_RES, 500.0);
  if (status >= 0) status = qxdmmPAL_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, "PXI_Trig3");
  // A V31x function write clears this one without the mark for capacitance.
  if (status >= 0 && model.bit != kV22A) {
    status = qxdmmPAL_SetAttributeViBoolean(vi, "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, VI_FALSE);
  }
  if (status >= 0 && model.bit == kV22A) {
    status = qxdmmPAL_SetAttributeViBoolean(vi, "", IVI_ATTR_RECORD_COERCIONS, VI_TRUE);
  }
  Ivi_ClearErrorInfo(vi);
  return status;
}

struct tExportRow {
  const char* what;
  std::function<ViStatus(ViSession)> call;
  unsigned models = kAllModels;
  // The mode the session measures in before the call.
  tMode mode = kScalar;
  // A measure: its writes are refused up to its read, which keeps them.
  bool measures = false;
  // The export fails whatever is refused (its attributes exist on no model).
  bool alwaysRefused = false;
};

ViStatus measureOnce(ViSession vi) {
  ViReal64 reading = 0;
  return qxdmmPAL_Measure(vi, QXDMM_VAL_2_WIRE_RES, 1000, &reading);
}
ViStatus measureMultiPoint(ViSession vi) {
  ViReal64 readings[kMultiPointValues] = {};
  ViInt32 points = 0;
  return qxdmmPAL_MeasureMultiPoint(vi, QXDMM_VAL_AC_VOLTS, 1000, kMultiPointValues, readings, &points);
}

// clang-format off
const std::vector<tExportRow>& exportRows() {
  static const std::vector<tExportRow> rows = {
      {.what = "ConfigureMeasurement", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_AC_VOLTS, 1.0, 6.5); }},
      {.what = "ConfigureMeasurement of capacitance", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_CAPACITANCE, 1e-6, 5.5); }, .models = kV31C},
      {.what = "ConfigureMeasurement from the waveform mode", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_4_WIRE_RES, 1000.0, 5.5); }, .models = kV31x, .mode = kWaveform},
      {.what = "ConfigureMeasurementAbsolute", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_2_WIRE_RES, 1000.0, 0.01); }},
      {.what = "ConfigureMeasurementDigits", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementDigits(vi, QXDMM_VAL_DC_CURRENT, 0.1, 5.5); }},
      {.what = "Configure", .call = [](ViSession vi) { return qxdmmPAL_Configure(vi, QXDMM_VAL_AC_CURRENT, 1.0, 5.5, 40.0, 1000.0); }},
      {.what = "ConfigureWaveformAcquisition", .call = [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_CURRENT, 1.0, 5e4, 32); }, .models = kV31x},
      {.what = "ConfigureWaveformAcquisition in the waveform mode", .call = [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 1.0, 2e4, 20); }, .models = kV31x, .mode = kWaveform},
      {.what = "ConfigureTrigger", .call = [](ViSession vi) { return qxdmmPAL_ConfigureTrigger(vi, QXDMM_VAL_TRIGGER_SOURCE_SOFTWARE, 0.5); }},
      {.what = "ConfigureTrigger to a terminal", .call = [](ViSession vi) { return qxdmmPAL_ConfigureTrigger(vi, 113, 0.0); }},
      {.what = "DisableStartTrigger", .call = [](ViSession vi) { return qxdmmPAL_DisableStartTrigger(vi); }, .mode = kMultiPoint},
      {.what = "ConfigureSoftwareStartTrigger", .call = [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, 0.3); }},
      {.what = "ConfigureDigitalEdgeStartTrigger", .call = [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig4", 0.2); }},
      {.what = "DisableSampleTrigger", .call = [](ViSession vi) { return qxdmmPAL_DisableSampleTrigger(vi); }, .mode = kMultiPoint},
      {.what = "ConfigureSoftwareSampleTrigger", .call = [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareSampleTrigger(vi); }},
      {.what = "ConfigureDigitalEdgeSampleTrigger", .call = [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI_Trig5"); }},
      {.what = "ConfigureIntervalSampleTrigger", .call = [](ViSession vi) { return qxdmmPAL_ConfigureIntervalSampleTrigger(vi, 0.01); }},
      {.what = "ConfigureMultiPoint", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 3, 4, QXDMM_VAL_TRIGGER_SOURCE_INTERVAL, 0.02); }},
      {.what = "ConfigureMultiPoint in the multi-point mode", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 1, 1, QXDMM_VAL_TRIGGER_SOURCE_IMMEDIATE, 0.0); }, .mode = kMultiPoint},
      {.what = "ConfigureMultiPointAcquisition", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 2, 5); }},
      {.what = "ConfigureMeasurementComplete", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementComplete(vi, 111, 0); }},
      {.what = "ConfigureMeasCompleteDest", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteDest(vi, 112); }},
      {.what = "ExportSignal", .call = [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, "PXI_Trig6"); }},
      {.what = "ExportSignal of no signal", .call = [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, -1, "PXI_Trig6"); }},
      {.what = "ConfigureTriggerSlope", .call = [](ViSession vi) { return qxdmmPAL_ConfigureTriggerSlope(vi, 0); }},
      {.what = "ConfigureSampleTriggerSlope", .call = [](ViSession vi) { return qxdmmPAL_ConfigureSampleTriggerSlope(vi, 0); }},
      {.what = "ConfigureMeasCompleteSlope", .call = [](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteSlope(vi, 1); }},
      {.what = "ConfigureTransducerType", .call = [](ViSession vi) { return qxdmmPAL_ConfigureTransducerType(vi, QXDMM_VAL_4_WIRE_RTD); }},
      {.what = "ConfigureThermocouple", .call = [](ViSession vi) { return qxdmmPAL_ConfigureThermocouple(vi, 4, 2); }},
      {.what = "ConfigureFixedRefJunction", .call = [](ViSession vi) { return qxdmmPAL_ConfigureFixedRefJunction(vi, 30.0); }},
      {.what = "ConfigureRTDType", .call = [](ViSession vi) { return qxdmmPAL_ConfigureRTDType(vi, 3, 1000.0); }},
      {.what = "ConfigureRTDCustom", .call = [](ViSession vi) { return qxdmmPAL_ConfigureRTDCustom(vi, 0.0039, -5.8e-7, -4.2e-12); }},
      {.what = "ConfigureThermistorType", .call = [](ViSession vi) { return qxdmmPAL_ConfigureThermistorType(vi, 3); }},
      {.what = "ConfigureThermistorCustom", .call = [](ViSession vi) { return qxdmmPAL_ConfigureThermistorCustom(vi, 0.0011, 0.00024, 9e-8); }},
      {.what = "ConfigureACBandwidth", .call = [](ViSession vi) { return qxdmmPAL_ConfigureACBandwidth(vi, 50.0, 5000.0); }},
      {.what = "ConfigureAutoZeroMode", .call = [](ViSession vi) { return qxdmmPAL_ConfigureAutoZeroMode(vi, -1); }},
      {.what = "ConfigurePowerLineFrequency", .call = [](ViSession vi) { return qxdmmPAL_ConfigurePowerLineFrequency(vi, 60.0); }},
      {.what = "ConfigureSampleDelayMode", .call = [](ViSession vi) { return qxdmmPAL_ConfigureSampleDelayMode(vi, QXDMM_VAL_SAMPLE_DELAY_ON); }},
      {.what = "ConfigureCurrentSource", .call = [](ViSession vi) { return qxdmmPAL_ConfigureCurrentSource(vi, 0.0001); }},
      {.what = "ConfigureADCCalibration", .call = [](ViSession vi) { return qxdmmPAL_ConfigureADCCalibration(vi, 1); }, .models = kV31x},
      {.what = "ConfigureOffsetCompOhms", .call = [](ViSession vi) { return qxdmmPAL_ConfigureOffsetCompOhms(vi, 1); }, .models = kV31x},
      {.what = "ConfigureWaveformCoupling", .call = [](ViSession vi) { return qxdmmPAL_ConfigureWaveformCoupling(vi, 0); }, .models = kV31x},
      {.what = "ConfigureFrequencyVoltageRange", .call = [](ViSession vi) { return qxdmmPAL_ConfigureFrequencyVoltageRange(vi, 5.0); }, .models = kV31x},
      {.what = "ConfigureCableCompType", .call = [](ViSession vi) { return qxdmmPAL_ConfigureCableCompType(vi, 3); }, .models = kV31C},
      {.what = "ConfigureShortCableCompValues", .call = [](ViSession vi) { return qxdmmPAL_ConfigureShortCableCompValues(vi, 0.1, 0.2); }, .models = kV31C},
      {.what = "ConfigureOpenCableCompValues", .call = [](ViSession vi) { return qxdmmPAL_ConfigureOpenCableCompValues(vi, 1e-6, 2e-6); }, .models = kV31C},
      {.what = "ConfigureStartTrigger", .call = [](ViSession vi) { return qxdmmPAL_ConfigureStartTrigger(vi, 1, 2); }, .alwaysRefused = true},
      {.what = "Measure", .call = measureOnce, .measures = true},
      {.what = "MeasureMultiPoint", .call = measureMultiPoint, .mode = kMultiPoint, .measures = true},
  };
  return rows;
}
// clang-format on

// The attribute a read writes first: where a measure's read begins.
ViAttr firstWriteOfARead(ViSession vi, tMode mode) {
  tWriteRefusal writes(vi);
  writes.refuse(0);
  readOf(vi, mode);
  EXPECT_FALSE(writes.order().empty());
  return writes.order().empty() ? 0 : writes.order().front();
}

class RefusedWrite : public RealFamily {
 protected:
  // The row's export on a session of `model`, with each of its writes
  // refused in turn.
  void refuseEachWrite(const tModel& model, const tExportRow& row) {
    const std::string run = std::string(model.setup) + " " + modeName(row.mode) + ": " + row.what;
    tBaseline baseline;
    ViSession vi = prepared(model, row, run, baseline);
    if (vi == VI_NULL) return;
    // Each write is refused once; the bound only stops an export whose
    // writes never end.
    constexpr int kMostWrites = 400;
    int number = 1;
    for (; number <= kMostWrites; ++number) {
      const std::string refusal = run + ", write " + std::to_string(number);
      ViStatus status = 0;
      bool refused = false;
      size_t readBegins = 0;
      std::string refusedName;
      {
        tWriteRefusal writes(vi);
        writes.refuse(number);
        status = row.call(vi);
        refused = writes.refused();
        refusedName = nameOfAttribute(vi, writes.refusedAttribute());
        const auto& order = writes.order();
        readBegins = std::find(order.begin(), order.end(), baseline.readStart) - order.begin() + 1;
      }
      if (!refused) {
        // Every write had its turn: the export, with none refused, works.
        if (row.alwaysRefused) {
          EXPECT_LT(status, 0) << refusal;
          Ivi_ClearErrorInfo(vi);
          EXPECT_EQ(snapshotDifferences(vi, baseline.settings, snapshotWithTables(vi)), "") << refusal;
          EXPECT_EQ(number, 1) << refusal;
        } else {
          EXPECT_GE(status, 0) << refusal << ", none refused: " << takeError(vi).elaboration;
          EXPECT_GT(number, 1) << refusal << ": the export wrote nothing";
        }
        break;
      }
      // The read keeps the measure's configuration.
      if (row.measures && static_cast<size_t>(number) >= readBegins) break;
      const std::string what = refusal + " (" + refusedName + ") refused";
      const tErrorInfo error = takeError(vi);
      EXPECT_EQ(status, kWriteRefused) << what << ": " << error.elaboration;
      const std::string differences = snapshotDifferences(vi, baseline.settings, snapshotWithTables(vi));
      EXPECT_EQ(differences, "") << what;
      const std::string readAfter = describe(readOf(vi, row.mode));
      EXPECT_EQ(readAfter, describe(baseline.read)) << what << ": " << takeError(vi).elaboration;
      if (differences.empty() && readAfter == describe(baseline.read)) continue;
      // The next refusals start from the settings again.
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
      vi = prepared(model, row, run, baseline);
      if (vi == VI_NULL) return;
    }
    EXPECT_LE(number, kMostWrites) << run;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }

  // What a session reads before the export: its settings, its read, and
  // the attribute a read writes first (a measure's read begins there).
  struct tBaseline {
    tSnapshot settings;
    tReadResult read;
    ViAttr readStart = 0;
  };

  // A session of `model` with the user's settings in the row's mode, and
  // what it reads so.
  ViSession prepared(const tModel& model, const tExportRow& row, const std::string& run, tBaseline& baseline) {
    const ViSession vi = open(model);
    EXPECT_NE(vi, VI_NULL) << run;
    if (vi == VI_NULL) return vi;
    const ViStatus status = userSettings(vi, model, row.mode);
    EXPECT_GE(status, 0) << run;
    if (status < 0) {
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
      return VI_NULL;
    }
    baseline.read = readOf(vi, row.mode);
    EXPECT_GE(baseline.read.status, 0) << run << ": " << takeError(vi).elaboration;
    baseline.readStart = row.measures ? firstWriteOfARead(vi, row.mode) : 0;
    baseline.settings = snapshotWithTables(vi);
    return vi;
  }
};

TEST_F(RefusedWrite, EachWriteOfEveryExportThatWritesSettingsChangesNothing) {
  for (const tModel& model : {kV31aModel, kV31bModel, kV31cModel, kV22aModel}) {
    for (const tExportRow& row : exportRows()) {
      if ((row.models & model.bit) != 0) refuseEachWrite(model, row);
    }
  }
}

}  // namespace
}  // namespace fronttest
