// What a V22A user gets for the values written through plain IVI calls on a
// PXI and a PCI session: the value stored and its command value, or the
// refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "gel/familySeam.h"
#include "qxdmm25/rangeTables.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "v22aSession.h"

namespace v22atest {
namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr ViStatus kRefused = IVI_ERROR_INVALID_VALUE;
// A function the V22A lacks (frequency) is unsupported, not an invalid value.
constexpr ViStatus kUnsupported = IVI_ERROR_FUNCTION_NOT_SUPPORTED;

struct tCoercion {
  const char* what;
  ViAttr attribute;
  bool int32;
  double value;
  ViStatus result;
  double stored;  // NaN: the refusal leaves the value as it was
  ViInt32 command;
  double rangeFirst;  // DC-volts range written first, NaN for none
};

// clang-format off
const tCoercion kCommon[] = {
    {"DC volts 5 V",            QXDMM_ATTR_RANGE,            false, 5,      VI_SUCCESS, 10,     3, kNone},
    {"DC volts 50 mV",          QXDMM_ATTR_RANGE,            false, 0.05,   VI_SUCCESS, 0.1,    1, kNone},
    {"DC volts 301 V",          QXDMM_ATTR_RANGE,            false, 301,    kRefused,   kNone,  0, kNone},
    {"input resistance 1 MOhm", QXDMM_ATTR_INPUT_RESISTANCE, false, 1e6,    VI_SUCCESS, 1e7,    3, 1},
    {"input resistance 10 MOhm",QXDMM_ATTR_INPUT_RESISTANCE, false, 1e7,    VI_SUCCESS, 1e7,    3, 1},
    {"input resistance 2 GOhm", QXDMM_ATTR_INPUT_RESISTANCE, false, 2e9,    VI_SUCCESS, 1e10,   2, 1},
    {"input resistance 20 GOhm",QXDMM_ATTR_INPUT_RESISTANCE, false, 2e10,   kRefused,   kNone,  0, 1},
    {"AC maximum 250 kHz",      QXDMM_ATTR_AC_MAX_FREQ,      false, 250000, kRefused,   kNone,  0, kNone},
    {"AC maximum 50 kHz",       QXDMM_ATTR_AC_MAX_FREQ,      false, 50000,  VI_SUCCESS, 100000, 0, kNone},
    {"function 102",            QXDMM_ATTR_FUNCTION,         true,  102,    VI_SUCCESS, 1002,   6, kNone},
    {"function 104",            QXDMM_ATTR_FUNCTION,         true,  104,    kUnsupported, kNone, 0, kNone},
    {"function 103",            QXDMM_ATTR_FUNCTION,         true,  103,    kRefused,   kNone,  0, kNone},
    {"current source 100 uA",   QXDMM_ATTR_CURRENT_SOURCE,   false, 0.0001, VI_SUCCESS, 0.0001, 3, kNone},
};
// clang-format on

// Writes the value as a user, then reads it and its command value back.
void expectCoercion(ViSession vi, const tCoercion& c) {
  SCOPED_TRACE(c.what);
  if (!std::isnan(c.rangeFirst)) {
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, c.rangeFirst), VI_SUCCESS);
  }
  nQXMDBG100::tStatus2 status;
  ViInt32 command = -12345;
  if (c.int32) {
    const ViInt32 before = getInt32(vi, c.attribute);
    EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", c.attribute, 0, static_cast<ViInt32>(c.value)), c.result);
    EXPECT_EQ(getInt32(vi, c.attribute), std::isnan(c.stored) ? before : static_cast<ViInt32>(c.stored));
    nQXDMM220::getViInt32AttrCmdValue(vi, "", c.attribute, &command, nullptr, status);
  } else {
    const ViReal64 before = getReal64(vi, c.attribute);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", c.attribute, 0, c.value), c.result);
    EXPECT_EQ(getReal64(vi, c.attribute), std::isnan(c.stored) ? before : c.stored);
    nQXDMM220::getViReal64AttrCmdValue(vi, "", c.attribute, &command, nullptr, status);
  }
  if (c.result == VI_SUCCESS) {
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(command, c.command);
  }
}

TEST_F(V22ATest, CoercionsAndRefusalsOnPxiAndPci) {
  for (size_t model : {qxtest::kModelPxiV22A, qxtest::kModelPciV22A}) {
    const qxtest::tDriverModel& m = qxtest::kV22AModels[model];
    SCOPED_TRACE(m.name);
    for (const tCoercion& c : kCommon) {
      tV22ASession session(m);
      ASSERT_TRUE(session.ready());
      expectCoercion(session.vi(), c);
    }
    // The PXI star trigger exists on PXI only: the PCI board lacks it.
    tV22ASession session(m);
    ASSERT_TRUE(session.ready());
    const bool pxi = model == qxtest::kModelPxiV22A;
    expectCoercion(session.vi(), {"trigger source 131", QXDMM_ATTR_TRIGGER_SOURCE, true, 131,
                                  pxi ? VI_SUCCESS : kUnsupported, pxi ? 131 : kNone, 14, kNone});
    if (pxi) {
      EXPECT_EQ(getString(session.vi(), QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE), "PXI_Star");
    }
  }
}

// A record of a bus kind the V22A tables have no form for.
TEST_F(V22ATest, ARecordOfAnotherBusKindIsRefused) {
  tV22ASession session(qxtest::kV22AModels[qxtest::kModelPciV22A]);
  ASSERT_TRUE(session.ready());
  const nQXDMMCAPS000::tDMMCaps* record = nQXDMMCAPS000::findDMMCaps(qxtest::kV22AModels[qxtest::kModelPciV22A].productNumber);
  nQXDMMCAPS000::tDMMCaps copy = *record;
  nQXDMMCAPS000::tDMMCapsDeviceInfo info = *record->deviceInfo;
  info.busKind = 5;
  copy.deviceInfo = &info;
  EXPECT_EQ(nQXDMM220::installV22ARangeTables(session.vi(), copy), nQXDMM220::kDeviceNotFound);
}

}  // namespace
}  // namespace v22atest
