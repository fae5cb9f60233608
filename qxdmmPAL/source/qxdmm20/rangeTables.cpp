/*
 * Holds the value tables of the V31x models and installs the set that fits a device. Each table
 * pairs the values an attribute accepts with the command values that go with them, and step lists
 * tie the tables to attributes, one list per model plus one common list. Compile-time checks
 * compare related tables, so many slips in a row stop the build. At run time
 * installV31xRangeTables picks the model from the device's family and bus, runs its steps, records
 * its self-test index and then runs the common steps.
 */
#include "qxdmm20/rangeTables.h"

#include <iterator>

#include "driverCommon/commonRangeTables.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/rangeTableBuilder.h"
#include "qxdmm20/acquisitionPlan.h"
#include "qxdmm20/v31xCallbacks.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMM220 {

namespace {

using namespace nQXDMM220::tables;
// The tables both families install.
using namespace nQXDMM220::commonTables;

constexpr ViInt32 kDiscrete = IVI_VAL_DISCRETE;
constexpr ViInt32 kRanged = IVI_VAL_RANGED;
constexpr ViInt32 kCoerced = IVI_VAL_COERCED;

// Command texts of range entries: the input resistance the range uses.
constexpr const char* k10M = "10000000.0";
constexpr const char* k1M = "1000000.0";
constexpr const char* kNone = "-1.0";

// clang-format off

// ---- Tables common to the V31x models beside the shared ones ----------
QX_RANGE_TABLE(kBufferSize, kRanged, span(-1, -1), span(1, kLargestV31xBufferSize));
QX_RANGE_TABLE(kWaveformRate, kRanged, span(10, 1800000));
QX_RANGE_TABLE(kWaveformPoints, kRanged, span(1, kLargestCount));
QX_RANGE_TABLE(kWaveformCoupling, kDiscrete, value(0), value(1));
QX_RANGE_TABLE(kAdcCalibration, kDiscrete, value(-1, -1), value(0, 0), value(1, 1));
QX_RANGE_TABLE(kOffsetCompOhms, kDiscrete, value(0, 0), value(1, 1));
QX_RANGE_TABLE(kOffsetComp100k, kDiscrete, value(0), value(1));  // off, on

// ---- Tables every model set installs ----------------------------------
QX_RANGE_TABLE(kApertureTimeInSeconds, kRanged, span(-1, -1), span(0, kLongestTime));
// The command value counts decades from 1e-6: a current of 1e-4 is two decades up and gets 2.
QX_RANGE_TABLE(kCurrentSource, kDiscrete, value(1e-6, 0), value(1e-5, 1), value(1e-4, 2), value(1e-3, 3));
// The command values do not follow the public ones: 1 is sent as 3 and 2 as 1, so a public value
// must not be used as a command.
QX_RANGE_TABLE(kAutoZero, kDiscrete, value(-1, -1), value(0, 0), value(1, 3), value(2, 1));
QX_RANGE_TABLE(kDcNoiseRejection, kDiscrete, value(-1, -1), value(0, 0), value(1, 1), value(2, 2));
// Frequency and period: the signal frequency or period, no range code.
QX_RANGE_TABLE(kFrequency, kRanged,
    span(kAutoRangeOn, kAutoRangeOn, -1), span(kAutoRangeOff, kAutoRangeOff, -2),
    span(kAutoRangeOnce, kAutoRangeOnce, -3), span(1, 500000, 0));
// The limits are the reciprocals of those in kFrequency: 1/500000 is 2e-6 and 1/1 is 1. A change
// to one table normally needs the matching change in the other.
QX_RANGE_TABLE(kPeriod, kRanged,
    span(kAutoRangeOn, kAutoRangeOn, -1), span(kAutoRangeOff, kAutoRangeOff, -2),
    span(kAutoRangeOnce, kAutoRangeOnce, -3), span(2e-6, 1, 0));

// ---- Function tables (public function -> device mode) ------------------
// A private function is its own command value.
constexpr tEntries<1> self(ViInt32 v) { return value(v, v); }

// The public functions every model's table starts with.
constexpr auto kPublicFunctions = rows(
    value(kFunctionDCVolts, 0), value(kFunctionACVolts, 1), value(kFunctionDCCurrent, 6), value(kFunctionACCurrent, 7),
    value(kFunctionTwoWireResistance, 4), value(kFunctionFourWireResistance, 5), value(kFunctionFrequency, 10),
    value(kFunctionPeriod, 11), value(kFunctionACVoltsDCCoupled, 2), value(kFunctionDiode, 9),
    value(kFunctionDiodeAlias, 9), value(kFunctionDeviceTemperature, 12), value(kFunctionTemperature, 0));

// Function 100020 is left out between the two runs. Among the public rows, temperature shares
// command 0 with DC volts, and both diode values share 9, so a command value does not lead back to
// a single function.
QX_RANGE_TABLE(kFunctionV31A, kDiscrete, kPublicFunctions,
    self(kFirstPrivateFunction), run<100002, 100019>(), run<100021, 100059>());
// The gap here is 100019, where the V31A table leaves out 100020. The last two rows repeat values
// that the second run already holds, but they still count in the check of 61 private rows below.
QX_RANGE_TABLE(kFunctionV31B, kDiscrete, kPublicFunctions,
    self(kFirstPrivateFunction), run<100002, 100018>(), run<100020, 100060>(),
    self(100059), self(100058));  // two rows a lookup never reaches
// Adds capacitance and inductance to the public rows, which the other two models lack, and carries
// the private functions further, with 100076 and 100077 standing apart from the runs.
QX_RANGE_TABLE(kFunctionV31C, kDiscrete, kPublicFunctions,
    value(kFunctionCapacitance, 44), value(kFunctionInductance, 43),
    self(kFirstPrivateFunction), run<100002, 100019>(), run<100021, 100064>(), self(100076), self(100077));

// Waveform functions have command values of their own and are not looked up in the main function
// table; the model steps store this table's address under QXDMM_ATTR_FUNCTION_WAVEFORM.
QX_RANGE_TABLE(kWaveformFunctionV31A, kDiscrete,
    value(kFunctionWaveformVoltage, 37), value(kFunctionWaveformCurrent, 39), self(100035));
// Differs from the V31A table only in the private function, 100034 in place of 100035.
QX_RANGE_TABLE(kWaveformFunctionV31B, kDiscrete,
    value(kFunctionWaveformVoltage, 37), value(kFunctionWaveformCurrent, 39), self(100034));
// Capacitance and inductance map to 46 and 45 here but to 44 and 43 in kFunctionV31C, so the two
// tables cannot stand in for each other.
QX_RANGE_TABLE(kWaveformFunctionV31C, kDiscrete,
    value(kFunctionWaveformVoltage, 37), value(kFunctionWaveformCurrent, 39), value(kFunctionCapacitance, 46),
    value(kFunctionInductance, 45), self(100035),
    run<100059, 100064, 100065>(),
    run<100071, 100075>());

// ---- Trigger tables -------------------------------------------------------
QX_RANGE_TABLE(kTriggerSourcePci, kDiscrete,
    value(1, 0), value(2, 3), value(3, 0), run<111, 113, 6>(), value(1001, 2));
// The PCI trigger source rows plus value 10, which shares command 0 with values 1 and 3.
QX_RANGE_TABLE(kSampleTriggerPci, kDiscrete,
    value(1, 0), value(10, 0), value(2, 3), value(3, 0), run<111, 113, 6>(), value(1001, 2));
// Value 1 has no row here, unlike in the two trigger tables above, and -1 takes command 0.
QX_RANGE_TABLE(kMeasCompleteDestPci, kDiscrete,
    value(-1, 0), value(2, 1), run<111, 113, 6>());

// ---- Input resistance --------------------------------------------------------
QX_RANGE_TABLE(kInputResistanceV31AC, kCoerced, coerced(0, 1e6, 1e6, 3), coerced(1e6, 1e7, 1e7, 2), coerced(1e7, 1e10, 1e10, 1));
// Lacks the 1e6 step of the V31A and V31C table: a request for 1e6 becomes 1e7 with command 2.
// Values above 1e7 become 1e10 with command 1.
QX_RANGE_TABLE(kInputResistanceV31B, kCoerced, coerced(0, 1e7, 1e7, 2), coerced(1e7, 1e10, 1e10, 1));

// ---- Per-function ranges: V31A and V31C share the ranges, not the automatic codes
QX_RANGE_TABLE(kDcVoltsV31A, kCoerced, autoRanges(12), upTo(k10M, {{0.1, 2}, {1, 3}, {10, 4}, {100, 5}, {300, 6}}));
// A request is matched to the first limit that holds it: 0.3 lies above 0.05 and within 0.5, so it
// takes code 2. Code 5 is not used, as the step after 50 goes straight to 300 with code 6.
QX_RANGE_TABLE(kAcVoltsV31A, kCoerced, autoRanges(12), upTo(k1M, {{0.05, 1}, {0.5, 2}, {5, 3}, {50, 4}, {300, 6}}));
QX_RANGE_TABLE(kDcCurrentV31A, kCoerced, autoRanges(12), upTo(kNone, {{0.02, 1}, {0.2, 2}, {1, 3}}));
// The codes equal those of the DC current table but stand for half the limit in the two lower
// rows: code 1 is 0.01 here and 0.02 there.
QX_RANGE_TABLE(kAcCurrentV31A, kCoerced, autoRanges(12), upTo(kNone, {{0.01, 1}, {0.1, 2}, {1, 3}}));
// Reaches one decade further than the 4-wire table: 1e8 with code 11 has no 4-wire counterpart.
QX_RANGE_TABLE(k2WireResV31A, kCoerced, autoRanges(12), upTo(kNone, {{100, 5}, {1e3, 6}, {1e4, 7}, {1e5, 8}, {1e6, 9}, {1e7, 10}, {1e8, 11}}));
QX_RANGE_TABLE(k4WireResV31A, kCoerced, autoRanges(12), upTo(kNone, {{100, 5}, {1e3, 6}, {1e4, 7}, {1e5, 8}, {1e6, 9}, {1e7, 10}}));

// Starts the V31C copies of the V31A tables, with automatic codes built from 16 in place of 12.
// Change both copies together: the checks below compare DC volts, AC volts and 2-wire resistance,
// while the current and 4-wire tables have no such check.
QX_RANGE_TABLE(kDcVoltsV31C, kCoerced, autoRanges(16), upTo(k10M, {{0.1, 2}, {1, 3}, {10, 4}, {100, 5}, {300, 6}}));
QX_RANGE_TABLE(kAcVoltsV31C, kCoerced, autoRanges(16), upTo(k1M, {{0.05, 1}, {0.5, 2}, {5, 3}, {50, 4}, {300, 6}}));
QX_RANGE_TABLE(kDcCurrentV31C, kCoerced, autoRanges(16), upTo(kNone, {{0.02, 1}, {0.2, 2}, {1, 3}}));
QX_RANGE_TABLE(kAcCurrentV31C, kCoerced, autoRanges(16), upTo(kNone, {{0.01, 1}, {0.1, 2}, {1, 3}}));
QX_RANGE_TABLE(k2WireResV31C, kCoerced, autoRanges(16), upTo(kNone, {{100, 5}, {1e3, 6}, {1e4, 7}, {1e5, 8}, {1e6, 9}, {1e7, 10}, {1e8, 11}}));
QX_RANGE_TABLE(k4WireResV31C, kCoerced, autoRanges(16), upTo(kNone, {{100, 5}, {1e3, 6}, {1e4, 7}, {1e5, 8}, {1e6, 9}, {1e7, 10}}));

// A single range without automatic rows. Its code 4 is the one the DC volts tables of these models
// give to their limit of 10.
QX_RANGE_TABLE(kDiodeV31AC, kCoerced, upTo("", {{10, 4}}));
// Same limits and codes as DC volts, but with the 1 MOhm command text and without automatic rows.
QX_RANGE_TABLE(kWaveformVoltageV31AC, kCoerced, upTo(k1M, {{0.1, 2}, {1, 3}, {10, 4}, {100, 5}, {300, 6}}));
QX_RANGE_TABLE(kWaveformCurrentV31AC, kCoerced, upTo(kNone, {{0.02, 1}, {0.2, 2}, {1, 3}}));
// Stops at 10, so it covers only the three lowest DC volts ranges, with the same codes.
QX_RANGE_TABLE(kRatiometricV31AC, kCoerced, upTo(k10M, {{0.1, 2}, {1, 3}, {10, 4}}));  // also power

// Codes do not rise with the range: 1e-3 has code 9, and the next decade, 1e-2, goes back to 1.
// Compare ranges by their limits, not by their codes.
QX_RANGE_TABLE(kCapacitanceV31C, kCoerced, upTo("", {{3e-10, 2}, {1e-9, 3}, {1e-8, 4}, {1e-7, 5}, {1e-6, 6}, {1e-5, 7}, {1e-4, 8}, {1e-3, 9}, {1e-2, 1}}));
// Uses the capacitance code for each limit the two tables share, such as 7 for 1e-5 and 1 for
// 1e-2, then goes on with 2, 3 and 4.
QX_RANGE_TABLE(kInductanceV31C, kCoerced, upTo("", {{1e-5, 7}, {1e-4, 8}, {1e-3, 9}, {1e-2, 1}, {0.1, 2}, {1, 3}, {5, 4}}));

// The V31B numbers its ranges differently: the limit of 0.1 has code 6 here and 2 on the V31A, so
// range codes are meaningful only together with the model.
QX_RANGE_TABLE(kDcVoltsV31B, kCoerced, autoRanges(17), upTo(k10M, {{0.1, 6}, {1, 7}, {10, 8}, {100, 9}, {1000, 10}}));
QX_RANGE_TABLE(kAcVoltsV31B, kCoerced, autoRanges(17), upTo(k1M, {{0.05, 6}, {0.5, 7}, {5, 8}, {50, 9}, {700, 10}}));
QX_RANGE_TABLE(kDcCurrentV31B, kCoerced, autoRanges(17), upTo(kNone, {{1e-6, 1}, {1e-5, 2}, {1e-4, 3}, {1e-3, 4}, {0.01, 5}, {0.1, 6}, {1, 7}, {3, 8}}));
// Begins at 1e-4, two decades above the DC table, yet keeps the DC codes: 0.01 is 5 in both.
QX_RANGE_TABLE(kAcCurrentV31B, kCoerced, autoRanges(17), upTo(kNone, {{1e-4, 3}, {1e-3, 4}, {0.01, 5}, {0.1, 6}, {1, 7}, {3, 8}}));
// The only resistance table with a range above 1e8: 5e9 with code 16.
QX_RANGE_TABLE(k2WireResV31B, kCoerced, autoRanges(17), upTo(kNone, {{100, 9}, {1e3, 10}, {1e4, 11}, {1e5, 12}, {1e6, 13}, {1e7, 14}, {1e8, 15}, {5e9, 16}}));
QX_RANGE_TABLE(k4WireResV31B, kCoerced, autoRanges(17), upTo(kNone, {{100, 9}, {1e3, 10}, {1e4, 11}, {1e5, 12}, {1e6, 13}, {1e7, 14}}));
QX_RANGE_TABLE(kDiodeV31B, kCoerced, upTo("", {{10, 8}}));
QX_RANGE_TABLE(kWaveformVoltageV31B, kCoerced, upTo(k1M, {{0.1, 6}, {1, 7}, {10, 8}, {100, 9}, {1000, 10}}));
// Has the rows of the V31B's AC current table, whereas the V31A and V31C waveform current table
// has those of DC current.
QX_RANGE_TABLE(kWaveformCurrentV31B, kCoerced, upTo(kNone, {{1e-4, 3}, {1e-3, 4}, {0.01, 5}, {0.1, 6}, {1, 7}, {3, 8}}));
QX_RANGE_TABLE(kRatiometricV31B, kCoerced, upTo(k10M, {{0.1, 6}, {1, 7}, {10, 8}}));  // also power

// ---- Model extras ----------------------------------------------------------
QX_RANGE_TABLE(kCableCompType, kDiscrete, value(0, 0), value(1, 1), value(2, 2), value(3, 3));
QX_RANGE_TABLE(kLcCalculationModel, kDiscrete, value(-1), value(1), value(0));
QX_RANGE_TABLE(kDcBias, kDiscrete, value(0), value(1));
QX_RANGE_TABLE(kLcMeasurementsToAverage, kRanged, span(1, kLargestLcAverages));

// ---- Installation steps -----------------------------------------------------------
// The V31x models install the shared common tables, then these.
constexpr tTableStep kV31xOwnCommonSteps[] = {
    install(QXDMM_ATTR_LATENCY, &kCountOrAutomatic),
    install(QXDMM_ATTR_BUFFER_SIZE, &kBufferSize),
    install(QXDMM_ATTR_WAVEFORM_RATE, &kWaveformRate),
    install(QXDMM_ATTR_WAVEFORM_POINTS, &kWaveformPoints),
    install(QXDMM_ATTR_WAVEFORM_COUPLING, &kWaveformCoupling),
    install(QXDMM_ATTR_ADC_CALIBRATION, &kAdcCalibration),
    install(QXDMM_ATTR_OFFSET_COMP_OHMS, &kOffsetCompOhms),
    install(QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS, &kOffsetComp100k),
    install(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, &kTransducerType),
    install(QXDMM_ATTR_TEMP_RTD_TYPE, &kRtdType),
    install(QXDMM_ATTR_TEMP_THERMISTOR_TYPE, &kThermistorType),
    install(QXDMM_ATTR_SAMPLE_DELAY_MODE, &kSampleDelayMode),
};
// Joined at compile time into one list, which kV31xCommonTables exposes below.
constexpr auto kCommonSteps = joinSteps(kCommonRangeTableSteps, kV31xOwnCommonSteps);

// The steps every set takes, from the function table to the function-table
// addresses. T: the set's trigger tables; F, W: function tables; the range
// tables in row order (temperature has none).
#define QX_MODEL_STEPS(F, W, TRIGGER, SAMPLE, DEST, INPUT_R, DCV, DCI, ACV, ACI, R2, R4, DIODE, CAP, IND, WFV, WFI, RATIO) \
    install(QXDMM_ATTR_FUNCTION, F),                              \
    install(QXDMM_ATTR_TRIGGER_SOURCE, TRIGGER),                  \
    install(QXDMM_ATTR_SAMPLE_TRIGGER, SAMPLE),                   \
    install(QXDMM_ATTR_MEAS_COMPLETE_DEST, DEST),                 \
    install(QXDMM_ATTR_FREQ_VOLTAGE_RANGE, ACV),                  \
    install(QXDMM_ATTR_CURRENT_SOURCE, &kCurrentSource),          \
    install(QXDMM_ATTR_INPUT_RESISTANCE, INPUT_R),                \
    install(QXDMM_ATTR_AUTO_ZERO, &kAutoZero),                    \
    install(QXDMM_ATTR_DC_NOISE_REJECTION, &kDcNoiseRejection),   \
    install(QXDMM_ATTR_RANGE_DC_VOLTS, DCV),                      \
    install(QXDMM_ATTR_RANGE_DC_CURRENT, DCI),                    \
    install(QXDMM_ATTR_RANGE_AC_VOLTS, ACV),                      \
    install(QXDMM_ATTR_RANGE_AC_VOLTS_DC_COUPLED, ACV),           \
    install(QXDMM_ATTR_RANGE_AC_CURRENT, ACI),                    \
    install(QXDMM_ATTR_RANGE_2_WIRE_RES, R2),                     \
    install(QXDMM_ATTR_RANGE_4_WIRE_RES, R4),                     \
    install(QXDMM_ATTR_RANGE_DIODE, DIODE),                       \
    install(QXDMM_ATTR_RANGE_TEMPERATURE, nullptr),               \
    install(QXDMM_ATTR_RANGE_FREQ, &kFrequency),                  \
    install(QXDMM_ATTR_RANGE_PERIOD, &kPeriod),                   \
    install(QXDMM_ATTR_RANGE_CAPACITANCE, CAP),                   \
    install(QXDMM_ATTR_RANGE_INDUCTANCE, IND),                    \
    install(QXDMM_ATTR_RANGE_WAVEFORM_VOLTAGE, WFV),              \
    install(QXDMM_ATTR_RANGE_WAVEFORM_CURRENT, WFI),              \
    install(QXDMM_ATTR_RANGE_RATIOMETRIC, RATIO),                 \
    install(QXDMM_ATTR_RANGE_POWER, RATIO),                       \
    install(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, &kApertureTimeInSeconds), \
    storeAddress(QXDMM_ATTR_FUNCTION_WAVEFORM, W),                \
    storeAddress(QXDMM_ATTR_FUNCTION_SCALER, F)

// The two null arguments are the capacitance and inductance tables, for which this model has none.
// The AC volts table serves three attributes: the AC range, its DC-coupled form and the voltage
// range of frequency measurements.
constexpr tTableStep kPxiV31ASteps[] = {
    QX_MODEL_STEPS(&kFunctionV31A, &kWaveformFunctionV31A, &kTriggerSourcePxi, &kSampleTriggerPxi, &kMeasCompleteDestPxi,
                   &kInputResistanceV31AC, &kDcVoltsV31A, &kDcCurrentV31A, &kAcVoltsV31A, &kAcCurrentV31A,
                   &k2WireResV31A, &k4WireResV31A, &kDiodeV31AC, nullptr, nullptr, &kWaveformVoltageV31AC,
                   &kWaveformCurrentV31AC, &kRatiometricV31AC),
};

// Takes the same tables as the PXI list except for the three trigger tables.
constexpr tTableStep kPciV31ASteps[] = {
    QX_MODEL_STEPS(&kFunctionV31A, &kWaveformFunctionV31A, &kTriggerSourcePci, &kSampleTriggerPci, &kMeasCompleteDestPci,
                   &kInputResistanceV31AC, &kDcVoltsV31A, &kDcCurrentV31A, &kAcVoltsV31A, &kAcCurrentV31A,
                   &k2WireResV31A, &k4WireResV31A, &kDiodeV31AC, nullptr, nullptr, &kWaveformVoltageV31AC,
                   &kWaveformCurrentV31AC, &kRatiometricV31AC),
    install(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, &kTransducerType),  // replaced by the common table
};

// Besides its own range tables, this model gets a check callback for the input resistance, and a
// table plus a range table callback for the resolution digits. The other lists have no such steps.
constexpr tTableStep kV31BSteps[] = {
    QX_MODEL_STEPS(&kFunctionV31B, &kWaveformFunctionV31B, &kTriggerSourcePxi, &kSampleTriggerPxi, &kMeasCompleteDestPxi,
                   &kInputResistanceV31B, &kDcVoltsV31B, &kDcCurrentV31B, &kAcVoltsV31B, &kAcCurrentV31B,
                   &k2WireResV31B, &k4WireResV31B, &kDiodeV31B, nullptr, nullptr, &kWaveformVoltageV31B,
                   &kWaveformCurrentV31B, &kRatiometricV31B),
    installCallback(checkCallback(QXDMM_ATTR_INPUT_RESISTANCE, inputResistanceCheckCallbackV31B)),
    install(QXDMM_ATTR_RESOLUTION_DIGITS, &kResolutionDigitsTableV31B),
    installCallback(rangeTableCallback(QXDMM_ATTR_RESOLUTION_DIGITS, resolutionDigitsRangeTableCallback)),
};

// Shares the input resistance, diode, waveform and ratiometric tables with the V31A, and is the
// only list that passes real capacitance and inductance tables.
constexpr tTableStep kV31CSteps[] = {
    QX_MODEL_STEPS(&kFunctionV31C, &kWaveformFunctionV31C, &kTriggerSourcePxi, &kSampleTriggerPxi, &kMeasCompleteDestPxi,
                   &kInputResistanceV31AC, &kDcVoltsV31C, &kDcCurrentV31C, &kAcVoltsV31C, &kAcCurrentV31C,
                   &k2WireResV31C, &k4WireResV31C, &kDiodeV31AC, &kCapacitanceV31C, &kInductanceV31C,
                   &kWaveformVoltageV31AC, &kWaveformCurrentV31AC, &kRatiometricV31AC),
    install(QXDMM_ATTR_CABLE_COMP_TYPE, &kCableCompType),
    install(QXDMM_ATTR_LC_CALCULATION_MODEL, &kLcCalculationModel),
    install(QXDMM_ATTR_DC_BIAS, &kDcBias),
    install(QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, &kLcMeasurementsToAverage),
};

#undef QX_MODEL_STEPS
// clang-format on

// ---- Checks of the tables against each other ----------------------------
template <size_t N>
constexpr size_t countPrivate(const tEntries<N>& rows) {
  size_t n = 0;
  // The bound leaves out the last row, which closes the table and is not an entry.
  for (size_t i = 0; i + 1 < N; ++i) {
    if (rows[i].discreteOrMinValue >= kFirstPrivateFunction) {
      // A private function that does not map to itself makes the whole count 0, so the assertion
      // fails instead of being off by one.
      if (rows[i].cmdValue != static_cast<ViInt32>(rows[i].discreteOrMinValue)) return 0;  // each to itself
      ++n;
    }
  }
  return n;
}
// One first function, 18 from 100002 to 100019 and 39 from 100021 to 100059 give 58.
static_assert(countPrivate(kFunctionV31ARows) == 58);
// 1 + 17 + 41, plus the two repeated rows, give 61.
static_assert(countPrivate(kFunctionV31BRows) == 61);
// 1 + 18 + 44, plus 100076 and 100077, give 65.
static_assert(countPrivate(kFunctionV31CRows) == 65);

// The PCI trigger tables are the PXI ones without 114 to 118, 131, 1003 and 1004.
template <size_t P, size_t X>
constexpr bool pciIsPxiWithoutPxiLines(const tEntries<P>& pci, const tEntries<X>& pxi) {
  // Counts the PCI rows matched so far. It advances only on a match, so the remaining rows must
  // also stand in the same order in both tables.
  size_t p = 0;
  for (size_t x = 0; x + 1 < X; ++x) {
    const double v = pxi[x].discreteOrMinValue;
    if ((v >= 114 && v <= 118) || v == 131 || v == 1003 || v == 1004) continue;
    // The bound is tested first, so the closing PCI row is never compared with an entry.
    if (p + 1 >= P || pci[p].discreteOrMinValue != v || pci[p].cmdValue != pxi[x].cmdValue) return false;
    ++p;
  }
  // True only if every PCI row before the closing one was matched; an extra PCI row fails here.
  return p + 1 == P;
}
static_assert(pciIsPxiWithoutPxiLines(kTriggerSourcePciRows, kTriggerSourcePxiRows));
static_assert(pciIsPxiWithoutPxiLines(kSampleTriggerPciRows, kSampleTriggerPxiRows));
static_assert(pciIsPxiWithoutPxiLines(kMeasCompleteDestPciRows, kMeasCompleteDestPxiRows));

// V31A and V31C ranges differ only in the automatic codes.
template <size_t N>
constexpr bool sameRangesOtherAutoCodes(const tEntries<N>& a, const tEntries<N>& c) {
  // The first three rows are the automatic ones. Their V31C codes must be exactly 4 higher, the
  // distance between the 12 and 16 the tables are built from, while all later rows must have equal
  // codes. Limits must agree in every row.
  for (size_t i = 0; i + 1 < N; ++i) {
    if (a[i].discreteOrMinValue != c[i].discreteOrMinValue || a[i].maxValue != c[i].maxValue) return false;
    if (i >= 3 && a[i].cmdValue != c[i].cmdValue) return false;
    if (i < 3 && c[i].cmdValue != a[i].cmdValue + 4) return false;
  }
  return true;
}
// A new limit or code in one of these V31A tables has to be made in its V31C partner too, or the
// build stops here.
static_assert(sameRangesOtherAutoCodes(kDcVoltsV31ARows, kDcVoltsV31CRows));
static_assert(sameRangesOtherAutoCodes(kAcVoltsV31ARows, kAcVoltsV31CRows));
static_assert(sameRangesOtherAutoCodes(k2WireResV31ARows, k2WireResV31CRows));

}  // namespace

