// A measure configures its function and then reads: refused before its read
// begins (an argument, a function the operation mode does not measure, a
// mode that has no measure) it changes nothing, in each of the three modes;
// once its read has begun, the function it configured stands, also when the
// read fails.
#include <string>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "modeReads.h"
#include "realFamily.h"
#include "sessionSnapshot.h"

namespace fronttest {
namespace {

// The waveform acquisition of these sessions, and the points its read asks.
constexpr ViInt32 kMeasureWaveformPoints = 64;

// A session in `mode`: DC volts on the 10 V range, then two triggers of
// three samples, or a waveform of 64 points at 100 kS/s on the 10 V range.
ViStatus enterMeasureMode(ViSession vi, tMode mode) {
  if (mode != kWaveform) return enterMode(vi, mode);
  ViStatus status = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5);
  if (status < 0) return status;
  return qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 10.0, 1e5, kMeasureWaveformPoints);
}

tReadResult readInMode(ViSession vi, tMode mode) { return readOf(vi, mode, kMeasureWaveformPoints); }

constexpr unsigned kAllModes = 1u << kScalar | 1u << kMultiPoint | 1u << kWaveform;
constexpr unsigned kMeasuringModes = 1u << kScalar | 1u << kMultiPoint;

struct tMeasureRow {
  const char* what;
  ViStatus (*call)(ViSession vi);
  // The modes and models the row is tried in.
  unsigned modes = kAllModes;
  unsigned models = kAllModels;
  // The code the caller gets back and the position of the refused argument
  // (0: the code alone is checked; a code of 0: any refusal).
  ViStatus code = 0;
  ViInt32 position = 0;
};

ViReal64 gReading = 0.0;
ViReal64 gReadings[kMeasureWaveformPoints] = {};
ViInt32 gPoints = 0;

// clang-format off
const tMeasureRow kRefusedBeforeTheRead[] = {
    {.what = "Measure with a negative maximum time",
     .call = [](ViSession vi) { return qxdmmPAL_Measure(vi, QXDMM_VAL_2_WIRE_RES, -5, &gReading); },
     .code = kInvalidValue, .position = 3},
    {.what = "Measure with a maximum time beyond a day",
     .call = [](ViSession vi) { return qxdmmPAL_Measure(vi, QXDMM_VAL_2_WIRE_RES, QXDMM_VAL_MAX_TIME_LONGEST + 1, &gReading); },
     .code = kInvalidValue, .position = 3},
    {.what = "Measure without a reading",
     .call = [](ViSession vi) { return qxdmmPAL_Measure(vi, QXDMM_VAL_2_WIRE_RES, 1000, nullptr); },
     .code = kNullPointer, .position = 4},
    {.what = "Measure of a function only the waveform mode measures",
     .call = [](ViSession vi) { return qxdmmPAL_Measure(vi, QXDMM_VAL_WAVEFORM_CURRENT, 1000, &gReading); },
     .modes = kMeasuringModes},
    {.what = "Measure in the waveform mode",
     .call = [](ViSession vi) { return qxdmmPAL_Measure(vi, QXDMM_VAL_WAVEFORM_CURRENT, 1000, &gReading); },
     .modes = 1u << kWaveform, .code = kWrongMode},
    {.what = "Measure of a multimeter function in the waveform mode",
     .call = [](ViSession vi) { return qxdmmPAL_Measure(vi, QXDMM_VAL_AC_CURRENT, 1000, &gReading); },
     .modes = 1u << kWaveform, .code = kWrongMode},
    {.what = "MeasureMultiPoint with a negative maximum time",
     .call = [](ViSession vi) { return qxdmmPAL_MeasureMultiPoint(vi, QXDMM_VAL_2_WIRE_RES, -7, 6, gReadings, &gPoints); },
     .code = kInvalidValue, .position = 3},
    {.what = "MeasureMultiPoint with a negative array size",
     .call = [](ViSession vi) { return qxdmmPAL_MeasureMultiPoint(vi, QXDMM_VAL_2_WIRE_RES, 1000, -1, gReadings, &gPoints); },
     .code = kInvalidValue, .position = 4},
    {.what = "MeasureMultiPoint without a reading array",
     .call = [](ViSession vi) { return qxdmmPAL_MeasureMultiPoint(vi, QXDMM_VAL_2_WIRE_RES, 1000, 6, nullptr, &gPoints); },
     .code = kNullPointer, .position = 5},
    {.what = "MeasureMultiPoint without a count of points",
     .call = [](ViSession vi) { return qxdmmPAL_MeasureMultiPoint(vi, QXDMM_VAL_2_WIRE_RES, 1000, 6, gReadings, nullptr); },
     .code = kNullPointer, .position = 6},
    {.what = "MeasureMultiPoint of a function only the waveform mode measures",
     .call = [](ViSession vi) { return qxdmmPAL_MeasureMultiPoint(vi, QXDMM_VAL_WAVEFORM_CURRENT, 1000, 1, gReadings, &gPoints); },
     .modes = kMeasuringModes},
    {.what = "MeasureMultiPoint in the waveform mode",
     .call = [](ViSession vi) { return qxdmmPAL_MeasureMultiPoint(vi, QXDMM_VAL_4_WIRE_RES, 1000, 6, gReadings, &gPoints); },
     .modes = 1u << kWaveform, .code = kWrongMode},
};

