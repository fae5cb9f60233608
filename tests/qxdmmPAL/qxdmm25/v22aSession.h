#pragma once
// A V22A session as the driver's initialization leaves it: the fixture's
// session (driverSession.h), the V22A engine in QXDMM_ATTR_QXGEL_PTR with its
// device created, then the V22A attribute set. The engine goes at the end.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverSession.h"
#include "eepromSeed.h"
#include "engineSession.h"
#include "gel/familySeam.h"
#include "gel/v22a/tQXGEL2.h"
#include "qxdmm25/attributeSet.h"
#include "qxdmm25/v22aSelectors.h"
#include "qxdmmcaps/positions.h"
#include "qxmrl/testing.h"
#include "qxmru/testing.h"
#include "qxpalu/testing.h"
#include "qxslgen/attributeIds.h"

namespace v22atest {

// The V22A engine with its transfer bookkeeping readable.
class tInspectableV22A : public nQXDMM220::tQXGEL2 {
 public:
  using tQXGEL2::tQXGEL2;
  // The marks of the FIFO, kernel- and user-mode streams, DMA tap and
  // coordinator.
  std::vector<uint32_t> transferMarks() const {
    return {_fifo.dirty, _kernelModeStream.dirty, _userModeStream.dirty, _dmaTap.dirty, _dmaCoordinator.dirty};
  }
  void clearTransferMarks() {
    _fifo.dirty = _kernelModeStream.dirty = _userModeStream.dirty = _dmaTap.dirty = _dmaCoordinator.dirty = 0;
  }
  tTransferMode mode() const { return _dataTransferMode; }
  // The acquisition as the driver last configured it.
  uint32_t acqSize() const { return _acqSize; }
  uint32_t streamBufferSize() const { return _streamBufferSize; }
  uint32_t continuous() const { return _isContinuous; }
  double effectiveRate() const { return _effectiveRate; }
  // The scan list answers `period` as its n-th measurement period from now
  // on, whatever it generates.
  void scriptNthPeriod(double period) {
    _scriptedPeriod = period;
    _periodScripted = true;
  }
  void updateScanListSettings(tStatus2& status) override {
    tQXGEL2::updateScanListSettings(status);
    if (_periodScripted && _scanList != nullptr) {
      _scanList->setF64(nQXSLGEN300::kSLNthMeasurementPeriod, _scriptedPeriod, status);
    }
  }
  // The transfer mode as stored, and the marks of the DMA tap and coordinator
  // and of the five other groups.
  void setVerificationState(tTransferMode mode, uint32_t dmaMarks, uint32_t otherMarks) {
    _dataTransferMode = mode;
    _dmaTap.dirty = _dmaCoordinator.dirty = dmaMarks;
    _aiControl.dirty = _fifo.dirty = _scanListController.dirty = _userModeStream.dirty = _kernelModeStream.dirty =
        otherMarks;
  }

 private:
  double _scriptedPeriod = 0.0;
  bool _periodScripted = false;
};

class tV22ASession {
 public:
  // `attributes` false stops after the device creation; a device that is
  // not simulated has its EEPROM's layout version seeded.
  explicit tV22ASession(const qxtest::tDriverModel& model, bool attributes = true, uint8_t identity = 0x50,
                        bool simulated = true)
      : _session(model.productNumber, identity, simulated) {
    if (_session.ready()) setUp(model, attributes, simulated);
  }
  ~tV22ASession() {
    if (_engine != nullptr) {
      nQXMDBG100::tStatus2 discarded;
      _engine->destroyDevice(discarded);
    }
  }
  tV22ASession(const tV22ASession&) = delete;
  tV22ASession& operator=(const tV22ASession&) = delete;

  ViSession vi() const { return _session.vi(); }
  const nQXORB100::tGUID& device() const { return _session.device(); }
  tInspectableV22A& engine() { return *_engine; }
  const qxtest::tDriverSession& session() const { return _session; }
  bool ready() const { return _ready; }

