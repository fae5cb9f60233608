// The V22A driver's per-function range attributes: QXDMM_ATTR_RANGE stands
// for one of them, chosen by the measurement function (and, for temperature,
// by the transducer).
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "gel/familySeam.h"
#include "qxdmm25/v22aValues.h"
#include "qxivi/engine.h"

namespace nQXDMM220 {

namespace {

using namespace v22a;

// One row of either table below. In the transducer table the function field holds a transducer
// type, not a measurement function.
struct tFunctionRange {
  ViInt32 function;
  ViAttr range;
};

// Temperature has no row here, because its range depends on the transducer;
// getRangeAttributeForFunction handles it before searching this table.
constexpr tFunctionRange kFunctionRanges[] = {
    {kFunctionDCVolts, QXDMM_ATTR_RANGE_DC_VOLTS},
    {kFunctionACVolts, QXDMM_ATTR_RANGE_AC_VOLTS},
    {kFunctionDCCurrent, QXDMM_ATTR_RANGE_DC_CURRENT},
    {kFunctionACCurrent, QXDMM_ATTR_RANGE_AC_CURRENT},
    {kFunctionTwoWireResistance, QXDMM_ATTR_RANGE_2_WIRE_RES},
    {kFunctionFourWireResistance, QXDMM_ATTR_RANGE_4_WIRE_RES},
    {kFunctionDiode, QXDMM_ATTR_RANGE_DIODE},
};

// Temperature by QXDMM_ATTR_TEMP_TRANSDUCER_TYPE.
constexpr tFunctionRange kTransducerRanges[] = {
    {kTransducerThermocouple, QXDMM_ATTR_RANGE_DC_VOLTS},
    {kTransducerThermistor, QXDMM_ATTR_RANGE_2_WIRE_RES},
    {kTransducerTwoWireRTD, QXDMM_ATTR_RANGE_2_WIRE_RES},
    {kTransducerFourWireRTD, QXDMM_ATTR_RANGE_4_WIRE_RES},
};

// Leaves range untouched when no row has the key, so the caller must go by the returned bool.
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

// Temperature takes a second lookup: with a thermistor it yields the 2-wire resistance range, with
// a thermocouple the DC volts range. A function or transducer without a row gives
// kNoRangeAttribute, and a failed read gives its own code.
ViStatus getRangeAttributeForFunction(ViSession vi, ViConstString channelName, ViInt32 function,
                                      ViAttr* rangeAttribute) noexcept {
  ViAttr range = 0;
  if (function == kFunctionTemperature) {
    ViInt32 transducer = 0;
    ViStatus read = Ivi_GetAttributeViInt32(vi, channelName, QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, &transducer);
    if (read < 0) return read;
    if (!find(kTransducerRanges, transducer, range)) return kNoRangeAttribute;
  } else if (!find(kFunctionRanges, function, range)) {
    return kNoRangeAttribute;
  }
  // The output is optional: a null pointer just asks whether a range attribute exists. On failure
  // it is never written.
  if (rangeAttribute != nullptr) *rangeAttribute = range;
  return 0;
}

}  // namespace nQXDMM220
