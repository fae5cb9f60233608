// The calibration supervisor over the fake family: each operation of the
// protocol, the branches of the self-test, the self-test message, binding
// and the refusal of device names that do not fit the open.
#include <functional>
#include <optional>

#include "calibrationFixture.h"
#include "qxmsrl/bufferInputStreamSettings.h"

namespace calibrationtest {
namespace {

using namespace nQXDMM220;

constexpr const char* kBenchDevice = "CalBench";
// Stands for no request block at all. It cannot be a number, because area 0 is a real request and
// negative areas are tested too.
constexpr std::nullopt_t kNoRequest = std::nullopt;

// Gives each test a simulated device and a supervisor already bound to it. The supervisor is
// declared after the device and is therefore destroyed first, while the device is still
// registered.
class Supervisor : public CalibrationTest {
 protected:
  void SetUp() override {
    CalibrationTest::SetUp();
    device.emplace(kBenchDevice, kPxiV31A, 0xC0);
    ASSERT_NE(supervisor.get(), nullptr);
    bind(supervisor, kBenchDevice);
  }

  // Runs an operation with the manager's blocks; area kNoRequest gives no
  // request block, replySize 0 no reply block.
  int32_t run(uint32_t code, std::optional<int32_t> area, tReply* reply, int32_t initial = 0) {
    // The status starts at initial, so a test can enter with a warning or an error and see what is
    // left of it. The request is built in either case, but its block is passed only when an area
    // was given.
    tStatus2 status;
    status.code = initial;
    tAreaRequest request(area.value_or(0));
    supervisor->control(code, area ? &request.block : nullptr, reply ? &reply->block : nullptr, status);
    return status.code;
  }
  // Fetches the stored self-test message and expects that to succeed. The size is that of the
  // whole reply block, not of the text, so callers add kSelfTestMessageReplyExtra to the text's
  // length.
  std::string message(uint32_t replySize) {
    tReply reply(replySize);
    EXPECT_EQ(run(kCalibrationSupervisorGetSelfTestMessage, kNoRequest, &reply), 0);
    return reply.text();
  }

  std::optional<qxtest::tSimulatedDevice> device;
  tSupervisor supervisor{kCalibrationSupervisorClassName};
};

// One row is one call: the operation code and its blocks go in, and the row states which export
// slot must run, whether the open resets the device, and what the reply holds. The same supervisor
// serves the whole table, so nothing may leak from one row into the next.
TEST_F(Supervisor, EachOperationRunsItsExportInASessionOfItsOwn) {
  const int32_t date[5] = {7, 15, 2022, 14, 30};
  // Runs before each row. The reset clears the call counts, so the expected count of one is per
  // row, but it also clears the scripted values, which therefore have to be set again after it.
  const auto script = [&] {
    _fake20.reset();
    fake().selfTestResult = 3;
    std::copy(date, date + 5, fake().calibrationDate);
    fake().deviceTemperature = 31.5;
    fake().lastCalibrationTemperature = 24.25;
    fake().userInfoMaxSize = 24;
    std::snprintf(fake().userInfo, sizeof fake().userInfo, "Bench 4");
  };
  struct tRow {
    uint32_t code;
    std::optional<int32_t> area;
    uint32_t replySize;
    int slot;      // -1: no session
    bool reset;    // at the open
    int32_t type;  // the calibration type the slot got (-1: none)
    // Reads the reply front to back, so the expected values must be listed in the order in which
    // the operation writes them.
    std::function<void(tReply&)> check;
  };
  const auto ints = [](std::vector<int32_t> expected) {
    return [expected](tReply& r) {
      for (int32_t value : expected) EXPECT_EQ(r.i32(), value);
    };
  };
  const auto real = [](double expected) { return [expected](tReply& r) { EXPECT_EQ(r.f64(), expected); }; };
  const auto text = [](std::string expected) { return [expected](tReply& r) { EXPECT_EQ(r.text(), expected); }; };
  // Area 0 reaches the export as calibration type 0, while 7 and -1 both arrive as type 1. Code
  // 256 replies with the result 3 and then a message length of 0, since the self test passed. Code
  // 263 has no slot because it returns text the supervisor already holds.
  const tRow rows[] = {
      {256, kNoRequest, 8, 8, true, -1, ints({3, 0})},
      {257, kNoRequest, 0, 15, true, -1, nullptr},
      {258, 0, 20, 16, false, 0, ints({7, 15, 2022, 14, 30})},
      {258, 7, 20, 16, false, 1, ints({7, 15, 2022, 14, 30})},
      {258, -1, 20, 16, false, 1, ints({7, 15, 2022, 14, 30})},
      {259, kNoRequest, 33, 32, false, -1, text("Bench 4")},
      {260, kNoRequest, 4, 31, false, -1, ints({24})},
      {261, 0, 8, 19, false, 0, real(24.25)},
      {261, 7, 8, 19, false, 1, real(24.25)},
      {262, kNoRequest, 8, 18, false, -1, real(31.5)},
      {263, kNoRequest, 16, -1, false, -1, text("")},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.code) + " area " + (row.area ? std::to_string(*row.area) : "none"));
    script();
    tReply reply(row.replySize);
    EXPECT_EQ(run(row.code, row.area, row.replySize != 0 ? &reply : nullptr), 0);
    // Slot 10 counts the opens and slot 12 the closes. They must match: one each for an operation
    // that talks to the device, none for the message.
    const uint32_t opens = row.slot < 0 ? 0 : 1;
    EXPECT_EQ(_fake20.calls(10), opens);
    EXPECT_EQ(_fake20.calls(12), opens) << "every session is closed";
    if (row.slot >= 0) {
      EXPECT_EQ(_fake20.calls(static_cast<size_t>(row.slot)), 1u);
      EXPECT_EQ(fake().resetSeen.load(), row.reset);
      EXPECT_STREQ(fake().resourceNameSeen, kBenchDevice);
    }
    if (row.type >= 0) {
      EXPECT_EQ(fake().arguments[row.slot].ints[0], row.type);
    }
    if (row.code == 259) {
      // The scripted maximum is 24 characters, and the terminator makes it 25.
      EXPECT_EQ(fake().arguments[32].ints[0], 25) << "the 25-byte buffer";
    }
    if (row.code == 262) {
      EXPECT_EQ(fake().arguments[18].pointers[0], nullptr) << "no options";
    }
    if (row.check) row.check(reply);
    EXPECT_EQ(reply.readStatus.code, 0);
  }

