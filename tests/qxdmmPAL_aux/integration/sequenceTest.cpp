// Whole sequences of calls as a user makes them: on every model, seeded
// sequences of accepted calls drawn from every export that writes settings
// and from direct sets of the settings a document may carry, each followed
// by an export, an import of that document into a fresh session and a
// comparison of the two sessions, attribute for attribute and mark for mark.
// A call the session refuses is kept out of the sequence and must leave the
// session as it found it. A failure names the model, the seed and the calls
// made, which replay it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/uncarriedAttributes.h"
#include "integrationSession.h"
#include "privateObjects.h"
#include "qxdmmPAL.h"
#include "qxivi/engine.h"
#include "qxpalu/testing.h"
#include "qxslgen/tGrowableArray.h"

namespace {

using namespace integration;

// Sequences per model and the most accepted calls in one.
constexpr int kSequencesPerModel = 500;
// A sequence aims at 1 to 20 accepted calls; runSequence draws the number from the seed, and only
// accepted calls count towards it.
constexpr int kLongestSequence = 20;
// Draws per sequence before it ends with fewer accepted calls.
constexpr int kMostDraws = 60;

// A call of a sequence: what it does, as text that replays it, and the call.
struct tCall {
  // Names the call with its arguments as drawn. It goes into the failure message, so it has to
  // match what `run` does.
  std::string text;
  // Takes the session when it is run, not when it is drawn. Null means that the draw gave no call,
  // and runSequence then goes on to the next draw.
  std::function<ViStatus(ViSession)> run;
  // A call that measures: its writes stand once its read has begun, so
  // only a refusal before that (a mode that does not fit) is undone.
  bool measures = false;
};

// The one source of chance in a sequence. A seed replays a sequence only while the same draws are
// made in the same order, so adding, dropping or moving a draw changes what the existing seeds
// produce. The remainder of the raw mt19937 output is used because the standard fixes that output,
// while the results of its distributions differ between libraries.
class tDraw {
 public:
  explicit tDraw(uint32_t seed) : _rng(seed) {}

  // Returns a reference into the pool, which is valid as long as the pool is. An array cannot have
  // zero elements, so the remainder is defined.
  template <class T, size_t N>
  const T& from(const T (&pool)[N]) {
    return pool[_rng() % N];
  }
  // The vector must hold at least one element, since a remainder by zero is undefined, and it must
  // outlive the reference returned. drawDirectSet checks its values for this before it draws one.
  template <class T>
  const T& from(const std::vector<T>& pool) {
    return pool[_rng() % pool.size()];
  }
  // Gives 0 to n - 1; n must not be zero. With below(4) == 0, one draw in four takes the branch.
  uint32_t below(uint32_t n) { return _rng() % n; }

