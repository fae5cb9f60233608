// What a user write marks, and what the configuration reset brings back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverSession.h"
#include "qxdmm20/attributeSet.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/rangeTables.h"
#include "qxmrl/testing.h"

namespace resettest {

using nQXDMM220::kV31xAttributeSet;

const nQXDMM220::tAttributeRow& rowOf(ViAttr id) {
  const nQXDMM220::tAttributeRow* row = nQXDMM220::findRow(kV31xAttributeSet, id);
  EXPECT_NE(row, nullptr) << id;
  return *row;
}

std::vector<ViInt32> orderedIds(const qxtest::tDriverSession& session) {
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  EXPECT_EQ(session.table()->collectAttributeIds(ids), VI_SUCCESS);
  std::vector<ViInt32> out;
  for (size_t i = 0; i < ids.size(); ++i) out.push_back(ids[i]);
  return out;
}

// A user write of the attribute's present value (the configuration import
// writes values like this), with the few presets a value needs written as
// by-products.
ViStatus userWrite(ViSession vi, ViAttr id) {
  if (id == QXDMM_ATTR_RESOLUTION_ABSOLUTE) {
    const ViStatus r = Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 10.0);
    if (r != VI_SUCCESS) return r;
  }
  if (rowOf(id).type == IVI_VAL_INT32) {
    ViInt32 v = 0;
    const ViStatus r = Ivi_GetAttributeViInt32(vi, "", id, 0, &v);
    return r != VI_SUCCESS ? r : Ivi_SetAttributeViInt32(vi, "", id, 0, v);
  }
  ViReal64 v = 0;
  const ViStatus r = Ivi_GetAttributeViReal64(vi, "", id, 0, &v);
  if (r != VI_SUCCESS) return r;
  // Values without a range of their own are written as numbers the model takes.
  if (std::isnan(v)) v = 1.0;
  return Ivi_SetAttributeViReal64(vi, "", id, 0, v);
}

// The configuration export takes what is marked as set by the user: a write
// to one attribute of the ordered list marks that one and no other; the
// digits an absolute resolution is stored as follow it unmarked.
TEST(V31xSetByUser, AUserWriteMarksExactlyItsAttribute) {
  for (const qxtest::tDriverModel& model : {qxtest::kV31xModels[0], qxtest::kV31xModels[3]}) {
    qxmrl_test::reset();
    qxtest::tDriverSession session(model.productNumber);
    ASSERT_TRUE(session.ready());
    ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi()), VI_SUCCESS);
    const std::vector<ViInt32> ids = orderedIds(session);
    ASSERT_EQ(nQXDMM220::resetConfigurationAttributes(session.vi()), VI_SUCCESS);
    for (ViInt32 written : ids) {
      SCOPED_TRACE(rowOf(written).name);
      ASSERT_EQ(userWrite(session.vi(), written), VI_SUCCESS);
      for (ViInt32 id : ids) {
        const bool marked = id == written;
        EXPECT_EQ(Ivi_AttributeWasSetByUser(session.vi(), "", id) != VI_FALSE, marked) << rowOf(id).name;
      }
      // Only the reset's own list is cleared by it; the rest is cleared here.
      for (ViInt32 id : ids) ASSERT_EQ(Ivi_ResetAttribute(session.vi(), "", id), VI_SUCCESS) << rowOf(id).name;
      ASSERT_EQ(nQXDMM220::resetConfigurationAttributes(session.vi()), VI_SUCCESS);
    }
    EXPECT_EQ(qxdmm20_IviClose(session.vi()), VI_SUCCESS);
  }
}

// The reset brings the defaults back, clears the marks, reinstalls the
// model's tables and self-test routine, and leaves measured cable
// compensation alone.
TEST(V31xReset, BringsTheDefaultsAndTheModelsTablesBack) {
  qxmrl_test::reset();
  qxtest::tDriverSession session(0x70D6);
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, vi), VI_SUCCESS);

  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1004), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 1.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, 600000), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_SOURCE, 0, 112), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_TEMP_RTD_RES, 0, 1000.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SELFTEST_INDEX, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 0),
            VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 0, 20), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, 0, 0.25), VI_SUCCESS);

  ASSERT_EQ(nQXDMM220::resetConfigurationAttributes(vi), VI_SUCCESS);

  struct tDefault {
    ViAttr id;
    double value;
  };
  const tDefault reals[] = {{QXDMM_ATTR_RANGE, -1.0},           {QXDMM_ATTR_WAVEFORM_RATE, 1800000.0},
                            {QXDMM_ATTR_TEMP_RTD_RES, 100.0},   {QXDMM_ATTR_RANGE_WAVEFORM_CURRENT, 1.0},
                            {QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE, 0.25}};
  for (const tDefault& d : reals) {
    ViReal64 v = 0;
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", d.id, 0, &v), VI_SUCCESS) << d.id;
    EXPECT_EQ(v, d.value) << d.id;
  }
  const tDefault ints[] = {{QXDMM_ATTR_OPERATION_MODE, 0}, {QXDMM_ATTR_FUNCTION, 1}, {QXDMM_ATTR_TRIGGER_SOURCE, 1},
                           {QXDMM_ATTR_TRIGGER_TYPE, -1},  {QXDMM_ATTR_SELFTEST_INDEX, 3},
                           {QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 20}};
  for (const tDefault& d : ints) {
    ViInt32 v = 0;
    ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "", d.id, 0, &v), VI_SUCCESS) << d.id;
    EXPECT_EQ(v, static_cast<ViInt32>(d.value)) << d.id;
  }
  // Each reset clears its attribute's mark. Resets later in the list run
  // write callbacks that raise dirty flags as ordinary writes, which mark
  // those again; none of them is in the ordered list the configuration
  // export reads. The sample trigger's type and terminal, which the reset of
  // the sample trigger stores after their own resets, stay unmarked: a
  // document carries a trigger whose type or terminal the user set.
  const std::set<ViAttr> byProducts = {QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, QXDMM_ATTR_TRIGGER_CONFIG_DIRTY,
                                       QXDMM_ATTR_SCANLIST_DIRTY};
  const std::vector<ViInt32> ordered = orderedIds(session);
  for (ViAttr id : nQXDMM220::kV31xResetList) {
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", id) != VI_FALSE, byProducts.count(id) != 0) << rowOf(id).name;
  }
  for (ViAttr id : byProducts) {
    EXPECT_EQ(std::count(ordered.begin(), ordered.end(), id), 0) << rowOf(id).name;
  }
  // The multimeter function table again.
  IviRangeTablePtr function = nullptr;
  ViAddr scaler = nullptr;
  ASSERT_EQ(Ivi_GetStoredRangeTablePtr(vi, QXDMM_ATTR_FUNCTION, &function), VI_SUCCESS);
  ASSERT_EQ(Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_FUNCTION_SCALER, 0, &scaler), VI_SUCCESS);
  EXPECT_EQ(function, scaler);
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1005), VI_SUCCESS);
  EXPECT_EQ(qxdmm20_IviClose(vi), VI_SUCCESS);
}

}  // namespace resettest
