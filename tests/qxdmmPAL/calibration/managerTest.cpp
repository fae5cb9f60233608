// The calibration manager over the fake family: the translation of failures,
// the text conversions, the calibration date, the operations not offered,
// an error status on entry, the interval, the blocks of each operation, the
// temperature of simulated and real devices, the self-test message length,
// the device name the supervisor refuses, and initialize step by step.
#include <climits>
#include <functional>
#include <optional>

#include "dataRoot.h"
#include "eepromSeed.h"
#include "localeScope.h"
#include "managerFixture.h"
#include "qxdmmcaps/positions.h"
#include "qxmrl/runtime.h"
#include "qxrt/codes.h"
#include "tCalibrationManager.h"
#include "timeZone.h"

namespace calibrationtest {
namespace {

using namespace nQXDMM220;
using qxmrl_test::tReplyBytes;

// The fixture's device, its proxies and the name looked for in the deployed bytes all use this one
// constant, so the registered name and the one handed to initialize cannot drift apart.
constexpr const char* kManagerDevice = "CalManager";
const std::string kSupervisor = kCalibrationSupervisorClassName;

// The reply is registered under a default-constructed GUID, not the device's own, yet the manager
// of the fixture's device receives it. A test can therefore script an operation by its code alone.
void scriptOperation(uint32_t operation, const qxmrl_test::tReply& reply) {
  qxmrl_test::scriptPrimitive(nQXORB100::tGUID(), kSupervisor, operation, reply);
}

// Owns one simulated device and at most one manager for it. A test that needs another product or
// name resets the device and builds its own objects locally.
class Manager : public CalibrationTest {
 protected:
  void SetUp() override {
    CalibrationTest::SetUp();
    qxmhwcf_test::clearStoreFailures();
    device.emplace(kManagerDevice, kPxiV31A, 0xD0);
  }
  // The manager goes before the device it was initialized for, and the live counts are read only
  // once both are gone. Counting earlier would report the objects the manager still holds. Store
  // failures are cleared again here so that an injected one cannot reach the next test.
  void TearDown() override {
    manager.reset();
    device.reset();
    qxmhwcf_test::clearStoreFailures();
    expectNothingLive();
    CalibrationTest::TearDown();
  }
  // The manager of the test's device; the status of initialize must be 0.
  nQXSLD110::iDMMCalibrationManager& bound(uint32_t flag = 1) {
    tStatus2 status;
    // The new manager is made before the assignment destroys the old one, so calling this twice
    // leaves two alive for a moment. The reference returned below is valid only until the member
    // is reset or replaced.
    manager = initializedManager(device->guid(), kManagerDevice, flag, status);
    // A non-fatal check, because a gtest ASSERT returns without a value and cannot be used in a
    // function that returns a reference.
    EXPECT_EQ(status.code, 0);
    return *manager->get();
  }