 private:
  std::mt19937 _rng;
};

// Nine significant digits keep the pool values readable and exact enough to replay: 1.8e6 prints
// as 1800000 and 1e-7 as 1e-07. The longest result is well under the 32 bytes of the buffer.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The pools also hold values that a model or its present configuration may refuse. That is no
// failure of the sequence: a refused call is the occasion to check that the session stayed as it
// was.
constexpr ViInt32 kFunctions[] = {
    QXDMM_VAL_DC_VOLTS,
    QXDMM_VAL_AC_VOLTS,
    QXDMM_VAL_DC_CURRENT,
    QXDMM_VAL_AC_CURRENT,
    QXDMM_VAL_2_WIRE_RES,
    QXDMM_VAL_4_WIRE_RES,
    QXDMM_VAL_DIODE_ALIAS,
    QXDMM_VAL_FREQ,
    QXDMM_VAL_PERIOD,
    QXDMM_VAL_AC_PLUS_DC_VOLTS,
    QXDMM_VAL_AC_PLUS_DC_CURRENT,
    QXDMM_VAL_TEMPERATURE,
    QXDMM_VAL_AC_VOLTS_DC_COUPLED,
    QXDMM_VAL_DIODE,
    QXDMM_VAL_CAPACITANCE,
    QXDMM_VAL_INDUCTANCE,
    QXDMM_VAL_DEVICE_TEMPERATURE,
};
constexpr ViInt32 kWaveformFunctions[] = {QXDMM_VAL_WAVEFORM_VOLTAGE, QXDMM_VAL_WAVEFORM_CURRENT};
// One pool serves volts, amperes, ohms and the other functions, so it spans many decades and many
// pairs of function and range do not fit. Negative entries ask for automatic ranges.
constexpr double kRanges[] = {-1.0, -2.0, -3.0, 1e-7,  1e-5,  1e-4, 1e-3, 0.01, 0.1, 0.2, 1.0,
                              3.0,  10.0, 20.0, 100.0, 300.0, 1e3,  1e4,  1e5,  1e6, 1e7, 1e8};
constexpr double kDigits[] = {3.5, 4.5, 5.5, 6.5, 7.5};
constexpr double kAbsolute[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.1, 1.0};
constexpr double kRates[] = {1e3, 1e4, 1e5, 1e6, 1.8e6};
constexpr ViInt32 kPoints[] = {1, 10, 100, 1000};
constexpr ViInt32 kSources[] = {1, 2, 3, 10, 111, 112, 113, 114, 118, 131, 1001, 1003, 1004};
constexpr ViInt32 kDestinations[] = {-1, 2, 111, 112, 113, 115, 118, 131, 1003};
constexpr double kDelays[] = {-1.0, 0.0, 0.001, 0.5, 2.0};
constexpr double kIntervals[] = {0.0, 1e-5, 0.001, 0.01, 0.5};
constexpr ViInt32 kCounts[] = {1, 2, 3, 5, 10};
// Also the pool for the waveform coupling in drawExportCall, so a value added here is drawn there
// too.
constexpr ViInt32 kSlopes[] = {0, 1};
const char* const kTerminals[] = {"PXI_Trig0", "PXI_Trig1", "PXI_Trig2", "PXI_Trig3", "PXI_Trig7", "PXI_Star",
                                  "TTL1",      "SYNQ2",     "External",  "Aux_Trig1", "LBR_Trig0", "ExternalVMC"};
// Shared by the four exports of case 21, which need not all accept the same modes.
constexpr ViInt32 kModes[] = {-1, 0, 1, 2};
constexpr double kFrequencies[] = {50.0, 60.0, 400.0};
constexpr double kCurrents[] = {1e-6, 1e-5, 1e-4, 1e-3, 0.01};
constexpr double kVoltageRanges[] = {-1.0, 0.1, 1.0, 10.0, 100.0, 700.0};
// The low and the high edge are drawn independently from this pool, so a pair may be equal or
// reversed, such as 300 and 20.
constexpr double kBandEdges[] = {1.0, 20.0, 300.0, 2e4, 3e5};
constexpr ViInt32 kTransducers[] = {1, 2, 3, 4};
constexpr ViInt32 kThermocouples[] = {1, 4, 6, 7, 8, 9, 10, 11};
constexpr ViInt32 kJunctions[] = {1, 2};
constexpr double kTemperatures[] = {0.0, 23.0, 25.0, 50.0};
constexpr ViInt32 kRtdTypes[] = {0, 1, 2, 3, 4, 5, 6};
constexpr double kRtdResistances[] = {100.0, 500.0, 1000.0};
constexpr ViInt32 kThermistorTypes[] = {0, 1, 2, 3};
constexpr ViInt32 kCableTypes[] = {0, 1, 2, 3};

// One call of the exports that write settings, drawn with its arguments.
tCall drawExportCall(tDraw& d) {
  // The draw gives 0 to 37; cases 0 to 36 are listed and 37 goes to the default. An export with
  // several labels comes up more often: ConfigureMeasurement has three of 38. A new case needs a
  // higher bound here, or the default is no longer drawn.
  switch (d.below(38)) {
    case 0:
    case 1:
    case 2: {
      // Arguments are drawn in declarations, which run from left to right. Drawn inside a
      // function's argument list, their order would be left to the compiler and a seed could mean
      // different calls. The lambdas below copy what they use, since they run after this function
      // has returned.
      const ViInt32 f = d.from(kFunctions);
      const double r = d.from(kRanges), x = d.from(kDigits);
      return {"ConfigureMeasurement(" + std::to_string(f) + ", " + number(r) + ", " + number(x) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, f, r, x); }};
    }
    case 3:
    case 4: {
      const ViInt32 f = d.from(kFunctions);
      const double r = d.from(kRanges), x = d.from(kAbsolute);
      return {"ConfigureMeasurementAbsolute(" + std::to_string(f) + ", " + number(r) + ", " + number(x) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, f, r, x); }};
    }
    case 5: {
      const ViInt32 f = d.from(kFunctions);
      const double r = d.from(kRanges), x = d.from(kDigits);
      return {"ConfigureMeasurementDigits(" + std::to_string(f) + ", " + number(r) + ", " + number(x) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureMeasurementDigits(vi, f, r, x); }};
    }
    case 6: {
      const ViInt32 f = d.from(kFunctions);
      const double r = d.from(kRanges), x = d.from(kDigits), lo = d.from(kBandEdges), hi = d.from(kBandEdges);
      return {"Configure(" + std::to_string(f) + ", " + number(r) + ", " + number(x) + ", " + number(lo) + ", " +
                  number(hi) + ")",
              [=](ViSession vi) { return qxdmmPAL_Configure(vi, f, r, x, lo, hi); }};
    }
    case 7:
    case 8: {
      const ViInt32 f = d.from(kWaveformFunctions), n = d.from(kPoints);
      const double r = d.from(kRanges), rate = d.from(kRates);
      return {"ConfigureWaveformAcquisition(" + std::to_string(f) + ", " + number(r) + ", " + number(rate) + ", " +
                  std::to_string(n) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, f, r, rate, n); }};
    }
    case 9: {
      const ViInt32 s = d.from(kSources);
      const double delay = d.from(kDelays);
      return {"ConfigureTrigger(" + std::to_string(s) + ", " + number(delay) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureTrigger(vi, s, delay); }};
    }
    case 10: {
      // A std::string, so that the lambda owns a copy of the text and c_str() stays valid while
      // the call runs.
      const std::string t = d.from(kTerminals);
      const double delay = d.from(kDelays);
      return {"ConfigureDigitalEdgeStartTrigger(" + quoted(t) + ", " + number(delay) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, t.c_str(), delay); }};
    }
    case 11: {
      const double delay = d.from(kDelays);
      return {"ConfigureSoftwareStartTrigger(" + number(delay) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, delay); }};
    }
    case 12:
      if (d.below(2) == 0)
        return {"DisableStartTrigger()", [](ViSession vi) { return qxdmmPAL_DisableStartTrigger(vi); }};
      return {"DisableSampleTrigger()", [](ViSession vi) { return qxdmmPAL_DisableSampleTrigger(vi); }};
    case 13: {
      const std::string t = d.from(kTerminals);
      return {"ConfigureDigitalEdgeSampleTrigger(" + quoted(t) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, t.c_str()); }};
    }
    case 14: {
      // Drawn before the choice below, so both exports use up the same number of draws although
      // only one of them takes the interval.
      const double interval = d.from(kIntervals);
      if (d.below(2) == 0) {
        return {"ConfigureSoftwareSampleTrigger()",
                [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareSampleTrigger(vi); }};
      }
      return {"ConfigureIntervalSampleTrigger(" + number(interval) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureIntervalSampleTrigger(vi, interval); }};
    }
    case 15:
    case 16: {
      const ViInt32 tc = d.from(kCounts), sc = d.from(kCounts), s = d.from(kSources);
      const double interval = d.from(kIntervals);
      return {"ConfigureMultiPoint(" + std::to_string(tc) + ", " + std::to_string(sc) + ", " + std::to_string(s) +
                  ", " + number(interval) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, tc, sc, s, interval); }};
    }
    case 17: {
      const ViInt32 tc = d.from(kCounts), sc = d.from(kCounts);
      return {"ConfigureMultiPointAcquisition(" + std::to_string(tc) + ", " + std::to_string(sc) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, tc, sc); }};
    }
    case 18: {
      // Both values are drawn whichever of the three exports is chosen; two of them use only one.
      const ViInt32 dest = d.from(kDestinations), slope = d.from(kSlopes);
      switch (d.below(3)) {
        case 0:
          return {"ConfigureMeasCompleteDest(" + std::to_string(dest) + ")",
                  [=](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteDest(vi, dest); }};
        case 1:
          return {"ConfigureMeasurementComplete(" + std::to_string(dest) + ", " + std::to_string(slope) + ")",
                  [=](ViSession vi) { return qxdmmPAL_ConfigureMeasurementComplete(vi, dest, slope); }};
        default:
          return {"ConfigureMeasCompleteSlope(" + std::to_string(slope) + ")",
                  [=](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteSlope(vi, slope); }};
      }
    }
    case 19: {
      const std::string t = d.from(kTerminals);
      // One draw in four passes signal -1 with an empty terminal; the others pass signal 1 with
      // the terminal drawn above.
      if (d.below(4) == 0)
        return {"ExportSignal(-1, \"\")", [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, -1, ""); }};
      return {"ExportSignal(1, " + quoted(t) + ")",
              [=](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, t.c_str()); }};
    }
    case 20: {
      const ViInt32 slope = d.from(kSlopes);
      if (d.below(2) == 0) {
        return {"ConfigureTriggerSlope(" + std::to_string(slope) + ")",
                [=](ViSession vi) { return qxdmmPAL_ConfigureTriggerSlope(vi, slope); }};
      }
      return {"ConfigureSampleTriggerSlope(" + std::to_string(slope) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureSampleTriggerSlope(vi, slope); }};
    }
    case 21: {
      const ViInt32 mode = d.from(kModes);
      switch (d.below(4)) {
        case 0:
          return {"ConfigureAutoZeroMode(" + std::to_string(mode) + ")",
                  [=](ViSession vi) { return qxdmmPAL_ConfigureAutoZeroMode(vi, mode); }};
        case 1:
          return {"ConfigureADCCalibration(" + std::to_string(mode) + ")",
                  [=](ViSession vi) { return qxdmmPAL_ConfigureADCCalibration(vi, mode); }};
        case 2:
          return {"ConfigureOffsetCompOhms(" + std::to_string(mode) + ")",
                  [=](ViSession vi) { return qxdmmPAL_ConfigureOffsetCompOhms(vi, mode); }};
        default:
          return {"ConfigureSampleDelayMode(" + std::to_string(mode) + ")",
                  [=](ViSession vi) { return qxdmmPAL_ConfigureSampleDelayMode(vi, mode); }};
      }
    }
    case 22: {
      const double f = d.from(kFrequencies);
      return {"ConfigurePowerLineFrequency(" + number(f) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigurePowerLineFrequency(vi, f); }};
    }
    case 23: {
      const double c = d.from(kCurrents);
      return {"ConfigureCurrentSource(" + number(c) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureCurrentSource(vi, c); }};
    }
    case 24: {
      const ViInt32 coupling = d.from(kSlopes);
      const double r = d.from(kVoltageRanges);
      if (d.below(2) == 0) {
        return {"ConfigureWaveformCoupling(" + std::to_string(coupling) + ")",
                [=](ViSession vi) { return qxdmmPAL_ConfigureWaveformCoupling(vi, coupling); }};
      }
      return {"ConfigureFrequencyVoltageRange(" + number(r) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureFrequencyVoltageRange(vi, r); }};
    }
    case 25: {
      const double lo = d.from(kBandEdges), hi = d.from(kBandEdges);
      return {"ConfigureACBandwidth(" + number(lo) + ", " + number(hi) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureACBandwidth(vi, lo, hi); }};
    }
    case 26:
    case 27: {
      const ViInt32 t = d.from(kTransducers);
      return {"ConfigureTransducerType(" + std::to_string(t) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureTransducerType(vi, t); }};
    }
    case 28: {
      // The case covers two exports: the fixed reference junction uses only the temperature, and
      // the thermocouple export only the type and the junction.
      const ViInt32 t = d.from(kThermocouples), j = d.from(kJunctions);
      const double temperature = d.from(kTemperatures);
      if (d.below(2) == 0) {
        return {"ConfigureFixedRefJunction(" + number(temperature) + ")",
                [=](ViSession vi) { return qxdmmPAL_ConfigureFixedRefJunction(vi, temperature); }};
      }
      return {"ConfigureThermocouple(" + std::to_string(t) + ", " + std::to_string(j) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureThermocouple(vi, t, j); }};
    }
    case 29: {
      const ViInt32 t = d.from(kRtdTypes);
      const double r = d.from(kRtdResistances);
      if (d.below(3) == 0) {
        // The coefficients stand once in the text and once in the call. Change both together, or
        // the text in a failure message no longer replays the call.
        return {"ConfigureRTDCustom(0.0039, -5.8e-7, -4e-12)",
                [](ViSession vi) { return qxdmmPAL_ConfigureRTDCustom(vi, 0.0039, -5.8e-7, -4e-12); }};
      }
      return {"ConfigureRTDType(" + std::to_string(t) + ", " + number(r) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureRTDType(vi, t, r); }};
    }
    case 30: {
      const ViInt32 t = d.from(kThermistorTypes);
      if (d.below(3) == 0) {
        return {"ConfigureThermistorCustom(0.00113, 0.000233, 8.9e-8)",
                [](ViSession vi) { return qxdmmPAL_ConfigureThermistorCustom(vi, 0.00113, 0.000233, 8.9e-8); }};
      }
      return {"ConfigureThermistorType(" + std::to_string(t) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureThermistorType(vi, t); }};
    }
    case 31: {
      const ViInt32 t = d.from(kCableTypes);
      return {"ConfigureCableCompType(" + std::to_string(t) + ")",
              [=](ViSession vi) { return qxdmmPAL_ConfigureCableCompType(vi, t); }};
    }
    case 32: {
      if (d.below(2) == 0) {
        return {"ConfigureShortCableCompValues(0.1, 0.002)",
                [](ViSession vi) { return qxdmmPAL_ConfigureShortCableCompValues(vi, 0.1, 0.002); }};
      }
      return {"ConfigureOpenCableCompValues(1e-6, 2e-7)",
              [](ViSession vi) { return qxdmmPAL_ConfigureOpenCableCompValues(vi, 1e-6, 2e-7); }};
    }
    case 33: {
      const ViInt32 f = d.from(kFunctions);
      if (d.below(2) == 0) {
        return {"Measure(" + std::to_string(f) + ", 5000)",
                [=](ViSession vi) {
                  // The reading is thrown away. What matters here is the status and what the
                  // measurement leaves in the settings.
                  ViReal64 reading = 0;
                  return qxdmmPAL_Measure(vi, f, 5000, &reading);
                },
                true};
      }
      return {"MeasureMultiPoint(" + std::to_string(f) + ", 5000, 8)",
              [=](ViSession vi) {
                // The array holds as many readings as the call announces with its 8. The two, and
                // the text above, must change together, because the driver writes through this
                // pointer.
                ViReal64 readings[8] = {};
                ViInt32 points = 0;
                return qxdmmPAL_MeasureMultiPoint(vi, f, 5000, 8, readings, &points);
              },
              true};
    }
    case 34:
      // A measurement over a configuration of its own, put back after it.
      return {"GetDevTemp()",
              [](ViSession vi) {
                ViReal64 temperature = 0;
                return qxdmmPAL_GetDevTemp(vi, "", &temperature);
              },
              true};
    case 35:
      // Saves and reverts are drawn independently, so a revert may come with no save before it in
      // the sequence, or with many calls in between.
      if (d.below(2) == 0) return {"SaveAttributes()", [](ViSession vi) { return qxdmmPAL_SaveAttributes(vi); }};
      return {"RevertAttributes()", [](ViSession vi) { return qxdmmPAL_RevertAttributes(vi); }};
    case 36:
      // The export runs inside the lambda, so the document describes the session at the moment of
      // the call.
      return {"an import of the session's own export", [](ViSession vi) { return importBuffer(vi, exportText(vi)); }};
    default:
      return {"a read in the session's mode", [](ViSession vi) { return readInItsMode(vi); }, true};
  }
}