  // A code outside the protocol touches neither status nor reply.
  _fake20.reset();
  // The warning 5 comes back as it went in, and both reply fields read as zero because nothing was
  // written to them.
  tReply untouched(8);
  EXPECT_EQ(run(264, kNoRequest, &untouched, 5), 5);
  EXPECT_EQ(untouched.i32(), 0);
  EXPECT_EQ(untouched.i32(), 0);
  EXPECT_EQ(_fake20.calls(10), 0u);
  // An error on entry runs nothing.
  EXPECT_EQ(run(256, kNoRequest, &untouched, -7), -7);
  EXPECT_EQ(_fake20.calls(10), 0u);
}

// Slot 8 is the self-test export. What the caller sees depends on the code it returned: the
// status, the first reply field and the stored message are each checked against the row.
TEST_F(Supervisor, TheSelfTestReportsByTheCodeItEndedWith) {
  struct tRow {
    const char* name;
    ViStatus slotResult;
    int16_t result;
    const char* slotMessage;
    int32_t expectedCode;
    int32_t field;
    std::string message;
  };
  const tRow rows[] = {
      // A pass (or a warning) gives the result and no message, whatever the export wrote.
      {"pass with a message", 0, 2, "All fine", 0, 2, ""},
      {"warning", 0x3FFA4200, 0, "Warned", 0, 0, ""},
      {"failed self test", static_cast<ViStatus>(0xBFFA4017), 5, "X", static_cast<int32_t>(0xBFFA4017), 5, "X\r"},
      // A driver code comes back as the secondary error of 0xBFFA4384.
      {"driver error", -5, 0, "ignored", static_cast<int32_t>(0xBFFA4384), -5, ""},
      {"driver error with a result", -5, 9, "ignored", static_cast<int32_t>(0xBFFA4384), 9, ""},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    _fake20.reset();
    fake().results[8] = row.slotResult;
    fake().selfTestResult = row.result;
    std::snprintf(fake().selfTestMessage, sizeof fake().selfTestMessage, "%s", row.slotMessage);
    tReply reply(8);
    EXPECT_EQ(run(256, kNoRequest, &reply), row.expectedCode);
    EXPECT_EQ(reply.i32(), row.field);
    // The length includes the carriage return that is appended, so "X" is reported as 2. A caller
    // can size its second request from this field, as the next check does.
    EXPECT_EQ(reply.i32(), static_cast<int32_t>(row.message.size()));
    EXPECT_EQ(message(static_cast<uint32_t>(row.message.size()) + kSelfTestMessageReplyExtra), row.message);
    // One close even when the self test failed, and fetching the message added no session.
    EXPECT_EQ(_fake20.calls(12), 1u);
  }
}

