// The simulated kernel drivers' regi service.
#include <gtest/gtest.h>

#include "mrlTestSupport.h"
#include "qxmrl/codes.h"
#include "qxmrl/tDriverBroker.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"

namespace {

using mrltest::guidOf;
using nQXMDBG100::tStatus2;
using nQXMRL100::tFixedSizeControlParameterBlock;
using nQXMRL100::tGrowableControlParameterBlock;
using nQXMRL120::tDriverBroker;

// Scripts, device images and recorded commands are held outside the fixture, so they are reset on
// both sides of a test: what one test seeds or scripts must not answer the next.
class RegiService : public ::testing::Test {
 protected:
  void SetUp() override { qxmrl_test::reset(); }
  void TearDown() override { qxmrl_test::reset(); }
};

TEST_F(RegiService, AnswersTheMarshalVersionPerDeviceAndScriptedFailures) {
  qxmrl_test::setRegiMarshalVersion(guidOf(2), 3);
  // The version set for guidOf(2) applies to that device alone; guidOf(1) still gives the built-in
  // answer, 4.
  for (auto [device, expected] : {std::pair{guidOf(1), 4u}, std::pair{guidOf(2), 3u}}) {
    tStatus2 status;
    tFixedSizeControlParameterBlock out(4, status);
    tDriverBroker::controlDriver(device, 0x122BD204, nullptr, &out, status);
    EXPECT_EQ(out.readU32(status), expected);
    EXPECT_EQ(status.code, 0);
  }
  qxmrl_test::scriptRegi(guidOf(1), 0x122BD204, qxmrl_test::failureReply(-250123));
  tStatus2 status;
  tFixedSizeControlParameterBlock out(4, status);
  tDriverBroker::controlDriver(guidOf(1), 0x122BD204, nullptr, &out, status);
  EXPECT_EQ(status.code, -250123);
}

TEST_F(RegiService, ServesCalEEPROMFromTheDevicesImageWithBoundsAndRecordsTheDecodedInput) {
  ASSERT_TRUE(qxmrl_test::seedEEPROM(guidOf(1), 0x4000, {1, 2, 3}));
  tStatus2 status;
  tGrowableControlParameterBlock write(0, status);
  // The write input is read by position: resource name, U32 offset, U32 length, the data bytes,
  // then a U32 mode. The length must agree with the bytes that follow, since it tells where the
  // mode begins.
  write.writeText("CalEEPROM", status);
  write.writeU32(0x4001, status);
  write.writeU32(2, status);
  write.writeU8(0xAA, status);
  write.writeU8(0xBB, status);
  write.writeU32(3, status);
  tDriverBroker::controlDriver(guidOf(1), 0x122BD208, &write, nullptr, status);
  ASSERT_EQ(status.code, 0);
  // The seed is 1, 2, 3 at 0x4000; two bytes written at 0x4001 replace the 2 and the 3. The fourth
  // byte was not seeded and reads as 0.
  EXPECT_EQ(qxmrl_test::readEEPROM(guidOf(1), 0x4000, 4), (std::vector<uint8_t>{1, 0xAA, 0xBB, 0}));

  tGrowableControlParameterBlock read(0, status);
  read.writeText("CalEEPROM", status);
  read.writeU32(0x4000, status);
  // A read carries no data bytes, so the mode word comes straight after the length.
  read.writeU32(3, status);
  read.writeU32(1, status);
  tFixedSizeControlParameterBlock out(3, status);
  tDriverBroker::controlDriver(guidOf(1), 0x122BD209, &read, &out, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(std::vector<uint8_t>(out.getData(), out.getData() + 3), (std::vector<uint8_t>{1, 0xAA, 0xBB}));

  std::vector<qxmrl_test::tRegiCommand> commands = qxmrl_test::regiCommands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].name, "CalEEPROM");
  // The recorder splits the input: offset and length become values, the data goes to bytes and the
  // trailing word becomes the mode. hasOutput is false because the write passed a null output
  // block.
  EXPECT_EQ(commands[0].values, (std::vector<uint64_t>{0x4001, 2}));
  EXPECT_EQ(commands[0].bytes, (std::vector<uint8_t>{0xAA, 0xBB}));
  EXPECT_TRUE(commands[0].hasMode);
  EXPECT_EQ(commands[0].mode, 3u);
  EXPECT_FALSE(commands[0].hasOutput);
  EXPECT_EQ(commands[1].mode, 1u);
  EXPECT_EQ(commands[1].outputSize, 3u);