  // Optional, so that a test can drop the device early. It is declared before the manager, so
  // member destruction also releases the manager first.
  std::optional<qxtest::tSimulatedDevice> device;
  std::unique_ptr<tManager> manager;
};

// ---- translation

TEST(CalibrationTranslation, EveryRowGivesItsCodeWithTheDeviceAndItsDetail) {
  const uint8_t bytes[16] = {0x70, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const nQXORB100::tGUID device = nQXORB100::tGUID::fromBytes(bytes);
  struct tRow {
    // The code the status holds when the translation starts; the next field is the code it must
    // hold afterwards.
    int32_t remembered;
    int32_t code;
    std::wstring detail;
  };
  // The incoming code selects the shape of item 7: nothing, the message alone, the result and
  // message joined by two carriage returns, or the result as an integer. With result -7 and
  // message "Busy\r" the joined form is "-7\r\rBusy\r". Of the last three rows, -50103 keeps its
  // code, while -50175 and -1 become the general failure.
  const tRow rows[] = {
      {static_cast<int32_t>(0xBFFA4010), -200545, L"<none>"},
      {static_cast<int32_t>(0xBFFA4011), kSelfTestFailure, L"Busy\r"},
      {static_cast<int32_t>(0xBFFA4017), kSelfTestFailure, L"-7\r\rBusy\r"},
      {-200020, kSelfTestFailure, L"-7\r\rBusy\r"},
      {static_cast<int32_t>(0xBFFA4384), kSelfTestFailure, L"<int -7>"},
      {-50103, -50103, L"<none>"},
      {-50175, kTranslatedFailure, L"<none>"},
      {-1, kTranslatedFailure, L"<none>"},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.remembered);
    tStatus2 status;
    status.setCode(row.remembered, "qxdmmPAL", "tCalibrationSupervisor", 1);
    // The length is passed separately and counts the carriage return: "Busy\r" is 5 characters.
    translateCalibrationFailure(device, -7, "Busy\r", 5, status);
    EXPECT_EQ(status.code, row.code);
    EXPECT_STREQ(status.getComponent(), "qxdmmPAL");
    // The status came in with the file tCalibrationSupervisor, so the new name shows that the
    // translation rewrites the origin even in the row where the code itself stays the same.
    EXPECT_STREQ(status.getFile(), "tCalibrationManager");
    EXPECT_TRUE(namesDevice(status, device));
    EXPECT_EQ(detailOf(status), row.detail);
    EXPECT_EQ(status.getDescription()->getStatus(), 0);
  }
  // Success and warnings pass untouched.
  for (int32_t kept : {0, 0x3FFA4200}) {
    // The sign separates the cases: 0x3FFA4200 is positive as an int32_t and counts as a warning,
    // while the 0xBFFA codes above turn negative through their cast. A description must not even
    // be created here, hence the null check below.
    tStatus2 status;
    status.setCode(kept, "x", "y", 3);
    translateCalibrationFailure(device, -7, "Busy", 4, status);
    EXPECT_EQ(status.code, kept);
    EXPECT_EQ(status.getDescription(), nullptr);
  }
}

// The message is the process locale's multibyte text: é arrives as one
// character, not as two negative wchar_t. A locale that cannot read it (a
// program that never sets its locale runs in "C") reads it as UTF-8, the
// form the plug-in gives its texts in there; text that is neither loses the
// item, the code still goes out and the description's own status says why.
TEST(CalibrationTranslation, TheMessageIsWidenedInTheProcessLocaleOrAsUtf8) {
  const uint8_t bytes[16] = {0x74};
  const nQXORB100::tGUID device = nQXORB100::tGUID::fromBytes(bytes);
  // In these literals a hex escape swallows any hex digits that follow it. "\xA9sent" works
  // because s is not one; a text continuing with a letter from a to f would have to be split into
  // two literals.
  const struct {
    const char* locale;
    std::string message;
    std::wstring detail;
    int32_t descriptionStatus;
  } rows[] = {
      {"C.UTF-8", "Pr\xC3\xA9sent\r", L"Pr\u00E9sent\r", 0},
      {"C", "Pr\xC3\xA9sent\r", L"Pr\u00E9sent\r", 0},
      {"C", "Pr\xE9sent\r", L"<none>", qxrt::kTextNotConvertible},
  };
  for (const auto& row : rows) {
    // The inner parentheses make a std::string first; without them the code would add two plain
    // pointers, which does not compile.
    SCOPED_TRACE(row.locale + (" " + row.message));
    qxtest::tLocaleScope locale(row.locale);
    // The expected texts depend on the locale really being in force, so a system that lacks it
    // must stop here and not report misleading differences further down.
    ASSERT_TRUE(locale.active());
    tStatus2 status;
    status.setCode(static_cast<int32_t>(0xBFFA4011), "x", "y", 1);
    translateCalibrationFailure(device, 0, row.message.data(), row.message.size(), status);
    EXPECT_EQ(status.code, kSelfTestFailure);
    EXPECT_TRUE(namesDevice(status, device));
    EXPECT_EQ(detailOf(status), row.detail);
    EXPECT_EQ(status.getDescription()->getStatus(), row.descriptionStatus);
  }
}

// The offset is the time from 1904 to 1970: 66 years with 17 leap days make 24107 days of 86400 s,
// which is 2082844800. The input may be negative, down to the start of 1904 and a result of 0.
TEST(CalibrationDate, SecondsSince1904AreCheckedForOverflow) {
  int64_t seconds = -1;
  EXPECT_EQ(secondsSince1904(0, seconds), 0);
  EXPECT_EQ(seconds, 2082844800);
  EXPECT_EQ(secondsSince1904(-2082844800, seconds), 0);
  EXPECT_EQ(seconds, 0);
  // The largest input that fits: adding the offset gives exactly INT64_MAX. The next call passes
  // one second more, which must be refused before the addition overflows.
  EXPECT_EQ(secondsSince1904(static_cast<time_t>(INT64_MAX - 2082844800), seconds), 0);
  EXPECT_EQ(seconds, INT64_MAX);
  EXPECT_EQ(secondsSince1904(static_cast<time_t>(INT64_MAX - 2082844799), seconds), -50175);
  // On overflow the output is set to 0; it does not keep the INT64_MAX of the call before.
  EXPECT_EQ(seconds, 0);
}

// ---- operations

TEST_F(Manager, TheSelfTestMessageReachesItemSevenAfterTheResult) {
  nQXSLD110::iDMMCalibrationManager& m = bound();
  // The payload holds the self-test result 5 and then the message length 2. That length makes the
  // manager run 263, whose reply repeats it ahead of the two characters. The failure code picks
  // the joined form, so item 7 reads "5\r\rX\r".
  scriptOperation(256, {static_cast<int32_t>(0xBFFA4017), tReplyBytes().i32(5).i32(2).bytes(), 1});
  scriptOperation(263, {0, tReplyBytes().u32(2).u8('X').u8('\r').bytes(), 1});
  qxmrl_test::clearEvents();
  tStatus2 status;
  m.selfTest(status);
  EXPECT_EQ(status.code, kSelfTestFailure);
  EXPECT_TRUE(namesDevice(status, device->guid()));
  EXPECT_EQ(detailOf(status), L"5\r\rX\r");
  EXPECT_EQ(operationsRun(), (std::vector<uint32_t>{256, 263}));

  // A passed self test with a message length of 0 asks for no message.
  qxmrl_test::clearEvents();
  // A fresh status is needed, since an operation does nothing when it enters with an error. The
  // scripted failure does not answer this second call.
  tStatus2 passed;
  m.selfTest(passed);
  EXPECT_EQ(passed.code, 0);
  EXPECT_EQ(operationsRun(), std::vector<uint32_t>{256});
}

// The self-test message length comes from the runtime: only lengths the
// supervisor can write make a block.
TEST_F(Manager, TheSelfTestMessageLengthIsCheckedBeforeABlockIsMade) {
  nQXSLD110::iDMMCalibrationManager& m = bound();
  struct tRow {
    int32_t length;
    bool asks;
    int32_t code;
  };
  const int32_t longest = static_cast<int32_t>(kMaxSelfTestMessageLength);
  // Zero and negative lengths mean that there is no message and are not errors. The longest
  // permitted length still runs 263, and one more fails without running it, so no block is ever
  // sized from an oversized value.
  const tRow rows[] = {{-1, false, 0},
                       {INT32_MIN, false, 0},
                       {0, false, 0},
                       {longest, true, 0},
                       {longest + 1, false, kTranslatedFailure},
                       {INT32_MAX, false, kTranslatedFailure}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.length);
    scriptOperation(256, {0, tReplyBytes().i32(0).i32(row.length).bytes(), 1});
    qxmrl_test::clearEvents();
    tStatus2 status;
    m.selfTest(status);
    EXPECT_EQ(status.code, row.code);
    // Operation 256 runs in each row, since its reply is what delivers the length; 263 follows
    // only when the length is acceptable.
    EXPECT_EQ(operationsRun().size(), row.asks ? 2u : 1u);
    uint32_t messageBlock = 0;
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      if (e.kind == qxmrl_test::tEventKind::primitiveControl && e.code == 263) messageBlock = e.outputSize;
    }
    // The block has room for the message plus a fixed extra part. When 263 did not run, the
    // variable keeps its initial 0, which is the value expected for the refused and the empty
    // lengths.
    EXPECT_EQ(messageBlock, row.asks ? kMaxSelfTestMessageLength + kSelfTestMessageReplyExtra : 0u);
    if (row.code != 0) {
      EXPECT_TRUE(namesDevice(status, device->guid()));
    }
  }
}

