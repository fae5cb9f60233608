// Named regi resources: access masks, byte ranges on the simulated EEPROM
// image, the value commands and the 32-bit length limit.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "codes.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"
#include "qxsldTestSupport.h"
#include "qxsld/tRegiNamedResource.h"

namespace {

using nQXMDBG100::tStatus2;
using nQXSLD110::tByteVector;
using nQXSLD110::tConstByteVector;
using nQXSLD110::tRegiNamedResource;
using qxmrl_test::tRegiCommand;

const nQXORB100::tGUID kResourceDevice = qxsldtest::guidOf(0x20);

class NamedResource : public ::testing::Test {
 protected:
  void SetUp() override { qxsldtest::resetFramework(); }
  void TearDown() override {
    qxpalu_test::disarm();
    qxsldtest::resetFramework();
  }

  // The last command is the interesting one, because constructing a resource already sends a
  // version query. An empty log is reported, and a default command is returned since back() on an
  // empty vector is undefined.
  static tRegiCommand lastCommand() {
    const std::vector<tRegiCommand> commands = qxmrl_test::regiCommands();
    EXPECT_FALSE(commands.empty());
    return commands.empty() ? tRegiCommand() : commands.back();
  }
};

TEST_F(NamedResource, EachByteRangeOperationSendsItsMask) {
  // The buffers are static so that the lambdas below can use them without capturing anything.
  static uint8_t buffer[4];
  static const uint8_t bytes[4] = {};
  using tCall = std::function<void(tRegiNamedResource&, tStatus2&)>;
  // The last two members are the expected modes for marshal versions 4 and 3. The same call can
  // differ between them: writeAll sends 7 to version 4 but 3 to version 3.
  struct tCase {
    const char* operation;
    tCall call;
    uint32_t code;
    uint32_t onFour;
    uint32_t onThree;
  };
  const tCase cases[] = {
      {"readAll",
       [](tRegiNamedResource& r, tStatus2& s) {
         r.readAll(0, 4, tByteVector{buffer, 4}, s);
       },
       0x122BD209, 7, 1},
      {"readCalibration",
       [](tRegiNamedResource& r, tStatus2& s) {
         r.readCalibration(0, 4, tByteVector{buffer, 4}, s);
       },
       0x122BD209, 5, 0},
      {"writeAll",
       [](tRegiNamedResource& r, tStatus2& s) {
         r.writeAll(0, tConstByteVector{bytes, 4}, s);
       },
       0x122BD208, 7, 3},
      {"writeWithFlag 1",
       [](tRegiNamedResource& r, tStatus2& s) {
         r.writeWithFlag(0, tConstByteVector{bytes, 4}, 1, s);
       },
       0x122BD208, 4, 2},
      {"writeWithFlag 2",
       [](tRegiNamedResource& r, tStatus2& s) {
         r.writeWithFlag(0, tConstByteVector{bytes, 4}, 2, s);
       },
       0x122BD208, 0, 0},
      {"writeWithFlag 0",
       [](tRegiNamedResource& r, tStatus2& s) {
         r.writeWithFlag(0, tConstByteVector{bytes, 4}, 0, s);
       },
       0x122BD208, 0, 0},
  };
  for (uint32_t version : {4u, 3u}) {
    for (const tCase& c : cases) {
      qxmrl_test::reset();
      // The version is set after the reset, which would discard it, and before the resource is
      // constructed, since the constructor queries it.
      qxmrl_test::setRegiMarshalVersion(kResourceDevice, version);
      tStatus2 status;
      tRegiNamedResource resource(kResourceDevice, "CalEEPROM", status);
      c.call(resource, status);
      ASSERT_EQ(status.code, 0) << c.operation;
      const tRegiCommand sent = lastCommand();
      EXPECT_EQ(sent.code, c.code) << c.operation;
      EXPECT_EQ(sent.mode, version == 4 ? c.onFour : c.onThree) << c.operation << " on version " << version;
    }
  }
}

TEST_F(NamedResource, ReadsAndWritesTheResourceAtTheOffsetAsManyBytesAsTheVectorHolds) {
  // Byte 0x4000 holds 10, so a read of three bytes from 0x4001 must give 11, 12 and 13.
  ASSERT_TRUE(qxmrl_test::seedEEPROM(kResourceDevice, 0x4000, {10, 11, 12, 13, 14}));
  tStatus2 status;
  tRegiNamedResource resource(kResourceDevice, "CalEEPROM", status);
  uint8_t buffer[3] = {};
  // The count is not consulted: the vector's length is what is read.
  resource.readCalibration(0x4001, 99, tByteVector{buffer, 3}, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), (std::vector<uint8_t>{11, 12, 13}));
  EXPECT_EQ(lastCommand().values, (std::vector<uint64_t>{0x4001, 3}));

