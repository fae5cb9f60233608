// Apertures written through plain IVI calls: what the hardware runs
// (seconds, count of units), the aperture code, and the samples per reading
// the aperture in force gives.
#include <gtest/gtest.h>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/rangeTableLookups.h"
#include "qxdmm25/tV22AAttributeActualValue.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/lookups.h"
#include "v22aSession.h"

namespace v22atest {
namespace {

using nQXDMM220::v22a::kApertureConstants;

TEST_F(V22ATest, AnApertureRunsAsTheHardwareCanRunIt) {
  const double t1 = kApertureConstants.t1;
  const double t2 = kApertureConstants.t2;
  const double u = kApertureConstants.u;
  // One row holds the value written, the seconds both aperture attributes must read back, the
  // number of units, and the code the seconds table gives.
  struct tRow {
    double requested;
    double seconds;
    uint32_t count;
    ViInt32 code;
  };
  // The pairs 0.000345 and 0.00035 lie on either side of the change from t1 to t2. From code 3 on
  // the aperture is a multiple of u: 0.1 s runs as 90 units, 72.8 s as 65520.
  const tRow rows[] = {
      {0.0003, t1, 1, 1},        {0.000345, t1, 1, 1},      {0.00035, t2, 1, 2}, {0.0006, t2, 1, 2},
      {0.001, u, 1, 3},          {0.1, 90 * u, 90, 3},      {72.8, 65520 * u, 65520, 3},
  };
  tV22ASession session(qxtest::kV22AModels[qxtest::kModelPciV22A]);
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(qxtest::kV22AModels[qxtest::kModelPciV22A].productNumber);
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.requested);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, row.requested), VI_SUCCESS);
    EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS), row.seconds);
    EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME), row.seconds);
    nQXMDBG100::tStatus2 status;
    // The variable goes in as the requested time and can be changed by the call, so each row
    // starts from a fresh copy; only the count is checked afterwards.
    double seconds = row.requested;
    uint32_t count = 0;
    nQXDMM220::getActualApertureTime(vi, seconds, count, caps, status);
    EXPECT_EQ(count, row.count);
    ViInt32 code = 0;
    // The lookup is given the quantized seconds rather than the requested ones, since that is the
    // value the session holds in the seconds attribute.
    nQXDMM220::lookupViReal64CmdValue(vi, "", QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, &code, nullptr, status,
                                      row.seconds);
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(nQXDMM220::getSamplesPerReading(vi, "", caps, status), row.count);
    EXPECT_EQ(status.code, 0);
  }

  // Automatic stays automatic.
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, -1), VI_SUCCESS);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS), -1);
  // Beyond the longest aperture: refused as a value, nothing changed.
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, 0.1), VI_SUCCESS);
  // The accepted writes before this may have marked the configuration as changed. The flag is
  // cleared so that the last check can show that the refused write does not set it.
  ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, IVI_VAL_DONT_MARK_AS_SET_BY_USER,
                                      VI_FALSE),
            VI_SUCCESS);
  // 72.8 s was accepted above as 65520 units; 73 s is past that, so both attributes keep the 90
  // units written just before.
  EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, 73), nQXDMM220::kInvalidValue);
  EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS), 90 * u);
  EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME), 90 * u);
  EXPECT_FALSE(getBoolean(vi, QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY));
}

// One power-line cycle at 50 Hz is 0.02 s, which the hardware runs as 18
// units; in cycles it reads back as one.
TEST_F(V22ATest, AnApertureInPowerLineCyclesIsConvertedBothWays) {
  tV22ASession session(qxtest::kV22AModels[qxtest::kModelPxiV22A]);
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_POWERLINE_FREQ, 0, 50), VI_SUCCESS);
  // The units are switched before the aperture is written, so the 1 that follows means one cycle
  // of the 50 Hz set above and not one second.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_APERTURE_TIME_UNITS, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, 1), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS), 18 * kApertureConstants.u);
  // The 18 units last 0.02 s, and 0.02 s times 50 Hz is the one cycle that was written.
  EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME), 1.0);
  nQXMDBG100::tStatus2 status;
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(qxtest::kV22AModels[qxtest::kModelPxiV22A].productNumber);
  EXPECT_EQ(nQXDMM220::getSamplesPerReading(vi, "", caps, status), 18u);
}

// The quantization without what it needs: a record, a table, a value the
// table holds.
TEST_F(V22ATest, TheQuantizationReportsWhatItLacks) {
  tV22ASession session(qxtest::kV22AModels[qxtest::kModelPciV22A]);
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(qxtest::kV22AModels[qxtest::kModelPciV22A].productNumber);
  struct tCase {
    const nQXDMMCAPS000::tDMMCaps* caps;
    double seconds;
    int32_t code;
  };
  // The first case lacks the record. The other two have it but ask for times the table does not
  // hold: 73 is too long, and -2 is negative without being the automatic value -1.
  for (const tCase& c : {tCase{nullptr, 0.1, nQXDMM220::kMissingObject}, tCase{caps, 73, nQXDMM220::kInternalDriverError},
                         tCase{caps, -2, nQXDMM220::kInternalDriverError}}) {
    nQXMDBG100::tStatus2 status;
    double seconds = c.seconds;
    // The 7 is a marker: after a failure both the seconds and the count must still be what the
    // caller passed in.
    uint32_t count = 7;
    nQXDMM220::getActualApertureTime(vi, seconds, count, c.caps, status);
    EXPECT_EQ(status.code, c.code) << c.seconds;
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(count, 7u);
  }
  nQXMDBG100::tStatus2 status;
  EXPECT_EQ(nQXDMM220::getSamplesPerReading(vi, "", nullptr, status), 0u);
  EXPECT_EQ(status.code, nQXDMM220::kMissingObject);
  // This takes the table away from the session for good, so it has to come after the cases that
  // need it.
  ASSERT_EQ(Ivi_SetStoredRangeTablePtr(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, nullptr), VI_SUCCESS);
  // The status above already holds an error, so the missing table is observed through a fresh one.
  nQXMDBG100::tStatus2 noTable;
  double seconds = 0.1;
  uint32_t count = 0;
  nQXDMM220::getActualApertureTime(vi, seconds, count, caps, noTable);
  EXPECT_EQ(noTable.code, nQXDMM220::kInternalDriverError);
}

}  // namespace
}  // namespace v22atest