TEST_F(Manager, EachOperationPassesTheProtocolsBlocks) {
  nQXSLD110::iDMMCalibrationManager& m = bound();
  // Entry 8 of the fake is the self test. It has to fail with this code so that a message exists
  // and operation 263 takes part in the sequence checked below.
  fake().results[8] = static_cast<ViStatus>(0xBFFA4017);
  std::snprintf(fake().selfTestMessage, sizeof fake().selfTestMessage, "Bad");
  const int32_t date[5] = {7, 15, 2022, 13, 30};
  std::copy(date, date + 5, fake().calibrationDate);
  qxmrl_test::clearEvents();
  tStatus2 status;
  m.selfTest(status);
  // The failed self test left an error in the status, and the calls that follow would return at
  // once without running an operation.
  status.clear();
  m.selfCalibrate(status);
  m.getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaExternal, status);
  m.getUserDefinedInfo(status);
  m.getUserDefinedInfoMaxSize(status);
  m.getLastCalibrationTemperature(nQXCAL100::kCalibrationAreaSelf, status);
  temperatureOf(*manager)->getCalibrationTemperature(status);
  EXPECT_EQ(status.code, 0);
  std::vector<uint32_t> codes;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind != qxmrl_test::tEventKind::primitiveControl) continue;
    codes.push_back(e.code);
    // The block sizes come from the same operation table the product code uses, so the loop
    // compares what was really passed with the declared sizes. A reply size of 0 must mean that no
    // output block is passed at all.
    const tCalibrationOperationRow* row = findCalibrationOperation(e.code);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(e.input.size(), row->requestSize) << e.code;
    EXPECT_EQ(e.hasOutput, row->replySize != 0) << e.code;
    // For 263 the table gives only the fixed part of the reply; the text is added to it. The
    // fake's "Bad" arrives with a carriage return, which makes 4 characters.
    const uint32_t size = e.code == 263 ? 4 + row->replySize : row->replySize;  // "Bad\r"
    if (e.hasOutput) {
      EXPECT_EQ(e.outputSize, size) << e.code;
    }
    if (e.code == 258) {
      // The request is the area as a 32-bit little-endian number: 1 for the external calibration
      // here, 0 for the self-calibration in operation 261.
      EXPECT_EQ(e.input, (std::vector<uint8_t>{1, 0, 0, 0}));
    }
    if (e.code == 261) {
      EXPECT_EQ(e.input, (std::vector<uint8_t>{0, 0, 0, 0}));
    }
  }
  // The codes follow the order of the calls above, with 263 directly after 256 because it belongs
  // to the same selfTest call.
  EXPECT_EQ(codes, (std::vector<uint32_t>{256, 263, 257, 258, 259, 260, 261, 262}));
  EXPECT_EQ(fake().arguments[16].ints[0], 1) << "area 1 asks for the external calibration";
  EXPECT_EQ(fake().arguments[19].ints[0], 0) << "area 0 asks for the self-calibration";
}

