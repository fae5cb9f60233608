// The V22A engine variant on V22A sessions: transfer modes, the mode word,
// the measurement information it fills, the ADC samples, and the
// measurement-complete routes through the route services' facade.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/lookups.h"
#include "qxslgen/attributeIds.h"
#include "v22aSession.h"

namespace v22atest {
namespace {

using namespace nQXSLGEN300;
using namespace nQXDMM220::v22a;
using namespace qxdmm;
using nQXMDBG100::tStatus2;

constexpr auto kPIO = nQXSLD110::tFIFOPrimitiveSettings::kTransferProgrammedIO;
constexpr auto kDMA = nQXSLD110::tFIFOPrimitiveSettings::kTransferDMA;
// The tests compare the whole vector that transferMarks() returns, so a change of mode has to set
// all five marks, and a mode that is kept has to leave all five at 0.
const std::vector<uint32_t> kAllMarked = {1, 1, 1, 1, 1};
const std::vector<uint32_t> kNoneMarked = {0, 0, 0, 0, 0};

// Gives a status that already holds an error, code -1. The tests pass it in to see whether an
// engine call then does nothing, or runs and leaves the code as it found it.
tStatus2 errorStatus() {
  tStatus2 status;
  status.setCode(-1, "test", "test", 1);
  return status;
}

TEST_F(V22ATest, OnlyTheTwoTransferModesAreTakenAndSimulationHasNoDMA) {
  tV22ASession simulated(qxtest::kV22AModels[qxtest::kModelPciV22A], true, 0x50);
  ASSERT_TRUE(simulated.ready());
  auto& engine = simulated.engine();
  tStatus2 refused;
  // The value 1 is neither kPIO nor kDMA. The refusal goes into a status of its own, so the error
  // does not reach the calls that follow.
  engine.setDataTransferMode(static_cast<nQXDMM220::tQXGEL::tTransferMode>(1), refused);
  EXPECT_EQ(refused.code, nQXDMM220::kUnsupportedMode) << "refused even where the mode would be forced";
  EXPECT_EQ(std::string(refused.getFile()), "source/gel/tQXGEL2");
  engine.clearTransferMarks();
  tStatus2 status;
  // Asking for DMA in simulation is no error: the call succeeds with code 0, but the mode reads
  // back as programmed I/O.
  engine.setDataTransferMode(kDMA, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(engine.mode(), kPIO);

  tV22ASession real(qxtest::kV22AModels[qxtest::kModelPciV22A], true, 0x58, false);
  ASSERT_TRUE(real.ready());
  auto& device = real.engine();
  // The first write brings the engine to a known mode, whatever it started in. Only after the
  // marks are cleared does the second, equal write show that repeating a mode marks nothing.
  device.setDataTransferMode(kPIO, status);
  device.clearTransferMarks();
  device.setDataTransferMode(kPIO, status);
  EXPECT_EQ(device.transferMarks(), kNoneMarked) << "an unchanged mode marks nothing";
  device.setDataTransferMode(kDMA, status);
  EXPECT_EQ(device.mode(), kDMA);
  EXPECT_EQ(device.transferMarks(), kAllMarked);
  // Nothing on an error status, nothing again during self-calibration.
  device.clearTransferMarks();
  // The engine is in DMA from the step before, so a request for programmed I/O would show in
  // mode() if the error status did not stop it.
  tStatus2 failed = errorStatus();
  device.setDataTransferMode(kPIO, failed);
  EXPECT_EQ(device.mode(), kDMA);
  device.setRunningSelfCal(1, 100, status);
  device.setDataTransferMode(kDMA, status);
  EXPECT_EQ(device.transferMarks(), kNoneMarked);
  EXPECT_EQ(status.code, 0);
}

// Verification of the variant: the marks of the DMA tap and coordinator count
// in DMA transfers only (a USB or simulated session never builds them).
TEST_F(V22ATest, TheDMAMarksCountForVerificationInDMATransfersOnly) {
  // One verification case: the mode, the two groups of marks put into the engine, the device dirty
  // flag, and the answer expected from getIsVerified.
  struct tRow {
    decltype(kPIO) mode;
    uint32_t dmaMarks;
    uint32_t otherMarks;
    bool dirtyFlag;
    uint32_t verified;
  };
  // The first and fifth rows differ in the mode alone: a DMA mark of 1 still verifies in
  // programmed I/O, giving 1, but not in DMA, giving 0. One of the other marks, or the dirty flag,
  // gives 0 in both modes.
  const tRow rows[] = {
      {kPIO, 1, 0, false, 1}, {kPIO, 0, 0, false, 1}, {kPIO, 0, 1, false, 0}, {kPIO, 1, 0, true, 0},
      {kDMA, 1, 0, false, 0}, {kDMA, 0, 0, false, 1}, {kDMA, 0, 1, false, 0}, {kDMA, 0, 0, true, 0},
  };
  // One session serves all the rows, so each row has to rewrite the flags, the mode and the marks,
  // or the state of the row before would leak into its answer.
  tV22ASession session(qxtest::kV22AModels[qxtest::kModelPciV22A], true, 0x57, false);
  ASSERT_TRUE(session.ready());
  for (const tRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " dma " << row.dmaMarks << " other "
                                    << row.otherMarks << " flag " << row.dirtyFlag);
    // All three flags are cleared first, because one left set could give 0 for a reason the row
    // does not name. After that the row decides the device flag only.
    for (ViAttr flag : {QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, QXDMM_ATTR_DEVICE_CONFIG_DIRTY,
                        QXDMM_ATTR_TRIGGER_CONFIG_DIRTY}) {
      ASSERT_EQ(Ivi_SetAttributeViBoolean(session.vi(), "", flag, 0, VI_FALSE), VI_SUCCESS);
    }
    ASSERT_EQ(Ivi_SetAttributeViBoolean(session.vi(), "", QXDMM_ATTR_DEVICE_CONFIG_DIRTY, 0,
                                        row.dirtyFlag ? VI_TRUE : VI_FALSE),
              VI_SUCCESS);
    session.engine().setVerificationState(row.mode, row.dmaMarks, row.otherMarks);
    // Starts at 7, which is neither of the two answers, so an output that is never written fails
    // the comparison.
    uint32_t verified = 7;
    tStatus2 status;
    session.engine().getIsVerified(verified, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(verified, row.verified);
  }
}

// The V22A EEPROM has no mode word: 0 (what the device creation writes)
// touches nothing, any other value is refused.
TEST_F(V22ATest, TheModeWordIsNeitherReadNorWritten) {
  tV22ASession session(qxtest::kV22AModels[qxtest::kModelPxiV22A], true, 0x50, false);
  ASSERT_TRUE(session.ready());
  // Drops whatever was recorded while the session was created, so the empty list below speaks for
  // the mode word call alone.
  qxmrl_test::clearEvents();
  tStatus2 status;
  session.engine().setEEPROMModeWord(0, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(qxmrl_test::events().empty()) << "no EEPROM reservation";
  // From here on status holds the refusal, which is why the optimize calls below get a fresh one.
  session.engine().setEEPROMModeWord(5, status);
  EXPECT_EQ(status.code, nQXDMM220::kInternalDriverError);
  tStatus2 optimize;
  // The write of 1 is accepted without an error but not kept: the getter answers 0 right after it.
  // The switching time is likewise 0, and trigger latching reads as 1.
  session.engine().setOptimizeSwitchingDirty(1, optimize);
  EXPECT_EQ(session.engine().getOptimizeSwitchingDirty(optimize), 0u);
  EXPECT_EQ(session.engine().getOptimizeSwitchingTime(optimize), 0u);
  EXPECT_EQ(session.engine().getEnableTriggerLatching(optimize), 1u);
  EXPECT_EQ(optimize.code, 0);
}

// ---- The measurement information.

struct tFields {
  // The members stand in the order in which fields() reads them and the rows list them. Both fill
  // the struct by position, and the first six share one type, so a swapped pair would still
  // compile.
  int32_t mode;
  int32_t range;
  int32_t inputZ;
  int32_t vmc;
  int32_t adcSamples;
  int32_t ratio;
  double measureTime;
};

using tMeasurementInfo = nQXDMM220::tQXGEL::tMeasurementInfo;

// Works on the first measurement information the session's engine holds. The tests fill it through
// the engine and then read single fields back from it.
class MeasurementInfo : public V22ASessionTest {
 protected:
  void SetUp() override {
    V22ASessionTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function. Without this check the code
    // would go on to use a session that may not be there.
    if (HasFatalFailure()) return;
    tStatus2 status;
    info = session->engine().getMeasurementInfoVtrRef(status)[0];
    ASSERT_EQ(status.code, 0);
  }
  // Each fill starts with a clean status and returns just its code, so a failure in one row cannot
  // carry over into the next.
  int32_t fill() {
    tStatus2 status;
    session->engine().fillMeasurementInfo(info, "", status);
    return status.code;
  }
  tFields fields() {
    tStatus2 status;
    return {info->getI32(kMIMode, status),       info->getI32(kMIRange, status),
            info->getI32(kMIInputZ, status),     info->getI32(kMIVMC, status),
            info->getI32(kMIADCSamples, status), info->getI32(kMIltcAD2440Ratio, status),
            info->getF64(kMIMeasureTime, status)};
  }

  // Points into the engine's own list, so the fixture does not free it and it must not be used
  // once the session is gone.
  tMeasurementInfo* info = nullptr;
};

TEST_F(MeasurementInfo, EachConfigurationGivesItsDeviceCodes) {
  // In a row, 0 for the transducer or the range means that it is not written, so the session keeps
  // what it had. The function and the destination are written every time.
  struct tRow {
    const char* what;
    ViInt32 function;
    ViInt32 transducer;
    ViReal64 range;
    ViInt32 destination;
    tFields want;
  };
  // The automatic aperture at 5.5 digits, 3 units; the device temperature's
  // fixed one, t1.
  const double automatic = 3 * kApertureConstants.u;
  const double fixed = kApertureConstants.t1;
  // clang-format off
  const tRow rows[] = {
      {"DC volts, 10 V",       kFunctionDCVolts,           0, 10, -1, {0, 3, 3, 0, 3, 3, automatic}},
      {"diode",                kFunctionDiode,             0, 10, -1, {6, 3, 4, 0, 3, 3, automatic}},
      {"thermocouple",         kFunctionTemperature,       1, 0,  -1, {0, 1, 3, 0, 3, 3, automatic}},
      {"thermistor",           kFunctionTemperature,       2, 0,  -1, {2, 4, 1, 0, 3, 3, automatic}},
      {"2-wire RTD",           kFunctionTemperature,       3, 0,  -1, {2, 4, 1, 0, 3, 3, automatic}},
      {"4-wire RTD",           kFunctionTemperature,       4, 0,  -1, {3, 4, 1, 0, 3, 3, automatic}},
      {"device temperature",   kFunctionDeviceTemperature, 0, 0,  -1, {7, 12, 1, 0, 1, 1, fixed}},
      {"measurement complete", kFunctionDCVolts,           0, 10,  2, {0, 3, 3, 1, 3, 3, automatic}},
  };
  // clang-format on
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    // The function has to be written before the range, because QXDMM_ATTR_RANGE stands for the
    // range attribute of the function in force at that moment.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, row.function), VI_SUCCESS);
    if (row.transducer != 0) {
      ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, row.transducer), VI_SUCCESS);
    }
    if (row.range != 0) {
      ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, row.range), VI_SUCCESS);
    }
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_MEAS_COMPLETE_DEST, 0, row.destination), VI_SUCCESS);
    ASSERT_EQ(fill(), 0);
    const tFields got = fields();
    EXPECT_EQ(got.mode, row.want.mode);
    EXPECT_EQ(got.range, row.want.range);
    EXPECT_EQ(got.inputZ, row.want.inputZ);
    EXPECT_EQ(got.vmc, row.want.vmc);
    EXPECT_EQ(got.adcSamples, row.want.adcSamples);
    EXPECT_EQ(got.ratio, row.want.ratio);
    EXPECT_DOUBLE_EQ(got.measureTime, row.want.measureTime);
    // These values are the same for all the rows: neither the function nor the range changes the
    // transfer width, the decimation, the AC limits or the power-line frequency.
    tStatus2 status;
    EXPECT_EQ(info->getI32(kMIDataTransferWidth, status), 1);
    EXPECT_EQ(info->getI32(kMIDecimationType, status), 1);
    EXPECT_EQ(info->getI32(kMIDecimationRate, status), 0);
    EXPECT_EQ(info->getF64(kMIACMaxFreq, status), 100000);
    EXPECT_EQ(info->getF64(kMIACMinFreq, status), 20);
    EXPECT_EQ(info->getF64(kMIPowerlineFreq, status), 60);
    // The function write above marks the measurement configuration as dirty, so a clear flag here
    // shows that filling the information also resets it.
    EXPECT_FALSE(getBoolean(vi, QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY));
  }
}

