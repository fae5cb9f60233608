// Every allocation of the calibration classes refused in turn: each run ends
// in success or a clean error, with nothing left alive.
#include "allocationSweep.h"
#include "calibrationFixture.h"
#include "managerFixture.h"
#include "tCalibrationManager.h"

namespace calibrationtest {
namespace {

using namespace nQXDMM220;

// Runs each calibration operation again and again under a sweep that refuses allocations, and
// hands the sweep the code the run ended in, with 0 for the wanted outcome. Only the calls between
// arm() and disarm() are exposed to refusals; objects are prepared before and checked after. The
// list given to a sweep names the error codes it tolerates. The sweeps go from single objects
// through the supervisor's self test and the failure translation to the whole manager. Where a
// self test is scripted to fail, that failure is the wanted outcome and is turned into 0.
constexpr int32_t kAllocatorFull = -52000;
constexpr int32_t kStatusFull = -50352;

TEST(CalibrationAllocation, CreatingCloningAndReadingFailCleanly) {
  for (const char* name :
       {kCalibrationManagerClassName, kCalibrationSettingsClassName, kCalibrationSupervisorClassName}) {
    SCOPED_TRACE(name);
    int32_t lookup = 0;
    // Looked up outside the armed stretch, so the sweep covers the creation alone.
    const nQXORB100::tClass cls = nQXORB100::tClass::forName(name, lookup);
    qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          int32_t status = 0;
          fail.arm();
          nQXORB100::tObject* object = cls.newInstance(status);
          fail.disarm();
          // Deletion reports into a status of its own, which keeps the creation's code for the
          // sweep.
          int32_t deleted = 0;
          if (object != nullptr) cls.deleteInstance(object, deleted);
          return status;
        },
        {kAllocatorFull});
  }
  tSettings settings(kCalibrationSettingsClassName);
  const std::vector<uint8_t> form = externalForm(5, std::string(40, 'c'));
  ASSERT_EQ(readInto(*settings, form), 0);
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        int32_t status = 0;
        fail.arm();
        nQXORB100::iCloneable* clone = settings->clone(status);
        fail.disarm();
        // A null clone and an error must come together: neither a clone with an error nor a null
        // with success is accepted.
        EXPECT_EQ(clone == nullptr, status < 0);
        delete clone;
        return status;
      },
      {kAllocatorFull, kStatusFull});
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tSettings target(kCalibrationSettingsClassName);
        // Gives the target an earlier name, so that a failed read can be seen to leave it alone.
        readInto(*target, externalForm(1, "Old"));
        nQXORB100::tMemoryReader reader(form.data(), form.size());
        int32_t status = 0;
        fail.arm();
        target->readExternal(reader, status);
        fail.disarm();
        // Reading is all or nothing: the name is the new 40 characters on success and still "Old"
        // after any error.
        EXPECT_EQ(nameOf(*target), status == 0 ? std::string(40, 'c') : "Old");
        return status;
      },
      {kStatusFull});
}

class CalibrationOperationAllocation : public CalibrationTest {};

// Each run has a supervisor of its own: the self-test message lives from one
// self test to the next.
TEST_F(CalibrationOperationAllocation, TheSelfTestAndItsMessageFailCleanly) {
  qxtest::tSimulatedDevice device = qxtest::registerSimulatedDevice("CalSweep", kPxiV31A);
  // The driver's self test is scripted to fail, as only a failure leaves a message worth reading
  // back.
  fake().results[8] = static_cast<ViStatus>(0xBFFA4017);
  const std::string failure(60, 'm');
  std::snprintf(fake().selfTestMessage, sizeof fake().selfTestMessage, "%s", failure.c_str());
  const auto selfTest = [&](qxtest::tFailPoint* fail) {
    tSupervisor supervisor(kCalibrationSupervisorClassName);
    bind(supervisor, "CalSweep");
    tReply reply(8);
    tReply text(static_cast<uint32_t>(failure.size()) + 1 + kSelfTestMessageReplyExtra);
    tStatus2 status;
    // The read needs a separate status, since the first one is expected to hold the self test's
    // failure.
    tStatus2 read;
    if (fail != nullptr) fail->arm();
    // The order matters: 256 runs the self test and 263 fetches the message it left. Both are
    // armed, so a refusal can strike either.
    supervisor->control(256, nullptr, &reply.block, status);
    supervisor->control(263, nullptr, &text.block, read);
    if (fail != nullptr) fail->disarm();
    // Any code but the scripted one means the self test was cut short, and the sweep judges that
    // code. The text is compared only when both calls went as planned.
    if (status.code != static_cast<int32_t>(0xBFFA4017)) return status.code;
    if (read.code != 0) return read.code;
    EXPECT_EQ(text.text(), failure + "\r");
    return 0;
  };
  // The first open makes the session table's process-wide objects.
  ASSERT_EQ(selfTest(nullptr), 0);
  qxtest::sweepAllocationFailures([&](qxtest::tFailPoint& fail) { return selfTest(&fail); },
                                  {kStatusFull, kAllocatorFull, static_cast<int32_t>(0xBFFA0056),
                                   static_cast<int32_t>(0xBFFF003C), static_cast<int32_t>(0xBFFA4006)});
}