// The manager's answer for a date it cannot convert: -200501, untranslated, {0, 0}.
void expectNotConvertible(const tStatus2& status, const nQXCAL100::tAbsoluteTime& time) {
  EXPECT_EQ(status.code, -200501);
  EXPECT_EQ(status.getDescription(), nullptr);
  EXPECT_EQ(time.seconds, 0);
  EXPECT_EQ(time.fraction, 0u);
}

TEST_F(Manager, TheDateIsSecondsSince1904InLocalTime) {
  nQXSLD110::iDMMCalibrationManager& m = bound();
  // The conversion uses the process's local time, so the zone is pinned to UTC; otherwise the
  // expected seconds would shift with the zone of the machine.
  qxtest::tTimeZoneScope zone("UTC0");
  const int32_t date[5] = {7, 15, 2022, 13, 30};
  std::copy(date, date + 5, fake().calibrationDate);
  tStatus2 status;
  const nQXCAL100::tAbsoluteTime time = m.getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaSelf, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(time.fraction, 0u);
  // 2022-07-15 13:30:00 UTC is 1657891800 s after 1970.
  EXPECT_EQ(time.seconds, 1657891800LL + 2082844800LL);

  // A date the C library cannot convert, and one outside the calendar's
  // fields: -200501, untranslated.
  for (const auto& bad :
       {std::vector<int32_t>{INT32_MAX, 1, INT32_MAX, 0, 0}, std::vector<int32_t>{INT32_MIN, 1, 2022, 0, 0},
        std::vector<int32_t>{1, 1, INT32_MIN, 0, 0}}) {
    // std::tm counts months from 0 and years from 1900, so INT32_MIN as month or year would
    // overflow an int if it were adjusted before being checked.
    std::copy(bad.begin(), bad.end(), fake().calibrationDate);
    tStatus2 refused;
    const nQXCAL100::tAbsoluteTime none = m.getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaSelf, refused);
    expectNotConvertible(refused, none);
  }

  // A failed operation: {0, 0}, the raw code and no device item.
  fake().results[16] = static_cast<ViStatus>(0xBFFA4006);
  tStatus2 failed;
  const nQXCAL100::tAbsoluteTime none = m.getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaSelf, failed);
  EXPECT_EQ(failed.code, static_cast<int32_t>(0xBFFA4006));
  EXPECT_EQ(failed.getDescription(), nullptr);
  EXPECT_EQ(none.seconds, 0);
  // The temperature failing the same way is translated.
  fake().results[19] = static_cast<ViStatus>(0xBFFA4006);
  // A separate status lets this call start clean. The date and the temperature fail with the same
  // raw code, and only the temperature turns it into the general failure with the device attached.
  tStatus2 temperature;
  EXPECT_EQ(m.getLastCalibrationTemperature(nQXCAL100::kCalibrationAreaSelf, temperature), 0.0);
  EXPECT_EQ(temperature.code, kTranslatedFailure);
  EXPECT_TRUE(namesDevice(temperature, device->guid()));
}