// The write-back of the input resistance is the engine's own: the commit
// does not turn it into a setting of the user's (which configuration export
// would carry).
TEST_F(MeasurementInfo, TheInputResistanceIsNotMarkedAsTheUsers) {
  // Makes sure the attribute does not count as the user's before the fill; otherwise the check
  // after it could not tell who marked it.
  ASSERT_FALSE(Ivi_AttributeWasSetByUser(vi, "", QXDMM_ATTR_INPUT_RESISTANCE));
  ASSERT_EQ(fill(), 0);
  EXPECT_FALSE(Ivi_AttributeWasSetByUser(vi, "", QXDMM_ATTR_INPUT_RESISTANCE));
  EXPECT_FALSE(Ivi_AttributeWasSetByUser(vi, "", QXDMM_ATTR_DATA_PROCESSING_TYPE));
}

// Samples per point: the averages times the aperture's units, at most
// 0xFFFE; beyond, or for a count of averages whose products leave 32 bits,
// the fields stay 0.
TEST_F(MeasurementInfo, TheADCSamplesAreTheAveragesTimesTheUnits) {
  struct tRow {
    double aperture;
    ViInt32 averages;
    int32_t code;
    int32_t samples;
    int32_t ratio;
  };
  const ViInt32 most = INT32_MAX;
  // With 900 units to the second, 0.1 s is 90 samples, and 180 for two averages. 72.8 s gives
  // 65520, just under the limit of 65534, while two averages would need 131040 and are refused. At
  // 0.0003 s the largest count still fits 32 bits but is far over the limit.
  const tRow rows[] = {
      {0.0003, 1, 0, 1, 1},     {0.0003, 2, 0, 2, 1},     {0.0003, most, nQXDMM220::kTooManyADCSamples, 0, 0},
      {0.1, 1, 0, 90, 3},       {0.1, 2, 0, 180, 3},          {0.1, most, nQXDMM220::kTooManyADCSamples, 0, 0},
      {72.8, 1, 0, 65520, 3},   {72.8, 2, nQXDMM220::kTooManyADCSamples, 0, 0},
      {0.00035, 2, 0, 2, 2},    {0.00035, most, nQXDMM220::kTooManyADCSamples, 0, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.aperture) + " x " + std::to_string(row.averages));
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, row.aperture), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_NUMBER_OF_AVERAGES, 0, row.averages), VI_SUCCESS);
    tStatus2 status;
    // A marker that no real time can equal. Success overwrites it with the averages times the
    // aperture; a refusal leaves it at -5, although the sample count and the ratio are set to 0.
    info->setF64(kMIMeasureTime, -5.0, status);
    session->engine().actualADCSamples(info, "", status);
    EXPECT_EQ(status.code, row.code);
    // The fields are read with a fresh status, since the first one may hold the refusal that the
    // row expects.
    tStatus2 read;
    EXPECT_EQ(info->getI32(kMIADCSamples, read), row.samples);
    EXPECT_EQ(info->getI32(kMIltcAD2440Ratio, read), row.ratio);
    if (row.code == 0) {
      // Multiplies the aperture as the driver reports it, not the one written, so any adjustment
      // of the written value is taken into account. Two averages of 0.1 s give 0.2 s.
      EXPECT_DOUBLE_EQ(info->getF64(kMIMeasureTime, read), row.averages * getReal64(vi, QXDMM_ATTR_APERTURE_TIME));
    } else {
      EXPECT_EQ(info->getF64(kMIMeasureTime, read), -5.0);
    }
  }
  // An automatic aperture takes the record's averages: one for "none given".
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, -1), VI_SUCCESS);
  // With both attributes at -1 the count is one average times the 3 units of the automatic
  // aperture at 5.5 digits, hence the 3 below.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_NUMBER_OF_AVERAGES, 0, -1), VI_SUCCESS);
  tStatus2 status;
  session->engine().actualADCSamples(info, "", status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(info->getI32(kMIADCSamples, status), 3);

  // An engine without a record.
  tStatus2 unused;
  // This engine is built directly on the session handle. The information still holds 3 samples
  // from the step before, so the 0 read at the end shows that the count is cleared even when the
  // call fails.
  nQXDMM220::tQXGEL2 bare(vi, unused);
  tStatus2 noRecord;
  bare.actualADCSamples(info, "", noRecord);
  EXPECT_EQ(noRecord.code, nQXDMM220::kMissingObject);
  EXPECT_EQ(info->getI32(kMIADCSamples, unused), 0);
}

