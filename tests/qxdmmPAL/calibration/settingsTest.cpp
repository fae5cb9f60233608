// The calibration settings through their interfaces and external form.
#include "allocationSweep.h"
#include "calibrationFixture.h"
#include "qxorb/iCloneableExternalizable.h"
#include "tCalibrationSettings.h"

namespace calibrationtest {
namespace {

using namespace nQXDMM220;

// The concrete settings, reached through the registry's cast.
tCalibrationSettings& concrete(tSettings& settings) {
  // The status is not checked and the cast result is dereferenced, so this needs the settings
  // class to be registered. Asking for the class's own ID is what makes the static_cast to the
  // concrete type valid.
  int32_t status = 0;
  const nQXORB100::tClass cls = nQXORB100::tClass::forName(kCalibrationSettingsClassName, status);
  return *static_cast<tCalibrationSettings*>(
      settings.object()->___CPPKRLDynamicCast(cls.getImplementation()->getClassID()));
}

TEST(CalibrationSettings, TheExternalFormCarriesTheIDAndTheWholeName) {
  // The lengths are 0, 99, 11 and 300 bytes. The third name has 9 characters in 11 bytes of UTF-8,
  // so a length counted in characters would lose its end.
  const std::string names[] = {"", std::string(99, 'n'), "Ger\xC3\xA4t \xCE\xA9-7", std::string(300, 'x')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    tSettings settings(kCalibrationSettingsClassName);
    const std::vector<uint8_t> form = externalForm(0x01020304, name);
    ASSERT_EQ(readInto(*settings, form), 0);
    tStatus2 status;
    EXPECT_EQ(settings->getRuntimePrimitiveID(status), 0x01020304u);
    EXPECT_STREQ(settings->getSupervisorClassName(status), kCalibrationSupervisorClassName);
    int32_t written = 0;
    // Writing must reproduce the input byte for byte, so a form survives being read and written
    // again.
    EXPECT_EQ(writeOut(*settings, written), form);
    EXPECT_EQ(written, 0);
    // A second object reads the same form, and its name is checked through the interface and
    // through the concrete getter.
    tSettings copy(kCalibrationSettingsClassName);
    ASSERT_EQ(readInto(*copy, form), 0);
    EXPECT_EQ(nameOf(*copy), name);
    EXPECT_EQ(concrete(copy).getDeviceName(status).data(), name);
  }
}

// A cut form would hand the supervisor a prefix of the name, which may name
// another device: the name stays as it was and the reader's warning shows.
TEST(CalibrationSettings, ACutFormKeepsTheNameAndShowsTheWarning) {
  // The cuts run from two bytes up to one byte short of the whole form, so the last one loses only
  // the final byte.
  const std::vector<uint8_t> form = externalForm(9, "BenchLonger");
  for (size_t cut : {size_t{2}, size_t{4}, size_t{6}, size_t{8}, size_t{13}, form.size() - 1}) {
    SCOPED_TRACE(cut);
    tSettings settings(kCalibrationSettingsClassName);
    // Gives the object a known name first; without it, a name that was kept could not be told from
    // one that was never set.
    ASSERT_EQ(readInto(*settings, externalForm(1, "Keep")), 0);
    EXPECT_EQ(readInto(*settings, std::vector<uint8_t>(form.begin(), form.begin() + static_cast<long>(cut))),
              nQXORB100::kReadPastEnd);
    EXPECT_EQ(nameOf(*settings), "Keep");
  }
  // A warning the caller's status already held stays, and the read still
  // goes on.
  tSettings settings(kCalibrationSettingsClassName);
  nQXORB100::tMemoryReader reader(form.data(), form.size());
  // A positive status is a warning, so the read goes ahead and replaces the name, yet 5 is still
  // there afterwards. A negative status would stop the read before its first byte.
  int32_t status = 5;
  settings->readExternal(reader, status);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(nameOf(*settings), "BenchLonger");
}

TEST(CalibrationSettings, CloneAndAssignmentCopyIDAndName) {
  tSettings settings(kCalibrationSettingsClassName);
  ASSERT_EQ(readInto(*settings, externalForm(42, "CloneMe")), 0);
  int32_t status = 0;
  nQXORB100::iCloneable* clone = settings->clone(status);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(status, 0);
  // The clone arrives as iCloneable, so its ID and name are reached by casting to
  // iPrimitiveSettings. The caller owns the clone and deletes it.
  auto* copy = static_cast<iPrimitiveSettings*>(clone->___CPPKRLDynamicCast(&iPrimitiveSettings::___classID));
  ASSERT_NE(copy, nullptr);
  tStatus2 read;
  EXPECT_EQ(copy->getRuntimePrimitiveID(read), 42u);
  EXPECT_EQ(nameOf(*copy), "CloneMe");
  delete clone;

  tSettings target(kCalibrationSettingsClassName);
  // The target starts with another ID and name, so the assignment has to replace both.
  ASSERT_EQ(readInto(*target, externalForm(1, "Before")), 0);
  concrete(target) = concrete(settings);
  EXPECT_EQ(target->getRuntimePrimitiveID(read), 42u);
  EXPECT_EQ(nameOf(*target), "CloneMe");
}

// Goes through each operation with an error already set: reading consumes no bytes, writing
// produces none, cloning allocates nothing, and the status keeps its value.
TEST(CalibrationSettings, AnErrorStatusChangesAndMakesNothing) {
  tSettings settings(kCalibrationSettingsClassName);
  ASSERT_EQ(readInto(*settings, externalForm(3, "Stay")), 0);
  const std::vector<uint8_t> other = externalForm(4, "Other");
  nQXORB100::tMemoryReader reader(other.data(), other.size());
  int32_t error = -1;
  settings->readExternal(reader, error);
  EXPECT_EQ(reader.position(), 0u);
  nQXORB100::tMemoryWriter writer;
  settings->writeExternal(writer, error);
  EXPECT_EQ(writer.size(), 0u);
  const uint64_t allocations = qxtest::allocationCount();
  EXPECT_EQ(settings->clone(error), nullptr);
  EXPECT_EQ(qxtest::allocationCount(), allocations);
  EXPECT_EQ(error, -1);

  tStatus2 failed;
  failed.code = -2;
  concrete(settings).setDeviceName("Other", failed);
  // On an error the getter returns an empty name rather than the stored one; the check with a good
  // status below shows that "Stay" is still held.
  EXPECT_EQ(concrete(settings).getDeviceName(failed).size(), 0u);
  EXPECT_EQ(failed.code, -2);
  EXPECT_EQ(nameOf(*settings), "Stay");
  tStatus2 ok;
  // The same setter with a clean status does change the name, so the refusal above came from the
  // status alone.
  concrete(settings).setDeviceName("Renamed", ok);
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(nameOf(*settings), "Renamed");
}

TEST(CalibrationSettings, ANameThatCannotGrowIsReportedAndKept) {
  tSettings settings(kCalibrationSettingsClassName);
  ASSERT_EQ(readInto(*settings, externalForm(3, "Stay")), 0);
  tStatus2 status;
  // 64 characters do not fit in the room needed for "Stay", so storing them takes an allocation,
  // which is made to fail. The old name must survive, which means it cannot be given up before the
  // new memory is held.
  const std::string longer(64, 'L');
  qxtest::failAllocation(1);
  concrete(settings).setDeviceName(longer.c_str(), status);
  qxtest::disarmAllocationFailure();
  EXPECT_EQ(status.code, -50352);
  EXPECT_EQ(nameOf(*settings), "Stay");
}

}  // namespace
}  // namespace calibrationtest