// Fields that form no date, the plug-in's zeros for a record never written
// among them, are refused as a date the C library cannot convert: -200501,
// untranslated, {0, 0}. The edges of each field are dates.
TEST_F(Manager, FieldsThatFormNoDateAreADateThatCannotBeConverted) {
  nQXSLD110::iDMMCalibrationManager& m = bound();
  qxtest::tTimeZoneScope zone("UTC0");
  struct tRow {
    const char* what;
    int32_t date[5];  // month, day, year, hour, minute
    int32_t code;
  };
  const tRow rows[] = {
      {"zeros", {0, 0, 0, 0, 0}, -200501},
      {"month 0", {0, 15, 2022, 13, 30}, -200501},
      {"month 13", {13, 15, 2022, 13, 30}, -200501},
      {"day 0", {7, 0, 2022, 13, 30}, -200501},
      {"day 32", {7, 32, 2022, 13, 30}, -200501},
      {"hour -1", {7, 15, 2022, -1, 30}, -200501},
      {"hour 24", {7, 15, 2022, 24, 30}, -200501},
      {"minute -1", {7, 15, 2022, 13, -1}, -200501},
      {"minute 60", {7, 15, 2022, 13, 60}, -200501},
      {"1 January 00:00", {1, 1, 2022, 0, 0}, 0},
      {"31 December 23:59", {12, 31, 2022, 23, 59}, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    std::copy(row.date, row.date + 5, fake().calibrationDate);
    tStatus2 status;
    const nQXCAL100::tAbsoluteTime time = m.getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaSelf, status);
    EXPECT_EQ(status.code, row.code);
    EXPECT_EQ(status.getDescription(), nullptr);
    EXPECT_EQ(time.fraction, 0u);
    if (row.code != 0) {
      EXPECT_EQ(time.seconds, 0);
    } else {
      // The expected value is worked out independently: timegm reads the fields as UTC, which
      // matches the pinned zone. For 31 December 2022 the year becomes 122 and the month 11.
      std::tm utc{};
      utc.tm_year = row.date[2] - 1900;
      utc.tm_mon = row.date[0] - 1;
      utc.tm_mday = row.date[1];
      utc.tm_hour = row.date[3];
      utc.tm_min = row.date[4];
      EXPECT_EQ(time.seconds, static_cast<int64_t>(timegm(&utc)) + 2082844800LL);
    }
  }
}

// A record never written, through the real V31x library on a simulated
// device: the plug-in answers zeros and the manager refuses them.
TEST_F(Manager, ARecordNeverWrittenReachesTheManagerAsADateThatCannotBeConverted) {
  qxpalu_test::resetLibrarySearchPath();
  qxtest::installAllFirmware();
  using namespace nQXDMMCAPS000::layoutPosition;
  // Six zero bytes are written to the self-calibration date explicitly, so the outcome does not
  // depend on what a simulated EEPROM holds by default.
  qxtest::seedEEPROMField(kPxiV31A, device->guid(), kSelfCalArea, kCalDateField, std::vector<uint8_t>(6, 0));
  nQXSLD110::iDMMCalibrationManager& m = bound();
  tStatus2 status;
  const nQXCAL100::tAbsoluteTime time = m.getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaSelf, status);
  expectNotConvertible(status, time);
  // Zeros served by the fake would lead to the same refusal, so only the absence of calls to its
  // date entry shows where the answer came from.
  EXPECT_EQ(_fake20.calls(16), 0u) << "the real library answered";
}

TEST_F(Manager, TheUserTextIsWidenedInTheLocaleAndACutCharacterFails) {
  nQXSLD110::iDMMCalibrationManager& m = bound();
  qxtest::tLocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.active());
  std::snprintf(fake().userInfo, sizeof fake().userInfo, "Bench \xC3\xA9");
  tStatus2 status;
  nQXORB100::tWString text = m.getUserDefinedInfo(status);
  EXPECT_EQ(status.code, 0);
  // The 8 bytes of the text become 7 wide characters, because the two-byte sequence counts as one.
  EXPECT_EQ(std::wstring(text.data(), text.size()), L"Bench \u00E9");
  // 23 characters and a two-byte one: the 25-byte buffer cuts it in half.
  std::snprintf(fake().userInfo, sizeof fake().userInfo, "%s\xC3\xA9", std::string(23, 'u').c_str());
  // The text is 25 bytes long and needs one more for its terminator. In 25 bytes only the lead
  // byte 0xC3 of the last character survives, which is an incomplete sequence in UTF-8.
  tStatus2 cut;
  text = m.getUserDefinedInfo(cut);
  EXPECT_EQ(cut.code, qxrt::kTextNotConvertible);
  // The variable still held the text of the first call, so an empty result shows that the 23
  // readable characters are not handed out as a partial answer.
  EXPECT_EQ(text.size(), 0u);
}