  struct tCase {
    const char* name;
    uint32_t offset;
    uint32_t length;
    int32_t expected;
  };
  // 65535 + 2 ends one past a 65536-byte image. 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a bound
  // tested on the wrapped sum would let it through.
  for (const tCase& c : {tCase{"CalEEPROM", 65535, 2, nQXMRL100::kEEPROMOutOfRange},
                         tCase{"CalEEPROM", 0xFFFFFFFF, 2, nQXMRL100::kEEPROMOutOfRange},
                         tCase{"Other", 0, 2, nQXMRL100::kRegiUnknownResource}}) {
    tStatus2 s;
    tGrowableControlParameterBlock in(0, s);
    in.writeText(c.name, s);
    in.writeU32(c.offset, s);
    in.writeU32(c.length, s);
    in.writeU32(0, s);
    tFixedSizeControlParameterBlock o(2, s);
    tDriverBroker::controlDriver(guidOf(1), 0x122BD209, &in, &o, s);
    EXPECT_EQ(s.code, c.expected) << c.name << " " << c.offset;
  }
}

TEST_F(RegiService, RefusesUnknownCodesAndMalformedInputsAndIgnoresErrorStatuses) {
  tStatus2 status;
  tGrowableControlParameterBlock shortInput(0, status);
  shortInput.writeText("name", status);
  struct tCase {
    uint32_t code;
    nQXMRL100::iControlParameterBlock* input;
    int32_t expected;
  };
  // The input with only a name is too short for 0x122BD205 and 0x122BD20A but enough for
  // 0x122BD20E: the refusal depends on the layout each code expects.
  for (const tCase& c :
       {tCase{0x122BD216, nullptr, nQXMRL100::kRegiUnknownCommand},
        tCase{0x122BD205, nullptr, nQXMRL100::kRegiMalformedInput},
        tCase{0x122BD205, &shortInput, nQXMRL100::kRegiMalformedInput},
        tCase{0x122BD20A, &shortInput, nQXMRL100::kRegiMalformedInput}, tCase{0x122BD20E, &shortInput, 0}}) {
    tStatus2 s;
    tDriverBroker::controlDriver(guidOf(1), c.code, c.input, nullptr, s);
    EXPECT_EQ(s.code, c.expected) << std::hex << c.code;
  }
  // Counted first because the calls above may have been recorded too; the call on a failed status
  // must add nothing.
  const size_t recorded = qxmrl_test::regiCommands().size();
  tStatus2 failed;
  failed.code = -1;
  tDriverBroker::controlDriver(guidOf(1), 0x122BD20A, nullptr, nullptr, failed);
  EXPECT_EQ(qxmrl_test::regiCommands().size(), recorded);
}

TEST_F(RegiService, ScriptedRepliesFillTheOutputBlockAndOverflowFails) {
  // Replies scripted for the same device and code queue up: the first call takes the first text,
  // the second call the other.
  qxmrl_test::scriptRegi(guidOf(1), 0x122BD20C, qxmrl_test::regiTextReply("driver text"));
  qxmrl_test::scriptRegi(guidOf(1), 0x122BD20C, qxmrl_test::regiTextReply("too long for four"));
  tStatus2 status;
  tFixedSizeControlParameterBlock out(32, status);
  tDriverBroker::controlDriver(guidOf(1), 0x122BD20C, nullptr, &out, status);
  nQXORB100::tString text;
  out.readText(text, status);
  EXPECT_STREQ(text.data(), "driver text");
  // Four bytes cannot hold the second text, so the call reports the overflow in its status.
  tFixedSizeControlParameterBlock small(4, status);
  tDriverBroker::controlDriver(guidOf(1), 0x122BD20C, nullptr, &small, status);
  EXPECT_EQ(status.code, nQXMRL100::kBlockOverflow);
}

}  // namespace
