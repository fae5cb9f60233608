// The callbacks of a V22A session, seen through plain IVI calls: dirty
// flags, the function and operation-mode writes, the generic range, the
// input resistance, the automatic range value, the digital potentiometer,
// the timing read, and the shared units over the V22A tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/terminalUtils.h"
#include "driverCommon/utility.h"
#include "gel/familySeam.h"
#include "qxdmm25/v22aValues.h"
#include "v22aSession.h"

namespace v22atest {
namespace {

using namespace nQXDMM220::v22a;
using namespace qxdmm;
using nQXDMM220::kInvalidValue;

class Callbacks : public V22ASessionTest {
 protected:

  void setReal(ViAttr id, ViReal64 value, ViStatus result = VI_SUCCESS) {
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", id, 0, value), result) << id << " " << value;
  }
  void setInt(ViAttr id, ViInt32 value, ViStatus result = VI_SUCCESS) {
    EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", id, 0, value), result) << id << " " << value;
  }
  void clearDirtyFlags() {
    for (ViAttr flag : kFlags) {
      ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", flag, IVI_VAL_DONT_MARK_AS_SET_BY_USER, VI_FALSE), VI_SUCCESS);
    }
  }
  // measurement, scan list, device, trigger
  std::vector<bool> dirtyFlags() {
    std::vector<bool> out;
    for (ViAttr flag : kFlags) out.push_back(getBoolean(vi, flag));
    return out;
  }

  static constexpr ViAttr kFlags[] = {QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, QXDMM_ATTR_SCANLIST_DIRTY,
                                      QXDMM_ATTR_DEVICE_CONFIG_DIRTY, QXDMM_ATTR_TRIGGER_CONFIG_DIRTY};
};

TEST_F(Callbacks, EachWriteMarksWhatItChanges) {
  enum tType { kInt, kReal, kText };
  struct tCase {
    ViAttr attribute;
    tType type;
    double value;
    bool measurement;
    bool device;
    bool trigger;
  };
  // clang-format off
  const tCase cases[] = {
      {QXDMM_ATTR_RESOLUTION_DIGITS,         kReal, 6.5,    true,  false, false},
      {QXDMM_ATTR_AC_MAX_FREQ,               kReal, 50000,  true,  false, false},
      {QXDMM_ATTR_AC_MIN_FREQ,               kReal, 50,     true,  false, false},
      {QXDMM_ATTR_POWERLINE_FREQ,            kReal, 50,     true,  false, false},
      {QXDMM_ATTR_CURRENT_SOURCE,            kReal, 0.0001, true,  false, false},
      {QXDMM_ATTR_INPUT_RESISTANCE,          kReal, 1e7,    true,  false, false},
      {QXDMM_ATTR_SWITCH_TIME,               kReal, 0.5,    true,  false, false},
      {QXDMM_ATTR_AUTO_ZERO,                 kInt,  1,      true,  false, false},
      {QXDMM_ATTR_DC_NOISE_REJECTION,        kInt,  1,      true,  false, false},
      {QXDMM_ATTR_NUMBER_OF_AVERAGES,        kInt,  4,      true,  false, false},
      {QXDMM_ATTR_BUFFER_SIZE,               kInt,  100,    true,  false, false},
      {QXDMM_ATTR_READING_RATE,              kInt,  10,     true,  false, false},
      {QXDMM_ATTR_SAMPLE_TRIGGER_TYPE,       kInt,  3,      true,  false, true},
      {QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER,    kText, 0,      true,  false, true},
      {QXDMM_ATTR_SETTLE_TIME,               kReal, 0.01,   true,  false, false},
      {QXDMM_ATTR_TRIGGER_DELAY,             kReal, 0.1,    false, true,  false},
      {QXDMM_ATTR_SAMPLE_INTERVAL,           kReal, 0.1,    false, true,  false},
      {QXDMM_ATTR_SAMPLE_COUNT,              kInt,  5,      false, true,  false},
      {QXDMM_ATTR_TRIGGER_COUNT,             kInt,  5,      false, true,  false},
      {QXDMM_ATTR_TRIGGER_TYPE,              kInt,  3,      false, true,  true},
      {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE,    kText, 0,      false, true,  true},
      {QXDMM_ATTR_TRIGGER_SLOPE,             kInt,  0,      false, false, true},
      {QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE,      kInt,  0,      false, false, true},
      {QXDMM_ATTR_MEAS_DEST_SLOPE,           kInt,  0,      false, false, true},
      {QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST,kText, 0,      false, false, true},
      {QXDMM_ATTR_DATA_TRANSFER_MODE,        kInt,  0,      false, false, false},
      {QXDMM_ATTR_APERTURE_TIME_UNITS,       kInt,  1,      false, false, false},
  };
  // clang-format on
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.attribute);
    clearDirtyFlags();
    if (c.type == kInt) setInt(c.attribute, static_cast<ViInt32>(c.value));
    if (c.type == kReal) setReal(c.attribute, c.value);
    if (c.type == kText) {
      EXPECT_EQ(Ivi_SetAttributeViString(vi, "", c.attribute, 0, "PXI_Trig1"), VI_SUCCESS);
    }
    EXPECT_EQ(dirtyFlags(), (std::vector<bool>{c.measurement, c.measurement, c.device, c.trigger}));
  }
}

