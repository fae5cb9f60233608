#pragma once
// Initialized V31x driver sessions for the tests of the V31x driver's
// objects: a simulated session, or one of a device the framework stand-in
// runs, whose words the test scripts (FIFO replies, buffer-stream reads); the
// platform's test clock for a scope; and the fixture of the device tests.
//
// The test program links the V31x driver's objects (qx_qxdmm20_objects),
// qx_test_driver_session, qx_test_engine_session and qx_test_data_root, and
// compiles v31xDeviceSession.cpp itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "driverSession.h"
#include "qxivi/engine.h"
#include "qxorb/tGUID.h"
#include "shareTree.h"

namespace nQXDMM220 {
class tQXGEL;
}
namespace nQXDMMCAPS000 {
class tDMMCaps;
}

namespace qxtest {

// The platform's test clock for the life of a scope: every reading is
// `stepNanoseconds` after the one before, pauses are recorded and move the
// clock on, so nothing waits in real time.
class tTestClockScope {
 public:
  explicit tTestClockScope(uint64_t stepNanoseconds = 1000000);
  ~tTestClockScope();
  tTestClockScope(const tTestClockScope&) = delete;
  tTestClockScope& operator=(const tTestClockScope&) = delete;
};

// Which session a test opens: a model, the first byte of its device's
// identity (sessions alive at the same time need different ones), and
// whether IVI simulates it; a session that is not simulated reaches the
// framework stand-in's device.
struct tSessionShape {
  tV31xModel model = kModelPxiV31A;
  uint8_t identity = 0x40;
  bool simulated = true;
};

// A session, initialized by the driver and closed at the end; the V31C gets
// its board revision first. The session has the front end's language
// attribute, which message texts need.
class tInitialized {
 public:
  explicit tInitialized(const tSessionShape& shape = {});
  ~tInitialized();
  tInitialized(const tInitialized&) = delete;
  tInitialized& operator=(const tInitialized&) = delete;

  bool open() const { return _open; }
  ViSession vi() const { return _session.vi(); }
  const nQXORB100::tGUID& device() const { return _session.device(); }
  nQXDMM220::tQXGEL* engine() const;
  const nQXDMMCAPS000::tDMMCaps* caps() const;

  ViInt32 int32(ViAttr id) const;
  ViReal64 real64(ViAttr id) const;
  // QXDMM_ATTR_DATA_TRANSFER_STREAM.
  ViAddr head() const;
  // The session state and the one before it.
  std::pair<ViInt32, ViInt32> states() const;

 private:
  tDriverSession _session;
  bool _open = false;
};

// The bit pattern of a single-precision reading, as the device delivers it.
uint32_t floatWord(float f);

// Device tests: the framework stand-in starts empty with every firmware file
// installed, the driver's message texts are the committed ones, and no
// runtime is left at the end.
class V31xDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // DC volts on the 10 V range, `samples` points; transfer mode 0 reads the
  // FIFO, 2 the DMA-filled buffer stream.
  bool configure(tInitialized& s, ViInt32 samples, ViInt32 transferMode = 0);
  // A fresh PXI-V31A whose acquisition of `samples` points over the buffer
  // stream runs; null when it cannot be started.
  std::unique_ptr<tInitialized> runningOnBufferStream(ViInt32 samples);

  tShareTree share{committedShareTree().c_str()};
};

}  // namespace qxtest