TEST_F(Supervisor, AFailedOpenDescribesTheOpensErrorAndKeepsItsCode) {
  // The thread's error, as qxdmmPAL_GetError describes it for session 0.
  const auto seed = [] { Ivi_SetErrorInfo(0, VI_FALSE, kDeviceNotFound, 0, "Seeded for the thread"); };
  seed();
  ViStatus code = 0;
  char expected[1024] = "";
  // The first call passes no buffer and only shows that there is a description longer than its
  // terminator; the second fetches the text.
  ASSERT_GT(qxdmmPAL_GetError(0, &code, 0, nullptr), 1);
  qxdmmPAL_GetError(0, &code, sizeof expected, expected);
  ASSERT_NE(std::string(expected).find("Seeded for the thread"), std::string::npos);
  // Seeded again so that the supervisor's failed open finds the same error, whatever reading the
  // description did to it.
  seed();

  tSupervisor unknown(kCalibrationSupervisorClassName);
  // Binding succeeds although no device has this name; the name is first tried when an operation
  // opens it.
  bind(unknown, "Nobody");
  tStatus2 status;
  tReply reply(8);
  unknown->control(256, nullptr, &reply.block, status);
  EXPECT_EQ(status.code, kDeviceNotFound);
  // The result field is 0 since no self test ran, but the length that follows it announces the
  // description of the failed open, which code 263 then returns as the message.
  EXPECT_EQ(reply.i32(), 0);
  const std::string description = std::string(expected) + "\r";
  EXPECT_EQ(reply.i32(), static_cast<int32_t>(description.size()));
  tReply text(static_cast<uint32_t>(description.size()) + kSelfTestMessageReplyExtra);
  tStatus2 read;
  unknown->control(263, nullptr, &text.block, read);
  EXPECT_EQ(read.code, 0);
  EXPECT_EQ(text.text(), description);

  // A query writes its fields all the same: empty text, zeros.
  tStatus2 query;
  tReply info(33);
  unknown->control(259, nullptr, &info.block, query);
  EXPECT_EQ(query.code, kDeviceNotFound);
  EXPECT_EQ(info.text(), "");
  EXPECT_EQ(info.readStatus.code, 0);
  tStatus2 dated;
  tReply date(20);
  tAreaRequest area(0);
  unknown->control(258, &area.block, &date.block, dated);
  EXPECT_EQ(dated.code, kDeviceNotFound);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(date.i32(), 0);
  // The failure came before the fake family's open was reached, so there is no session to close.
  EXPECT_EQ(_fake20.calls(10), 0u);
}

TEST_F(Supervisor, TheSelfTestMessageIsCutToItsBlockAndKept) {
  EXPECT_EQ(message(16), "") << "before any self test";
  const std::string failure = "0123456789abcdefghijklmnopqrs";  // 29 characters and the carriage return
  fake().results[8] = static_cast<ViStatus>(0xBFFA4017);
  std::snprintf(fake().selfTestMessage, sizeof fake().selfTestMessage, "%s", failure.c_str());
  tReply reply(8);
  run(256, kNoRequest, &reply);
  // Skips the result field to reach the message length.
  reply.i32();
  ASSERT_EQ(reply.i32(), 30);
  EXPECT_EQ(message(20), "0123456789ab") << "20 bytes hold 12 characters";
  EXPECT_EQ(message(46), failure + "\r");
  EXPECT_EQ(message(46), failure + "\r") << "reading does not clear it";

  const uint32_t sessions = _fake20.calls(10);
  // Two refusals: size 0 stands for no reply block, and 8 bytes are too few. The 16-byte block at
  // the top of the test was accepted with an empty text.
  for (uint32_t size : {0u, 8u}) {
    tStatus2 status;
    tFixedSizeControlParameterBlock block(size, status);
    supervisor->control(263, nullptr, size == 0 ? nullptr : &block, status);
    EXPECT_EQ(status.code, kInternalError) << size;
  }
  EXPECT_EQ(_fake20.calls(10), sessions) << "the message opens nothing";

  // The next self test replaces it.
  _fake20.reset();
  // The reset took away the scripted failure, so this self test passes and its empty message
  // replaces the 30 characters kept until now.
  run(256, kNoRequest, &reply);
  EXPECT_EQ(message(46), "");
}

TEST_F(Supervisor, MissingBlocksAreRefused) {
  // The area is needed to choose the calibration type, so its absence is found before the device
  // is opened.
  EXPECT_EQ(run(258, kNoRequest, nullptr), kInternalError);
  EXPECT_EQ(_fake20.calls(10), 0u) << "no area, no open";
  EXPECT_EQ(run(260, kNoRequest, nullptr), kInternalError);
  EXPECT_EQ(run(256, kNoRequest, nullptr), kInternalError);
  // Codes 260 and 256 lack only the reply block, which is refused after the open. These are the
  // two sessions counted here, and the error path must still close both.
  EXPECT_EQ(_fake20.calls(10), 2u);
  EXPECT_EQ(_fake20.calls(12), 2u);
}