TEST_F(Manager, OperationsNotOfferedRefuseWithTheDeviceAndTouchNoOut) {
  nQXSLD110::iDMMCalibrationManager& m = bound();
  nQXORB100::tWString password;
  const std::function<void(tStatus2&, uint32_t&)> calls[] = {
      [&](tStatus2& s, uint32_t& out) { m.initializeExternalCalibration(password, out, s); },
      [&](tStatus2& s, uint32_t& out) { m.closeExternalCalibration(nQXCAL100::kEndCalActionCommit, out, s); },
      [&](tStatus2& s, uint32_t&) { m.changeExtCalPassword(password, password, s); },
      [&](tStatus2& s, uint32_t&) { m.setUserDefinedInfo(password, s); },
      [&](tStatus2& s, uint32_t&) { m.restoreLastExternalCalibrationConstants(s); },
  };
  qxmrl_test::clearEvents();
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    tStatus2 status;
    // The refusal replaces a warning already in the status, whereas the error set further down
    // must survive with its own code and component.
    status.setCode(5, "warning", "w", 1);
    // An arbitrary marker: any write to the output, even of 0, would change it. Only the first two
    // calls receive it; the others have no such output.
    uint32_t out = 77;
    calls[i](status, out);
    EXPECT_EQ(status.code, kNotOffered);
    EXPECT_TRUE(namesDevice(status, device->guid()));
    EXPECT_EQ(out, 77u);
    tStatus2 earlier;
    earlier.setCode(-3, "earlier", "e", 2);
    calls[i](earlier, out);
    EXPECT_EQ(earlier.code, -3);
    EXPECT_STREQ(earlier.getComponent(), "earlier");
    EXPECT_EQ(out, 77u);
  }
  EXPECT_TRUE(operationsRun().empty());
}

TEST_F(Manager, AnErrorOnEntryChangesNothing) {
  // Initialize keeps every member at its start value.
  auto fresh = std::make_unique<tManager>(kCalibrationManagerClassName);
  nQXMRL120::tDriverProxy proxy(device->guid(), kManagerDevice);
  tStatus2 error;
  error.setCode(-9, "entry", "e", 1);
  fresh->get()->initialize(proxy, 1, error);
  EXPECT_EQ(error.code, -9);
  // The flag passed to initialize was 1, so the 0 shows that it is not stored when the status
  // already holds an error.
  EXPECT_EQ(fresh->get()->isSelfCalibrationSupported(error), 0u);
  EXPECT_EQ(fresh->get()->getRecommendedExternalCalibrationInterval(error), 0u) << "no product number read";
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
  fresh.reset();

  nQXSLD110::iDMMCalibrationManager& m = bound();
  qxmrl_test::clearEvents();
  tStatus2 status;
  // One status runs through the whole series, so any call that cleared or replaced the error would
  // be noticed at the end. The calls still have to return defined values: zeros and an empty text.
  status.setCode(-9, "entry", "e", 1);
  m.selfTest(status);
  m.selfCalibrate(status);
  EXPECT_EQ(m.getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaSelf, status).seconds, 0);
  EXPECT_EQ(m.getLastCalibrationTemperature(nQXCAL100::kCalibrationAreaSelf, status), 0.0);
  EXPECT_EQ(m.getUserDefinedInfo(status).size(), 0u);
  EXPECT_EQ(m.getUserDefinedInfoMaxSize(status), 0u);
  EXPECT_EQ(temperatureOf(*manager)->getCalibrationTemperature(status), 0.0);
  EXPECT_EQ(status.code, -9);
  EXPECT_STREQ(status.getComponent(), "entry");
  EXPECT_TRUE(operationsRun().empty());
  // The flag and the interval answer on any status.
  EXPECT_EQ(m.isSelfCalibrationSupported(status), 1u);
  EXPECT_EQ(m.getRecommendedExternalCalibrationInterval(status), 24u);
}

TEST_F(Manager, TheIntervalIsTheCapabilityRecordsAndReadsNoStatus) {
  device.reset();
  struct tRow {
    uint32_t product;
    uint32_t months;
  };
  // Product 0x1234 is given the V31A client class so that initialize succeeds for it. Its expected
  // interval of 0 is what a product without a recorded interval gives.
  qxmrl_test::setClientClass(0x1234, "nQXSLD110::tV31ADriverClient");
  for (const tRow& row : {tRow{11728, 24}, tRow{9376, 12}, tRow{0x1234, 0}}) {
    SCOPED_TRACE(row.product);
    qxtest::tSimulatedDevice d("CalInterval", row.product, 0x60);
    tStatus2 status;
    // Declared after the device, so it is destroyed first at the end of each pass.
    std::unique_ptr<tManager> m = initializedManager(d.guid(), "CalInterval", 1, status);
    ASSERT_EQ(status.code, 0);
    // Success, a warning and an error must give the same answer, and the status must come back
    // unchanged.
    for (int32_t held : {0, 7, -7}) {
      tStatus2 s;
      s.setCode(held, "held", "h", 1);
      EXPECT_EQ(m->get()->getRecommendedExternalCalibrationInterval(s), row.months);
      EXPECT_EQ(s.code, held);
    }
  }
}