// Reads that begin and time out: the simulated acquisition gives fewer
// points than asked, or its point falls due after the maximum time.
const tMeasureRow kReadBeganAndFailed[] = {
    {.what = "MeasureMultiPoint asking more points than the acquisition gives",
     .call = [](ViSession vi) { return qxdmmPAL_MeasureMultiPoint(vi, QXDMM_VAL_2_WIRE_RES, 1000, kMeasureWaveformPoints, gReadings, &gPoints); },
     .modes = kMeasuringModes, .code = kMaxTimeExceeded},
    {.what = "Measure with no time for its point",
     .call = [](ViSession vi) { return qxdmmPAL_Measure(vi, QXDMM_VAL_2_WIRE_RES, 0, &gReading); },
     .modes = kMeasuringModes, .code = kMaxTimeExceeded},
};
// clang-format on

class RefusedMeasure : public RealFamily {
 protected:
  // A session of `model` in `mode`; null when the model has no such mode.
  ViSession inMode(const tModel& model, tMode mode) {
    const ViSession vi = open(model);
    EXPECT_NE(vi, VI_NULL);
    if (vi == VI_NULL || enterMeasureMode(vi, mode) >= 0) return vi;
    // A model without waveforms has no waveform mode.
    EXPECT_EQ(mode, kWaveform) << model.setup << ": " << takeError(vi).elaboration;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    return VI_NULL;
  }
};

// Each row on a session of its own, so that a row that leaves something
// behind blames no other.
TEST_F(RefusedMeasure, ChangesNothingBeforeItsReadInEveryMode) {
  for (const tModel& model : {kV31aModel, kV31cModel, kV22aModel}) {
    for (const tMeasureRow& row : kRefusedBeforeTheRead) {
      for (tMode mode : {kScalar, kMultiPoint, kWaveform}) {
        if ((row.modes & 1u << mode) == 0 || (row.models & model.bit) == 0) continue;
        const std::string run = std::string(model.setup) + " " + modeName(mode) + ": " + row.what;
        const ViSession vi = inMode(model, mode);
        if (vi == VI_NULL) continue;
        const tReadResult readBefore = readInMode(vi, mode);
        EXPECT_GE(readBefore.status, 0) << run;
        const tSnapshot before = snapshotWithTables(vi);
        const ViStatus status = row.call(vi);
        const tErrorInfo error = takeError(vi);
        if (row.code != 0) {
          EXPECT_EQ(status, row.code) << run << ": " << error.elaboration;
        } else {
          EXPECT_LT(status, 0) << run;
        }
        if (row.position != 0) {
          EXPECT_EQ(error.secondary, Ivi_ParamPositionError(row.position)) << run << ": " << error.elaboration;
        }
        EXPECT_EQ(snapshotDifferences(vi, before, snapshotWithTables(vi)), "") << run;
        EXPECT_EQ(describe(readInMode(vi, mode)), describe(readBefore)) << run << ": " << takeError(vi).elaboration;
        EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
      }
    }
  }
}

TEST_F(RefusedMeasure, AReadThatBeganAndFailedKeepsTheFunctionItConfigured) {
  for (const tModel& model : {kV31aModel, kV31cModel, kV22aModel}) {
    for (const tMeasureRow& row : kReadBeganAndFailed) {
      for (tMode mode : {kScalar, kMultiPoint, kWaveform}) {
        if ((row.modes & 1u << mode) == 0 || (row.models & model.bit) == 0) continue;
        const std::string run = std::string(model.setup) + " " + modeName(mode) + ": " + row.what;
        const ViSession vi = inMode(model, mode);
        if (vi == VI_NULL) continue;
        EXPECT_EQ(row.call(vi), row.code) << run << ": " << takeError(vi).elaboration;
        ViInt32 function = 0;
        EXPECT_EQ(qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, &function), VI_SUCCESS) << run;
        EXPECT_EQ(function, QXDMM_VAL_2_WIRE_RES) << run;
        EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(vi, "", QXDMM_ATTR_FUNCTION), VI_TRUE) << run;
        EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
      }
    }
  }
}

}  // namespace
}  // namespace fronttest
