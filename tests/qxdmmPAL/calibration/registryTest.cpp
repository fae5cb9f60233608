// The registration of the calibration manager, settings and supervisor:
// their casts, their class record, and the create and delete functions'
// rules.
#include "allocationSweep.h"
#include "calibrationFixture.h"
#include "qxcal/iCalibrationTemperature.h"
#include "qxmrl/primitiveSupervisor.h"
#include "qxorb/iCloneableExternalizable.h"
#include "qxsld/iDMMCalibrationManager.h"

namespace calibrationtest {
namespace {

using namespace nQXDMM220;

// Resolves a registered name to its class ID through the class's implementation. The lookup status
// is dropped: a name without an implementation comes back as nullptr, which the cast test asserts
// against row by row.
nQXORB100::tClassID classIDOf(const char* name) {
  int32_t status = 0;
  nQXORB100::tClass cls = nQXORB100::tClass::forName(name, status);
  return cls.hasImplementation() ? cls.getImplementation()->getClassID() : nullptr;
}

// Each row asks one object for one class ID and states whether the cast must succeed. The rows
// with false matter as much as the others: a cast that answered to a sibling's ID, such as the
// settings taken for the supervisor, would hand callers a pointer of the wrong type.
TEST(CalibrationRegistry, EachClassCastsToItselfAndItsBasesOnly) {
  tSettings settings(kCalibrationSettingsClassName);
  tSupervisor supervisor(kCalibrationSupervisorClassName);
  tByName<nQXSLD110::iDMMCalibrationManager> manager(kCalibrationManagerClassName);
  ASSERT_NE(settings.get(), nullptr);
  ASSERT_NE(supervisor.get(), nullptr);
  ASSERT_NE(manager.get(), nullptr);
  struct tRow {
    const char* what;
    nQXORB100::tObject* object;
    nQXORB100::tClassID id;
    bool found;
  };
  // The casts start from the tObject pointers, while get() on the same holders gives the interface
  // pointers that the cast results are compared with after the loop.
  nQXORB100::tObject* s = settings.object();
  nQXORB100::tObject* v = supervisor.object();
  nQXORB100::tObject* m = manager.object();
  const tRow rows[] = {
      {"manager as itself", m, classIDOf(kCalibrationManagerClassName), true},
      {"manager as iDMMCalibrationManager", m, &nQXSLD110::iDMMCalibrationManager::___classID, true},
      {"manager as iCalibrationManager", m, &nQXCAL100::iCalibrationManager::___classID, true},
      {"manager as iCalibrationTemperature", m, &nQXCAL100::iCalibrationTemperature::___classID, true},
      {"manager as tObject", m, &nQXORB100::tObject::___classID, true},
      {"manager as the settings", m, classIDOf(kCalibrationSettingsClassName), false},
      {"manager as iPrimitiveSupervisor", m, &nQXMRL100::iPrimitiveSupervisor::___classID, false},
      {"settings as itself", s, classIDOf(kCalibrationSettingsClassName), true},
      {"settings as tPrimitiveSettings", s, &nQXMRL100::tPrimitiveSettings::___classID, true},
      {"settings as iPrimitiveSettings", s, &nQXMRL100::iPrimitiveSettings::___classID, true},
      {"settings as iCloneable", s, &nQXORB100::iCloneable::___classID, true},
      {"settings as iExternalizable", s, &nQXORB100::iExternalizable::___classID, true},
      {"settings as tObject", s, &nQXORB100::tObject::___classID, true},
      {"settings as the supervisor", s, classIDOf(kCalibrationSupervisorClassName), false},
      {"settings as iPrimitiveSupervisor", s, &nQXMRL100::iPrimitiveSupervisor::___classID, false},
      {"supervisor as itself", v, classIDOf(kCalibrationSupervisorClassName), true},
      {"supervisor as iPrimitiveSupervisor", v, &nQXMRL100::iPrimitiveSupervisor::___classID, true},
      {"supervisor as tObject", v, &nQXORB100::tObject::___classID, true},
      {"supervisor as the settings", v, classIDOf(kCalibrationSettingsClassName), false},
      {"supervisor as iPrimitiveSettings", v, &nQXMRL100::iPrimitiveSettings::___classID, false},
  };
  for (const tRow& row : rows) {
    // A null ID means the name had no implementation. Stopping here keeps a row that expects no
    // cast from passing without having tested a real class.
    ASSERT_NE(row.id, nullptr) << row.what;
    EXPECT_EQ(row.object->___CPPKRLDynamicCast(row.id) != nullptr, row.found) << row.what;
    // Calling through a pointer to const selects the const form of the cast, which has to agree
    // with the non-const one on each row.
    const nQXORB100::tObject* constant = row.object;
    EXPECT_EQ(constant->___CPPKRLDynamicCast(row.id) != nullptr, row.found) << row.what << " (const)";
  }
  // Non-null is not enough here: the cast must land on the same address as the holder's interface
  // pointer. An interface can sit at an offset within the object, so returning the tObject address
  // for it would be wrong.
  EXPECT_EQ(s->___CPPKRLDynamicCast(&nQXMRL100::iPrimitiveSettings::___classID), settings.get());
  EXPECT_EQ(v->___CPPKRLDynamicCast(&nQXMRL100::iPrimitiveSupervisor::___classID), supervisor.get());
  EXPECT_EQ(s->___ORBGetTObject(), s);
  EXPECT_EQ(m->___CPPKRLDynamicCast(&nQXSLD110::iDMMCalibrationManager::___classID), manager.get());
  EXPECT_EQ(m->___ORBGetTObject(), m);
}

// An object starts with an empty class record, and getClass fills it on the first call with a good
// status. The order of the checks counts, because after one successful call the empty state can no
// longer be observed.
TEST(CalibrationRegistry, GetClassFillsTheRecordOnce) {
  for (const char* name :
       {kCalibrationManagerClassName, kCalibrationSettingsClassName, kCalibrationSupervisorClassName}) {
    SCOPED_TRACE(name);
    int32_t lookup = 0;
    const nQXORB100::tClass registered = nQXORB100::tClass::forName(name, lookup);
    tByName<nQXORB100::tObject> object(name);
    ASSERT_NE(object.object(), nullptr);
    EXPECT_FALSE(object.object()->getTObjectClass().hasImplementation());
    // With -1 on entry getClass must leave the record empty, so that a failed call is not mistaken
    // later for a completed one.
    int32_t failed = -1;
    object.object()->getClass(failed);
    EXPECT_FALSE(object.object()->getTObjectClass().hasImplementation()) << "not on an error status";
    int32_t status = 0;
    // The first call fills the record and the second reads it back; both must equal the class that
    // the registry returned for the name.
    EXPECT_TRUE(object.object()->getClass(status) == registered);
    EXPECT_TRUE(object.object()->getClass(status) == registered);
    EXPECT_STREQ(object.object()->getClass(status).getName(), name);
    EXPECT_EQ(status, 0);
  }
}

// Creation and deletion both follow the status they are given, and the counts are compared with a
// baseline taken per class, so instances alive elsewhere do not disturb the result.
TEST(CalibrationRegistry, CreateAndDeleteKeepTheirRules) {
  for (const char* name :
       {kCalibrationManagerClassName, kCalibrationSettingsClassName, kCalibrationSupervisorClassName}) {
    SCOPED_TRACE(name);
    int32_t lookup = 0;
    const nQXORB100::tClass cls = nQXORB100::tClass::forName(name, lookup);
    const int64_t live = qxorb_test::liveInstanceCount(cls);
    const uint64_t allocations = qxtest::allocationCount();
    // An error on entry is handed back unchanged: -3 stays -3, no object is returned, and the
    // allocation counter has not moved.
    int32_t negative = -3;
    EXPECT_EQ(cls.newInstance(negative), nullptr);
    EXPECT_EQ(negative, -3);
    EXPECT_EQ(qxtest::allocationCount(), allocations) << "nothing allocated on an error status";

    int32_t refused = 0;
    // Makes the next allocation fail, so newInstance must return null, set the error code and
    // leave no half-built instance in the live count. The failure is disarmed before the creation
    // below, which has to succeed.
    qxtest::failAllocation(1);
    EXPECT_EQ(cls.newInstance(refused), nullptr);
    qxtest::disarmAllocationFailure();
    EXPECT_EQ(refused, -52000) << "the allocator's code";
    EXPECT_EQ(qxorb_test::liveInstanceCount(cls), live);

    int32_t status = 0;
    nQXORB100::tObject* object = cls.newInstance(status);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(qxorb_test::liveInstanceCount(cls), live + 1);
    // Taken while the object exists, so that the two refused deletions can be shown to free no
    // memory and the real one to free some.
    const int64_t blocks = qxtest::liveBlocks();
    int32_t ignored = 0;
    cls.deleteInstance(nullptr, ignored);
    // The object is valid but the status is not, so it survives this call and remains the caller's
    // to delete. That is why the deletion with status 0 below is not a second one.
    int32_t error = -1;
    cls.deleteInstance(object, error);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(qxorb_test::liveInstanceCount(cls), live + 1) << "null or an error status deletes nothing";
    EXPECT_EQ(qxtest::liveBlocks(), blocks);
    cls.deleteInstance(object, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(qxorb_test::liveInstanceCount(cls), live);
    // Less than, not an exact difference, because an instance may own further blocks besides its
    // own.
    EXPECT_LT(qxtest::liveBlocks(), blocks);
  }
}

}  // namespace
}  // namespace calibrationtest