TEST_F(Manager, ASimulatedDeviceReportsNoLastCalibrationTemperature) {
  nQXSLD110::iDMMCalibrationManager& simulated = bound();
  fake().lastCalibrationTemperature = 24.25;
  fake().deviceTemperature = 31.5;
  qxmrl_test::clearEvents();
  tStatus2 status;
  // The fake would supply 24.25, but for a simulated device the manager returns 0.0 with a status
  // of 0. The current temperature below is passed through even on such a device.
  EXPECT_EQ(simulated.getLastCalibrationTemperature(nQXCAL100::kCalibrationAreaSelf, status), 0.0);
  EXPECT_EQ(operationsRun(), std::vector<uint32_t>{261}) << "the operation ran all the same";
  EXPECT_EQ(temperatureOf(*manager)->getCalibrationTemperature(status), 31.5);
  EXPECT_EQ(status.code, 0);

  // A device that is not simulated gives the reply's value.
  manager.reset();
  qxtest::tSimulatedDevice real("CalReal", kPxiV31A, 0x90);
  // Registers the same GUID, name and product with the last field false, which makes the device
  // count as not simulated. The fake's 24.25 is unchanged, so the different answer comes from this
  // flag.
  qxmhwcf_test::addDevice({real.guid(), "CalReal", kPxiV31A, false});
  std::unique_ptr<tManager> m = initializedManager(real.guid(), "CalReal", 1, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(m->get()->getLastCalibrationTemperature(nQXCAL100::kCalibrationAreaSelf, status), 24.25);
  EXPECT_EQ(status.code, 0);
}

// The supervisor refuses a name that does not fit its open; a prefix of it
// would name another device.
TEST_F(Manager, ADeviceNameOfAHundredCharactersOpensNothing) {
  device.reset();
  for (size_t length : {99u, 100u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'N');
    qxtest::tSimulatedDevice d(name, kPxiV31A, 0x40);
    tStatus2 status;
    std::unique_ptr<tManager> m = initializedManager(d.guid(), name, 1, status);
    // Initialize succeeds for both lengths; the name is judged only when the first operation has
    // to open the device.
    ASSERT_EQ(status.code, 0);
    // Resets the fake so that the recorded name and the call counts below come from the self test
    // alone.
    _fake20.reset();
    m->get()->selfTest(status);
    if (length == 99) {
      EXPECT_EQ(status.code, 0);
      EXPECT_STREQ(fake().resourceNameSeen, name.c_str());
    } else {
      EXPECT_EQ(status.code, kTranslatedFailure);
      EXPECT_TRUE(namesDevice(status, d.guid()));
      EXPECT_EQ(_fake20.calls(10), 0u) << "nothing opened";
    }
  }
}

// ---- initialize

TEST_F(Manager, EachFailedStepOfInitializeKeepsWhatItHasAndDestructionReleasesIt) {
  using qxmhwcf_test::tStoreOperation;
  struct tRow {
    const char* step;
    std::function<void()> inject;
    int32_t code;
    bool client;
    bool runtime;
    int32_t selfCalibrate;  // then
  };
  // The rows follow the order of the steps in initialize, so later rows keep more: first nothing,
  // then the client, then the client and the runtime. Without a runtime, selfCalibrate reports
  // kNoRuntime; with one that was never fully set up, it gives the translated failure.
  const tRow rows[] = {
      {"broker null", [] { qxmrl_test::failCall(qxmrl_test::tCall::createDriverClient, 0); }, -89000, false, false,
       kNoRuntime},
      {"wrong class", [] { qxmrl_test::setClientClass(kPxiV31A, "nQXSLD110::tG50ADriverClient"); }, -89000, false,
       false, kNoRuntime},
      {"session", [] { qxmhwcf_test::failStoreOperation(tStoreOperation::kGetSession, -241100); }, -241100, true, false,
       kNoRuntime},
      {"8989", [] { qxmhwcf_test::failStoreOperation(tStoreOperation::kGetAttributeU32, -241101); }, -241101, true,
       false, kNoRuntime},
      {"9553", [] { qxmhwcf_test::failStoreOperation(tStoreOperation::kGetAttributeWideText, -241102); }, -241102, true,
       false, kNoRuntime},
      {"runtime", [] { qxmrl_test::failCall(qxmrl_test::tCall::createRuntime, 0); }, -50352, true, false, kNoRuntime},
      {"apply", [] { qxmrl_test::failCall(qxmrl_test::tCall::applyChangeList, -242099); }, -242099, true, true,
       kTranslatedFailure},
      {"reserve", [] { qxmrl_test::failCall(qxmrl_test::tCall::reserve, -242098); }, -242098, true, true,
       kTranslatedFailure},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.step);
    // Undoes what the previous row injected. The replaced client class, for instance, would
    // otherwise make the rows after it fail at the class check.
    qxmrl_test::resetCatalogue();
    row.inject();
    tStatus2 status;
    manager = initializedManager(device->guid(), kManagerDevice, 1, status);
    EXPECT_EQ(status.code, row.code);
    if (row.code == -89000) {
      EXPECT_EQ(status.getDescription(), nullptr);
    }
    EXPECT_EQ(liveV31AClients(), row.client ? 1 : 0);
    EXPECT_EQ(liveG50AClients(), 0) << "a client of another class is not left behind";
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, row.runtime ? 1 : 0);
    // The change list and the session are gone as soon as initialize returns, even on failure;
    // only the client and the runtime wait for the destructor.
    EXPECT_EQ(qxmrl_test::liveObjects().changeLists, 0);
    EXPECT_EQ(qxmhwcf_test::openSessions(), 0);

    nQXSLD110::iDMMCalibrationManager& m = *manager->get();
    // These calls share a status whose code is not examined: the values must be zero or empty
    // whether a call fails itself or finds an earlier error. The flag still reads 1, as it is
    // stored before the first step that can fail.
    tStatus2 query;
    EXPECT_EQ(m.getUserDefinedInfoMaxSize(query), 0u);
    EXPECT_EQ(m.getLastCalibrationDateAndTime(nQXCAL100::kCalibrationAreaSelf, query).seconds, 0);
    EXPECT_EQ(m.getUserDefinedInfo(query).size(), 0u);
    EXPECT_EQ(m.isSelfCalibrationSupported(query), 1u);
    tStatus2 calibrate;
    m.selfCalibrate(calibrate);
    EXPECT_EQ(calibrate.code, row.selfCalibrate);

    // Leaves only the events of the destruction that follows in the log.
    qxmrl_test::clearEvents();
    manager.reset();
    expectNothingLive();
    std::vector<qxmrl_test::tEventKind> undone;
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      if (e.kind == qxmrl_test::tEventKind::prepareUnreserve || e.kind == qxmrl_test::tEventKind::unreserve) {
        undone.push_back(e.kind);
      }
    }
    if (row.runtime) {
      // A manager that has a runtime undoes the reservation in two steps, in this order, even when
      // applying the change list or reserving had failed.
      EXPECT_EQ(undone, (std::vector<qxmrl_test::tEventKind>{qxmrl_test::tEventKind::prepareUnreserve,
                                                             qxmrl_test::tEventKind::unreserve}));
    }
  }
  qxmrl_test::resetCatalogue();
}