// ---- Routes.

class Routes : public V22ATest {
 protected:
  void SetUp() override {
    V22ATest::SetUp();
    session = std::make_unique<tV22ASession>(qxtest::kV22AModels[qxtest::kModelPxiV22A]);
    ASSERT_TRUE(session->ready());
    const ViSession vi = session->vi();
    ViInt32 flags = 0;
    ASSERT_EQ(Ivi_GetAttributeFlags(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR, &flags), VI_SUCCESS);
    // The descriptor is normally not writable. The flag is lifted just for this write and the
    // saved flags are put back afterwards. The name written here becomes the "/Dev1/" prefix of
    // the terminals that the route tests expect.
    ASSERT_EQ(Ivi_SetAttributeFlags(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR, flags & ~IVI_VAL_NOT_WRITABLE), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViString(vi, "", IVI_ATTR_IO_RESOURCE_DESCRIPTOR, 0, "Dev1"), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeFlags(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR, flags), VI_SUCCESS);
  }
  void TearDown() override {
    // The session is closed before the base class tears down, in the reverse order of SetUp.
    session.reset();
    V22ATest::TearDown();
  }
  // Sets the terminal that the route leads to. A failed ASSERT in here ends only this helper; the
  // calling test is marked as failed but goes on.
  void destination(const char* text) {
    ASSERT_EQ(Ivi_SetAttributeViString(session->vi(), "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0, text),
              VI_SUCCESS);
  }
  std::unique_ptr<tV22ASession> session;
};

TEST_F(Routes, TheMeasurementCompleteRouteIsMadeAndTakenDownByTheFacade) {
  destination("PXI_Trig3");
  // A slope of 1 is what makes the connection below carry kInvertSignal.
  ASSERT_EQ(Ivi_SetAttributeViInt32(session->vi(), "", QXDMM_ATTR_MEAS_DEST_SLOPE, 0, 1), VI_SUCCESS);
  tStatus2 status;
  session->engine().connectRoutes(status);
  EXPECT_EQ(status.code, 0);
  // Disconnection runs whatever the status holds, which it keeps.
  tStatus2 failed = errorStatus();
  session->engine().disconnectRoutes(failed);
  EXPECT_EQ(failed.code, -1);
  // Both calls are recorded in order, the connection first. The disconnection has to name the same
  // two terminals, or the route made before would stay in place.
  const auto calls = qxmru_test::facadeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].connect);
  EXPECT_EQ(calls[0].source, L"/Dev1/Voltmeter Complete");
  EXPECT_EQ(calls[0].destination, L"/Dev1/PXI_Trig3");
  EXPECT_EQ(calls[0].modifiers, nQXMRU220::tRouteSpecifier::kInvertSignal);
  EXPECT_FALSE(calls[1].connect);
  EXPECT_EQ(calls[1].source, L"/Dev1/Voltmeter Complete");
  EXPECT_EQ(calls[1].destination, L"/Dev1/PXI_Trig3");
  // Connection does nothing on an error status.
  tStatus2 again = errorStatus();
  session->engine().connectRoutes(again);
  // The list is fetched again because calls is a copy taken earlier. The count is still 2, so the
  // refused connection never reached the facade.
  EXPECT_EQ(qxmru_test::facadeCalls().size(), 2u);
}

TEST_F(Routes, WithoutADestinationNothingIsRouted) {
  destination("");
  tStatus2 status;
  session->engine().connectRoutes(status);
  // Disconnection is tried too: with no route made, it must neither call the facade nor report an
  // error.
  session->engine().disconnectRoutes(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(qxmru_test::facadeCalls().empty());
}

TEST_F(Routes, AFailedConnectionReachesTheStatus) {
  destination("PXI_Trig3");
  // Has to be set before connectRoutes runs. The facade's code then comes back in the status
  // unchanged, not replaced by one of the driver's own.
  qxmru_test::failConnect(-89100);
  tStatus2 status;
  session->engine().connectRoutes(status);
  EXPECT_EQ(status.code, -89100);
}

}  // namespace
}  // namespace v22atest