TEST(CalibrationAllocation, TheTranslationKeepsItsCodeWhateverItCannotAllocate) {
  const uint8_t bytes[16] = {0x5A};
  const nQXORB100::tGUID device = nQXORB100::tGUID::fromBytes(bytes);
  for (int32_t remembered : {static_cast<int32_t>(0xBFFA4017), static_cast<int32_t>(0xBFFA4384), -1}) {
    SCOPED_TRACE(remembered);
    qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          tStatus2 status;
          // The status enters the translation with an earlier failure in it; -1 stands for a code
          // other than the two driver codes.
          status.setCode(remembered, "x", "y", 1);
          fail.arm();
          // The length 8 covers the seven letters and the carriage return, without the terminator.
          translateCalibrationFailure(device, 5, "message\r", 8, status);
          fail.disarm();
          // The description may be missing or incomplete after a refusal, and then the code alone
          // is checked.
          const nQXMDBG100::tStatus2Description* d = status.getDescription();
          // Each item is there, or the description's own status says why.
          if (d != nullptr && d->getStatus() == 0) {
            EXPECT_TRUE(namesDevice(status, device));
            // For -1 the detail must differ from the "x" set above; for the two driver codes there
            // must be a detail at all.
            EXPECT_NE(detailOf(status), remembered == -1 ? L"x" : L"<none>");
          }
          // The list of tolerated codes is empty, so even a refused allocation may not replace the
          // translated code.
          return status.code == kSelfTestFailure || status.code == kTranslatedFailure ? 0 : status.code;
        },
        {});
  }
}

class ManagerAllocation : public CalibrationTest {
 protected:
  // Checks before the base class tears down, when the test's own managers and devices are already
  // gone.
  void TearDown() override {
    expectNothingLive();
    CalibrationTest::TearDown();
  }
};

// The codes a refused allocation may end in: the status library's, the
// platform allocator's, the engine's and the plug-in's memory codes, and a
// self test that could not be opened or run.
const std::initializer_list<int32_t> kCleanCodes = {kStatusFull,
                                                    kAllocatorFull,
                                                    static_cast<int32_t>(0xBFFA0056),
                                                    static_cast<int32_t>(0xBFFF003C),
                                                    kTranslatedFailure,
                                                    kSelfTestFailure,
                                                    -89000};

TEST_F(ManagerAllocation, InitializeAndTheSelfTestFailCleanly) {
  qxtest::tSimulatedDevice device = qxtest::registerSimulatedDevice("CalManagerSweep", kPxiV31A, 0x50);
  fake().results[8] = static_cast<ViStatus>(0xBFFA4017);
  std::snprintf(fake().selfTestMessage, sizeof fake().selfTestMessage, "%s", std::string(60, 'm').c_str());
  // The first open makes the session table's process-wide objects.
  {
    // The block destroys the warm-up manager before the first sweep begins.
    tStatus2 status;
    std::unique_ptr<tManager> warm = initializedManager(device.guid(), "CalManagerSweep", 1, status);
    warm->get()->selfTest(status);
    ASSERT_EQ(status.code, kSelfTestFailure);
  }
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tManager manager(kCalibrationManagerClassName);
        nQXMRL120::tDriverProxy proxy(device.guid(), "CalManagerSweep");
        tStatus2 status;
        fail.arm();
        manager->initialize(proxy, 1, status);
        fail.disarm();
        return status.code;
      },
      kCleanCodes);
  // Each run has a manager of its own: its supervisor keeps the self-test
  // message from one self test to the next.
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        // The manager is fully initialized before arming, so refusals fall in the self test only.
        std::unique_ptr<tManager> manager = initializedManager(device.guid(), "CalManagerSweep", 1, status);
        EXPECT_EQ(status.code, 0);
        fail.arm();
        manager->get()->selfTest(status);
        fail.disarm();
        // A refused allocation can leave the same code with less detail, so the full text is
        // expected only when nothing was refused: "0", two carriage returns, the 60 letters and a
        // final carriage return, 64 characters.
        if (status.code == kSelfTestFailure && !fail.refused()) {
          EXPECT_EQ(detailOf(status), L"0\r\r" + std::wstring(60, L'm') + L"\r");
        }
        return status.code == kSelfTestFailure ? 0 : status.code;
      },
      kCleanCodes);
}

}  // namespace
}  // namespace calibrationtest