std::string valueText(const tCallerValue& value) {
  // The cases follow the order of the alternatives in tCallerValue: integer, real, boolean,
  // string. If that order changes, std::get throws std::bad_variant_access here instead of
  // printing a wrong value.
  switch (value.index()) {
    case 0:
      return std::to_string(std::get<ViInt32>(value));
    case 1:
      return number(std::get<ViReal64>(value));
    case 2:
      return std::get<ViBoolean>(value) ? "VI_TRUE" : "VI_FALSE";
    default:
      return quoted(std::get<std::string>(value));
  }
}

// The settings a caller sets directly: those a document may carry (the
// attribute-state table's ids) and the public ones no document carries.
std::vector<tCallerAttribute> directSettings(ViSession vi) {
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  // EXPECT, since the ASSERT macros return without a value and cannot be used in a function that
  // returns one. After a failure the function goes on with the ids it has.
  EXPECT_EQ(qxdmmPAL::collectSessionAttributeIds(vi, ids), VI_SUCCESS);
  std::vector<tCallerAttribute> settings;
  for (const tCallerAttribute& a : callerAttributes(vi, true)) {
    bool listed = false;
    // The table gives signed ids and the attributes have ViAttr ids, hence the cast before the
    // comparison. The loop ends at the first match.
    for (size_t i = 0; i < ids.size() && !listed; ++i) listed = static_cast<ViAttr>(ids[i]) == a.id;
    // These settings take part in the sequences although comparedView drops them. The check after
    // a refused call still covers them, because it compares the fuller settingsView.
    for (const nQXDMM220::tUncarriedAttribute& u : nQXDMM220::kUncarriedAttributes) listed = listed || u.id == a.id;
    if (listed) settings.push_back(a);
  }
  return settings;
}