// Every function write puts 10 MOhm in place as a by-product, whatever the
// function, and asks for new simulated data.
TEST_F(Callbacks, AFunctionWriteResetsTheInputResistanceAlsoForACVolts) {
  setReal(QXDMM_ATTR_RANGE, 1);
  setReal(QXDMM_ATTR_INPUT_RESISTANCE, 1e10);
  ASSERT_TRUE(Ivi_AttributeWasSetByUser(vi, "", QXDMM_ATTR_INPUT_RESISTANCE));
  clearDirtyFlags();
  setInt(QXDMM_ATTR_FUNCTION, kFunctionACVolts);
  EXPECT_EQ(dirtyFlags(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_CHANGE_SIM_DATA), 1);
  // The stored value, without the read callback's answer for AC volts.
  ASSERT_EQ(Ivi_SetAttrCallback(vi, QXDMM_ATTR_INPUT_RESISTANCE, IVI_VAL_READ_CALLBACK, nullptr), VI_SUCCESS);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_INPUT_RESISTANCE), k10MOhm);
}

// The multimeter mode installs the function table; the waveform mode, which
// the V22A lacks, is refused as unsupported by set and check, and changes
// nothing.
TEST_F(Callbacks, TheOperationModeInstallsTheFunctionTableItHolds) {
  ViAddr scalar = nullptr;
  ASSERT_EQ(Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_FUNCTION_SCALAR, 0, &scalar), VI_SUCCESS);
  ASSERT_NE(scalar, nullptr);
  for (ViInt32 mode : {1, 0}) {
    ASSERT_EQ(Ivi_SetStoredRangeTablePtr(vi, QXDMM_ATTR_FUNCTION, nullptr), VI_SUCCESS);
    clearDirtyFlags();
    const bool waveform = mode == 1;
    EXPECT_EQ(Ivi_CheckAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, mode),
              waveform ? IVI_ERROR_FUNCTION_NOT_SUPPORTED : VI_SUCCESS);
    setInt(QXDMM_ATTR_OPERATION_MODE, mode, waveform ? IVI_ERROR_FUNCTION_NOT_SUPPORTED : VI_SUCCESS);
    IviRangeTablePtr table = nullptr;
    ASSERT_EQ(Ivi_GetStoredRangeTablePtr(vi, QXDMM_ATTR_FUNCTION, &table), VI_SUCCESS);
    EXPECT_EQ(table, waveform ? nullptr : scalar) << mode;
    EXPECT_EQ(dirtyFlags(), (std::vector<bool>{false, false, !waveform, false})) << mode;
  }
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_OPERATION_MODE), 0);
}

TEST_F(Callbacks, TheRangeStandsForTheFunctionsRangeAttribute) {
  // DC volts: the per-function range, coerced by its table.
  setReal(QXDMM_ATTR_RANGE, 5);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE_DC_VOLTS), 10);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), 10);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_CHANGE_SIM_DATA), 1);
  // Automatic ranging off keeps the present automatic value.
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_AUTO_RANGE_VALUE, 0, 0.1), VI_SUCCESS);
  setReal(QXDMM_ATTR_RANGE, -1);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 1),
            VI_SUCCESS);
  setReal(QXDMM_ATTR_RANGE, -2);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE_DC_VOLTS), 1);
  // Temperature: its own range, no table, the others untouched.
  setInt(QXDMM_ATTR_FUNCTION, kFunctionTemperature);
  setReal(QXDMM_ATTR_RANGE, 0.5);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE_TEMPERATURE), 0.5);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE), 0.5);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_RANGE_DC_VOLTS), 1);
}

