#pragma once
// The calibration settings and supervisor as the driver framework reaches
// them: created by name through the class registry, used through their
// interfaces and the external form. The program carries them with the front
// end, the fake family on the loader's search list, the import/export
// double, a private shared-state directory and the share tree.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "auxDouble.h"
#include "calibrationProtocol.h"
#include "fakeFamily.h"
#include "qxdmmPAL.h"
#include "qxhost/testing.h"
#include "qxivi/engine.h"
#include "qxivi/testing.h"
#include "qxmdbg/tStatus2.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/primitiveSettings.h"
#include "qxmrl/primitiveSupervisor.h"
#include "qxmrl/testing.h"
#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxorb/tMemoryStreams.h"
#include "qxorb/testing.h"
#include "qxpalu/testing.h"
#include "qxsysapi/testing.h"
#include "sharedStateDir.h"
#include "simulatedDevice.h"

namespace calibrationtest {

inline const qxtest::tSharedStateDirectory& gCalibrationState = qxtest::sharedStateDirectory();
inline const bool gCalibrationShareDirectory = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

using nQXMDBG100::tStatus2;
using nQXMRL100::iPrimitiveSettings;
using nQXMRL100::iPrimitiveSupervisor;
using nQXMRL100::tFixedSizeControlParameterBlock;

inline constexpr ViStatus kInternalError = static_cast<ViStatus>(0xBFFA4006);
inline constexpr ViStatus kDeviceNotFound = static_cast<ViStatus>(0xBFFA4000);
inline constexpr int32_t kWrongClass = nQXORB100::kWrongClass;
inline constexpr uint32_t kPxiV31A = 11728;

// An object made by its registered name, deleted through its class.
template <class Interface>
class tByName {
 public:
  explicit tByName(const char* name, int32_t status = 0) {
    _class = nQXORB100::tClass::forName(name, status);
    _object = _class.newInstance(status);
    _status = status;
    if (_object != nullptr) {
      _interface = static_cast<Interface*>(_object->___CPPKRLDynamicCast(&Interface::___classID));
    }
  }
  ~tByName() { reset(); }
  tByName(const tByName&) = delete;
  tByName& operator=(const tByName&) = delete;

  void reset() {
    int32_t status = 0;
    if (_object != nullptr) _class.deleteInstance(_object, status);
    _object = nullptr;
    _interface = nullptr;
  }
  Interface* get() const { return _interface; }
  Interface* operator->() const { return _interface; }
  Interface& operator*() const { return *_interface; }
  nQXORB100::tObject* object() const { return _object; }
  int32_t status() const { return _status; }

 private:
  nQXORB100::tClass _class;
  nQXORB100::tObject* _object = nullptr;
  Interface* _interface = nullptr;
  int32_t _status = 0;
};

using tSettings = tByName<iPrimitiveSettings>;
using tSupervisor = tByName<iPrimitiveSupervisor>;

// Settings for a device name and a runtime primitive ID, made by name and
// filled through their external form (the base's ID, the name as a block).
inline std::vector<uint8_t> externalForm(uint32_t id, const std::string& name) {
  nQXORB100::tMemoryWriter writer;
  int32_t status = 0;
  writer.writeU32(id, status);
  writer.writeBlock(name.data(), static_cast<uint32_t>(name.size()), status);
  return std::vector<uint8_t>(writer.data(), writer.data() + writer.size());
}
inline int32_t readInto(iPrimitiveSettings& settings, const std::vector<uint8_t>& bytes) {
  nQXORB100::tMemoryReader reader(bytes.data(), bytes.size());
  int32_t status = 0;
  settings.readExternal(reader, status);
  return status;
}
inline std::vector<uint8_t> writeOut(const iPrimitiveSettings& settings, int32_t& status) {
  nQXORB100::tMemoryWriter writer;
  settings.writeExternal(writer, status);
  return std::vector<uint8_t>(writer.data(), writer.data() + writer.size());
}
// The device name of settings, read from their external form.
inline std::string nameOf(const iPrimitiveSettings& settings) {
  int32_t status = 0;
  std::vector<uint8_t> bytes = writeOut(settings, status);
  return bytes.size() < 8 ? std::string("<bad form>") : std::string(bytes.begin() + 8, bytes.end());
}

// A reply block of the manager's size, read back field by field.
struct tReply {
  explicit tReply(uint32_t size) : block(size, status) {}
  int32_t i32() { return block.readI32(readStatus); }
  double f64() { return block.readF64(readStatus); }
  std::string text() {
    nQXORB100::tString t;
    block.readText(t, readStatus);
    return std::string(t.data(), t.size());
  }
  tStatus2 status;
  tStatus2 readStatus;
  tFixedSizeControlParameterBlock block;
};

// The request block of operations 258 and 261: the area.
struct tAreaRequest {
  explicit tAreaRequest(int32_t area) : block(4, status) { block.writeI32(area, status); }
  tStatus2 status;
  tFixedSizeControlParameterBlock block;
};

// The fakes on the loader's search list, every stand-in in its start state,
// and a supervisor bound to settings for `deviceName`.
class CalibrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_fake20.loaded());
    ASSERT_TRUE(_fake25.loaded());
    qxpalu_test::setLibrarySearchPath({qxtest::tFakeFamily::directory()});
    _fake20.reset();
    _fake25.reset();
    qxtest::resetAuxDouble();
    qxhost_test::reset();
    qxsysapi_test::reset();
    qxmrl_test::reset();
    Ivi_ClearErrorInfo(0);
    _sessionsBefore = qxivi_testLiveSessionCount();
  }
  void TearDown() override {
    EXPECT_EQ(qxivi_testLiveSessionCount(), _sessionsBefore) << "a session outlived its operation";
    qxpalu_test::resetLibrarySearchPath();
  }

  // A supervisor bound to settings of the name.
  void bind(tSupervisor& supervisor, const std::string& deviceName) {
    tSettings settings(nQXDMM220::kCalibrationSettingsClassName);
    ASSERT_NE(settings.get(), nullptr);
    ASSERT_EQ(readInto(*settings, externalForm(1, deviceName)), 0);
    tStatus2 status;
    supervisor->bindSettings(settings.get(), status);
    ASSERT_EQ(status.code, 0);
  }

  qxtest::tFakeFamily _fake20{"qxdmm20"};
  qxtest::tFakeFamily _fake25{"qxdmm25"};
  qxtest::tFakeFamilyControl& fake() { return _fake20.control(); }
  ViUInt32 _sessionsBefore = 0;
};

}  // namespace calibrationtest
