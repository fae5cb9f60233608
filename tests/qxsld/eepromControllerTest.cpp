// EEPROM controller on the framework's simulated device: byte order, the
// version read, the storage operations, the factory and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qxsld/tV22AEEPROMController.h"
#include "qxsld/tV31AEEPROMController.h"
#include "allocationSweep.h"
#include "eepromFixture.h"
#include "qxorb/testing.h"

namespace {

using namespace nQXSLD110;
using nQXMDBG100::tStatus2;
using qxsldtest::castTo;
using qxsldtest::EEPROMFixture;
using qxsldtest::guidOf;
using namespace qxsldtest;

// Has to be the device that the fixture initializes its controllers on, since the tests seed and
// read the image under this GUID.
const nQXORB100::tGUID kEepromDevice = guidOf(0x10);

// Reads the stored image of the device, not the working copy that the set methods change.
std::vector<uint8_t> image(uint32_t address, uint32_t length) {
  return qxmrl_test::readEEPROM(kEepromDevice, address, length);
}

using Controller = EEPROMFixture;

// Each product writes the same value, and the stored bytes show its order. Reading the value back
// alone would not do, because a wrong order used both ways cancels itself out.
TEST_F(Controller, V31xStoresWordsBigEndianAndV22ALittleEndian) {
  struct tCase {
    uint32_t product;
    std::vector<uint8_t> stored;
  };
  const tCase cases[] = {{kPXIV31A, {0x11, 0x22, 0x33, 0x44}}, {kPXIV22A, {0x44, 0x33, 0x22, 0x11}}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.product);
    tEEPROMController* eeprom = make(c.product, 0);
    tStatus2 status;
    eeprom->writeU32(100, 0x11223344, status);
    EXPECT_EQ(image(100, 4), c.stored);
    uint32_t back = 0;
    eeprom->getU32(100, &back, status);
    EXPECT_EQ(back, 0x11223344u);
    // The arrays use the same order, word by word.
    const uint32_t words[] = {0x11223344, 0x55667788};
    eeprom->writeU32(200, 2, words, status);
    EXPECT_EQ(image(200, 4), c.stored);
    uint32_t read[2] = {};
    eeprom->getU32(200, 2, read, status);
    EXPECT_EQ(read[1], 0x55667788u);
    EXPECT_EQ(status.code, 0);
  }
}

TEST_F(Controller, TheWriteBlockCarriesAddressLengthAndTheDeviceBytes) {
  tEEPROMController* eeprom = make(kPXIV31A, 0);
  tStatus2 status;
  qxmrl_test::clearEvents();
  eeprom->writeF32(0x1234, 107.0f, status);
  EXPECT_EQ(image(0x1234, 4), (std::vector<uint8_t>{0x42, 0xD6, 0x00, 0x00}));
  std::vector<uint8_t> input;
  // Keeps the input of the last primitive control, which is the write just made.
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::primitiveControl) input = e.input;
  }
  // The header is little-endian even though this product stores its data big-endian: address
  // 0x1234 as 34 12, then length 4 as 04 00 00 00. The last four bytes are 107.0f, 0x42D60000,
  // most significant byte first.
  EXPECT_EQ(input, (std::vector<uint8_t>{0x34, 0x12, 4, 0, 0, 0, 0x42, 0xD6, 0x00, 0x00}));
}