TEST_F(Manager, InitializeDeploysOnePrimitiveWithTheStoredNameAndReservesIt) {
  qxmrl_test::clearEvents();
  // The flag is 0 here, which the next check reads back; the log was cleared just before, so it
  // holds the events of this initialize.
  nQXSLD110::iDMMCalibrationManager& m = bound(0);
  tStatus2 status;
  EXPECT_EQ(m.isSelfCalibrationSupported(status), 0u);
  std::vector<qxmrl_test::tEventKind> steps;
  std::optional<qxmrl_test::tDeployedSettings> deployed;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    using K = qxmrl_test::tEventKind;
    if (e.kind == K::deploy) deployed = e.settings;
    if (e.kind == K::runtimeCreate || e.kind == K::allocateID || e.kind == K::applyChangeList ||
        e.kind == K::prepareReserve || e.kind == K::reserve || e.kind == K::changeListDestroy) {
      steps.push_back(e.kind);
    }
  }
  using K = qxmrl_test::tEventKind;
  // The change list outlives the reservation and is destroyed last. Deployment is not among the
  // kinds collected here; it is checked through its settings below.
  EXPECT_EQ(steps, (std::vector<K>{K::runtimeCreate, K::allocateID, K::applyChangeList, K::prepareReserve, K::reserve,
                                   K::changeListDestroy}));
  ASSERT_TRUE(deployed.has_value());
  EXPECT_EQ(deployed->supervisor, kSupervisor);
  EXPECT_EQ(deployed->environmentKind, 1u);
  EXPECT_EQ(deployed->environmentName, "");
  // The name starts after the first 8 bytes and runs to the end with no terminator, so
  // "CalManager" makes a block of 18 bytes.
  EXPECT_EQ(std::string(deployed->bytes.begin() + 8, deployed->bytes.end()), kManagerDevice);
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 1);
  EXPECT_EQ(liveV31AClients(), 1) << "the manager's own client";
}

}  // namespace
}  // namespace calibrationtest