  const uint8_t bytes[2] = {0xA0, 0xA1};
  // Two bytes written at 0x4003 replace 13 and 14; the three bytes before them must survive.
  resource.writeAll(0x4003, tConstByteVector{bytes, 2}, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(qxmrl_test::readEEPROM(kResourceDevice, 0x4000, 5), (std::vector<uint8_t>{10, 11, 12, 0xA0, 0xA1}));
  EXPECT_EQ(lastCommand().name, "CalEEPROM");

  // An empty vector is still sent, as a command of length 0, and its null pointer is no error.
  resource.writeAll(0x4003, tConstByteVector{nullptr, 0}, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(lastCommand().values, (std::vector<uint64_t>{0x4003, 0}));
}

// Both lengths, 2 to the power of 32 and of 33, have 32 low bits of zero and need a 64-bit size_t.
// The error does not suppress the command: it goes out with length 0, so the single guard byte
// behind the huge claimed length is neither overwritten nor sent.
TEST_F(NamedResource, AVectorLongerThan32BitsCountIsSentAsEmptyAndReported) {
  tStatus2 status;
  tRegiNamedResource resource(kResourceDevice, "CalEEPROM", status);
  uint8_t guard[1] = {0xEE};
  // Only the length is looked at: nothing is read into a range of length 0.
  resource.readAll(0, 1, tByteVector{guard, size_t{1} << 32}, status);
  EXPECT_EQ(status.code, nQXSLD110::kRegiLengthTooLarge);
  EXPECT_STREQ(status.getFile(), "includes/qxRegiTools/utils");
  // The reported file and line are fixed values that belong to the expected result, so the library
  // must keep them even when its own sources move.
  EXPECT_EQ(status.getLine(), 33);
  EXPECT_EQ(lastCommand().values, (std::vector<uint64_t>{0, 0}));
  EXPECT_EQ(guard[0], 0xEE);

  // A new status is needed because the error in the first would keep the write from being sent.
  tStatus2 writing;
  tRegiNamedResource again(kResourceDevice, "CalEEPROM", writing);
  again.writeWithFlag(0, tConstByteVector{guard, size_t{1} << 33}, 1, writing);
  EXPECT_EQ(writing.code, nQXSLD110::kRegiLengthTooLarge);
  EXPECT_TRUE(lastCommand().bytes.empty());
}

TEST_F(NamedResource, ValueCommandsCarryTheNameAndErrorStatusesSendNothing) {
  // The reply is scripted before the query that consumes it; its four-byte payload is what
  // queryValue must return as 42.
  qxmrl_test::scriptRegi(kResourceDevice, 0x122BD20E, qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u32(42).bytes()});
  tStatus2 status;
  tRegiNamedResource resource(kResourceDevice, "Counter", status);
  resource.setValue(7, status);
  EXPECT_EQ(lastCommand().code, 0x122BD205u);
  EXPECT_EQ(lastCommand().values, std::vector<uint64_t>{7});
  resource.setValues(1, 2, 3, status);
  EXPECT_EQ(lastCommand().code, 0x122BD212u);
  EXPECT_EQ(lastCommand().values, (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(resource.queryValue(status), 42u);
  EXPECT_EQ(lastCommand().name, "Counter");
  EXPECT_EQ(status.code, 0);

  // With -3 already in the status, the set, the read and the query must leave this count
  // unchanged. queryValue still has to return something and gives 0, so callers must look at the
  // status to tell that from a real 0.
  const size_t sent = qxmrl_test::regiCommands().size();
  tStatus2 failed;
  failed.code = -3;
  uint8_t buffer[2];
  resource.setValue(1, failed);
  resource.readAll(0, 2, tByteVector{buffer, 2}, failed);
  EXPECT_EQ(resource.queryValue(failed), 0u);
  EXPECT_EQ(qxmrl_test::regiCommands().size(), sent);
}

TEST_F(NamedResource, AnIncompatibleDriverFailsConstruction) {
  qxmrl_test::setRegiMarshalVersion(kResourceDevice, 2);
  tStatus2 status;
  tRegiNamedResource resource(kResourceDevice, "CalEEPROM", status);
  EXPECT_EQ(status.code, nQXSLD110::kDriverIncompatible);
  uint8_t buffer[2];
  resource.readAll(0, 2, tByteVector{buffer, 2}, status);
  // The log holds just the version query made by the constructor. The read after it finds the
  // constructor's error in the status and sends nothing, so a resource that failed to construct
  // can still be called with that status.
  EXPECT_EQ(qxmrl_test::regiCodes(kResourceDevice), std::vector<uint32_t>{0x122BD204});
}

}  // namespace