TEST_F(Controller, ConvertByteOrderReversesWholeWordsOnly) {
  tEEPROMController* eeprom = make(kPXIV31A);
  const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
  uint8_t destination[6];
  // The fill pattern makes untouched bytes visible. Of six bytes the first four form a word and
  // are reversed, and the remaining two are not written at all.
  std::memset(destination, 0xEE, sizeof destination);
  eeprom->convertByteOrder(6, source, destination);
  EXPECT_EQ(std::vector<uint8_t>(destination, destination + 6), (std::vector<uint8_t>{4, 3, 2, 1, 0xEE, 0xEE}));
  make(kPXIV22A);
  // Goes through the controller of the fixture, because eeprom was obtained for the product made
  // before. For this product the bytes are copied in order, including the two past the last whole
  // word.
  controller->convertByteOrder(6, source, destination);
  EXPECT_EQ(std::vector<uint8_t>(destination, destination + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Controller, TheLayoutVersionIsReadAndSimulationUsesTheRecordsDefault) {
  // Seeded before the controller is made, because the version is read during initialization. The
  // bytes are 107.0f in big-endian order.
  ASSERT_TRUE(qxmrl_test::seedEEPROM(kEepromDevice, 28596, {0x42, 0xD6, 0x00, 0x00}));
  EXPECT_EQ(make(kPXIV31A, 0)->getMajorVersion(), 107);

  struct tCase {
    uint32_t product;
    int32_t version;
  };
  const tCase simulated[] = {{kPXIV31A, 107}, {kPXIV31B, 107}, {kPXIV31C, 108}, {kPXIV22A, 104}, {kUSBV22A, 104}};
  for (const tCase& c : simulated) {
    SCOPED_TRACE(c.product);
    qxmrl_test::clearEvents();
    EXPECT_EQ(make(c.product, 1)->getMajorVersion(), c.version);
    // A simulated device still gets the read, and then the default of the record takes the place
    // of what was read.
    EXPECT_EQ(operations(), std::vector<uint32_t>{kEEPROMOpRead});
  }
}

TEST_F(Controller, AVersionThatIsNoInt32ReadsAsZero) {
  // The version is stored as a float, so it has to be checked before conversion to an integer.
  // 2^31 is one more than the largest int32, and the last pattern is -(2^31 + 256), the next float
  // below the smallest one.
  const std::vector<uint8_t> garbage[] = {{0x7F, 0xC0, 0x00, 0x00},   // NaN
                                          {0x7F, 0x80, 0x00, 0x00},   // infinity
                                          {0x4F, 0x00, 0x00, 0x00},   // 2^31
                                          {0xCF, 0x00, 0x00, 0x01}};  // below -2^31
  for (const auto& bytes : garbage) {
    qxmrl_test::seedEEPROM(kEepromDevice, 28596, bytes);
    EXPECT_EQ(make(kPXIV31A, 0)->getMajorVersion(), 0);
  }
  // A failed read stores 0 too; a simulated device still gets its default.
  qxmrl_test::seedEEPROM(kEepromDevice, 28596, {0x42, 0xD6, 0x00, 0x00});
  // Both passes report the error of the read, so the default given to a simulated device does not
  // hide the failure.
  for (int32_t simulated : {0, 1}) {
    resetFramework();
    qxmrl_test::scriptPrimitive(kEepromDevice, "nQXSLD110::tNonVolatileStoragePrimitiveSupervisor", kEEPROMOpRead,
                                qxmrl_test::failureReply(-223908));
    tStatus2 status;
    make(kPXIV31A, simulated, status);
    EXPECT_EQ(status.code, -223908);
    EXPECT_EQ(controller->getMajorVersion(), simulated != 0 ? 107 : 0);
  }
}

TEST_F(Controller, WriteSetGetFlushAndReloadReachCopyAndImageAsTheyShould) {
  tEEPROMController* eeprom = make(kPXIV31A);
  const uint32_t id = eeprom->getRuntimePrimitiveID();
  tStatus2 status;
  eeprom->writeU8(10, 0xAA, status);
  // A write reaches the image at once, with no flush in between.
  EXPECT_EQ(image(10, 1), std::vector<uint8_t>{0xAA});
  eeprom->setU8(11, 0xBB, status);
  // A set changes the working copy alone. The image still holds 0 here, while the working copy and
  // getU8 already give 0xBB, and the flush below brings the two together.
  EXPECT_EQ(image(11, 1), std::vector<uint8_t>{0x00});
  EXPECT_EQ(qxmrl_test::readWorkingCopy(id, 11, 1), std::vector<uint8_t>{0xBB});
  uint8_t got = 0;
  eeprom->getU8(11, &got, status);
  EXPECT_EQ(got, 0xBB);
  eeprom->flush(status);
  EXPECT_EQ(image(11, 1), std::vector<uint8_t>{0xBB});
  eeprom->setU32(12, 0x01020304, status);
  // Reload drops what was set but not flushed, so the word at 12 goes back to the 0 of the image.
  eeprom->reload(status);
  // Starts at 7, so a read that stores nothing cannot pass for the expected 0.
  uint32_t word = 7;
  eeprom->getU32(12, &word, status);
  EXPECT_EQ(word, 0u);
  qxmrl_test::clearEvents();
  eeprom->reloadSharcCalCoeffs(status);
  EXPECT_EQ(operations(), std::vector<uint32_t>{kEEPROMOpReloadSharcCalCoeffs});
  EXPECT_EQ(status.code, 0);
}

// Area 0 starts at 16384 for PXIV31A and at 0 for PXIV22A, and area 1 at 24576 and 2048. A map is
// stored as plain bytes: 1, 2, 3 appear in that order on both products, without the word swap.
TEST_F(Controller, MapsUseTheExternalCalibrationAreaOrTheSelfCalibrationArea) {
  struct tCase {
    uint32_t product;
    uint32_t area;
    uint32_t address;
  };
  const tCase cases[] = {{kPXIV31A, 0, 16384}, {kPXIV31A, 1, 24576}, {kPXIV22A, 0, 0}, {kPXIV22A, 1, 2048}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.address);
    tEEPROMController* eeprom = make(c.product);
    tStatus2 status;
    const uint8_t bytes[] = {1, 2, 3};
    eeprom->writeMap(c.area, 3, bytes, status);
    EXPECT_EQ(image(c.address, 3), (std::vector<uint8_t>{1, 2, 3}));
    uint8_t back[3] = {};
    eeprom->getMap(c.area, 3, back, status);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(status.code, 0);
  }
}

// An error on entry must stop every kind of access made here. Nothing is sent, the output keeps
// its 5, the address comes back as 0, and the status keeps its own -9.
TEST_F(Controller, AnErrorStatusSendsNothing) {
  tEEPROMController* eeprom = make(kPXIV31A);
  qxmrl_test::clearEvents();
  tStatus2 status;
  status.setCode(-9, "test", "test", 1);
  uint32_t value = 5;
  eeprom->getU32(0, &value, status);
  eeprom->writeU32(0, 1u, status);
  eeprom->setF32(0, 1.0f, status);
  eeprom->flush(status);
  const uint8_t bytes[] = {1};
  eeprom->writeMap(0, 1, bytes, status);
  EXPECT_EQ(eeprom->calculateAddress(1, 2, 0, 6, 2, status), 0);
  EXPECT_TRUE(qxmrl_test::events().empty());
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(status.code, -9);
}

TEST_F(Controller, AccessesPastTheEEPROMFailBeforeAnythingIsAllocatedOrSent) {
  tEEPROMController* eeprom = make(kPXIV31A);
  qxmrl_test::clearEvents();
  uint8_t byte = 0;
  // Smaller than some of the lengths asked for below, which is fine because each access has to be
  // refused before it touches a buffer.
  std::vector<uint32_t> words(2);
  // The EEPROM has 65536 bytes. The first three accesses would end at 65537, 65537 and 65540. In
  // the fourth, 0x40000001 x 4 is 0x100000004, which is 4 when cut to 32 bits, and in the last, 1
  // + 0xFFFFFFFF wraps to 0. The check must therefore compute in more than 32 bits or avoid the
  // sum.
  const std::function<void(tStatus2&)> accesses[] = {
      [&](tStatus2& s) { eeprom->getU8(65535, 2, &byte, s); },
      [&](tStatus2& s) { eeprom->writeU32(65533, 0x1u, s); },
      [&](tStatus2& s) { eeprom->getU32(65528, 3, words.data(), s); },
      // count x 4 past 32 bits must not wrap into a small length
      [&](tStatus2& s) { eeprom->writeU32(0, 0x40000001u, words.data(), s); },
      [&](tStatus2& s) { eeprom->setBytes(1, 0xFFFFFFFFu, &byte, s); },
  };
  for (const auto& access : accesses) {
    tStatus2 status;
    // The one allocation is the status's record of the refusal.
    const uint64_t allocations = qxpalu_test::counters().allocations;
    access(status);
    EXPECT_EQ(qxpalu_test::counters().allocations, allocations + 1);
    EXPECT_EQ(status.code, -50175);
    EXPECT_EQ(status.getLine(), 640);
  }
  EXPECT_TRUE(qxmrl_test::events().empty());
  tStatus2 status;
  // The last word that fits: 65532 + 4 is exactly 65536, so the limit itself is allowed.
  eeprom->getU32(65532, &words[0], status);
  EXPECT_EQ(status.code, 0);
}

TEST_F(Controller, AScratchBufferThatCannotBeHadSendsNothing) {
  tEEPROMController* eeprom = make(kPXIV31A);
  const uint32_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxmrl_test::clearEvents();
        tStatus2 status;
        // Armed around the write alone, so the failures hit the scratch buffer of the array write
        // and not the set-up of the test.
        fail.arm();
        eeprom->writeU32(0, 8, words, status);
        fail.disarm();
        // A code of 0 means that no allocation was refused this time, so the write did go out and
        // the check does not apply.
        if (status.code != 0) {
          EXPECT_TRUE(operations().empty());
        }
        return status.code;
      },
      {-52000, -50352});
}

