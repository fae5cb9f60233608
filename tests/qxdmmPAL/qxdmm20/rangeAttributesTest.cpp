// The V31x driver's map from measurement function to range attribute.
#include <gtest/gtest.h>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "gel/familySeam.h"
#include "qxivi/engine.h"

namespace {

using namespace qxdmm;

// Checks the lookup from measurement function to range attribute on a bare engine session, without
// the driver's own init. SetUp creates the session in vi and adds the one attribute the
// temperature case depends on, lookUp queries that session, and TearDown disposes of it, so a
// transducer type written by one test can't reach another.
class V31xRangeAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
    // No callbacks and no range table: the engine takes any integer here, which lets a test store
    // types such as 0 and 5 that the lookup must refuse.
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, "QXDMM_ATTR_TEMP_TRANSDUCER_TYPE", 1, 0,
                                      nullptr, nullptr, nullptr),
              VI_SUCCESS);
  }
  void TearDown() override { Ivi_Dispose(vi); }

  ViStatus lookUp(ViInt32 function, ViAttr& range) {
    // Cleared first, so a 0 after a refused lookup is no leftover from the caller.
    range = 0;
    return nQXDMM220::getRangeAttributeForFunction(vi, "", function, &range);
  }
  ViSession vi = 0;
};

TEST_F(V31xRangeAttributes, EachFunctionHasItsRangeAttribute) {
  struct tCase {
    ViInt32 function;
    ViAttr range;
  };
  const tCase cases[] = {
      {kFunctionDCVolts, QXDMM_ATTR_RANGE_DC_VOLTS},
      {kFunctionACVolts, QXDMM_ATTR_RANGE_AC_VOLTS},
      {kFunctionDCCurrent, QXDMM_ATTR_RANGE_DC_CURRENT},
      {kFunctionACCurrent, QXDMM_ATTR_RANGE_AC_CURRENT},
      {kFunctionTwoWireResistance, QXDMM_ATTR_RANGE_2_WIRE_RES},
      {kFunctionFourWireResistance, QXDMM_ATTR_RANGE_4_WIRE_RES},
      {kFunctionFrequency, QXDMM_ATTR_RANGE_FREQ},
      {kFunctionPeriod, QXDMM_ATTR_RANGE_PERIOD},
      {kFunctionACVoltsDCCoupled, QXDMM_ATTR_RANGE_AC_VOLTS_DC_COUPLED},
      {kFunctionDiode, QXDMM_ATTR_RANGE_DIODE},
      {kFunctionWaveformVoltage, QXDMM_ATTR_RANGE_WAVEFORM_VOLTAGE},
      {kFunctionWaveformCurrent, QXDMM_ATTR_RANGE_WAVEFORM_CURRENT},
      {kFunctionCapacitance, QXDMM_ATTR_RANGE_CAPACITANCE},
      {kFunctionInductance, QXDMM_ATTR_RANGE_INDUCTANCE},
  };
  for (const tCase& c : cases) {
    ViAttr range = 0;
    EXPECT_EQ(lookUp(c.function, range), 0) << c.function;
    EXPECT_EQ(range, c.range) << c.function;
  }
  // These have no range attribute, kFunctionDiodeAlias included, although kFunctionDiode has one
  // above.
  for (ViInt32 function :
       {0, kFunctionDiodeAlias, kFunctionACPlusDCVolts, kFunctionDeviceTemperature, kFirstPrivateFunction, -1}) {
    ViAttr range = 0;
    EXPECT_EQ(lookUp(function, range), kNoRangeAttribute) << function;
  }
}

TEST_F(V31xRangeAttributes, TemperatureGoesByTheTransducer) {
  struct tCase {
    ViInt32 transducer;
    ViStatus result;
    ViAttr range;
  };
  const tCase cases[] = {
      {kTransducerThermocouple, 0, QXDMM_ATTR_RANGE_DC_VOLTS},
      {kTransducerThermistor, 0, QXDMM_ATTR_RANGE_2_WIRE_RES},
      {kTransducerTwoWireRTD, 0, QXDMM_ATTR_RANGE_2_WIRE_RES},
      {kTransducerFourWireRTD, 0, QXDMM_ATTR_RANGE_4_WIRE_RES},
      {5, kNoRangeAttribute, 0},
      {0, kNoRangeAttribute, 0},
  };
  for (const tCase& c : cases) {
    // The lookup takes the type from the session, so it must be stored first; a thermistor then
    // gives the 2-wire resistance range.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, c.transducer), VI_SUCCESS);
    ViAttr range = 0;
    EXPECT_EQ(lookUp(kFunctionTemperature, range), c.result) << c.transducer;
    EXPECT_EQ(range, c.range) << c.transducer;
  }
  // Without the transducer attribute the lookup reports kAttributeNotSupported, not
  // kNoRangeAttribute. TearDown covers only vi, so this session is disposed of here.
  ViSession bare = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &bare), VI_SUCCESS);
  ViAttr range = 0;
  EXPECT_EQ(nQXDMM220::getRangeAttributeForFunction(bare, "", kFunctionTemperature, &range), kAttributeNotSupported);
  Ivi_Dispose(bare);
}

}  // namespace