tCall drawDirectSet(tDraw& d, ViSession vi, const std::vector<tCallerAttribute>& settings) {
  // `settings` must not be empty. The reference points into it, so the lambda below takes copies
  // of the id and the value.
  const tCallerAttribute& a = d.from(settings);
  std::vector<tCallerValue> values = valuesToTry(vi, a);
  // For text attributes the proposed values are replaced by the terminal names and the empty text,
  // which makes 13 candidates for the 12 names in the pool.
  if (a.type == IVI_VAL_STRING) {
    values.clear();
    for (const char* t : kTerminals) values.emplace_back(std::string(t));
    values.emplace_back(std::string(""));
  }
  // An attribute with nothing to try gives a call without a function. It uses up one of the draws
  // of the sequence but does not count as accepted.
  if (values.empty()) return {"", nullptr};
  const tCallerValue value = d.from(values);
  const ViAttr id = a.id;
  return {"Set " + a.name + " " + valueText(value), [=](ViSession session) { return setAsCaller(session, id, value); }};
}

// What a measurement keeps for itself, and the automatic voltage range a
// frequency measurement found.
bool bookkeeping(ViAttr id) {
  // The frequency voltage range is named here on its own, beside the list shared with the other
  // tests, because a frequency measurement changes it without a call that sets it.
  return id == QXDMM_ATTR_FREQ_VOLTAGE_AUTO_RANGE_VALUE ||
         std::ranges::find(fronttest::kMeasurementBookkeeping, id) != std::end(fronttest::kMeasurementBookkeeping);
}