// kV31BSteps above already takes this table's address, so its declaration has to come before the
// step lists.
QX_RANGE_TABLE(kResolutionDigitsTableV31B, IVI_VAL_DISCRETE, tables::value(3.5), tables::value(4.5),
               tables::value(5.5), tables::value(6.5), tables::value(7.5));

// The position, the self-test index in the row and the index used in modelTablesOf must agree. The
// self-test index also selects the routine in analogSelfTestRoutine, so reordering the rows means
// changing that table as well.
constinit const tModelTables kV31xModelTables[4] = {
    {"PXI-V31A", 0, kPxiV31ASteps},
    {"PCI-V31A", 1, kPciV31ASteps},
    {"PXI-V31B", 2, kV31BSteps},
    {"PXI-V31C", 3, kV31CSteps},
};

// A view of kCommonSteps, which has static storage, so the span stays valid as long as the library
// is loaded.
constinit const std::span<const tTableStep> kV31xCommonTables = kCommonSteps;

namespace {

using nQXDMMCAPS000::kBusPXI;
using nQXDMMCAPS000::kBusPXIExpress;
using nQXDMMCAPS000::kFamilyV31A;
using nQXDMMCAPS000::kFamilyV31B;
using nQXDMMCAPS000::kFamilyV31C;

}  // namespace

