/*
 * Describes the V22A driver's attributes as constant tables and hands them to the shared attribute
 * code. Each row gives an attribute's name, id, default, flags and read or write callbacks;
 * kCallbacks adds the check, coerce and range-table callbacks that a row has no place for. The
 * apply order and the invalidations then say how attributes depend on each other, and
 * kV22AAttributeSet ties the tables together for addAttributes. The reset list is published
 * separately. Ids link the tables, so a new attribute may need an entry in several of them, and
 * the static assertions catch part of what can be forgotten.
 */
#include "qxdmm25/attributeSet.h"

#include <iterator>

#include "callback/callbacks.h"
#include "driverCommon/qxdmmAttributes.h"
#include "gel/familySeam.h"
#include "qxdmm25/rangeTables.h"
#include "qxdmm25/v22aCallbacks.h"

namespace nQXDMM220 {

namespace {

// The attribute's name, as the engine gets it, and its id.
#define ATTR(name) #name, name

// One-letter names keep each table row on one line. They fill the argument after the id in the
// int32 and real64 rows; string, boolean and address rows take no such argument. No attribute of
// kApplyOrder is marked D, and an assertion below the tables ties that list to the way its rows
// are held. Changing a row's letter can therefore stop the build even when the row itself looks
// fine.
constexpr tHeld D = tHeld::kDirect;
constexpr tHeld O = tHeld::kObject;
// The six rows marked X are exactly the attributes that stand second in a kInvalidations pair:
// function, range, absolute resolution, resolution digits, DC noise rejection and input
// resistance. When a pair gains a new dependent attribute, mark its row X as well, since no
// assertion here compares the two tables.
constexpr tHeld X = tHeld::kDependent;
// Used by the forced external calibration measurement alone. A NaN compares unequal even to
// itself, so code that looks for this default has to test for NaN and not compare with ==.
constexpr tDefaultKind kNaN = tDefaultKind::kNaN;
// For address attributes that start without an object: the function scalar, the changed map, the
// dependency tracker and the data transfer stream. Code that reads one of them has to expect null
// until something is stored there. The capability record's pointer has a default kind of its own
// instead.
constexpr tDefaultKind kNull = tDefaultKind::kNull;

// clang-format off
constexpr tAttributeRow kRows[] = {
    /*   1 */ stringRow(ATTR(QXDMM_ATTR_ID_QUERY_RESPONSE), "", 0x80D0),
    /*   2 */ int32Row(ATTR(QXDMM_ATTR_OPERATION_MODE), O, 0, 0xC080, nullptr, operationModeWriteCallback),
    /*   3 */ int32Row(ATTR(QXDMM_ATTR_FUNCTION), X, 1, 0xC080, nullptr, functionWriteCallback),
    /*   4 */ real64Row(ATTR(QXDMM_ATTR_RANGE), X, -1.0, 0xC020, rangeReadCallback, rangeWriteCallback),
    /*   5 */ real64Row(ATTR(QXDMM_ATTR_RESOLUTION_ABSOLUTE), X, 0.0001, 0xC0A0, resolutionAbsoluteReadCallback, resolutionAbsoluteWriteCallback),
    /*   6 */ real64Row(ATTR(QXDMM_ATTR_RESOLUTION_DIGITS), X, 5.5, 0xC080, nullptr, measurementConfigDirtyWriteCallback, 5),
    /*   7 */ real64Row(ATTR(QXDMM_ATTR_TRIGGER_DELAY), O, -1.0, 0xC080, nullptr, deviceConfigDirtyWriteCallback),
    /*   8 */ stringRow(ATTR(QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE), "", 0xC080, deviceConfigDirtyWriteCallback),
    /*   9 */ int32Row(ATTR(QXDMM_ATTR_TRIGGER_TYPE), D, -1, 0xC080, nullptr, deviceConfigDirtyWriteCallback),
    /*  10 */ real64Row(ATTR(QXDMM_ATTR_AC_MAX_FREQ), O, 100000.0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  11 */ real64Row(ATTR(QXDMM_ATTR_AC_MIN_FREQ), O, 20.0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  12 */ stringRow(ATTR(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST), "", 0xC080, triggerConfigDirtyWriteCallback),
    /*  13 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_COUNT), O, 1, 0xC0A0, nullptr, deviceConfigDirtyWriteCallback),
    /*  14 */ real64Row(ATTR(QXDMM_ATTR_SAMPLE_INTERVAL), O, -1.0, 0xC0A0, nullptr, deviceConfigDirtyWriteCallback),
    /*  15 */ stringRow(ATTR(QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER), "", 0xC080, measurementConfigDirtyWriteCallback),
    /*  16 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE), D, -1, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  17 */ int32Row(ATTR(QXDMM_ATTR_TRIGGER_COUNT), O, 1, 0xC080, nullptr, deviceConfigDirtyWriteCallback),
    /*  18 */ int32Row(ATTR(QXDMM_ATTR_TRIGGER_SLOPE), O, 1, 0xC080, nullptr, triggerConfigDirtyWriteCallback),
    /*  19 */ real64Row(ATTR(QXDMM_ATTR_APERTURE_TIME), O, -1.0, 0xC0A0, timeAttributeReadCallback, apertureTimeWriteCallback),
    /*  20 */ int32Row(ATTR(QXDMM_ATTR_APERTURE_TIME_UNITS), O, 0, 0x8080),
    /*  21 */ real64Row(ATTR(QXDMM_ATTR_AUTO_RANGE_VALUE), D, 10.0, 0x4030, autoRangeValueReadCallback, ignoreWriteCallback),
    /*  22 */ int32Row(ATTR(QXDMM_ATTR_AUTO_ZERO), O, -1, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  23 */ real64Row(ATTR(QXDMM_ATTR_POWERLINE_FREQ), O, 60.0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  24 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE), O, 1, 0xC0A0, nullptr, triggerConfigDirtyWriteCallback),
    /*  25 */ int32Row(ATTR(QXDMM_ATTR_MEAS_DEST_SLOPE), O, 1, 0xC080, nullptr, triggerConfigDirtyWriteCallback),
    /*  26 */ real64Row(ATTR(QXDMM_ATTR_CURRENT_SOURCE), O, 0.001, 0xC080, nullptr, measurementConfigDirtyWriteCallback, 8),
    /*  27 */ int32Row(ATTR(QXDMM_ATTR_DC_NOISE_REJECTION), X, -1, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  28 */ real64Row(ATTR(QXDMM_ATTR_SETTLE_TIME), O, -1.0, 0xC0A0, timeAttributeReadCallback, settleTimeWriteCallback),
    /*  29 */ real64Row(ATTR(QXDMM_ATTR_INPUT_RESISTANCE), X, 10000000.0, 0xC0A0, nullptr, measurementConfigDirtyWriteCallback),
    /*  30 */ int32Row(ATTR(QXDMM_ATTR_NUMBER_OF_AVERAGES), O, -1, 0xC0A0, nullptr, measurementConfigDirtyWriteCallback),
    /*  31 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_DELAY_MODE), O, 0, 0x8080),
    /*  32 */ int32Row(ATTR(QXDMM_ATTR_BUFFER_SIZE), O, -1, 0x4020, nullptr, measurementConfigDirtyWriteCallback),
    /*  33 */ int32Row(ATTR(QXDMM_ATTR_READING_RATE), O, -1, 0x8080, nullptr, measurementConfigDirtyWriteCallback),
    /*  34 */ int32Row(ATTR(QXDMM_ATTR_TRIGGER_SOURCE), O, 1, 0xC080, triggerTerminalReadCallback, triggerTerminalWriteCallback),
    /*  35 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_TRIGGER), O, 1, 0xC080, triggerTerminalReadCallback, triggerTerminalWriteCallback),
    /*  36 */ int32Row(ATTR(QXDMM_ATTR_MEAS_COMPLETE_DEST), O, -1, 0xC080, triggerTerminalReadCallback, triggerTerminalWriteCallback),
    /*  37 */ int32Row(ATTR(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE), O, 1, 0x8080),
    /*  38 */ int32Row(ATTR(QXDMM_ATTR_TEMP_TC_TYPE), O, 6, 0x8080),
    /*  39 */ int32Row(ATTR(QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE), O, 2, 0x8080),
    /*  40 */ real64Row(ATTR(QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC), O, 25.0, 0x8080),
    /*  41 */ int32Row(ATTR(QXDMM_ATTR_TEMP_RTD_TYPE), O, 2, 0x8080),
    /*  42 */ real64Row(ATTR(QXDMM_ATTR_TEMP_RTD_A), O, 0.003581, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  43 */ real64Row(ATTR(QXDMM_ATTR_TEMP_RTD_B), O, -5.775e-07, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  44 */ real64Row(ATTR(QXDMM_ATTR_TEMP_RTD_C), O, -4.183e-12, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  45 */ real64Row(ATTR(QXDMM_ATTR_TEMP_RTD_RES), O, 100.0, 0x8080),
    /*  46 */ int32Row(ATTR(QXDMM_ATTR_TEMP_THERMISTOR_TYPE), O, 2, 0x8080),
    /*  47 */ real64Row(ATTR(QXDMM_ATTR_TEMP_THERMISTOR_A), O, 0.0010295, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  48 */ real64Row(ATTR(QXDMM_ATTR_TEMP_THERMISTOR_B), O, 0.0002391, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  49 */ real64Row(ATTR(QXDMM_ATTR_TEMP_THERMISTOR_C), O, 1.568e-07, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  50 */ int32Row(ATTR(QXDMM_ATTR_BUFFERED_AQ2), D, 0, 0x0000),
    /*  51 */ addrRow(ATTR(QXDMM_ATTR_FUNCTION_SCALAR), kNull, 0x8098),
    /*  52 */ real64Row(ATTR(QXDMM_ATTR_RANGE_DC_VOLTS), D, -1.0, 0x8098),
    /*  53 */ real64Row(ATTR(QXDMM_ATTR_RANGE_DC_CURRENT), D, -1.0, 0x8098),
    /*  54 */ real64Row(ATTR(QXDMM_ATTR_RANGE_AC_VOLTS), D, -1.0, 0x8098),
    /*  55 */ real64Row(ATTR(QXDMM_ATTR_RANGE_AC_CURRENT), D, -1.0, 0x8098),
    /*  56 */ real64Row(ATTR(QXDMM_ATTR_RANGE_2_WIRE_RES), D, -1.0, 0x8098),
    /*  57 */ real64Row(ATTR(QXDMM_ATTR_RANGE_4_WIRE_RES), D, -1.0, 0x8098),
    /*  58 */ real64Row(ATTR(QXDMM_ATTR_RANGE_DIODE), D, 10.0, 0x8098),
    /*  59 */ real64Row(ATTR(QXDMM_ATTR_RANGE_TEMPERATURE), D, 0.1, 0x8098),
    /*  60 */ booleanRow(ATTR(QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY), true, 0x8098),
    /*  61 */ booleanRow(ATTR(QXDMM_ATTR_DEVICE_CONFIG_DIRTY), true, 0x8098),
    /*  62 */ booleanRow(ATTR(QXDMM_ATTR_TRIGGER_CONFIG_DIRTY), true, 0x8098),
    /*  63 */ booleanRow(ATTR(QXDMM_ATTR_SCANLIST_DIRTY), true, 0x8098),
    /*  64 */ int32Row(ATTR(QXDMM_ATTR_SESSION_STATE), D, 0, kSessionStateFlags),
    /*  65 */ int32Row(ATTR(QXDMM_ATTR_PREVIOUS_SESSION_STATE), D, -1, 0x8098),
    /*  66 */ real64Row(ATTR(QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL), D, 10.0, 0x0038),
    /*  67 */ real64Row(ATTR(QXDMM_ATTR_SWITCH_TIME), D, -1.0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  68 */ real64Row(ATTR(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS), D, -1.0, 0x8098),
    /*  69 */ int32Row(ATTR(QXDMM_ATTR_DATA_TRANSFER_MODE), D, -1, 0xC080, nullptr, dataTransferModeWriteCallback).then(tAfterAdd::kSetToDefault),
    /*  70 */ real64Row(ATTR(QXDMM_ATTR_SETTLE_TIME_USED), D, -1.0, 0x8098),
    /*  71 */ booleanRow(ATTR(QXDMM_ATTR_ALLOW_INC_EXT_CAL_CLOSE), false, 0x8098),
    /*  72 */ booleanRow(ATTR(QXDMM_ATTR_INITIAL_SIMULATION_STATE), false, 0x8098).then(tAfterAdd::kCopySimulation),
    /*  73 */ addrRow(ATTR(QXDMM_ATTR_CHANGED_MAP), kNull, 0x8098),
    /*  74 */ addrRow(ATTR(QXDMM_ATTR_DEPENDENCY_TRACKER), kNull, 0x8098),
    /*  75 */ int32Row(ATTR(QXDMM_ATTR_EEPROM_VERSION), D, -1, 0x8098),
    /*  76 */ int32Row(ATTR(QXDMM_ATTR_ISO_FPGA_VERSION), D, -1, 0x8098),
    /*  77 */ int32Row(ATTR(QXDMM_ATTR_NISO_FPGA_VERSION), D, -1, 0x8098),
    /*  78 */ booleanRow(ATTR(QX_DMM_ATTR_SELFTEST_VERBOSE), false, 0x8098),
    /*  79 */ int32Row(ATTR(QXDMM_ATTR_DATA_PROCESSING_TYPE), D, tDefaultKind::kStandardType, 0xC080),
    /*  80 */ addrRow(ATTR(QXDMM_ATTR_CAPS_PTR), tDefaultKind::kCapsRecord, 0x8058),
    /*  81 */ addrRow(ATTR(QXDMM_ATTR_DATA_TRANSFER_STREAM), kNull, 0x8058),
    /*  82 */ int32Row(ATTR(QXDMM_ATTR_CHANGE_SIM_DATA), D, 0, 0x8098),
    /*  83 */ int32Row(ATTR(QXDMM_ATTR_VALUES_PER_POINT), D, 2, 0x8098),
    /*  84 */ int32Row(ATTR(QXDMM_ATTR_SELFTEST_INDEX), D, -1, 0x8098),
    /*  85 */ real64Row(ATTR(QXDMM_ATTR_SIM_DATA), D, 0.0, 0x8098),
    /*  86 */ int32Row(ATTR(QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ), D, 0, 0x8098),
    /*  87 */ int32Row(ATTR(QXDMM_ATTR_DIG_POT_ADJUST), D, -1, 0x8080, nullptr, digitalPotWriteCallback),
    /*  88 */ int32Row(ATTR(QXDMM_ATTR_V22A_SCALING_TYPE), D, 5, 0x8080),
    /*  89 */ real64Row(ATTR(QXDMM_ATTR_EXTCAL_FORCE_MEAS), D, kNaN, 0xC0A0, extCalForceMeasReadCallback, extCalForceMeasWriteCallback),
};
// clang-format on

static_assert(std::size(kRows) == 89);

// The input resistance gets its check, then its read callback.
constexpr tCallbackInstall kCallbacks[] = {
    checkCallback(QXDMM_ATTR_OPERATION_MODE, operationModeCheckCallback),
    coerceCallback(QXDMM_ATTR_FUNCTION, functionCoerceCallback),
    checkCallback(QXDMM_ATTR_FUNCTION, functionCheckCallback),
    checkCallback(QXDMM_ATTR_TRIGGER_SOURCE, triggerTerminalCheckCallback),
    checkCallback(QXDMM_ATTR_SAMPLE_TRIGGER, triggerTerminalCheckCallback),
    checkCallback(QXDMM_ATTR_MEAS_COMPLETE_DEST, triggerTerminalCheckCallback),
    checkCallback(QXDMM_ATTR_AUTO_ZERO, lackedValueCheckCallback),
    checkCallback(QXDMM_ATTR_DC_NOISE_REJECTION, lackedValueCheckCallback),
    rangeTableCallback(QXDMM_ATTR_RANGE, rangeRangeTableCallback),
    checkCallback(QXDMM_ATTR_RANGE, rangeCheckCallback),
    checkCallback(QXDMM_ATTR_RESOLUTION_ABSOLUTE, resolutionAbsoluteCheckCallback),
    checkCallback(QXDMM_ATTR_APERTURE_TIME, apertureTimeCheckCallback),
    checkCallback(QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, terminalNameCheckCallback),
    checkCallback(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, terminalNameCheckCallback),
    checkCallback(QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, terminalNameCheckCallback),
    checkCallback(QXDMM_ATTR_INPUT_RESISTANCE, inputResistanceCheckCallback),
    readCallback(QXDMM_ATTR_INPUT_RESISTANCE, inputResistanceReadCallback),
    checkCallback(QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_RTD_A, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_RTD_B, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_RTD_C, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_RTD_RES, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_THERMISTOR_A, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_THERMISTOR_B, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_THERMISTOR_C, realLimitsCheckCallback),
};

// Attributes come after those they depend on. In every kInvalidations pair the first attribute
// stands earlier here than the second; with the order reversed, writing the first would invalidate
// a dependent value that had just been applied. For example, the function is in second place, the
// range in seventh, the input resistance in eighth, the absolute resolution in ninth and the
// digits in tenth. The aperture units and the power-line frequency also precede the aperture time,
// whose number means nothing without its units. Put a new entry after everything that can
// invalidate it.
constexpr ViAttr kApplyOrder[] = {
    QXDMM_ATTR_OPERATION_MODE,      QXDMM_ATTR_FUNCTION,         QXDMM_ATTR_APERTURE_TIME_UNITS,
    QXDMM_ATTR_POWERLINE_FREQ,      QXDMM_ATTR_APERTURE_TIME,    QXDMM_ATTR_TEMP_TRANSDUCER_TYPE,
    QXDMM_ATTR_RANGE,               QXDMM_ATTR_INPUT_RESISTANCE, QXDMM_ATTR_RESOLUTION_ABSOLUTE,
    QXDMM_ATTR_RESOLUTION_DIGITS,   QXDMM_ATTR_DC_NOISE_REJECTION,
};

// Each pair names the attribute that changes, then the one whose value stops being valid. Read as
// a graph, the pairs run from the operation mode to the function, from there to the range, DC
// noise rejection, absolute resolution and input resistance, and from the range to the last two
// again. The resolution digits hang on the absolute resolution alone, so a new range concerns them
// only by way of it. The graph has no cycle, and a new pair must not create one, or no apply order
// could put every attribute after its sources.
constexpr tInvalidation kInvalidations[] = {
    {QXDMM_ATTR_FUNCTION, QXDMM_ATTR_RANGE},
    {QXDMM_ATTR_FUNCTION, QXDMM_ATTR_DC_NOISE_REJECTION},
    {QXDMM_ATTR_FUNCTION, QXDMM_ATTR_RESOLUTION_ABSOLUTE},
    {QXDMM_ATTR_RANGE, QXDMM_ATTR_INPUT_RESISTANCE},
    {QXDMM_ATTR_FUNCTION, QXDMM_ATTR_INPUT_RESISTANCE},
    {QXDMM_ATTR_RANGE, QXDMM_ATTR_RESOLUTION_ABSOLUTE},
    {QXDMM_ATTR_RESOLUTION_ABSOLUTE, QXDMM_ATTR_RESOLUTION_DIGITS},
    {QXDMM_ATTR_OPERATION_MODE, QXDMM_ATTR_FUNCTION},
};

// The V31x reset list in its order without what the V22A set lacks, plus
// the potentiometer and the scaling type; the DC noise rejection is reset as
// on the V31x driver.
// clang-format off
constexpr ViAttr kResetList[] = {
    QXDMM_ATTR_OPERATION_MODE,
    QXDMM_ATTR_FUNCTION,
    QXDMM_ATTR_RANGE,
    QXDMM_ATTR_RESOLUTION_DIGITS,
    QXDMM_ATTR_TRIGGER_DELAY,
    QXDMM_ATTR_TRIGGER_SOURCE,
    QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE,
    QXDMM_ATTR_TRIGGER_TYPE,
    QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER,
    QXDMM_ATTR_SAMPLE_TRIGGER_TYPE,
    QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST,
    QXDMM_ATTR_AC_MAX_FREQ,
    QXDMM_ATTR_AC_MIN_FREQ,
    QXDMM_ATTR_SAMPLE_COUNT,
    QXDMM_ATTR_SAMPLE_INTERVAL,
    QXDMM_ATTR_SAMPLE_TRIGGER,
    QXDMM_ATTR_TRIGGER_COUNT,
    QXDMM_ATTR_TRIGGER_SLOPE,
    QXDMM_ATTR_APERTURE_TIME,
    QXDMM_ATTR_APERTURE_TIME_UNITS,
    QXDMM_ATTR_AUTO_RANGE_VALUE,
    QXDMM_ATTR_AUTO_ZERO,
    QXDMM_ATTR_POWERLINE_FREQ,
    QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE,
    QXDMM_ATTR_MEAS_DEST_SLOPE,
    QXDMM_ATTR_CURRENT_SOURCE,
    QXDMM_ATTR_DC_NOISE_REJECTION,
    QXDMM_ATTR_SETTLE_TIME,
    QXDMM_ATTR_INPUT_RESISTANCE,
    QXDMM_ATTR_BUFFER_SIZE,
    QXDMM_ATTR_NUMBER_OF_AVERAGES,
    QXDMM_ATTR_SAMPLE_DELAY_MODE,
    QXDMM_ATTR_READING_RATE,
    QXDMM_ATTR_SETTLE_TIME_USED,
    QXDMM_ATTR_BUFFERED_AQ2,
    QXDMM_ATTR_RANGE_DC_VOLTS,
    QXDMM_ATTR_RANGE_DC_CURRENT,
    QXDMM_ATTR_RANGE_AC_VOLTS,
    QXDMM_ATTR_RANGE_AC_CURRENT,
    QXDMM_ATTR_RANGE_2_WIRE_RES,
    QXDMM_ATTR_RANGE_4_WIRE_RES,
    QXDMM_ATTR_RANGE_DIODE,
    QXDMM_ATTR_RANGE_TEMPERATURE,
    QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY,
    QXDMM_ATTR_DEVICE_CONFIG_DIRTY,
    QXDMM_ATTR_TRIGGER_CONFIG_DIRTY,
    QXDMM_ATTR_SCANLIST_DIRTY,
    QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL,
    QXDMM_ATTR_SWITCH_TIME,
    QXDMM_ATTR_APERTURE_TIME_IN_SECONDS,
    QXDMM_ATTR_DATA_TRANSFER_MODE,
    QXDMM_ATTR_DATA_PROCESSING_TYPE,
    QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ,
    QXDMM_ATTR_DIG_POT_ADJUST,
    QXDMM_ATTR_V22A_SCALING_TYPE,
    QXDMM_ATTR_TEMP_TRANSDUCER_TYPE,
    QXDMM_ATTR_TEMP_TC_TYPE,
    QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE,
    QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC,
    QXDMM_ATTR_TEMP_RTD_TYPE,
    QXDMM_ATTR_TEMP_RTD_A,
    QXDMM_ATTR_TEMP_RTD_B,
    QXDMM_ATTR_TEMP_RTD_C,
    QXDMM_ATTR_TEMP_RTD_RES,
    QXDMM_ATTR_TEMP_THERMISTOR_TYPE,
    QXDMM_ATTR_TEMP_THERMISTOR_A,
    QXDMM_ATTR_TEMP_THERMISTOR_B,
    QXDMM_ATTR_TEMP_THERMISTOR_C,
};
// clang-format on

#undef ATTR

// The other tables refer to rows by id alone, so two rows with the same id would leave it open
// which default, flags and callbacks are meant. A row copied without changing its attribute name
// stops the build here.
static_assert(setChecks::uniqueIds(kRows));
// An id in the apply order needs a row in this driver's table, and one of the right kind: all
// eleven entries are marked O or X. An attribute copied from another model's order but absent here
// fails at compile time and not when a session is opened.
static_assert(setChecks::eachIdOneRow(kApplyOrder, kRows) && setChecks::heldByTheTable(kApplyOrder, kRows));
// A reset can only bring back an attribute that has a row, because the row holds the default.
// Removing a row therefore means removing its reset entry too.
static_assert(setChecks::eachIdOneRow(kResetList, kRows));
// The count guards against an entry lost or added by accident. Of the 89 rows, 68 are reset and 21
// are left alone, among them the session state, the capability record's pointer, the FPGA versions
// and the simulation data. Update the number together with any intended change of the list.
static_assert(std::size(kResetList) == 68);

}  // namespace

// The initializers are positional, so their order must follow the fields of tAttributeSet. The two
// single attribute ids, the thermistor's C coefficient and the id of the last row, have the same
// type, and exchanging them would still compile. The last id is computed from the table's size, so
// it follows when a row is appended; today it is QXDMM_ATTR_EXTCAL_FORCE_MEAS. The group names
// form one string out of two adjacent literals, and the comma that ends the first literal keeps
// two names from running together. With constinit the set is ready before any dynamic
// initialization runs.
constinit const tAttributeSet kV22AAttributeSet = {
    "IviDmmBase,IviDmmACMeasurement,IviDmmMultiPoint,IviDmmTriggerSlope,IviDmmSoftwareTrigger,IviDmmDeviceInfo,"
    "IviDmmAutoRangeValue,IviDmmAutoZero,IviDmmPowerLineFrequency",
    kRows,
    kCallbacks,
    kApplyOrder,
    QXDMM_ATTR_TEMP_THERMISTOR_C,
    kInvalidations,
    // After the last row: nothing is created after the invalidations.
    kRows[std::size(kRows) - 1].id,
    simulateCheckCallback,
    2,
    installV22ARangeTables,
};

// A view of the array, not a copy: it holds a pointer and the length 68, and stays valid because
// the array has static storage. The order matters to a caller walking it, since mode, function and
// range come before the settings they invalidate. The four dirty flags have true as their default,
// so resetting them marks the configuration as still to be written to the device.
constinit const std::span<const ViAttr> kV22AResetList = kResetList;

// Everything particular to this model is in the set, so a change of attributes belongs in the
// tables and not here. On an error the session may already hold some of the attributes, and the
// caller must not go on using it as a complete one.
ViStatus addAttributes(ViSession vi) { return addAttributeSet(vi, kV22AAttributeSet); }

}  // namespace nQXDMM220