TEST_F(Callbacks, TheInputResistanceFollowsTheFunction) {
  setReal(QXDMM_ATTR_RANGE, 1);
  setReal(QXDMM_ATTR_INPUT_RESISTANCE, 1e10);
  struct tCase {
    ViInt32 function;
    ViReal64 read;
  };
  // AC volts (identity 94), DC volts and temperature (128), others.
  const tCase cases[] = {{kFunctionACVolts, 1e7}, {kFunctionDCVolts, 1e7}, {kFunctionTemperature, 1e7},
                         {kFunctionTwoWireResistance, -1.0}, {kFunctionDiode, -1.0}};
  for (const tCase& c : cases) {
    setInt(QXDMM_ATTR_FUNCTION, c.function);
    EXPECT_EQ(getReal64(vi, QXDMM_ATTR_INPUT_RESISTANCE), c.read) << c.function;
  }
  // In DC volts the stored value is the answer.
  setInt(QXDMM_ATTR_FUNCTION, kFunctionDCVolts);
  setReal(QXDMM_ATTR_RANGE, 1);
  setReal(QXDMM_ATTR_INPUT_RESISTANCE, 1e10);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_INPUT_RESISTANCE), 1e10);
}

TEST_F(Callbacks, TheDCVoltsRangeDecidesWhichInputResistanceIsAllowed) {
  struct tCase {
    ViReal64 range;
    ViReal64 resistance;
    ViStatus result;
  };
  const tCase cases[] = {
      {1, 1e10, VI_SUCCESS}, {1, 1e7, VI_SUCCESS},         {100, 1e10, kInvalidValue}, {100, 1e7, VI_SUCCESS},
      {-1, 1e10, kInvalidValue}, {-3, 1e10, kInvalidValue}, {-1, 1e7, VI_SUCCESS},
  };
  for (const tCase& c : cases) {
    setReal(QXDMM_ATTR_RANGE, c.range);
    setReal(QXDMM_ATTR_INPUT_RESISTANCE, c.resistance, c.result);
  }
  // Other functions leave it to the table.
  setInt(QXDMM_ATTR_FUNCTION, kFunctionTwoWireResistance);
  setReal(QXDMM_ATTR_INPUT_RESISTANCE, 1e10);
}

TEST_F(Callbacks, TheAutomaticRangeValueIsTheActualOneOnlyWhenRangingAutomatically) {
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 100),
            VI_SUCCESS);
  setReal(QXDMM_ATTR_RANGE, 10);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_AUTO_RANGE_VALUE), 10);
  for (ViReal64 automatic : {-1.0, -3.0}) {
    setReal(QXDMM_ATTR_RANGE, automatic);
    EXPECT_EQ(getReal64(vi, QXDMM_ATTR_AUTO_RANGE_VALUE), 100) << automatic;
  }
  setInt(QXDMM_ATTR_FUNCTION, kFunctionTemperature);
  setReal(QXDMM_ATTR_RANGE, 0.5);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_AUTO_RANGE_VALUE), 100);
  // The write is accepted and changes nothing.
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_AUTO_RANGE_VALUE, 0, 3), VI_SUCCESS);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL), 100);
}

// A setting goes to the device as a 16-bit word; one that would not fit is
// refused before anything is sent.
TEST_F(Callbacks, TheDigitalPotentiometerTakesSixteenBitSettingsOnly) {
  auto controls = [&] {
    std::vector<std::vector<uint8_t>> inputs;
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      if (e.kind == qxmrl_test::tEventKind::proxyControl && e.code == kDigitalPotControl) inputs.push_back(e.input);
    }
    return inputs;
  };
  setInt(QXDMM_ATTR_DIG_POT_ADJUST, 300);
  EXPECT_EQ(controls(), (std::vector<std::vector<uint8_t>>{{0x2C, 0x01}}));
  setInt(QXDMM_ATTR_DIG_POT_ADJUST, -1);
  setInt(QXDMM_ATTR_DIG_POT_ADJUST, 65535);
  EXPECT_EQ(controls(), (std::vector<std::vector<uint8_t>>{{0x2C, 0x01}, {0xFF, 0xFF}}));
  for (ViInt32 wide : {70000, 65536, -2}) {
    setInt(QXDMM_ATTR_DIG_POT_ADJUST, wide, kInvalidValue);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_DIG_POT_ADJUST), 65535) << wide;
  }
  EXPECT_EQ(controls().size(), 2u);
}

