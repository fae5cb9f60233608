#pragma once
// The stored range tables both family drivers install: the tables common to
// every model with the steps that install them, and the tables a family
// installs beside its own (the PXI trigger tables, the transducer, RTD and
// thermistor types, the sample delay mode).
// Each table is one object per library.

#include <array>
#include <iterator>

#include "driverCommon/attributeFrame.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/rangeTableBuilder.h"

namespace nQXDMM220 {

namespace commonTables {

using namespace nQXDMM220::tables;

inline constexpr double kLongestTime = 149.130808;  // seconds
inline constexpr double kLargestCount = 2147483647;

// clang-format off
QX_SHARED_RANGE_TABLE(kOperationMode, IVI_VAL_DISCRETE, value(kOperationMultimeter), value(kOperationWaveform));
QX_SHARED_RANGE_TABLE(kTriggerDelay, IVI_VAL_RANGED, span(-2, -2), span(-1, -1), span(0, kLongestTime));
QX_SHARED_RANGE_TABLE(kTimeOrAutomatic, IVI_VAL_RANGED, span(-1, -1), span(0, kLongestTime));  // sample interval, settle and switch times
QX_SHARED_RANGE_TABLE(kAcMaxFreq, IVI_VAL_COERCED, coerced(1, 300000, 300000, 0));
QX_SHARED_RANGE_TABLE(kAcMinFreq, IVI_VAL_RANGED, span(1, 300000));
QX_SHARED_RANGE_TABLE(kCount, IVI_VAL_RANGED, span(0, 0), span(1, kLargestCount));  // sample count, trigger count
QX_SHARED_RANGE_TABLE(kSlope, IVI_VAL_DISCRETE, value(0, 0), value(1, 1));
QX_SHARED_RANGE_TABLE(kApertureTimeUnits, IVI_VAL_DISCRETE, value(kApertureSeconds), value(kAperturePowerLineCycles));
QX_SHARED_RANGE_TABLE(kPowerlineFreq, IVI_VAL_DISCRETE, value(50), value(60));
QX_SHARED_RANGE_TABLE(kCountOrAutomatic, IVI_VAL_RANGED, span(-1, -1), span(1, kLargestCount));  // averages, latency
QX_SHARED_RANGE_TABLE(kDataTransferMode, IVI_VAL_DISCRETE, value(-1, 0), value(0, 0), value(2, 2));
QX_SHARED_RANGE_TABLE(kResolutionDigits, IVI_VAL_DISCRETE, value(3.5), value(4.5), value(5.5), value(6.5));
QX_SHARED_RANGE_TABLE(kTriggerType, IVI_VAL_DISCRETE,
    value(kTriggerTypeImmediate), value(kTriggerTypeSoftware), value(kTriggerTypeTerminal));
QX_SHARED_RANGE_TABLE(kSampleTriggerType, IVI_VAL_DISCRETE,
    value(kTriggerTypeImmediate), value(kTriggerTypeSoftware), value(kTriggerTypeInterval),
    value(kTriggerTypeTerminal));
QX_SHARED_RANGE_TABLE(kTcRefJuncType, IVI_VAL_DISCRETE, value(2));
QX_SHARED_RANGE_TABLE(kTcType, IVI_VAL_DISCRETE, value(1), value(4), value(6), value(7), value(8), value(9), value(10), value(11));

// Beside a family's own tables.
QX_SHARED_RANGE_TABLE(kTransducerType, IVI_VAL_DISCRETE,
    value(kTransducerThermocouple), value(kTransducerThermistor), value(kTransducerTwoWireRTD),
    value(kTransducerFourWireRTD));
QX_SHARED_RANGE_TABLE(kSampleDelayMode, IVI_VAL_DISCRETE, value(kSampleDelayOff), value(kSampleDelayOn));
// The types of the coefficient tables (callbacks.h); 0 is the custom type.
QX_SHARED_RANGE_TABLE(kRtdType, IVI_VAL_DISCRETE,
    value(0), value(2, 10071), value(1, 12481), value(4, 10069), value(5, 10053), value(3, 12482), value(6, 12483));
QX_SHARED_RANGE_TABLE(kThermistorType, IVI_VAL_DISCRETE, value(0), value(1), value(2), value(3));
QX_SHARED_RANGE_TABLE(kTriggerSourcePxi, IVI_VAL_DISCRETE,
    value(1, 0), value(2, 3), value(3, 0), run<111, 118, 6>(), value(131, 14), value(1004, 5), value(1001, 2));
QX_SHARED_RANGE_TABLE(kSampleTriggerPxi, IVI_VAL_DISCRETE,
    value(1, 0), value(10, 0), value(2, 3), value(3, 0), run<111, 118, 6>(), value(131, 14), value(1004, 5), value(1001, 2));
// The engine routes a destination by its terminal text; PXI_Star takes the
// command value it has in the trigger tables.
QX_SHARED_RANGE_TABLE(kMeasCompleteDestPxi, IVI_VAL_DISCRETE,
    value(-1, 0), value(2, 1), run<111, 118, 6>(), value(131, 14), value(1003, 4));
// clang-format on

}  // namespace commonTables

// The tables common to every model of both families, in the order they are
// installed. The buffer size's table is each family's: its largest value is
// the largest buffer its commit can take.
inline constexpr tTableStep kCommonRangeTableSteps[] = {
    install(QXDMM_ATTR_OPERATION_MODE, &commonTables::kOperationMode),
    install(QXDMM_ATTR_TRIGGER_DELAY, &commonTables::kTriggerDelay),
    install(QXDMM_ATTR_AC_MAX_FREQ, &commonTables::kAcMaxFreq),
    install(QXDMM_ATTR_AC_MIN_FREQ, &commonTables::kAcMinFreq),
    install(QXDMM_ATTR_SAMPLE_COUNT, &commonTables::kCount),
    install(QXDMM_ATTR_SAMPLE_INTERVAL, &commonTables::kTimeOrAutomatic),
    install(QXDMM_ATTR_TRIGGER_COUNT, &commonTables::kCount),
    install(QXDMM_ATTR_TRIGGER_SLOPE, &commonTables::kSlope),
    install(QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, &commonTables::kSlope),
    install(QXDMM_ATTR_MEAS_DEST_SLOPE, &commonTables::kSlope),
    install(QXDMM_ATTR_APERTURE_TIME_UNITS, &commonTables::kApertureTimeUnits),
    install(QXDMM_ATTR_POWERLINE_FREQ, &commonTables::kPowerlineFreq),
    install(QXDMM_ATTR_SETTLE_TIME, &commonTables::kTimeOrAutomatic),
    install(QXDMM_ATTR_SWITCH_TIME, &commonTables::kTimeOrAutomatic),
    install(QXDMM_ATTR_NUMBER_OF_AVERAGES, &commonTables::kCountOrAutomatic),
    install(QXDMM_ATTR_DATA_TRANSFER_MODE, &commonTables::kDataTransferMode),
    install(QXDMM_ATTR_RESOLUTION_DIGITS, &commonTables::kResolutionDigits),
    install(QXDMM_ATTR_TRIGGER_TYPE, &commonTables::kTriggerType),
    install(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, &commonTables::kSampleTriggerType),
    install(QXDMM_ATTR_TEMP_TC_REF_JUNC_TYPE, &commonTables::kTcRefJuncType),
    install(QXDMM_ATTR_TEMP_TC_TYPE, &commonTables::kTcType),
};
static_assert(std::size(kCommonRangeTableSteps) == 21);

// Several step lists as one, in order.
template <size_t... N>
constexpr std::array<tTableStep, (N + ...)> joinSteps(const tTableStep (&... lists)[N]) {
  std::array<tTableStep, (N + ...)> out{};
  size_t at = 0;
  ((
       [&] {
         for (const tTableStep& s : lists) out[at++] = s;
       }()),
   ...);
  return out;
}

}  // namespace nQXDMM220
