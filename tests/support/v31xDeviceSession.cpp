#include "v31xDeviceSession.h"

#include <cstring>

#include "dataRoot.h"
#include "driverCommon/qxdmmAttributes.h"
#include "engineSession.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/entryPoints.h"
#include "qxmrl/testing.h"
#include "qxmsg/messageLookup.h"
#include "qxmsrl/testing.h"
#include "qxpalu/testing.h"

namespace qxtest {

namespace {

// Where the V31C's board revision lies in its EEPROM image.
constexpr uint32_t kBoardRevisionAddress = 0x4000 + 0xFE0;

}  // namespace

tTestClockScope::tTestClockScope(uint64_t stepNanoseconds) {
  qxpalu_test::tTestClock clock;
  clock.stepNanoseconds = stepNanoseconds;
  qxpalu_test::installTestClock(clock);
}

tTestClockScope::~tTestClockScope() { qxpalu_test::removeTestClock(); }

tInitialized::tInitialized(const tSessionShape& shape)
    : _session(kV31xModels[shape.model].productNumber, shape.identity, shape.simulated) {
  if (!_session.ready()) return;
  EXPECT_EQ(Ivi_AddAttributeViInt32(vi(), kSecmAttrLanguage, "SECM_ATTR_LANGUAGE", 0, 0, nullptr, nullptr, nullptr),
            VI_SUCCESS);
  const auto productNumber = static_cast<uint32_t>(kV31xModels[shape.model].productNumber);
  if (!shape.simulated) seedLayoutVersion(productNumber, device());
  if (shape.model == kModelV31C) qxmrl_test::seedEEPROM(device(), kBoardRevisionAddress, {'C'});
  const ViStatus initialized = qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, _session.vi());
  // A warning status also counts as not open: the expectation below fails, and the destructor
  // makes no qxdmm20_IviClose call.
  _open = initialized == VI_SUCCESS;
  EXPECT_TRUE(_open) << "initialization: " << initialized;
}

// The member _session is destroyed after this body, so the close still has a live session handle.
tInitialized::~tInitialized() {
  if (_open) {
    EXPECT_EQ(qxdmm20_IviClose(_session.vi()), VI_SUCCESS);
  }
}

nQXDMM220::tQXGEL* tInitialized::engine() const { return nQXDMM220::getSessionQXGEL(vi()); }

const nQXDMMCAPS000::tDMMCaps* tInitialized::caps() const { return nQXDMM220::getCapsPtr(vi()); }

ViInt32 tInitialized::int32(ViAttr id) const {
  // The expectation below does not stop the test, so a refused read is reported and returns this
  // 0.
  ViInt32 v = 0;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi(), "", id, 0, &v), VI_SUCCESS) << id;
  return v;
}

ViReal64 tInitialized::real64(ViAttr id) const {
  ViReal64 v = 0.0;
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi(), "", id, 0, &v), VI_SUCCESS) << id;
  return v;
}

ViAddr tInitialized::head() const {
  ViAddr v = nullptr;
  EXPECT_EQ(Ivi_GetAttributeViAddr(vi(), "", QXDMM_ATTR_DATA_TRANSFER_STREAM, 0, &v), VI_SUCCESS);
  return v;
}

std::pair<ViInt32, ViInt32> tInitialized::states() const {
  return {int32(QXDMM_ATTR_SESSION_STATE), int32(QXDMM_ATTR_PREVIOUS_SESSION_STATE)};
}

uint32_t floatWord(float f) {
  uint32_t w = 0;
  // Copies the bits, where a cast would convert the value: 1.0f gives 0x3F800000, not 1.
  std::memcpy(&w, &f, sizeof w);
  return w;
}

void V31xDeviceTest::SetUp() {
  qxmrl_test::reset();
  installAllFirmware();
}

void V31xDeviceTest::TearDown() {
  // Counted before the reset below, which could hide a leftover; sessions local to the test body
  // are already destroyed here.
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
  qxmrl_test::reset();
}

bool V31xDeviceTest::configure(tInitialized& s, ViInt32 samples, ViInt32 transferMode) {
  const ViSession vi = s.vi();
  return s.open() && Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1) == VI_SUCCESS &&
         Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 10.0) == VI_SUCCESS &&
         Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, samples) == VI_SUCCESS &&
         Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_DATA_TRANSFER_MODE, 0, transferMode) == VI_SUCCESS;
}

std::unique_ptr<tInitialized> V31xDeviceTest::runningOnBufferStream(ViInt32 samples) {
  qxmrl_test::reset();
  qxmsrl_test::resetStreams();
  auto s = std::make_unique<tInitialized>(tSessionShape{.simulated = false});
  // Returning null destroys s, which closes the session if it had been opened.
  if (!configure(*s, samples, 2) || qxdmm20_Initiate(s->vi()) != VI_SUCCESS) return nullptr;
  return s;
}

}  // namespace qxtest
