// The V31x driver's map from measurement function to range attribute.
#include <gtest/gtest.h>

#include "driverCodes.h"
#include "gel/familySeam.h"
#include "qxdmmAttributes.h"
#include "qxivi/engine.h"

namespace {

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
  struct tCase {
    ViInt32 function;
    ViAttr range;
  };
  const tCase cases[] = {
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
  for (const tCase& c : cases) {
    ViAttr range = 0;
    EXPECT_EQ(lookUp(c.function, range), 0) << c.function;
    EXPECT_EQ(range, c.range) << c.function;
  }
  for (ViInt32 function : {0, 102, 106, 1050, 100000, -1}) {
    ViAttr range = 0;
    EXPECT_EQ(lookUp(function, range), nQXDMM220::kNoRangeAttribute) << function;
  }
}

TEST_F(V31xRangeAttributes, TemperatureGoesByTheTransducer) {
  struct tCase {
    ViInt32 transducer;
    ViStatus result;
    ViAttr range;
  };
  const tCase cases[] = {
      {1, 0, QXDMM_ATTR_RANGE_DC_VOLTS},           {2, 0, QXDMM_ATTR_RANGE_2_WIRE_RES},
      {3, 0, QXDMM_ATTR_RANGE_2_WIRE_RES},         {4, 0, QXDMM_ATTR_RANGE_4_WIRE_RES},
      {5, nQXDMM220::kNoRangeAttribute, 0},        {0, nQXDMM220::kNoRangeAttribute, 0},
  };
  for (const tCase& c : cases) {
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, c.transducer), VI_SUCCESS);
    ViAttr range = 0;
    EXPECT_EQ(lookUp(108, range), c.result) << c.transducer;
    EXPECT_EQ(range, c.range) << c.transducer;
  }
  ViSession bare = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &bare), VI_SUCCESS);
  ViAttr range = 0;
  EXPECT_EQ(nQXDMM220::getRangeAttributeForFunction(bare, "", 108, &range), IVI_ERROR_INVALID_ATTRIBUTE);
  Ivi_Dispose(bare);
}

}  // namespace
