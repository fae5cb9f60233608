// The V31x driver's map from measurement function to range attribute.
#include <gtest/gtest.h>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmAttributes.h"
#include "gel/familySeam.h"
#include "qxivi/engine.h"

namespace {

// The measurement functions and temperature transducers, by their names in the
// IVI class, so each case reads as "a function ranges with the attribute named
// for it".
enum class tIviFunction : ViInt32 {
  kDCVolts = 1,
  kACVolts = 2,
  kDCCurrent = 3,
  kACCurrent = 4,
  kTwoWireResistance = 5,
  kFourWireResistance = 101,
  kFrequency = 104,
  kPeriod = 105,
  kTemperature = 108,
  kACVoltsDCCoupled = 1001,
  kDiode = 1002,
  kWaveformVoltage = 1003,
  kWaveformCurrent = 1004,
  kCapacitance = 1005,
  kInductance = 1006,
};

enum class tTransducer : ViInt32 {
  kThermocouple = 1,
  kThermistor = 2,
  kTwoWireRTD = 3,
  kFourWireRTD = 4,
};

class V31xRangeAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, "QXDMM_ATTR_TEMP_TRANSDUCER_TYPE", 1, 0,
                                      nullptr, nullptr, nullptr),
              VI_SUCCESS);
  }
  void TearDown() override { Ivi_Dispose(vi); }

  ViStatus lookUp(ViInt32 function, ViAttr& range) {
    range = 0;
    return nQXDMM220::getRangeAttributeForFunction(vi, "", function, &range);
  }
  ViSession vi = 0;
};

TEST_F(V31xRangeAttributes, EachFunctionHasItsRangeAttribute) {
  using enum tIviFunction;
  struct tCase {
    tIviFunction function;
    ViAttr range;
  };
  const tCase cases[] = {
      {kDCVolts, QXDMM_ATTR_RANGE_DC_VOLTS},
      {kACVolts, QXDMM_ATTR_RANGE_AC_VOLTS},
      {kDCCurrent, QXDMM_ATTR_RANGE_DC_CURRENT},
      {kACCurrent, QXDMM_ATTR_RANGE_AC_CURRENT},
      {kTwoWireResistance, QXDMM_ATTR_RANGE_2_WIRE_RES},
      {kFourWireResistance, QXDMM_ATTR_RANGE_4_WIRE_RES},
      {kFrequency, QXDMM_ATTR_RANGE_FREQ},
      {kPeriod, QXDMM_ATTR_RANGE_PERIOD},
      {kACVoltsDCCoupled, QXDMM_ATTR_RANGE_AC_VOLTS_DC_COUPLED},
      {kDiode, QXDMM_ATTR_RANGE_DIODE},
      {kWaveformVoltage, QXDMM_ATTR_RANGE_WAVEFORM_VOLTAGE},
      {kWaveformCurrent, QXDMM_ATTR_RANGE_WAVEFORM_CURRENT},
      {kCapacitance, QXDMM_ATTR_RANGE_CAPACITANCE},
      {kInductance, QXDMM_ATTR_RANGE_INDUCTANCE},
  };
  for (const tCase& c : cases) {
    const ViInt32 function = static_cast<ViInt32>(c.function);
    ViAttr range = 0;
    EXPECT_EQ(lookUp(function, range), 0) << function;
    EXPECT_EQ(range, c.range) << function;
  }
  for (ViInt32 function : {0, 102, 106, 1050, 100000, -1}) {
    ViAttr range = 0;
    EXPECT_EQ(lookUp(function, range), nQXDMM220::kNoRangeAttribute) << function;
  }
}

TEST_F(V31xRangeAttributes, TemperatureGoesByTheTransducer) {
  using enum tTransducer;
  struct tCase {
    tTransducer transducer;
    ViStatus result;
    ViAttr range;
  };
  const tCase cases[] = {
      {kThermocouple, 0, QXDMM_ATTR_RANGE_DC_VOLTS},
      {kThermistor, 0, QXDMM_ATTR_RANGE_2_WIRE_RES},
      {kTwoWireRTD, 0, QXDMM_ATTR_RANGE_2_WIRE_RES},
      {kFourWireRTD, 0, QXDMM_ATTR_RANGE_4_WIRE_RES},
      {tTransducer{5}, nQXDMM220::kNoRangeAttribute, 0},
      {tTransducer{0}, nQXDMM220::kNoRangeAttribute, 0},
  };
  const ViInt32 temperature = static_cast<ViInt32>(tIviFunction::kTemperature);
  for (const tCase& c : cases) {
    const ViInt32 transducer = static_cast<ViInt32>(c.transducer);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, transducer), VI_SUCCESS);
    ViAttr range = 0;
    EXPECT_EQ(lookUp(temperature, range), c.result) << transducer;
    EXPECT_EQ(range, c.range) << transducer;
  }
  ViSession bare = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &bare), VI_SUCCESS);
  ViAttr range = 0;
  EXPECT_EQ(nQXDMM220::getRangeAttributeForFunction(bare, "", temperature, &range), IVI_ERROR_INVALID_ATTRIBUTE);
  Ivi_Dispose(bare);
}

}  // namespace
