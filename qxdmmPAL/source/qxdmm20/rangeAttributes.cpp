// The V31x driver's per-function range attributes: QXDMM_ATTR_RANGE stands
// for one of them, chosen by the measurement function (and, for temperature,
// by the transducer).
#include "driverCommon/driverCodes.h"
#include "driverCommon/qxdmmAttributes.h"
#include "gel/familySeam.h"
#include "qxivi/engine.h"

namespace nQXDMM220 {

namespace {

// Has no row in kFunctionRanges, because its range attribute depends on the transducer.
constexpr ViInt32 kTemperature = 108;

// One row type for both tables: in kTransducerRanges the function field holds a transducer type.
struct tFunctionRange {
  ViInt32 function;
  ViAttr range;
};

constexpr tFunctionRange kFunctionRanges[] = {
    {1, QXDMM_ATTR_RANGE_DC_VOLTS},
    {2, QXDMM_ATTR_RANGE_AC_VOLTS},
    {3, QXDMM_ATTR_RANGE_DC_CURRENT},
    {4, QXDMM_ATTR_RANGE_AC_CURRENT},
    {5, QXDMM_ATTR_RANGE_2_WIRE_RES},
    {101, QXDMM_ATTR_RANGE_4_WIRE_RES},
    {104, QXDMM_ATTR_RANGE_FREQ},
    {105, QXDMM_ATTR_RANGE_PERIOD},
    {1001, QXDMM_ATTR_RANGE_AC_VOLTS_DC_COUPLED},
    {1002, QXDMM_ATTR_RANGE_DIODE},
    {1003, QXDMM_ATTR_RANGE_WAVEFORM_VOLTAGE},
    {1004, QXDMM_ATTR_RANGE_WAVEFORM_CURRENT},
    {1005, QXDMM_ATTR_RANGE_CAPACITANCE},
    {1006, QXDMM_ATTR_RANGE_INDUCTANCE},
};

// Temperature by QXDMM_ATTR_TEMP_TRANSDUCER_TYPE: thermocouple, thermistor,
// 2-wire RTD, 4-wire RTD.
constexpr tFunctionRange kTransducerRanges[] = {
    {1, QXDMM_ATTR_RANGE_DC_VOLTS},
    {2, QXDMM_ATTR_RANGE_2_WIRE_RES},
    {3, QXDMM_ATTR_RANGE_2_WIRE_RES},
    {4, QXDMM_ATTR_RANGE_4_WIRE_RES},
};

// Returns the first row whose key matches; without a match it answers false and leaves range
// untouched.
template <size_t N>
bool find(const tFunctionRange (&rows)[N], ViInt32 key, ViAttr& range) noexcept {
  for (const tFunctionRange& row : rows) {
    if (row.function == key) {
      range = row.range;
      return true;
    }
  }
  return false;
}

}  // namespace

// Looks the function up directly, or for temperature reads the channel's transducer type and looks
// that up. Function 108 with transducer 3 gives QXDMM_ATTR_RANGE_2_WIRE_RES, the same attribute as
// function 5. A function or transducer without a row answers kNoRangeAttribute.
ViStatus getRangeAttributeForFunction(ViSession vi, ViConstString channelName, ViInt32 function,
                                      ViAttr* rangeAttribute) noexcept {
  ViAttr range = 0;
  if (function == kTemperature) {
    ViInt32 transducer = 0;
    ViStatus read = Ivi_GetAttributeViInt32(vi, channelName, QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, &transducer);
    // The code of a failed read is returned unchanged, so it stays distinct from
    // kNoRangeAttribute.
    if (read < 0) return read;
    if (!find(kTransducerRanges, transducer, range)) return kNoRangeAttribute;
  } else if (!find(kFunctionRanges, function, range)) {
    return kNoRangeAttribute;
  }
  // Written on success only. A null pointer is allowed and turns the call into a plain test of
  // whether the function has a range attribute.
  if (rangeAttribute != nullptr) *rangeAttribute = range;
  return 0;
}

}  // namespace nQXDMM220
