// EEPROM access through counted reservation brackets, and the mode word.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "engineFixture.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/positions.h"
#include "qxmrl/testing.h"

namespace geltest {
namespace {

using qxmrl_test::tEventKind;
// The supervisor name under which the runtime records the storage primitive. It serves both to
// filter the events and to script a failing reply, so it has to match the recorded text exactly.
constexpr const char* kStorage = "nQXSLD110::tNonVolatileStoragePrimitiveSupervisor";

class EngineEEPROM : public EngineTest {
 protected:
  // The storage operations the device saw since the last clearEvents.
  std::vector<uint32_t> storageOperations() const {
    // Returns the operation codes in the order they ran, so a test can check that a write came
    // before the reload as well as that both happened.
    std::vector<uint32_t> ops;
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      if (e.kind == tEventKind::primitiveControl && e.supervisor == kStorage) ops.push_back(e.code);
    }
    return ops;
  }
  // Needs an open reservation: without one calculateEEPROMAddr refuses and returns 0, which would
  // pass for an address. The area and the field come from the layout of the session's product, so
  // the test holds no fixed address.
  uint16_t modeWordAddress(tStatus2& status) {
    const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(session->product()));
    return static_cast<uint16_t>(engine->calculateEEPROMAddr(
        caps->eepromLayout[nQXDMMCAPS000::layoutPosition::kSelfCalArea],
        caps->eepromLayout[nQXDMMCAPS000::layoutPosition::kCalModeWordField], 0, 0, 0, status));
  }
};

TEST_F(EngineEEPROM, CreationLeavesNoControllerAndNoStoragePrimitiveBehind) {
  create(qxtest::kPXIV31A, false);
  // Creating the device uses the storage primitive itself, so a count of 0 here means that each
  // bracket opened on the way was closed again.
  EXPECT_EQ(inspect().reserveCount(), 0);
  EXPECT_EQ(inspect().controller(), nullptr);
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 1) << "only the engine's own runtime";
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 0);
}

TEST_F(EngineEEPROM, NestedBracketsShareOneControllerAndTheLastReleaseEndsIt) {
  create(qxtest::kPXIV31A, false);
  tStatus2 status;
  // The count goes 1, 2, 1, 0 over the next calls. The controller appears with the first
  // reservation, keeps its address through the nested pair and disappears only when the count is
  // back at 0.
  engine->reserveEEPROM(status);
  const nQXSLD110::tEEPROMController* first = inspect().controller();
  ASSERT_NE(first, nullptr);
  engine->reserveEEPROM(status);
  EXPECT_EQ(inspect().controller(), first);
  engine->releaseEEPROM(status);
  EXPECT_EQ(inspect().controller(), first);
  engine->releaseEEPROM(status);
  EXPECT_EQ(inspect().controller(), nullptr);
  EXPECT_EQ(status.code, 0);
  // A release without a reservation never goes below 0.
  engine->releaseEEPROM(status);
  EXPECT_EQ(inspect().reserveCount(), 0);
  // Had the extra release taken the count to -1, this reservation would bring it to 0 and not to
  // the 1 expected next.
  engine->reserveEEPROM(status);
  EXPECT_EQ(inspect().reserveCount(), 1);
  engine->releaseEEPROM(status);
}

TEST_F(EngineEEPROM, AFailedReservationStillCountsAndItsReleaseBalancesIt) {
  create(qxtest::kPXIV31A, false);
  // With this product number no controller can be made, yet the reservation counts. A caller can
  // thus release once per reserve without asking whether the reserve worked.
  session->set(QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, ViInt32{0x1234});
  tStatus2 status;
  engine->reserveEEPROM(status);
  EXPECT_NE(status.code, 0);
  EXPECT_EQ(inspect().reserveCount(), 1);
  EXPECT_EQ(inspect().controller(), nullptr);
  // A separate status, because the first one still holds the error of the failed reservation.
  tStatus2 release;
  engine->releaseEEPROM(release);
  EXPECT_EQ(inspect().reserveCount(), 0);
  // An initialization that fails gives the controller back at once.
  session->set(QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, static_cast<ViInt32>(qxtest::kPXIV31A));
  qxmrl_test::failCall(qxmrl_test::tCall::reserve, -71);
  tStatus2 failing;
  engine->reserveEEPROM(failing);
  EXPECT_EQ(failing.code, -71);
  // Checked before the release: the failed controller is already gone and its runtime with it,
  // although the reservation is still counted.
  EXPECT_EQ(inspect().controller(), nullptr);
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 1);
  engine->releaseEEPROM(release);
}

// A failed step inside the bracket must not keep the controller alive: the
// last release destroys it whatever the caller's status holds.
TEST_F(EngineEEPROM, AControllerNeverOutlivesItsBracket) {
  // Opens without creating the device, so the failing reply is in place before createDevice first
  // talks to the storage primitive.
  open(qxtest::kPXIV31A, false);
  qxmrl_test::scriptPrimitive(session->device(), kStorage, 261, qxmrl_test::failureReply(-61));
  tStatus2 status;
  engine->createDevice(status);
  EXPECT_EQ(status.code, -61);
  EXPECT_EQ(inspect().reserveCount(), 0);
  EXPECT_EQ(inspect().controller(), nullptr);
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 1);
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 0) << "the storage primitive was given back";
  // The same with the release's own status holding an error.
  tStatus2 fine;
  engine->reserveEEPROM(fine);
  ASSERT_NE(inspect().controller(), nullptr);
  // The release must do its work even though it is handed an error, and must leave that error as
  // it was: -3 goes in and -3 comes out.
  tStatus2 failed = errorStatus(-3);
  engine->releaseEEPROM(failed);
  EXPECT_EQ(failed.code, -3);
  EXPECT_EQ(inspect().controller(), nullptr);
}

