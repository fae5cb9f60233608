/*
 * Holds the constant description of the attributes a V31x session has: what each is called, what
 * it starts as and which callbacks serve it. The read and write callbacks stand in the rows of
 * kRows, while kCallbacks adds the coerce, check and range-table callbacks by id. Two further
 * lists give the order of interdependent settings and the pairs in which one setting affects
 * another. Nothing here runs in a session: the tables are compile-time data, static_assert
 * compares them with each other during the build, and the rest of the driver receives them as
 * kV31xAttributeSet and kV31xResetList. An attribute is therefore added in kRows first, and then
 * in each other list that has to know it.
 */
#include "qxdmm20/attributeSet.h"

#include <array>

#include "callback/callbacks.h"
#include "driverCommon/qxdmmAttributes.h"
#include "qxdmm20/rangeTables.h"
#include "qxdmm20/v31xCallbacks.h"

namespace nQXDMM220 {

namespace {

// The attribute's name, as the engine gets it, and its id.
#define ATTR(name) #name, name

// These short names keep a row on one line. Only int32Row and real64Row take one; the string,
// boolean and address rows have no such argument. A D row takes no part in the ordering between
// settings: none appears in kApplyOrder or on either side of a pair in kInvalidations.
constexpr tHeld D = tHeld::kDirect;
// An O row can be the cause of an invalidation but is not the target of one.
// QXDMM_ATTR_OPERATION_MODE shows this: it is the first id of a pair in kInvalidations and never
// the second. Five O rows also stand in kApplyOrder, because other settings build on them.
constexpr tHeld O = tHeld::kObject;
// The six X rows are exactly the ids that stand second in kInvalidations: function, range,
// absolute resolution, resolution in digits, DC noise rejection and input resistance. All six are
// in kApplyOrder too. Keep the three places in step: a row that becomes the target of an
// invalidation needs X here and a place in the order.
constexpr tHeld X = tHeld::kDependent;
// Passed in place of a number as the default of five real rows: the forced calibration measurement
// and the four measured cable-compensation values. Zero or -1.0 would look like an ordinary value
// there. A NaN compares unequal to everything, itself included, so code that looks for this
// default has to use an isnan test and not ==.
constexpr tDefaultKind kNaN = tDefaultKind::kNaN;
// The default of six of the seven address rows. The seventh, QXDMM_ATTR_CAPS_PTR, takes the kind
// kCapsRecord from the same enumeration instead. Naming a kind and not a pointer lets a row stand
// in a constexpr table even where its default is no compile-time constant.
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
    /*  10 */ real64Row(ATTR(QXDMM_ATTR_AC_MAX_FREQ), O, 300000.0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  11 */ real64Row(ATTR(QXDMM_ATTR_AC_MIN_FREQ), O, 20.0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  12 */ real64Row(ATTR(QXDMM_ATTR_FREQ_VOLTAGE_RANGE), O, -1.0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  13 */ stringRow(ATTR(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST), "", 0xC080, triggerConfigDirtyWriteCallback),
    /*  14 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_COUNT), O, 1, 0xC0A0, nullptr, deviceConfigDirtyWriteCallback),
    /*  15 */ real64Row(ATTR(QXDMM_ATTR_SAMPLE_INTERVAL), O, -1.0, 0xC0A0, nullptr, deviceConfigDirtyWriteCallback),
    /*  16 */ stringRow(ATTR(QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER), "", 0xC080, measurementConfigDirtyWriteCallback),
    /*  17 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE), D, -1, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  18 */ int32Row(ATTR(QXDMM_ATTR_TRIGGER_COUNT), O, 1, 0xC080, nullptr, deviceConfigDirtyWriteCallback),
    /*  19 */ int32Row(ATTR(QXDMM_ATTR_TRIGGER_SLOPE), O, 1, 0xC080, nullptr, triggerConfigDirtyWriteCallback),
    /*  20 */ real64Row(ATTR(QXDMM_ATTR_APERTURE_TIME), O, -1.0, 0xC0A0, timeAttributeReadCallback, apertureTimeWriteCallback),
    /*  21 */ int32Row(ATTR(QXDMM_ATTR_APERTURE_TIME_UNITS), O, 0, 0x8080),
    /*  22 */ real64Row(ATTR(QXDMM_ATTR_AUTO_RANGE_VALUE), D, 10.0, 0x4030, autoRangeValueReadCallback, ignoreWriteCallback),
    /*  23 */ int32Row(ATTR(QXDMM_ATTR_AUTO_ZERO), O, -1, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  24 */ real64Row(ATTR(QXDMM_ATTR_POWERLINE_FREQ), O, 60.0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  25 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE), O, 1, 0xC0A0, nullptr, triggerConfigDirtyWriteCallback),
    /*  26 */ int32Row(ATTR(QXDMM_ATTR_MEAS_DEST_SLOPE), O, 1, 0xC080, nullptr, triggerConfigDirtyWriteCallback),
    /*  27 */ real64Row(ATTR(QXDMM_ATTR_WAVEFORM_RATE), O, 1800000.0, 0xC0A0, nullptr, waveformRateWriteCallback),
    /*  28 */ int32Row(ATTR(QXDMM_ATTR_WAVEFORM_POINTS), O, 500, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  29 */ int32Row(ATTR(QXDMM_ATTR_ADC_CALIBRATION), O, -1, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  30 */ int32Row(ATTR(QXDMM_ATTR_OFFSET_COMP_OHMS), O, 0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  31 */ int32Row(ATTR(QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS), O, 0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  32 */ real64Row(ATTR(QXDMM_ATTR_CURRENT_SOURCE), O, 0.001, 0xC080, nullptr, measurementConfigDirtyWriteCallback, 8),
    /*  33 */ int32Row(ATTR(QXDMM_ATTR_DC_NOISE_REJECTION), X, -1, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  34 */ int32Row(ATTR(QXDMM_ATTR_WAVEFORM_COUPLING), O, 1, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  35 */ real64Row(ATTR(QXDMM_ATTR_SETTLE_TIME), O, -1.0, 0xC0A0, nullptr, settleTimeWriteCallback),
    /*  36 */ real64Row(ATTR(QXDMM_ATTR_INPUT_RESISTANCE), X, 10000000.0, 0xC0A0, inputResistanceReadCallback, measurementConfigDirtyWriteCallback),
    /*  37 */ int32Row(ATTR(QXDMM_ATTR_NUMBER_OF_AVERAGES), O, -1, 0xC0A0, nullptr, measurementConfigDirtyWriteCallback),
    /*  38 */ int32Row(ATTR(QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE), O, 1, 0xC0A0, nullptr, measurementConfigDirtyWriteCallback),
    /*  39 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_DELAY_MODE), O, 0, 0x8080),
    /*  40 */ int32Row(ATTR(QXDMM_ATTR_LATENCY), O, -1, 0x4020),
    /*  41 */ int32Row(ATTR(QXDMM_ATTR_BUFFER_SIZE), O, -1, 0x4020),
    /*  42 */ int32Row(ATTR(QXDMM_ATTR_READING_RATE), O, -1, 0x8080),
    /*  43 */ real64Row(ATTR(QXDMM_ATTR_FREQ_VOLTAGE_AUTO_RANGE_VALUE), D, 5.0, 0x4030, freqVoltageAutoRangeValueReadCallback),
    /*  44 */ int32Row(ATTR(QXDMM_ATTR_TRIGGER_SOURCE), O, 1, 0xC080, triggerTerminalReadCallback, triggerTerminalWriteCallback),
    /*  45 */ int32Row(ATTR(QXDMM_ATTR_SAMPLE_TRIGGER), O, 1, 0xC080, triggerTerminalReadCallback, triggerTerminalWriteCallback),
    /*  46 */ int32Row(ATTR(QXDMM_ATTR_MEAS_COMPLETE_DEST), O, -1, 0xC080, triggerTerminalReadCallback, triggerTerminalWriteCallback),
    /*  47 */ int32Row(ATTR(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE), O, 1, 0x8080),
    /*  48 */ int32Row(ATTR(QXDMM_ATTR_TEMP_TC_TYPE), O, 6, 0x8080),
    /*  49 */ int32Row(ATTR(QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE), O, 2, 0x8080),
    /*  50 */ real64Row(ATTR(QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC), O, 25.0, 0x8080),
    /*  51 */ int32Row(ATTR(QXDMM_ATTR_TEMP_RTD_TYPE), O, 2, 0x8080),
    /*  52 */ real64Row(ATTR(QXDMM_ATTR_TEMP_RTD_A), O, 0.003581, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  53 */ real64Row(ATTR(QXDMM_ATTR_TEMP_RTD_B), O, -5.775e-07, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  54 */ real64Row(ATTR(QXDMM_ATTR_TEMP_RTD_C), O, -4.183e-12, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  55 */ real64Row(ATTR(QXDMM_ATTR_TEMP_RTD_RES), O, 100.0, 0x8080),
    /*  56 */ int32Row(ATTR(QXDMM_ATTR_TEMP_THERMISTOR_TYPE), O, 2, 0x8080),
    /*  57 */ real64Row(ATTR(QXDMM_ATTR_TEMP_THERMISTOR_A), O, 0.0010295, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  58 */ real64Row(ATTR(QXDMM_ATTR_TEMP_THERMISTOR_B), O, 0.0002391, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  59 */ real64Row(ATTR(QXDMM_ATTR_TEMP_THERMISTOR_C), O, 1.568e-07, 0xC0A0, rtdThermistorCoefficientReadCallback),
    /*  60 */ int32Row(ATTR(QXDMM_ATTR_BUFFERED_AQ2), D, 0, 0x0000),
    /*  61 */ addrRow(ATTR(QXDMM_ATTR_FUNCTION_WAVEFORM), kNull, 0x8098),
    /*  62 */ addrRow(ATTR(QXDMM_ATTR_FUNCTION_SCALER), kNull, 0x8098),
    /*  63 */ real64Row(ATTR(QXDMM_ATTR_RANGE_DC_VOLTS), D, -1.0, 0x8098),
    /*  64 */ real64Row(ATTR(QXDMM_ATTR_RANGE_DC_CURRENT), D, -1.0, 0x8098),
    /*  65 */ real64Row(ATTR(QXDMM_ATTR_RANGE_AC_VOLTS), D, -1.0, 0x8098),
    /*  66 */ real64Row(ATTR(QXDMM_ATTR_RANGE_AC_VOLTS_DC_COUPLED), D, -1.0, 0x8098),
    /*  67 */ real64Row(ATTR(QXDMM_ATTR_RANGE_AC_CURRENT), D, -1.0, 0x8098),
    /*  68 */ real64Row(ATTR(QXDMM_ATTR_RANGE_2_WIRE_RES), D, -1.0, 0x8098),
    /*  69 */ real64Row(ATTR(QXDMM_ATTR_RANGE_4_WIRE_RES), D, -1.0, 0x8098),
    /*  70 */ real64Row(ATTR(QXDMM_ATTR_RANGE_DIODE), D, 10.0, 0x8098),
    /*  71 */ real64Row(ATTR(QXDMM_ATTR_RANGE_TEMPERATURE), D, 0.1, 0x8098),
    /*  72 */ real64Row(ATTR(QXDMM_ATTR_RANGE_FREQ), D, -1.0, 0x8098),
    /*  73 */ real64Row(ATTR(QXDMM_ATTR_RANGE_PERIOD), D, -1.0, 0x8098),
    /*  74 */ real64Row(ATTR(QXDMM_ATTR_RANGE_CAPACITANCE), D, 0.0001, 0x8098),
    /*  75 */ real64Row(ATTR(QXDMM_ATTR_RANGE_INDUCTANCE), D, 0.1, 0x8098),
    /*  76 */ real64Row(ATTR(QXDMM_ATTR_RANGE_WAVEFORM_VOLTAGE), D, 10.0, 0x8098),
    /*  77 */ real64Row(ATTR(QXDMM_ATTR_RANGE_WAVEFORM_CURRENT), D, 1.0, 0x8098),
    /*  78 */ real64Row(ATTR(QXDMM_ATTR_RANGE_RATIOMETRIC), D, 10.0, 0x8098),
    /*  79 */ real64Row(ATTR(QXDMM_ATTR_RANGE_POWER), D, 10.0, 0x8098),
    /*  80 */ booleanRow(ATTR(QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY), true, 0x8098),
    /*  81 */ booleanRow(ATTR(QXDMM_ATTR_DEVICE_CONFIG_DIRTY), true, 0x8098),
    /*  82 */ booleanRow(ATTR(QXDMM_ATTR_TRIGGER_CONFIG_DIRTY), true, 0x8098),
    /*  83 */ booleanRow(ATTR(QXDMM_ATTR_SCANLIST_DIRTY), true, 0x8098),
    /*  84 */ booleanRow(ATTR(QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY), true, 0x8098),
    /*  85 */ int32Row(ATTR(QXDMM_ATTR_SESSION_STATE), D, 0, kSessionStateFlags),
    /*  86 */ int32Row(ATTR(QXDMM_ATTR_PREVIOUS_SESSION_STATE), D, -1, 0x8098),
    /*  87 */ real64Row(ATTR(QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL), D, 10.0, 0x0038),
    /*  88 */ real64Row(ATTR(QXDMM_ATTR_ACTUAL_FREQ_VOLTAGE_AUTO_RANGE_VAL), D, 5.0, 0x0038),
    /*  89 */ int32Row(ATTR(QXDMM_ATTR_V31A_HW_STATUS), D, 0, 0x8098),
    /*  90 */ real64Row(ATTR(QXDMM_ATTR_SWITCH_TIME), D, -1.0, 0xC080, nullptr, measurementConfigDirtyWriteCallback),
    /*  91 */ real64Row(ATTR(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS), D, -1.0, 0x8098),
    /*  92 */ int32Row(ATTR(QXDMM_ATTR_DATA_TRANSFER_MODE), D, -1, 0xC080, nullptr, dataTransferModeWriteCallback).then(tAfterAdd::kSetToDefault),
    /*  93 */ real64Row(ATTR(QXDMM_ATTR_SETTLE_TIME_USED), D, -1.0, 0x8098),
    /*  94 */ booleanRow(ATTR(QXDMM_ATTR_ALLOW_INC_EXT_CAL_CLOSE), false, 0x8098),
    /*  95 */ booleanRow(ATTR(QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK), true, 0x8080),
    /*  96 */ booleanRow(ATTR(QXDMM_ATTR_HOST_MODE), false, 0x8098),
    /*  97 */ booleanRow(ATTR(QXDMM_ATTR_INITIAL_SIMULATION_STATE), false, 0x8098).then(tAfterAdd::kCopySimulation),
    /*  98 */ addrRow(ATTR(QXDMM_ATTR_CHANGED_MAP), kNull, 0x8098),
    /*  99 */ addrRow(ATTR(QXDMM_ATTR_ANALYZE_DLL), kNull, 0x8098),
    /* 100 */ addrRow(ATTR(QXDMM_ATTR_DEPENDENCY_TRACKER), kNull, 0x8098),
    /* 101 */ int32Row(ATTR(QXDMM_ATTR_EEPROM_VERSION), D, -1, 0x8098),
    /* 102 */ int32Row(ATTR(QXDMM_ATTR_ISO_FPGA_VERSION), D, -1, 0x8098),
    /* 103 */ int32Row(ATTR(QXDMM_ATTR_NISO_FPGA_VERSION), D, -1, 0x8098),
    /* 104 */ booleanRow(ATTR(QX_DMM_ATTR_SELFTEST_VERBOSE), false, 0x8098),
    /* 105 */ int32Row(ATTR(QXDMM_ATTR_DATA_PROCESSING_TYPE), D, tDefaultKind::kStandardType, 0xC080),
    /* 106 */ int32Row(ATTR(QXDMM_ATTR_HWSTATUS_FROM_HW), D, 0, 0xC098),
    /* 107 */ real64Row(ATTR(QXDMM_ATTR_RANGE_VALUE_FROM_HW), D, 0.0, 0x8098),
    /* 108 */ addrRow(ATTR(QXDMM_ATTR_CAPS_PTR), tDefaultKind::kCapsRecord, 0x8058),
    /* 109 */ addrRow(ATTR(QXDMM_ATTR_DATA_TRANSFER_STREAM), kNull, 0x8058),
    /* 110 */ int32Row(ATTR(QXDMM_ATTR_CHANGE_SIM_DATA), D, 0, 0x8098),
    /* 111 */ int32Row(ATTR(QXDMM_ATTR_VALUES_PER_POINT), D, 2, 0x8098),
    /* 112 */ int32Row(ATTR(QXDMM_ATTR_SELFTEST_INDEX), D, -1, 0x8098),
    /* 113 */ int32Row(ATTR(QXDMM_ATTR_ERROR_SLE), D, -1, 0x8098),
    /* 114 */ real64Row(ATTR(QXDMM_ATTR_SIM_DATA), D, 0.0, 0x8098),
    /* 115 */ int32Row(ATTR(QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ), D, 0, 0x8098),
    /* 116 */ real64Row(ATTR(QXDMM_ATTR_EXTCAL_FORCE_MEAS), D, kNaN, 0xC0A0, extCalForceMeasReadCallback, extCalForceMeasWriteCallback),
    /* 117 */ booleanRow(ATTR(QXDMM_ATTR_ENABLE_TRIGGER_LATCHING), true, 0x8080, triggerConfigDirtyWriteCallback),
    /* 118 */ booleanRow(ATTR(QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME), false, 0x8080),
    /* 119 */ int32Row(ATTR(QXDMM_ATTR_CABLE_COMP_TYPE), O, 0, 0x4020, nullptr, measurementConfigDirtyWriteCallback).onlyFor(kFamilyV31C),
    /* 120 */ real64Row(ATTR(QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE), O, kNaN, 0x4020).onlyFor(kFamilyV31C),
    /* 121 */ real64Row(ATTR(QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE), O, kNaN, 0x4020).onlyFor(kFamilyV31C),
    /* 122 */ real64Row(ATTR(QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE), O, kNaN, 0x4020).onlyFor(kFamilyV31C),
    /* 123 */ real64Row(ATTR(QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE), O, kNaN, 0x4020).onlyFor(kFamilyV31C),
    /* 124 */ real64Row(ATTR(QXDMM_ATTR_DISSIPATION_FACTOR), D, 0.0, 0x4020).onlyFor(kFamilyV31C),
    /* 125 */ real64Row(ATTR(QXDMM_ATTR_QUALITY_FACTOR), D, 0.0, 0x4020).onlyFor(kFamilyV31C),
    /* 126 */ real64Row(ATTR(QXDMM_ATTR_LC_RESISTANCE), D, 0.0, 0x4020).onlyFor(kFamilyV31C),
    /* 127 */ real64Row(ATTR(QXDMM_ATTR_LC_VOLTAGE1), D, 0.0, 0x4020).onlyFor(kFamilyV31C),
    /* 128 */ real64Row(ATTR(QXDMM_ATTR_LC_VOLTAGE3), D, 0.0, 0x4020).onlyFor(kFamilyV31C),
    /* 129 */ real64Row(ATTR(QXDMM_ATTR_LC_X_OR_B), D, 0.0, 0x4020).onlyFor(kFamilyV31C),
    /* 130 */ int32Row(ATTR(QXDMM_ATTR_LC_CALCULATION_MODEL), O, -1, 0xC0A0, nullptr, measurementConfigDirtyWriteCallback).onlyFor(kFamilyV31C),
    /* 131 */ int32Row(ATTR(QXDMM_ATTR_DC_BIAS), O, 0, 0xC080, nullptr, measurementConfigDirtyWriteCallback).onlyFor(kFamilyV31C),
};
// clang-format on

static_assert(std::size(kRows) == 131);

// An attribute may have several entries as long as their kinds differ: the function has a coerce
// and a check callback, the range a range table and a check. One callback may also serve many
// attributes, as realLimitsCheckCallback does for twelve temperature and cable-compensation
// values. The last four entries name attributes whose rows are marked onlyFor(kFamilyV31C), so
// whatever installs this list has to cope with their being absent on another family.
constexpr tCallbackInstall kCallbacks[] = {
    coerceCallback(QXDMM_ATTR_FUNCTION, functionCoerceCallback),
    checkCallback(QXDMM_ATTR_FUNCTION, functionCheckCallback),
    checkCallback(QXDMM_ATTR_TRIGGER_SOURCE, triggerTerminalCheckCallback),
    checkCallback(QXDMM_ATTR_SAMPLE_TRIGGER, triggerTerminalCheckCallback),
    checkCallback(QXDMM_ATTR_MEAS_COMPLETE_DEST, triggerTerminalCheckCallback),
    rangeTableCallback(QXDMM_ATTR_RANGE, rangeRangeTableCallback),
    checkCallback(QXDMM_ATTR_RANGE, rangeCheckCallback),
    checkCallback(QXDMM_ATTR_RESOLUTION_ABSOLUTE, resolutionAbsoluteCheckCallback),
    coerceCallback(QXDMM_ATTR_FREQ_VOLTAGE_RANGE, freqVoltageRangeCoerceCallback),
    checkCallback(QXDMM_ATTR_APERTURE_TIME, apertureTimeCheckCallback),
    checkCallback(QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, terminalNameCheckCallback),
    checkCallback(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, terminalNameCheckCallback),
    checkCallback(QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, terminalNameCheckCallback),
    coerceCallback(QXDMM_ATTR_WAVEFORM_RATE, waveformRateCoerceCallback),
    checkCallback(QXDMM_ATTR_INPUT_RESISTANCE, inputResistanceCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_RTD_A, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_RTD_B, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_RTD_C, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_RTD_RES, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_THERMISTOR_A, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_THERMISTOR_B, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_TEMP_THERMISTOR_C, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE, realLimitsCheckCallback),
    checkCallback(QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE, realLimitsCheckCallback),
};

// The order matters: in each pair of kInvalidations the cause comes before its target here, so
// applying a later entry does not invalidate an earlier one. Function precedes range, range
// precedes input resistance and absolute resolution, and that precedes the digits. The aperture
// time follows its units and the power-line frequency because a time in power-line cycles has no
// length without them: one cycle at the default 60 Hz lasts 1/60 s, about 16.7 ms. Put a new entry
// after everything it depends on.
constexpr ViAttr kApplyOrder[] = {
    QXDMM_ATTR_OPERATION_MODE,      QXDMM_ATTR_FUNCTION,         QXDMM_ATTR_APERTURE_TIME_UNITS,
    QXDMM_ATTR_POWERLINE_FREQ,      QXDMM_ATTR_APERTURE_TIME,    QXDMM_ATTR_TEMP_TRANSDUCER_TYPE,
    QXDMM_ATTR_RANGE,               QXDMM_ATTR_INPUT_RESISTANCE, QXDMM_ATTR_RESOLUTION_ABSOLUTE,
    QXDMM_ATTR_RESOLUTION_DIGITS,   QXDMM_ATTR_DC_NOISE_REJECTION,
};

// Each pair names the cause first and the setting that depends on it second. From the operation
// mode the pairs lead to the function, then the range, the absolute resolution and the digits.
// Function to absolute resolution and function to input resistance are listed directly although
// both can also be reached through the range. The pairs form no cycle; one from the digits back to
// the absolute resolution would close a loop and leave kApplyOrder with no valid order.
constexpr tInvalidation kInvalidations[] = {
    {QXDMM_ATTR_FUNCTION, QXDMM_ATTR_RANGE},
    {QXDMM_ATTR_FUNCTION, QXDMM_ATTR_RESOLUTION_ABSOLUTE},
    {QXDMM_ATTR_FUNCTION, QXDMM_ATTR_DC_NOISE_REJECTION},
    {QXDMM_ATTR_RANGE, QXDMM_ATTR_INPUT_RESISTANCE},
    {QXDMM_ATTR_FUNCTION, QXDMM_ATTR_INPUT_RESISTANCE},
    {QXDMM_ATTR_RANGE, QXDMM_ATTR_RESOLUTION_ABSOLUTE},
    {QXDMM_ATTR_RESOLUTION_ABSOLUTE, QXDMM_ATTR_RESOLUTION_DIGITS},
    {QXDMM_ATTR_OPERATION_MODE, QXDMM_ATTR_FUNCTION},
};

// clang-format off
constexpr ViAttr kResetList[] = {
    QXDMM_ATTR_OPERATION_MODE, QXDMM_ATTR_FUNCTION, QXDMM_ATTR_RANGE, QXDMM_ATTR_RESOLUTION_DIGITS,
    QXDMM_ATTR_TRIGGER_DELAY, QXDMM_ATTR_TRIGGER_SOURCE, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, QXDMM_ATTR_TRIGGER_TYPE,
    QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST,
    QXDMM_ATTR_AC_MAX_FREQ, QXDMM_ATTR_AC_MIN_FREQ, QXDMM_ATTR_FREQ_VOLTAGE_RANGE, QXDMM_ATTR_SAMPLE_COUNT,
    QXDMM_ATTR_SAMPLE_INTERVAL, QXDMM_ATTR_SAMPLE_TRIGGER, QXDMM_ATTR_TRIGGER_COUNT, QXDMM_ATTR_TRIGGER_SLOPE,
    QXDMM_ATTR_APERTURE_TIME, QXDMM_ATTR_APERTURE_TIME_UNITS, QXDMM_ATTR_AUTO_RANGE_VALUE, QXDMM_ATTR_AUTO_ZERO,
    QXDMM_ATTR_POWERLINE_FREQ, QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, QXDMM_ATTR_MEAS_DEST_SLOPE, QXDMM_ATTR_WAVEFORM_RATE,
    QXDMM_ATTR_WAVEFORM_POINTS, QXDMM_ATTR_ADC_CALIBRATION, QXDMM_ATTR_OFFSET_COMP_OHMS,
    QXDMM_ATTR_ENABLE_100K_OFFSET_COMP_OHMS, QXDMM_ATTR_CURRENT_SOURCE, QXDMM_ATTR_DC_NOISE_REJECTION,
    QXDMM_ATTR_WAVEFORM_COUPLING, QXDMM_ATTR_SETTLE_TIME, QXDMM_ATTR_INPUT_RESISTANCE, QXDMM_ATTR_LATENCY,
    QXDMM_ATTR_BUFFER_SIZE, QXDMM_ATTR_NUMBER_OF_AVERAGES, QXDMM_ATTR_SAMPLE_DELAY_MODE, QXDMM_ATTR_READING_RATE,
    QXDMM_ATTR_SETTLE_TIME_USED, QXDMM_ATTR_FREQ_VOLTAGE_AUTO_RANGE_VALUE, QXDMM_ATTR_BUFFERED_AQ2,
    // the seventeen per-function ranges in row order
    QXDMM_ATTR_RANGE_DC_VOLTS, QXDMM_ATTR_RANGE_DC_CURRENT, QXDMM_ATTR_RANGE_AC_VOLTS,
    QXDMM_ATTR_RANGE_AC_VOLTS_DC_COUPLED, QXDMM_ATTR_RANGE_AC_CURRENT, QXDMM_ATTR_RANGE_2_WIRE_RES,
    QXDMM_ATTR_RANGE_4_WIRE_RES, QXDMM_ATTR_RANGE_DIODE, QXDMM_ATTR_RANGE_TEMPERATURE, QXDMM_ATTR_RANGE_FREQ,
    QXDMM_ATTR_RANGE_PERIOD, QXDMM_ATTR_RANGE_CAPACITANCE, QXDMM_ATTR_RANGE_INDUCTANCE,
    QXDMM_ATTR_RANGE_WAVEFORM_VOLTAGE, QXDMM_ATTR_RANGE_WAVEFORM_CURRENT, QXDMM_ATTR_RANGE_RATIOMETRIC,
    QXDMM_ATTR_RANGE_POWER,
    // the five dirty flags
    QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, QXDMM_ATTR_DEVICE_CONFIG_DIRTY, QXDMM_ATTR_TRIGGER_CONFIG_DIRTY,
    QXDMM_ATTR_SCANLIST_DIRTY, QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY,
    QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, QXDMM_ATTR_ACTUAL_FREQ_VOLTAGE_AUTO_RANGE_VAL, QXDMM_ATTR_V31A_HW_STATUS,
    QXDMM_ATTR_SWITCH_TIME, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, QXDMM_ATTR_DATA_TRANSFER_MODE, QXDMM_ATTR_HOST_MODE,
    QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, QXDMM_ATTR_DATA_PROCESSING_TYPE, QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ,
    QXDMM_ATTR_ENABLE_TRIGGER_LATCHING, QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME, QXDMM_ATTR_TEMP_TRANSDUCER_TYPE,
    QXDMM_ATTR_TEMP_TC_TYPE, QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE, QXDMM_ATTR_TEMP_TC_FIXED_REF_JUNC,
    QXDMM_ATTR_TEMP_RTD_TYPE, QXDMM_ATTR_TEMP_RTD_A, QXDMM_ATTR_TEMP_RTD_B, QXDMM_ATTR_TEMP_RTD_C,
    QXDMM_ATTR_TEMP_RTD_RES, QXDMM_ATTR_TEMP_THERMISTOR_TYPE, QXDMM_ATTR_TEMP_THERMISTOR_A,
    QXDMM_ATTR_TEMP_THERMISTOR_B, QXDMM_ATTR_TEMP_THERMISTOR_C,
};
// clang-format on

#undef ATTR

// The size check after the table cannot notice a row pasted twice in place of another, since the
// count stays 131; comparing the ids does. Name and id cannot disagree within a row, because ATTR
// makes both from the same token.
static_assert(setChecks::uniqueIds(kRows));
// An id in the order without a row would have nothing to apply. The list now has five O rows and
// six X rows and no D row; keep it so when adding to it.
static_assert(setChecks::eachIdOneRow(kApplyOrder, kRows) && setChecks::heldByTheTable(kApplyOrder, kRows));
// Only the lookup is required here, not the second condition put on kApplyOrder: a reset also
// covers D rows, such as QXDMM_ATTR_BUFFERED_AQ2 and the per-function ranges.
static_assert(setChecks::eachIdOneRow(kResetList, kRows));
// The terms follow the list: 44 settings up to QXDMM_ATTR_BUFFERED_AQ2, 17 per-function ranges, 5
// dirty flags, 12 entries from the actual auto range to the switching-time option, and 13
// temperature settings, 91 in all. Change the matching term with the list, so that an entry
// dropped by accident stops the build.
static_assert(std::size(kResetList) == 44 + 17 + 5 + 12 + 13);
// The reset leaves the measured cable-compensation data alone.
constexpr bool resetSkipsCompensation() {
  // Takes the ids one at a time and gives up at the first that a reset must not touch. The order
  // of the list has no effect on the answer.
  for (ViAttr id : kResetList) {
    // This id needs a test of its own: its row carries no onlyFor mark, so the family test below
    // would let it pass.
    if (id == QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE) return false;
    // The list holds bare ids, so the row has to be found to learn its family. An id without a row
    // would pass through this loop unnoticed; the eachIdOneRow assertion above rules that out.
    for (const tAttributeRow& r : kRows) {
      // Nonzero marks a row limited to a family, here rows 119 to 131. The test is wider than the
      // compensation data: it also keeps out the LC readings, the calculation model and the DC
      // bias. Adding QXDMM_ATTR_DC_BIAS to the list, for example, would match row 131 and return
      // false. As a result the one reset list names no attribute that just one family has.
      if (r.id == id && r.onlyFamily != 0) return false;
    }
  }
  // Reached only when none of the 91 ids met either condition.
  return true;
}
// Evaluated by the compiler, so the check costs nothing in a session and a forbidden id shows up
// as a build error.
static_assert(resetSkipsCompensation());

}  // namespace

// The members are given by position, so their order must match tAttributeSet. Two of them are
// single attribute ids, rows 59 and 118, and exchanging them would still compile; row 118 is the
// last before the rows limited to a family. The group names are one string from two adjacent
// literals, and the comma ending the first keeps IviDmmTriggerSlope and IviDmmSoftwareTrigger
// apart. constinit guarantees that the object is ready before any dynamic initialization, so other
// static objects may use it.
constinit const tAttributeSet kV31xAttributeSet = {
    "IviDmmBase,IviDmmACMeasurement,IviDmmFrequencyMeasurement,IviDmmMultiPoint,IviDmmTriggerSlope,"
    "IviDmmSoftwareTrigger,IviDmmDeviceInfo,IviDmmAutoRangeValue,IviDmmAutoZero,IviDmmPowerLineFrequency",
    kRows,
    kCallbacks,
    kApplyOrder,
    QXDMM_ATTR_TEMP_THERMISTOR_C,
    kInvalidations,
    QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME,
    simulateCheckCallback,
    1,
    installV31xRangeTables,
};

// A view of the list and not a copy; the array behind it has static storage, so the span stays
// valid for the whole run. The reset list is no member of the attribute set, so a reset has to
// take it from here. Where both ids of an invalidation pair are in it, the cause again comes
// first.
constinit const std::span<const ViAttr> kV31xResetList = kResetList;

}  // namespace nQXDMM220
