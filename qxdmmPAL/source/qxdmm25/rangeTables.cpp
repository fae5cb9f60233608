/*
 * Holds the constant tables of values the V22A attributes accept, with the command value each one
 * maps to, and attaches them to a session. The tables are built at compile time and listed in two
 * step lists, one for every device and one for PXI trigger lines. The installer runs the common
 * steps, then the V22A steps, then the PXI steps if the bus calls for them. That order matters,
 * because the PXI steps replace three tables the V22A steps have just installed.
 */
#include "qxdmm25/rangeTables.h"

#include "driverCommon/commonRangeTables.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/rangeTableBuilder.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMM220 {

namespace {

using namespace nQXDMM220::tables;
using namespace nQXDMM220::commonTables;

constexpr ViInt32 kDiscrete = IVI_VAL_DISCRETE;
constexpr ViInt32 kRanged = IVI_VAL_RANGED;
constexpr ViInt32 kCoerced = IVI_VAL_COERCED;
constexpr ViBoolean kHasMinimum = VI_TRUE;
constexpr ViBoolean kNoMaximum = VI_FALSE;

// Command texts of range entries: the input resistance the range uses.
constexpr const char* k10M = "10000000.0";
// Used by the AC volts ranges; the DC volts ranges use the 10 megohm text above.
constexpr const char* k1M = "1000000.0";
constexpr const char* kNone = "-1.0";

// The automatic range settings' command values: auto, off, once.
constexpr tEntries<3> kAutoRanges = autoRanges(13, 15, 14);

// Apertures: up to a1 = k·t1 the hardware runs t1, up to a2 = k·t2 t2, up to
// the longest whole units u (quantized by the aperture functions).
constexpr v22a::tApertureConstants kA = v22a::kApertureConstants;
// With k·t1 as the limit of the first aperture band and k·t2 as that of the second, each band
// starts where the one before ends, leaving no gap.
constexpr double kA1 = kA.k * kA.t1;
constexpr double kA2 = kA.k * kA.t2;

// clang-format off
QX_RANGE_TABLE(kFunction, kDiscrete,
    value(1, 0), value(2, 1), value(3, 4), value(4, 5), value(5, 2), value(101, 3), value(1002, 6), value(102, 6), value(1050, 7), value(108, 0));
// Values 1 and 3 share command 0, so the command alone does not tell which of the two was set.
QX_RANGE_TABLE(kTriggerSourcePci, kDiscrete, value(1, 0), value(2, 3), value(3, 0), value(1001, 2));
// Same as the trigger source table, plus value 10, which also maps to command 0.
QX_RANGE_TABLE(kSampleTriggerPci, kDiscrete, value(1, 0), value(10, 0), value(2, 3), value(3, 0), value(1001, 2));
QX_RANGE_TABLE(kMeasCompleteDestPci, kDiscrete, value(-1, 0), value(2, 1));
// A PXI V22A routes no local bus lines (LBR_Trig0, LBR_Trig1): the family's
// PXI tables without them.
QX_RANGE_TABLE(kTriggerSourcePxiV22A, kDiscrete,
    value(1, 0), value(2, 3), value(3, 0), run<111, 118, 6>(), value(131, 14), value(1001, 2));
// The PXI trigger source table plus value 10, just as the PCI pair differs.
QX_RANGE_TABLE(kSampleTriggerPxiV22A, kDiscrete,
    value(1, 0), value(10, 0), value(2, 3), value(3, 0), run<111, 118, 6>(), value(131, 14), value(1001, 2));
// Unlike the sources, the destination offers -1, with command 0, and has no entry for 1, 3 or
// 1001.
QX_RANGE_TABLE(kMeasCompleteDestPxiV22A, kDiscrete, value(-1, 0), value(2, 1), run<111, 118, 6>(), value(131, 14));
QX_RANGE_TABLE(kCurrentSource, kDiscrete, value(0.0001, 3), value(0.001, 4));
// A request is raised to the top of its band: 5e6 becomes 1e7 with command 3, and 2e7 becomes 1e10
// with command 2. The entry for -1 stands apart and keeps its value.
QX_RANGE_TABLE(kInputResistance, kCoerced, coerced(-1, -1, -1, 1), coerced(0, 1e7, 1e7, 3), coerced(1e7, 1e10, 1e10, 2));
QX_RANGE_TABLE(kAutoZero, kDiscrete, value(-1, -1), value(1, 3));
QX_RANGE_TABLE(kDcNoiseRejection, kDiscrete, value(-1, -1), value(0, 0), value(1, 1));
// The potentiometer left alone, or a setting the device's 16-bit word holds.
QX_RANGE_TABLE(kDigitalPotentiometer, kRanged,
    span(v22a::kPotentiometerUnchanged, v22a::kPotentiometerUnchanged), span(0, v22a::kLargestPotentiometerSetting));

// A request takes the smallest range that holds it: 5 becomes the 10 V range with command 3. The
// automatic settings come from kAutoRanges and are matched as entries of their own.
QX_RANGE_TABLE(kDcVolts, kCoerced, kAutoRanges, upTo(k10M, {{0.1, 1}, {1, 2}, {10, 3}, {100, 4}, {300, 5}}));
QX_RANGE_TABLE(kDcCurrent, kCoerced, kAutoRanges, upTo(kNone, {{0.01, 0}, {0.1, 1}, {1, 2}, {3, 3}}));
// The command values skip 4: the 300 V range uses 5, as it does for DC volts.
QX_RANGE_TABLE(kAcVolts, kCoerced, kAutoRanges, upTo(k1M, {{0.2, 1}, {2, 2}, {20, 3}, {300, 5}}));
QX_RANGE_TABLE(kAcCurrent, kCoerced, kAutoRanges, upTo(kNone, {{0.01, 0}, {0.1, 1}, {0.5, 2}, {3, 3}}));
QX_RANGE_TABLE(k2WireRes, kCoerced, kAutoRanges, upTo(kNone, {{100, 4}, {1e3, 6}, {1e4, 7}, {1e5, 8}, {1e6, 9}, {1e7, 10}, {1e8, 11}}));
// The 4-wire ranges stop at 1e6, while the 2-wire ones go on to 1e8; the commands they share are
// the same.
QX_RANGE_TABLE(k4WireRes, kCoerced, kAutoRanges, upTo(kNone, {{100, 4}, {1e3, 6}, {1e4, 7}, {1e5, 8}, {1e6, 9}}));
QX_RANGE_TABLE(kDiode, kCoerced, kAutoRanges, upTo("", {{1, 2}, {10, 3}}));

QX_RANGE_TABLE_LIMITS(kApertureTimeInSeconds, kRanged, kHasMinimum, kNoMaximum,
    coerced(-1, -1, -1, -1), coerced(0, kA1, kA.t1, 1), coerced(kA1, kA2, kA.t2, 2), coerced(kA2, kA.longest, kA.u, 3));
// Every accepted maximum from 10 to 100000 is coerced to 100000, whereas the minimum frequency
// below keeps the value asked for.
QX_RANGE_TABLE_LIMITS(kAcMaxFreqV22A, kCoerced, kHasMinimum, kNoMaximum, coerced(10, 100000, 100000, 0));
QX_RANGE_TABLE_LIMITS(kAcMinFreqV22A, kRanged, kHasMinimum, kNoMaximum, span(10, 100000, 0));
// Either -1, which qxdmm25_ConfigureAcquisition reads as no size given, or a size from 1 up. 0 is
// in neither span.
QX_RANGE_TABLE(kBufferSize, kRanged, span(-1, -1), span(1, v22a::kLargestBufferSize));

// The trigger source, sample trigger and measurement complete tables here are the PCI ones;
// kPxiSteps overrides them later. The scalar function attribute is given the address of the
// function table rather than an installed table.
constexpr tTableStep kSteps[] = {
    install(QXDMM_ATTR_FUNCTION, &kFunction),
    install(QXDMM_ATTR_TRIGGER_SOURCE, &kTriggerSourcePci),
    install(QXDMM_ATTR_SAMPLE_TRIGGER, &kSampleTriggerPci),
    install(QXDMM_ATTR_MEAS_COMPLETE_DEST, &kMeasCompleteDestPci),
    install(QXDMM_ATTR_CURRENT_SOURCE, &kCurrentSource),
    install(QXDMM_ATTR_INPUT_RESISTANCE, &kInputResistance),
    install(QXDMM_ATTR_AUTO_ZERO, &kAutoZero),
    install(QXDMM_ATTR_DC_NOISE_REJECTION, &kDcNoiseRejection),
    install(QXDMM_ATTR_RANGE_DC_VOLTS, &kDcVolts),
    install(QXDMM_ATTR_RANGE_DC_CURRENT, &kDcCurrent),
    install(QXDMM_ATTR_RANGE_AC_VOLTS, &kAcVolts),
    install(QXDMM_ATTR_RANGE_AC_CURRENT, &kAcCurrent),
    install(QXDMM_ATTR_RANGE_2_WIRE_RES, &k2WireRes),
    install(QXDMM_ATTR_RANGE_4_WIRE_RES, &k4WireRes),
    install(QXDMM_ATTR_RANGE_DIODE, &kDiode),
    storeAddress(QXDMM_ATTR_FUNCTION_SCALAR, &kFunction),
    install(QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, &kApertureTimeInSeconds),
    install(QXDMM_ATTR_AC_MAX_FREQ, &kAcMaxFreqV22A),
    install(QXDMM_ATTR_AC_MIN_FREQ, &kAcMinFreqV22A),
    install(QXDMM_ATTR_BUFFER_SIZE, &kBufferSize),
    install(QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, &kTransducerType),
    install(QXDMM_ATTR_TEMP_RTD_TYPE, &kRtdType),
    install(QXDMM_ATTR_TEMP_THERMISTOR_TYPE, &kThermistorType),
    install(QXDMM_ATTR_SAMPLE_DELAY_MODE, &kSampleDelayMode),
    install(QXDMM_ATTR_DIG_POT_ADJUST, &kDigitalPotentiometer),
};

// Must name the same three attributes as the PCI trigger steps above, or a PXI session would keep
// a PCI table for the one left out.
constexpr tTableStep kPxiSteps[] = {
    install(QXDMM_ATTR_TRIGGER_SOURCE, &kTriggerSourcePxiV22A),
    install(QXDMM_ATTR_SAMPLE_TRIGGER, &kSampleTriggerPxiV22A),
    install(QXDMM_ATTR_MEAS_COMPLETE_DEST, &kMeasCompleteDestPxiV22A),
};
// clang-format on

}  // namespace