TEST_F(Supervisor, BindingTakesOnlyCalibrationSettingsAndAnUpdateKeepsTheName) {
  tSupervisor fresh(kCalibrationSupervisorClassName);
  tStatus2 status;
  fresh->updateSettings(nullptr, status);
  EXPECT_EQ(status.code, kWrongClass) << "an update before any bind";
  tSettings settings(kCalibrationSettingsClassName);
  ASSERT_EQ(readInto(*settings, externalForm(1, "Other")), 0);
  tStatus2 unbound;
  // Settings of the right class are refused as well: an update is valid only after a bind.
  fresh->updateSettings(settings.get(), unbound);
  EXPECT_EQ(unbound.code, kWrongClass);

  // Implements iPrimitiveSettings but is another class, so it passes the compiler and has to be
  // turned away at run time. Null gets the same code.
  nQXMSRL100::tBufferInputStreamKernelModeSettings foreign;
  for (const iPrimitiveSettings* wrong : {static_cast<const iPrimitiveSettings*>(nullptr),
                                         static_cast<const iPrimitiveSettings*>(&foreign)}) {
    tStatus2 refused;
    supervisor->bindSettings(wrong, refused);
    EXPECT_EQ(refused.code, kWrongClass);
    tStatus2 update;
    supervisor->updateSettings(wrong, update);
    EXPECT_EQ(update.code, kWrongClass);
  }
  // Still bound to kBenchDevice; an update with another name leaves it in use.
  tStatus2 update;
  supervisor->updateSettings(settings.get(), update);
  EXPECT_EQ(update.code, 0);
  tReply reply(4);
  EXPECT_EQ(run(260, kNoRequest, &reply), 0);
  EXPECT_STREQ(fake().resourceNameSeen, kBenchDevice);
  // A second bind replaces the first.
  tStatus2 again;
  supervisor->bindSettings(settings.get(), again);
  EXPECT_EQ(again.code, 0);
  // The bind took the name "Other", for which no device is registered, so the failed open proves
  // that the new name is in use.
  EXPECT_EQ(run(260, kNoRequest, &reply), kDeviceNotFound);
}

// A name must reach the open whole: a longer one cut to the open's buffer,
// or one cut by a terminator, would open the device of the prefix.
TEST_F(Supervisor, ANameThatDoesNotFitTheOpenOpensNothing) {
  const std::string prefix(99, 'D');
  // Devices named by the 99-character prefix and by "Dev" really exist. If a name were cut, the
  // open would succeed on one of them and the call count would show it; without them the open
  // would fail anyway and prove nothing.
  qxtest::tSimulatedDevice prefixDevice = qxtest::registerSimulatedDevice(prefix, kPxiV31A, 0x60);
  qxtest::tSimulatedDevice shortDevice = qxtest::registerSimulatedDevice("Dev", kPxiV31A, 0x80);
  fake().selfTestResult = 4;
  // The lengths are 100, 103 and 9: one character too many, several too many, and a short name
  // with a terminator inside it, which a C string would end after "Dev".
  for (const std::string& name : {prefix + "E", prefix + "EEEE", std::string("Dev\0Other", 9)}) {
    SCOPED_TRACE(name.size());
    tSupervisor refusing(kCalibrationSupervisorClassName);
    bind(refusing, name);
    _fake20.reset();
    tStatus2 status;
    tReply reply(8);
    refusing->control(256, nullptr, &reply.block, status);
    EXPECT_EQ(status.code, kInternalError);
    // Unlike a device that is not found, this refusal comes with no description, so both the
    // result and the message length are 0.
    EXPECT_EQ(reply.i32(), 0);
    EXPECT_EQ(reply.i32(), 0) << "no error description";
    tStatus2 query;
    tReply date(20);
    tAreaRequest area(0);
    refusing->control(258, &area.block, &date.block, query);
    EXPECT_EQ(query.code, kInternalError);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(date.i32(), 0);
    tStatus2 selfCal;
    // Self calibration has no reply to fill, so the status is the caller's only sign that nothing
    // was calibrated.
    refusing->control(257, nullptr, nullptr, selfCal);
    EXPECT_EQ(selfCal.code, kInternalError);
    EXPECT_EQ(_fake20.calls(10), 0u) << "nothing was opened";
  }
  // 99 characters fit.
  tSupervisor fitting(kCalibrationSupervisorClassName);
  bind(fitting, prefix);
  _fake20.reset();
  // Set after the reset, which would have cleared it. Reading 4 back shows that the self test ran
  // on the device with the full 99-character name.
  fake().selfTestResult = 4;
  tStatus2 status;
  tReply reply(8);
  fitting->control(256, nullptr, &reply.block, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(reply.i32(), 4);
  EXPECT_STREQ(fake().resourceNameSeen, prefix.c_str());
}

}  // namespace
}  // namespace calibrationtest