// Every attribute a caller reads with its user mark, but what a measurement
// keeps for itself.
tCallerView settingsView(ViSession vi) {
  // Keyed by attribute name, so that two sessions can be compared entry by entry and a difference
  // can be reported by name. Taking a view reads the session, and a read of an attribute without a
  // value is refused and leaves an error recorded there.
  tCallerView view;
  for (const tCallerAttribute& a : callerAttributes(vi, false)) {
    // A read of the queue of external-calibration values takes one.
    if (!bookkeeping(a.id) && a.id != QXDMM_ATTR_EXTCAL_FORCE_MEAS) view[a.name] = callerReading(vi, a);
  }
  return view;
}

// A session as the comparison sees it: its settings but those no document
// carries. The trigger types and terminal texts among those follow their
// carriers, which are compared; a text the type in force does not use
// (set while the trigger is immediate) stays behind.
tCallerView comparedView(ViSession vi) {
  tCallerView view = settingsView(vi);
  // Erasing a name that the view does not hold does nothing, so the table may list attributes that
  // settingsView has left out already.
  for (const nQXDMM220::tUncarriedAttribute& u : nQXDMM220::kUncarriedAttributes) view.erase(u.name);
  return view;
}

std::string listed(const std::vector<std::string>& calls) {
  std::string text;
  // Each call goes on an indented line of its own, in the order made. With no accepted call the
  // result is empty.
  for (const std::string& call : calls) text += "\n    " + call;
  return text;
}

std::string statusText(ViStatus status) {
  char code[16];
  // The cast shows negative statuses as their 32-bit pattern, so -1 reads 0xFFFFFFFF. The text
  // needs 11 bytes with its terminator.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
  return code;
}

// The session's configuration through its documents: its export imports
// into a fresh session of the model, which then reads as the session does;
// its save reverts after an import of the defaults, and the session reads
// as before. "" when all holds, else what failed.
// A trigger of the terminal type whose text names no line (none, or one
// the driver does not know): its carrier names no trigger, and documents
// leave it out.
bool namesNoTrigger(const tCallerView& view, const std::string& carrier) {
  const auto found = view.find(carrier);
  // rfind with position 0 can match only at the start, so this asks whether the reading begins
  // with -1, whatever follows it, such as the user mark. A carrier missing from the view counts as
  // naming a trigger.
  return found != view.end() && found->second.rfind("-1", 0) == 0;
}