constinit const std::span<const tTableStep> kV22ATableSteps = kSteps;
constinit const std::span<const tTableStep> kV22APxiTableSteps = kPxiSteps;

// Failures are negative and end the run at once. Otherwise the first nonzero warning is returned:
// with 0 from the common steps and 5 from the V22A steps, the result is 5 whatever warning the PXI
// steps add. The capabilities must carry a deviceInfo, which is read without a test.
ViStatus installV22ARangeTables(ViSession session, const nQXDMMCAPS000::tDMMCaps& caps) {
  ViStatus r = runTableSteps(session, kCommonRangeTableSteps);
  if (r < 0) return r;
  const ViStatus own = runTableSteps(session, kV22ATableSteps);
  if (own < 0) return own;
  if (r == 0) r = own;
  ViStatus pxi = 0;
  switch (caps.deviceInfo->busKind) {
    case nQXDMMCAPS000::kBusPXI:
    case nQXDMMCAPS000::kBusPXIExpress:
      pxi = runTableSteps(session, kV22APxiTableSteps);
      break;
    case nQXDMMCAPS000::kBusPCI:
    case nQXDMMCAPS000::kBusPCIe:
    case nQXDMMCAPS000::kBusUSB:
      break;
    // The bus kind is examined last, so the common and V22A tables are already installed when an
    // unknown bus is refused.
    default:
      return kDeviceNotFound;
  }
  if (pxi < 0) return pxi;
  return r != 0 ? r : pxi;
}

}  // namespace nQXDMM220
