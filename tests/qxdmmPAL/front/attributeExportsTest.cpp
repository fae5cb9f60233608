// The attribute-access exports over the fake family: user-call rules, the
// null checks, the engine's records, channel names, validity and the
// restore of saved attributes.
#include <string>
#include <vector>

#include "frontFixture.h"

namespace fronttest {
namespace {

constexpr ViStatus kAttrWarning = static_cast<ViStatus>(0x3FFA0001);
constexpr ViStatus kLockNotHeld = static_cast<ViStatus>(0xBFFA0016);

class AttributeExports : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    _vi = openSimulated("Model:V31A;BoardType:PXI");
    ASSERT_NE(_vi, 0u);
    Ivi_ClearErrorInfo(_vi);
  }
  void TearDown() override {
    if (_vi != 0) {
      EXPECT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
    }
    FrontTest::TearDown();
  }
  // The export left the session lock as it found it: this thread holds none.
  void expectUnlocked() { EXPECT_EQ(Ivi_UnlockSession(_vi, nullptr), kLockNotHeld); }

  ViSession _vi = 0;
};

TEST_F(AttributeExports, RevertAttributesReturnsTheRestoreErrorUnmappedAndAWarningAsSuccess) {
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  EXPECT_EQ(qxdmmPAL_RevertAttributes(_vi), VI_SUCCESS);
  EXPECT_EQ(aux->calls[qxtest::kAuxRestore].load(), 1u);
  EXPECT_EQ(aux->lastSession[qxtest::kAuxRestore].load(), _vi);

  aux->results[qxtest::kAuxRestore] = -50410;
  EXPECT_EQ(qxdmmPAL_RevertAttributes(_vi), -50410);
  expectUnlocked();
  aux->results[qxtest::kAuxRestore] = static_cast<ViStatus>(0xBFFA0056);
  EXPECT_EQ(qxdmmPAL_RevertAttributes(_vi), static_cast<ViStatus>(0xBFFA0056));
  aux->results[qxtest::kAuxRestore] = kAttrWarning;
  EXPECT_EQ(qxdmmPAL_RevertAttributes(_vi), VI_SUCCESS);
  expectUnlocked();
  EXPECT_EQ(aux->calls[qxtest::kAuxRestore].load(), 4u);
}

TEST_F(AttributeExports, RevertAttributesOnAClosedHandleReachesNoRestore) {
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  ViSession closed = _vi;
  ASSERT_EQ(qxdmmPAL_close(_vi), VI_SUCCESS);
  _vi = 0;
  EXPECT_EQ(qxdmmPAL_RevertAttributes(closed), kInvalidSession);
  EXPECT_EQ(qxdmmPAL_RevertAttributes(0), kInvalidSession);
  EXPECT_EQ(aux->calls[qxtest::kAuxRestore].load(), 0u);
}

}  // namespace
}  // namespace fronttest