// The automatic aperture of DC volts on the 10 V range, as the hardware runs
// it: 3/900 s at 5.5 digits, 180/900 s at 6.5.
TEST_F(Callbacks, TheAutomaticApertureIsTheRecordsTimeQuantized) {
  setReal(QXDMM_ATTR_RANGE, 10);
  EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME), 3.0 / 900);
  setReal(QXDMM_ATTR_RESOLUTION_DIGITS, 6.5);
  EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME), 0.2);
  // Power-line cycles at 60 Hz.
  setInt(QXDMM_ATTR_APERTURE_TIME_UNITS, kAperturePowerLineCycles);
  EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME), 12.0);
  // The device temperature runs a fixed aperture, quantized, in seconds.
  setInt(QXDMM_ATTR_FUNCTION, kFunctionDeviceTemperature);
  EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME), 1.0 / 3000);
  ViReal64 settle = 0;
  EXPECT_EQ(nQXDMM220::timeAttributeReadCallback(vi, 0, "", QXDMM_ATTR_SETTLE_TIME, &settle), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(settle, 0.000333);
  // Temperature outside its transducer's table: the message's error.
  setInt(QXDMM_ATTR_FUNCTION, kFunctionTemperature);
  setInt(QXDMM_ATTR_APERTURE_TIME_UNITS, 0);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE_TEMPERATURE, 0, 500), VI_SUCCESS);
  ViReal64 value = 0;
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, &value), kInvalidValue);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE_TEMPERATURE, 0, -1), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, &value), kInvalidValue)
      << "a negative temperature range is refused";
}

// A read that fails on the way gives its failure, never a made-up time.
TEST_F(Callbacks, TheTimingReadReturnsTheFailureOfItsReads) {
  for (ViAttr missing : {QXDMM_ATTR_APERTURE_TIME_UNITS, QXDMM_ATTR_OPERATION_MODE,
                         QXDMM_ATTR_APERTURE_TIME_IN_SECONDS}) {
    tV22ASession own(qxtest::kV22AModels[qxtest::kModelPciV22A], true, 0x60);
    ASSERT_TRUE(own.ready());
    ASSERT_EQ(Ivi_DeleteAttribute(own.vi(), missing), VI_SUCCESS);
    ViReal64 value = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(own.vi(), "", QXDMM_ATTR_APERTURE_TIME, 0, &value),
              IVI_ERROR_INVALID_ATTRIBUTE)
        << missing;
  }
  // The read serves the aperture and settle times only.
  ViReal64 value = 0;
  EXPECT_EQ(nQXDMM220::timeAttributeReadCallback(vi, 0, "", QXDMM_ATTR_RANGE, &value), IVI_ERROR_INVALID_ATTRIBUTE);
}

// The shared units over the V22A records and tables.
TEST_F(Callbacks, TheSharedUnitsWorkOnTheV22ATables) {
  tV22ASession usb(qxtest::kV22AModels[qxtest::kModelUsbV22A], true, 0x61);
  ASSERT_TRUE(usb.ready());
  nQXMDBG100::tStatus2 status;
  qxstd::string name;
  nQXDMM220::terminalNameFromValue(name, usb.vi(), 113, QXDMM_ATTR_TRIGGER_SOURCE, status);
  EXPECT_EQ(std::string(name.c_str()), "SYNQ2");

  int32_t mode = -9;
  int32_t range = -9;
  int32_t inputZ = -9;
  EXPECT_EQ(nQXDMM220::getCalibrationConstantCodes(vi, "", kFunctionDCVolts, mode, range, inputZ, 10, 1e7, status),
            VI_SUCCESS);
  EXPECT_EQ(std::vector<int32_t>({mode, range, inputZ}), std::vector<int32_t>({0, 3, 3}));

  setReal(QXDMM_ATTR_RESOLUTION_DIGITS, 5.5);
  EXPECT_DOUBLE_EQ(getReal64(vi, QXDMM_ATTR_RESOLUTION_ABSOLUTE), 1e-4);
  // Temperature has no absolute resolution.
  setInt(QXDMM_ATTR_FUNCTION, kFunctionTemperature);
  ViReal64 absolute = 0;
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_ABSOLUTE, 0, &absolute),
            nQXDMM220::kNoAbsoluteResolution);
}

}  // namespace
}  // namespace v22atest