// Works on an open session and leaves closing it to the caller. The steps run in order and the
// first failure ends them. The session's saved attributes are replaced on the way, and a failure
// between the import of the defaults and the revert leaves the session away from its
// configuration, so this belongs at the end of a test.
std::string throughItsDocuments(const tModel& model, ViSession vi) {
  // Taken before the first export, so both comparisons measure against the session as the calls
  // left it.
  tCallerView exporting = comparedView(vi);
  std::vector<std::string> unnamed;
  // The carriers are judged once, on the exporting session, and the same names are then dropped
  // from both sides. Judged per session, a carrier absent from the document would be dropped on
  // one side only and show up as a difference.
  for (const char* carrier : {"QXDMM_ATTR_TRIGGER_SOURCE", "QXDMM_ATTR_SAMPLE_TRIGGER"}) {
    if (namesNoTrigger(exporting, carrier)) unnamed.emplace_back(carrier);
  }
  const auto compared = [&](ViSession session) {
    tCallerView view = comparedView(session);
    for (const std::string& carrier : unnamed) view.erase(carrier);
    return view;
  };
  for (const std::string& carrier : unnamed) exporting.erase(carrier);
  ViStatus code = 0;
  // The views' reads of what has no value recorded their refusals.
  Ivi_ClearErrorInfo(vi);
  // With size 0 and no buffer the export returns the size it needs, terminator included, or a
  // negative status. If it returns 101, the buffer gets 101 characters and the document keeps 100.
  const ViStatus needed = qxdmmPAL_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
  std::string document(needed > 1 ? static_cast<size_t>(needed) : 0, '\0');
  // A size of 1 would be the terminator alone, an empty document, and counts as a failure like a
  // negative status. The second call is made only when the size is usable.
  if (needed <= 1 || qxdmmPAL_ExportAttributeConfigurationBuffer(vi, needed, document.data()) != VI_SUCCESS) {
    return "the export failed (" + statusText(needed) + "): " + sessionError(vi, code);
  }
  // Drops the terminating null that the export wrote, which would otherwise be part of the text.
  document.resize(static_cast<size_t>(needed) - 1);
  std::string failure;
  const ViSession fresh = openSimulated(model.driverSetup);
  // Must come before the import below: at this point the new session still holds the model's
  // defaults, which are used further down to move the tested session away from its configuration.
  const std::string defaults = exportText(fresh);
  // Only VI_SUCCESS will do here, so a warning fails too. The later steps on the tested session
  // fail on negative statuses only.
  if (importBuffer(fresh, document) != VI_SUCCESS) {
    failure = "a fresh session refused the document: " + sessionError(fresh, code);
  } else {
    const std::string differences = viewDifferences(exporting, compared(fresh));
    if (!differences.empty()) failure = "the fresh session reads otherwise:" + differences;
  }
  // The result is kept in `failure` until after this line, so the fresh session is closed whether
  // or not the comparison held.
  EXPECT_EQ(qxdmmPAL_close(fresh), VI_SUCCESS);
  if (!failure.empty()) return failure;
  ViStatus status = qxdmmPAL_SaveAttributes(vi);
  if (status < 0) return "the save failed (" + statusText(status) + "): " + sessionError(vi, code);
  // Without this import a revert that did nothing would pass, because the session would still hold
  // the configuration just saved.
  status = importBuffer(vi, defaults);
  if (status < 0) return "the defaults did not import (" + statusText(status) + "): " + sessionError(vi, code);
  status = qxdmmPAL_RevertAttributes(vi);
  if (status < 0) return "the revert failed (" + statusText(status) + "): " + sessionError(vi, code);
  // Uses the view from the start of the function, so a setting that the save, the import or the
  // revert failed to bring back shows up here.
  const std::string differences = viewDifferences(exporting, compared(vi));
  return differences.empty() ? "" : "the reverted session reads otherwise:" + differences;
}

// One sequence on a session of `model`; "" when it holds, else what failed.
std::string runSequence(const tModel& model, uint32_t seed) {
  tDraw d(seed);
  const ViSession vi = openSimulated(model.driverSetup);
  if (vi == 0) return "the session did not open";
  // Collected once, before the first call, and used for all direct sets of the sequence.
  const std::vector<tCallerAttribute> settings = directSettings(vi);
  std::vector<std::string> calls;
  std::string failure;
  // The first draw from the seed: 0 gives a sequence of one call, 19 one of twenty.
  const int length = 1 + static_cast<int>(d.below(kLongestSequence));
  // Ends at the wanted number of accepted calls, after 60 draws or at the first failure. The limit
  // on draws keeps a run of refusals from going on without end.
  for (int draw = 0; draw < kMostDraws && static_cast<int>(calls.size()) < length && failure.empty(); ++draw) {
    // One draw in four sets an attribute directly; the others call an export. The values for a
    // direct set are asked of the session as it stands after the calls so far.
    const tCall call = d.below(4) == 0 ? drawDirectSet(d, vi, settings) : drawExportCall(d);
    if (!call.run) continue;
    // Has to be read before the call, since whether the call will be refused is known only
    // afterwards.
    const tCallerView before = settingsView(vi);
    const ViStatus status = call.run(vi);
    // Warnings are positive, so a call that succeeds with one is accepted and kept.
    if (status >= 0) {
      calls.push_back(call.text);
      continue;
    }
    // The wrong-mode status is the one refusal of a measuring call that comes before its read
    // begins. After another error its writes may stand, so comparing the views would report
    // changes that are allowed.
    if (call.measures && status != QXDMM_ERROR_WRONG_OPERATION_MODE) continue;
    const std::string moved = viewDifferences(before, settingsView(vi));
    if (!moved.empty()) {
      failure = "the refused call " + call.text + " (" + statusText(status) + ") changed the session:" + moved;
    }
  }
  // Runs once per sequence, on the state that the accepted calls add up to, and not after each
  // call.
  if (failure.empty()) failure = throughItsDocuments(model, vi);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  if (failure.empty()) return "";
  return model.name + std::string(", seed ") + std::to_string(seed) + ": " + failure + "\n  after" + listed(calls);
}