TEST_F(EngineEEPROM, WithoutAReservationEveryAccessIsRefused) {
  create(qxtest::kPXIV31A, false);
  // The 5s are markers: a refused read must not write to its output, so u32 and u8 are compared
  // with 5 at the end.
  uint32_t u32 = 5;
  float f32 = 5;
  uint8_t u8 = 5;
  int32_t i32 = 5;
  uint8_t map[4] = {};
  const std::vector<std::function<void(tStatus2&)>> accesses = {
      [&](tStatus2& s) { engine->getEEPROMU32(0, &u32, s); },
      [&](tStatus2& s) { engine->getEEPROMI32(0, 1, &i32, s); },
      [&](tStatus2& s) { engine->getEEPROMF32(0, &f32, s); },
      [&](tStatus2& s) { engine->getEEPROMU8(0, 1, &u8, s); },
      [&](tStatus2& s) { engine->setEEPROMU32(0, 1, s); },
      [&](tStatus2& s) { engine->setEEPROMF32(0, 1, &f32, s); },
      [&](tStatus2& s) { engine->writeEEPROMI32(0, -1, s); },
      [&](tStatus2& s) { engine->writeEEPROMU8(0, 1, &u8, s); },
      [&](tStatus2& s) { engine->getEEPROMMap(1, 4, map, s); },
      [&](tStatus2& s) { engine->writeEEPROMMap(1, 4, map, s); },
      [&](tStatus2& s) { engine->reloadEEPROM(s); },
      [&](tStatus2& s) { engine->flushEEPROM(s); },
      [&](tStatus2& s) { engine->reloadSharcCalCoeffs(s); },
      [&](tStatus2& s) { engine->setEEPROMMajorVersion(107, s); },
      [&](tStatus2& s) { EXPECT_EQ(engine->calculateEEPROMAddr(1, 20, 0, 0, 0, s), 0u); },
  };
  // Each access runs twice. With a fresh status it reports the missing reservation; with a status
  // that already holds -2 it keeps that code, so the first error is the one a caller sees.
  for (size_t i = 0; i < accesses.size(); ++i) {
    tStatus2 status;
    accesses[i](status);
    EXPECT_EQ(status.code, nQXDMM220::kEEPROMNotReserved) << i;
    tStatus2 failed = errorStatus(-2);
    accesses[i](failed);
    EXPECT_EQ(failed.code, -2) << i;
  }
  EXPECT_EQ(u32, 5u);
  EXPECT_EQ(u8, 5u);
}

TEST_F(EngineEEPROM, SignedFormsCarryTheUnsignedBits) {
  create(qxtest::kPXIV31A, false);
  tStatus2 status;
  engine->reserveEEPROM(status);
  // The same 32 bits read as signed: 0xFFFFFFFF is -1, and in the array form below -2 is stored as
  // 0xFFFFFFFE. Address 104 lies just behind the 4 bytes written at 100.
  engine->writeEEPROMU32(100, 0xFFFFFFFF, status);
  int32_t i32 = 0;
  engine->getEEPROMI32(100, &i32, status);
  EXPECT_EQ(i32, -1);
  const int32_t values[] = {-2, 7};
  engine->writeEEPROMI32(104, 2, values, status);
  uint32_t raw[2] = {};
  engine->getEEPROMU32(104, 2, raw, status);
  EXPECT_EQ(raw[0], 0xFFFFFFFEu);
  EXPECT_EQ(raw[1], 7u);
  // The V31x stores 32-bit items big-endian.
  EXPECT_EQ(qxmrl_test::readEEPROM(session->device(), 104, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}));
  engine->releaseEEPROM(status);
  EXPECT_EQ(status.code, 0);
}

TEST_F(EngineEEPROM, TheModeWordIsWrittenAndReloadedOnlyWhenItChanges) {
  create(qxtest::kPXIV31A, false);
  struct tCase {
    uint32_t value;
    std::vector<uint32_t> operations;
  };
  // The controller first reads the layout version; then the word is read,
  // and only on a change written and the coefficients reloaded.
  const tCase cases[] = {
      {0, {258, 258}}, {1, {258, 258, 257, 262}}, {1, {258, 258}}, {0, {258, 258, 257, 262}}};
  for (const tCase& c : cases) {
    qxmrl_test::clearEvents();
    tStatus2 status;
    engine->setEEPROMModeWord(c.value, status);
    EXPECT_EQ(status.code, 0);
    // Compared before the word is read back, since that read goes to the storage as well and would
    // add its own operations to the list.
    EXPECT_EQ(storageOperations(), c.operations) << c.value;
    EXPECT_EQ(engine->getEEPROMModeWord(status), c.value);
    // Neither call was made inside a reservation of the test. Each opens its own bracket and has
    // closed it by now.
    EXPECT_EQ(inspect().controller(), nullptr);
  }
  tStatus2 failed = errorStatus();
  // With an error already in the status the word is not read and the result is 0, so a 0 means
  // something only together with a good status.
  EXPECT_EQ(engine->getEEPROMModeWord(failed), 0u);
  tStatus2 status;
  engine->reserveEEPROM(status);
  uint32_t word = 0;
  // Reads the word at its computed address, past the mode-word methods, and finds the 0 that the
  // last case wrote.
  engine->getEEPROMU32(modeWordAddress(status), &word, status);
  EXPECT_EQ(word, 0u);
  engine->releaseEEPROM(status);
}

}  // namespace
}  // namespace geltest