TEST_F(Controller, RuntimeAndChangeListFailuresAreReportedAndTheDestructorCopes) {
  struct tCase {
    qxmrl_test::tCall call;
    int32_t line;
  };
  const tCase cases[] = {{qxmrl_test::tCall::createRuntime, 702}, {qxmrl_test::tCall::createChangeList, 708}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.line);
    // No code is given for the failure, and the controller reports -50352. In the next test the
    // scripted -242023 comes through unchanged.
    qxmrl_test::failCall(c.call, 0);
    tStatus2 status;
    make(kPXIV31A, 1, status);
    EXPECT_EQ(status.code, -50352);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_STREQ(status.getFile(), "source/EEPROMController/tEEPROMController");
    // The controller must be destroyable after an initialization that stopped halfway, and it must
    // free whatever had been created by then.
    release();
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
    EXPECT_EQ(qxmrl_test::liveObjects().changeLists, 0);
  }
}

TEST_F(Controller, AFailedSecondReserveStepIsUndoneAndDestructionReleasesWhatExists) {
  qxmrl_test::failCall(qxmrl_test::tCall::reserve, -242023);
  tStatus2 status;
  make(kPXIV31A, 1, status);
  EXPECT_EQ(status.code, -242023);
  // The failed step must leave the controller unreserved, and after its release no allocated ID
  // may remain.
  EXPECT_EQ(controller->isReserved(), 0);
  release();
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 0);

  make(kPXIV31A);
  EXPECT_EQ(controller->isReserved(), 1);
  // Cleared after a complete initialization, so that the list below holds the destruction alone.
  qxmrl_test::clearEvents();
  release();
  std::vector<qxmrl_test::tEventKind> kinds;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) kinds.push_back(e.kind);
  using K = qxmrl_test::tEventKind;
  // The order matters: the reservation is undone and the ID given back while the runtime still
  // exists, and only then are the runtime and the change list destroyed.
  EXPECT_EQ(kinds,
            (std::vector<K>{K::prepareUnreserve, K::unreserve, K::releaseID, K::runtimeDestroy, K::changeListDestroy}));
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 0);
}