class Sequences : public ::testing::TestWithParam<tModel> {};

TEST_P(Sequences, EachDocumentImportsIntoAFreshSessionAsTheSameConfiguration) {
  const tModel& model = GetParam();
  qxpalu_test::resetLibrarySearchPath();
  ASSERT_TRUE(familyHasItsTable(model.library));
  tTestClockInstalled clock;
  int failed = 0;
  for (int n = 0; n < kSequencesPerModel; ++n) {
    // Models with different product numbers get separate seeds, because n stays below 1000:
    // product 3 would use 3000 to 3499. With more than 1000 sequences per model the seeds of
    // neighbouring products would overlap.
    const uint32_t seed = static_cast<uint32_t>(model.product) * 1000u + static_cast<uint32_t>(n);
    const std::string failure = runSequence(model, seed);
    if (failure.empty()) continue;
    ++failed;
    // A non-fatal failure, so the remaining seeds still run. The test stops after ten, which keeps
    // a widespread fault from filling the log.
    ADD_FAILURE() << failure;
    if (failed == 10) break;
  }
}

// The lambda gives the suffix of the test name. GoogleTest requires these to be unique and made of
// letters, digits and underscores, so the names in kModels have to keep to that.
INSTANTIATE_TEST_SUITE_P(EveryModel, Sequences, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<tModel>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Configurations whose resolution the user set in one form and then in
// another, or whose function or range left it without a value: no mark
// outlives its setting, the absolute resolution counts as set only where it
// has a value, and the session's documents give the configuration back.
struct tResolutionRow {
  const char* what;
  // Made in this order on a fresh session. Each must return exactly VI_SUCCESS, or the test stops.
  std::vector<std::function<ViStatus(ViSession)>> calls;
  // The expected user marks of the two forms of the resolution. Both may be false, when the later
  // call leaves no user-set resolution in force, but no row has both true.
  bool absoluteCounts;
  bool digitsCount;
  const char* models;  // the models' names in kModels, space-separated; "" for all
};

// Runs each row on the models it names, with a new session for each pair, so no mark carries over
// from one row to the next.
TEST(ResolutionMarks, NoMarkOutlivesItsSettingAndTheDocumentsGiveTheConfigurationBack) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  tTestClockInstalled clock;
  const tResolutionRow rows[] = {
      {"absolute units, then digits under an automatic range",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_VOLTS, 10.0, 0.001); },
        [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, -1.0, 5.5); }},
       false,
       true,
       ""},
      {"absolute units, then digits under frequency",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_VOLTS, 10.0, 1e-5); },
        [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_FREQ, 10.0, 5.5); }},
       false,
       true,
       "PCI_V31A PXI_V31A PXI_V31B PXI_V31C"},
      {"absolute units, then digits under the same function and range",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_VOLTS, 10.0, 1e-5); },
        [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementDigits(vi, QXDMM_VAL_DC_VOLTS, 10.0, 4.5); }},
       false,
       true,
       ""},
      {"absolute units, then Configure in digits under the same function and range",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_VOLTS, 10.0, 1e-5); },
        [](ViSession vi) { return qxdmmPAL_Configure(vi, QXDMM_VAL_DC_VOLTS, 10.0, 4.5, 20.0, 20000.0); }},
       false,
       true,
       ""},
      {"absolute units, then absolute units under an automatic range",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_AC_VOLTS, 10.0, 0.001); },
        [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_CURRENT, -1.0, 0.01); }},
       false,
       true,
       ""},
      {"digits, then absolute units",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 6.5); },
        [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_VOLTS, 10.0, 0.001); }},
       true,
       false,
       ""},
      {"absolute units, then the range set to automatic",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_VOLTS, 10.0, 0.001); },
        [](ViSession vi) { return qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, -1.0); }},
       false,
       true,
       ""},
      {"absolute units under the diode, then a waveform function with the multimeter mode",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DIODE, 3.0, 0.1); },
        [](ViSession vi) { return qxdmmPAL_Configure(vi, QXDMM_VAL_WAVEFORM_CURRENT, 0.01, 4.5, 20.0, 20000.0); }},
       false,
       true,
       "PCI_V31A PXI_V31A PXI_V31B PXI_V31C"},
      {"7.5 digits, then a waveform acquisition",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_4_WIRE_RES, 1.0, 7.5); },
        [](ViSession vi) {
          // Neither form is expected to stay marked after this call: the digits set for the
          // resistance measurement do not carry over to the acquisition.
          return qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 100.0, 1.8e6, 1);
        }},
       false,
       false,
       "PXI_V31B"},
      {"7.5 digits, then AC volts set alone",
       {[](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 7.5); },
        [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, QXDMM_VAL_AC_VOLTS); }},
       false,
       false,
       "PXI_V31B"},
  };
  for (const tResolutionRow& row : rows) {
    for (const tModel& model : kModels) {
      // Spaces around both the list and the name make this a match of whole words: " PXI_V31B " is
      // found in a list that contains it, while a name that is only part of a listed one is not.
      if (*row.models != '\0' &&
          std::string(" ").append(row.models).append(" ").find(std::string(" ") + model.name + " ") ==
              std::string::npos) {
        continue;
      }
      SCOPED_TRACE(std::string(model.name) + ": " + row.what);
      const ViSession vi = openSimulated(model.driverSetup);
      ASSERT_NE(vi, 0u);
      for (const auto& call : row.calls) ASSERT_EQ(call(vi), VI_SUCCESS);
      EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(vi, "", QXDMM_ATTR_RESOLUTION_ABSOLUTE),
                row.absoluteCounts ? VI_TRUE : VI_FALSE);
      // One form at most carries the resolution the user set.
      EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS),
                row.digitsCount ? VI_TRUE : VI_FALSE);
      // Comes after the checks of the marks, because it saves, overwrites and reverts the
      // session's configuration.
      EXPECT_EQ(throughItsDocuments(model, vi), "");
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
}