 private:
  void setUp(const qxtest::tDriverModel& model, bool attributes, bool simulated) {
    ASSERT_EQ(Ivi_AddAttributeViAddr(vi(), QXDMM_ATTR_QXGEL_PTR, "QXDMM_ATTR_QXGEL_PTR", nullptr, 0x8058, nullptr,
                                     nullptr),
              VI_SUCCESS);
    if (!simulated) qxtest::seedLayoutVersion(model.productNumber, device());
    nQXMDBG100::tStatus2 status;
    _engine = std::make_unique<tInspectableV22A>(vi(), status);
    ASSERT_EQ(Ivi_SetAttributeViAddr(vi(), "", QXDMM_ATTR_QXGEL_PTR, IVI_VAL_DONT_MARK_AS_SET_BY_USER,
                                     _engine.get()),
              VI_SUCCESS);
    _engine->createDevice(status);
    ASSERT_EQ(status.code, 0) << status.getFile() << ":" << status.getLine();
    if (attributes) {
      ASSERT_EQ(nQXDMM220::addAttributes(vi()), VI_SUCCESS);
    }
    _ready = true;
  }

  qxtest::tDriverSession _session;
  std::unique_ptr<tInspectableV22A> _engine;
  bool _ready = false;
};

// The stand-ins fresh for every test.
class V22ATest : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmrl_test::reset();
    qxmru_test::reset();
  }
  void TearDown() override {
    qxmrl_test::reset();
    qxmru_test::reset();
  }
};

// A test on one simulated PXI V22A session, opened before each test.
class V22ASessionTest : public V22ATest {
 protected:
  void SetUp() override {
    V22ATest::SetUp();
    session = std::make_unique<tV22ASession>(qxtest::kV22AModels[qxtest::kModelPxiV22A]);
    ASSERT_TRUE(session->ready());
    vi = session->vi();
  }
  void TearDown() override {
    session.reset();
    V22ATest::TearDown();
  }

  std::unique_ptr<tV22ASession> session;
  ViSession vi = 0;
};

// The platform's test clock for a scope: time moves only when the code under
// test reads it or sleeps.
class tClockScope {
 public:
  explicit tClockScope(uint64_t stepNanoseconds = 0) {
    qxpalu_test::tTestClock clock;
    clock.stepNanoseconds = stepNanoseconds;
    qxpalu_test::installTestClock(clock);
  }
  ~tClockScope() { qxpalu_test::removeTestClock(); }
  tClockScope(const tClockScope&) = delete;
  tClockScope& operator=(const tClockScope&) = delete;
};

// Seeds the self-calibration constants of the session's configuration as
// now set (function, range, input) into its device's EEPROM image: the
// linearization coefficients, gain, offset and the third constant (the RMS
// offset or the reference resistance).
inline void seedConstants(ViSession vi, const qxtest::tDriverModel& model, const nQXORB100::tGUID& device,
                          const std::vector<float>& coefficients, float gain, float offset, float third) {
  using namespace nQXDMMCAPS000::layoutPosition;
  nQXDMM220::tV22ASelectors sel;
  nQXMDBG100::tStatus2 status;
  ViInt32 function = 0;
  ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &function), VI_SUCCESS);
  nQXDMM220::computeV22ASelectors(vi, *nQXDMM220::getCapsPtr(vi), function, sel, status, qxrt::tUnitStatus{"test"});
  ASSERT_EQ(status.code, 0);
  qxtest::tEEPROMImage image(static_cast<uint32_t>(model.productNumber), device);
  auto at = [&](uint32_t field) { return image.address(kSelfCalArea, field, sel.function, sel.range, sel.input); };
  for (size_t i = 0; i < coefficients.size(); ++i) {
    image.writeF32(static_cast<uint16_t>(at(kV22ALinearizationField) + 4 * i), coefficients[i]);
  }
  image.writeF32(at(kSlopeField), gain);
  image.writeF32(at(kOffsetField), offset);
  image.writeF32(at(kV22AOffsetField), third);
}

// Typed IVI access that fails the test on an error.
inline ViInt32 getInt32(ViSession vi, ViAttr id) {
  ViInt32 value = -12345;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", id, 0, &value), VI_SUCCESS) << id;
  return value;
}
inline ViReal64 getReal64(ViSession vi, ViAttr id) {
  ViReal64 value = -12345;
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", id, 0, &value), VI_SUCCESS) << id;
  return value;
}
inline bool getBoolean(ViSession vi, ViAttr id) {
  ViBoolean value = VI_FALSE;
  EXPECT_EQ(Ivi_GetAttributeViBoolean(vi, "", id, 0, &value), VI_SUCCESS) << id;
  return value != VI_FALSE;
}
inline std::string getString(ViSession vi, ViAttr id) {
  ViChar buffer[512] = {};
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", id, 0, sizeof buffer, buffer), VI_SUCCESS) << id;
  return buffer;
}

}  // namespace v22atest