TEST_F(Controller, InitializationSurvivesEveryRefusedAllocation) {
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        tEEPROMController* eeprom = tEEPROMControllerFactory::createController(kPXIV31A, status);
        // The controller is created before the point is armed, so the sweep covers the allocations
        // of initialize and not those of the factory.
        fail.arm();
        eeprom->initialize(kEepromDevice, nQXDMMCAPS000::findDMMCaps(kPXIV31A), 1, status);
        fail.disarm();
        const int32_t code = status.code;
        // A second status is needed, because destroyController does nothing on a failed one and
        // hands the controller back, which would leak it on each refused allocation.
        tStatus2 destroy;
        EXPECT_EQ(tEEPROMControllerFactory::destroyController(eeprom, destroy), nullptr);
        return code;
      },
      {-52000, -50352});
}

// ---- factory

TEST(EEPROMFactory, CreatesTheFamilyControllerOfTheProduct) {
  struct tCase {
    uint32_t product;
    nQXORB100::tClassID expected;
  };
  const tCase cases[] = {{0x2DD0, &tV31AEEPROMController::___classID},
                         {0x2DC0, &tV31AEEPROMController::___classID},
                         {0x7334, &tV22AEEPROMController::___classID},
                         {0x24A0, &tV22AEEPROMController::___classID}};
  for (const tCase& c : cases) {
    tStatus2 status;
    tEEPROMController* eeprom = tEEPROMControllerFactory::createController(c.product, status);
    ASSERT_NE(eeprom, nullptr);
    // The cast by class ID gives null for an object of the other family, so this shows which
    // controller the factory chose for the product number.
    EXPECT_NE(eeprom->___CPPKRLDynamicCast(c.expected), nullptr);
    EXPECT_EQ(tEEPROMControllerFactory::destroyController(eeprom, status), nullptr);
    EXPECT_EQ(status.code, 0);
  }
}

