// Every allocation of the calibration classes refused in turn: each run ends
// in success or a clean error, with nothing left alive.
#include "allocationSweep.h"
#include "calibrationFixture.h"

namespace calibrationtest {
namespace {

using namespace nQXDMM220;

constexpr int32_t kAllocatorFull = -52000;
constexpr int32_t kStatusFull = -50352;

TEST(CalibrationAllocation, CreatingCloningAndReadingFailCleanly) {
  for (const char* name : {kCalibrationSettingsClassName, kCalibrationSupervisorClassName}) {
    SCOPED_TRACE(name);
    int32_t lookup = 0;
    const nQXORB100::tClass cls = nQXORB100::tClass::forName(name, lookup);
    qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          int32_t status = 0;
          fail.arm();
          nQXORB100::tObject* object = cls.newInstance(status);
          fail.disarm();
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
        EXPECT_EQ(clone == nullptr, status < 0);
        delete clone;
        return status;
      },
      {kAllocatorFull, kStatusFull});
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tSettings target(kCalibrationSettingsClassName);
        readInto(*target, externalForm(1, "Old"));
        nQXORB100::tMemoryReader reader(form.data(), form.size());
        int32_t status = 0;
        fail.arm();
        target->readExternal(reader, status);
        fail.disarm();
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
  fake().results[8] = static_cast<ViStatus>(0xBFFA4017);
  const std::string failure(60, 'm');
  std::snprintf(fake().selfTestMessage, sizeof fake().selfTestMessage, "%s", failure.c_str());
  const auto selfTest = [&](qxtest::tFailPoint* fail) {
    tSupervisor supervisor(kCalibrationSupervisorClassName);
    bind(supervisor, "CalSweep");
    tReply reply(8);
    tReply text(static_cast<uint32_t>(failure.size()) + 1 + kSelfTestMessageReplyExtra);
    tStatus2 status;
    tStatus2 read;
    if (fail != nullptr) fail->arm();
    supervisor->control(256, nullptr, &reply.block, status);
    supervisor->control(263, nullptr, &text.block, read);
    if (fail != nullptr) fail->disarm();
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

}  // namespace
}  // namespace calibrationtest