// Chooses by family code, and for the V31A also by bus. The device info must be present, as it is
// read without a test. An unknown family gives null, which the installer turns into
// kDeviceNotFound.
const tModelTables* modelTablesOf(const nQXDMMCAPS000::tDMMCaps& caps) noexcept {
  switch (caps.deviceInfo->familyCode) {
    case kFamilyV31A: {
      const uint32_t bus = caps.deviceInfo->busKind;
      // Any bus other than PXI or PXI Express selects the PCI row.
      return &kV31xModelTables[bus == kBusPXI || bus == kBusPXIExpress ? 0 : 1];
    }
    case kFamilyV31B:
      return &kV31xModelTables[2];
    case kFamilyV31C:
      return &kV31xModelTables[3];
    default:
      return nullptr;
  }
}

// Stops at the first negative code; steps that ran before it are not undone here. When all
// succeed, the first nonzero code in the order model, index, common is returned: 0, 0 and 5 give
// 5, while 3, 0 and 5 give 3.
ViStatus installV31xRangeTables(ViSession session, const nQXDMMCAPS000::tDMMCaps& caps) {
  const tModelTables* model = modelTablesOf(caps);
  if (model == nullptr) return kDeviceNotFound;
  ViStatus r = runTableSteps(session, model->steps);
  if (r < 0) return r;
  const ViStatus index =
      Ivi_SetAttributeViInt32(session, "", QXDMM_ATTR_SELFTEST_INDEX, kOptionDontMarkAsSetByUser, model->selfTestIndex);
  if (index < 0) return index;
  // Runs after the model's steps, so where both lists name an attribute, as with the transducer
  // type on the PCI-V31A, the common table is installed last.
  const ViStatus common = runTableSteps(session, kV31xCommonTables);
  if (common < 0) return common;
  if (r == 0) r = index;
  return r != 0 ? r : common;
}

}  // namespace nQXDMM220