// Without a value behind it, the absolute resolution is no setting: under an
// automatic range or a function without ranges of extent a caller's set and
// read are refused with what is missing, and nothing changes.
TEST(ResolutionMarks, AnAbsoluteResolutionWithoutAValueIsRefused) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  // Two kinds of refusal are told apart. Automatic ranges and frequency have a resolution that
  // cannot be converted, while temperature has no absolute resolution at all.
  const struct {
    ViInt32 function;
    ViReal64 range;
    ViStatus code;
  } configurations[] = {
      {QXDMM_VAL_DC_VOLTS, -1.0, QXDMM_ERROR_RESOLUTION_NOT_CONVERTIBLE},
      {QXDMM_VAL_AC_CURRENT, -3.0, QXDMM_ERROR_RESOLUTION_NOT_CONVERTIBLE},
      {QXDMM_VAL_FREQ, 10.0, QXDMM_ERROR_RESOLUTION_NOT_CONVERTIBLE},
      {QXDMM_VAL_TEMPERATURE, 0.0, QXDMM_ERROR_NO_ABSOLUTE_RESOLUTION},
  };
  for (const tModel& model : kModels) {
    SCOPED_TRACE(model.name);
    const ViSession vi = openSimulated(model.driverSetup);
    ASSERT_NE(vi, 0u);
    // The configurations share one session per model, so each starts from what the one before it
    // left.
    for (const auto& c : configurations) {
      SCOPED_TRACE(c.function);
      // A V22A measures no frequency.
      const ViStatus configured = qxdmmPAL_ConfigureMeasurement(vi, c.function, c.range, 5.5);
      if (configured == IVI_ERROR_FUNCTION_NOT_SUPPORTED) continue;
      ASSERT_EQ(configured, VI_SUCCESS);
      // Taken after the configuration and before the read and the set, so the comparison below
      // covers both refused calls.
      const tCallerView before = settingsView(vi);
      ViReal64 value = 0;
      EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_ABSOLUTE, &value), c.code);
      EXPECT_EQ(qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_ABSOLUTE, 1e-3), c.code);
      EXPECT_EQ(viewDifferences(before, settingsView(vi)), "");
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

}  // namespace

namespace {

// A function the operation mode set after it does not measure stays until a
// read judges the pair: the settings the user made under it read, with their
// marks, and the session's documents give the configuration back.
TEST(OtherModesFunction, ItsSettingsReadAndTheDocumentsGiveThemBack) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  tTestClockInstalled clock;
  for (const char* name : {"PXI_V31A", "PXI_V31B", "PXI_V31C"}) {
    const tModel& model = modelNamed(name);
    // Covers both directions: a multimeter function kept into the waveform mode, and a waveform
    // function kept into the multimeter mode.
    for (const ViInt32 mode : {QXDMM_VAL_OPERATION_WAVEFORM, QXDMM_VAL_OPERATION_MULTIMETER}) {
      SCOPED_TRACE(std::string(name) + (mode == QXDMM_VAL_OPERATION_WAVEFORM ? ": to the waveform mode" : ": back"));
      const ViSession vi = openSimulated(model.driverSetup);
      ASSERT_NE(vi, 0u);
      // The session starts in the mode opposite to the one set below, so that the function no
      // longer fits once the mode changes.
      if (mode == QXDMM_VAL_OPERATION_MULTIMETER) {
        ASSERT_EQ(qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 10.0, 1e5, 10), VI_SUCCESS);
      } else {
        ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
      }
      // These two settings must be made after the function is configured and before the mode
      // changes, because the test asks whether they outlive that change.
      ASSERT_EQ(qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_INPUT_RESISTANCE, 1e10), VI_SUCCESS);
      ASSERT_EQ(qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0.01), VI_SUCCESS);
      // Sets the mode alone and leaves the function as it is, which produces the pair that does
      // not fit.
      ASSERT_EQ(qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, mode), VI_SUCCESS);
      for (const ViAttr id : {QXDMM_ATTR_INPUT_RESISTANCE, QXDMM_ATTR_APERTURE_TIME}) {
        ViReal64 value = 0;
        EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, "", id, &value), VI_SUCCESS) << id;
        EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(vi, "", id), VI_TRUE) << id;
      }
      // The document now carries a function and a mode that do not go together. The fresh session
      // has to accept it and read the same, marks included.
      EXPECT_EQ(throughItsDocuments(model, vi), "");
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
}

}  // namespace