TEST(EEPROMFactory, RefusesUnknownProductsAndMissingRecords) {
  tStatus2 status;
  EXPECT_EQ(tEEPROMControllerFactory::createController(0x1234u, status), nullptr);
  EXPECT_EQ(status.code, -223911);
  EXPECT_EQ(status.getLine(), 54);
  EXPECT_STREQ(status.getFile(), "source/EEPROMController/tEEPROMControllerFactory");
  EXPECT_STREQ(status.getComponent(), "qxsldu");
  // A fresh status, because the first one already holds the same code and would hide a second call
  // that reported nothing.
  tStatus2 again;
  // The cast selects the overload that takes a record. It refuses with the same code as the lookup
  // by product number but from a line of its own, 69 instead of 54.
  EXPECT_EQ(tEEPROMControllerFactory::createController(static_cast<nQXDMMCAPS000::tDMMCaps*>(nullptr), again), nullptr);
  EXPECT_EQ(again.code, -223911);
  EXPECT_EQ(again.getLine(), 69);
}

TEST(EEPROMFactory, DestroyReturnsNullOnSuccessAndTheControllerOtherwise) {
  tStatus2 status;
  // Destroying null is a success, so a caller needs no test of its own.
  EXPECT_EQ(tEEPROMControllerFactory::destroyController(nullptr, status), nullptr);
  EXPECT_EQ(status.code, 0);
  tEEPROMController* eeprom = tEEPROMControllerFactory::createController(0x2DD0u, status);
  tStatus2 error;
  error.setCode(-4, "test", "test", 1);
  // On a failed status the controller is returned and stays alive, as the instance count of 1
  // confirms, so the caller still owns it. Assigning the result back to the pointer is therefore
  // right in both outcomes.
  EXPECT_EQ(tEEPROMControllerFactory::destroyController(eeprom, error), eeprom);
  EXPECT_EQ(error.code, -4);
  EXPECT_EQ(qxorb_test::liveInstanceCount("nQXSLD110::tV31AEEPROMController"), 1);
  EXPECT_EQ(tEEPROMControllerFactory::destroyController(eeprom, status), nullptr);
  EXPECT_EQ(qxorb_test::liveInstanceCount("nQXSLD110::tV31AEEPROMController"), 0);
}

}  // namespace
