// Every class the library registers, created, cast and deleted by name.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qxsld/tEEPROMController.h"
#include "qxsld/tEEPROMControllerFactory.h"
#include "qxsld/tV22AEEPROMController.h"
#include "qxsld/tV31AEEPROMController.h"
#include "qxsld/iDMMCalibrationManager.h"
#include "qxsld/tDMMDriverClient.h"
#include "qxdmmcaps/lookups.h"
#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxorb/testing.h"
#include "qxpalu/testing.h"
#include "qxsldTestSupport.h"
#include "qxsld/tAIControlPrimitiveSettings.h"
#include "qxsld/tFIFOPrimitiveSettings.h"
#include "qxsld/tNonVolatileStoragePrimitiveSettings.h"
#include "qxsld/tScanListControllerPrimitiveSettings.h"
#include "qxsld/tTriggerPrimitiveSettings.h"

namespace {

using namespace nQXSLD110;
using nQXORB100::tClass;
using nQXORB100::tClassID;
using nQXORB100::tObject;
using qxsldtest::castTo;

// One row per concrete class. The rows run in a loop that creates the object by name, casts it to
// every ID in bases, makes the call and deletes it.
struct tConcreteCase {
  const char* name;
  std::vector<tClassID> bases;  // own id first
  // A call through the class's first interface, answering something only the
  // class knows.
  std::function<std::string(tObject*)> callThroughBase;
};

// Each settings class names its own supervisor, so the answer tells the five classes apart even
// though the call goes through the shared interface.
std::string supervisorOf(tObject* object) {
  nQXMDBG100::tStatus2 status;
  return castTo<nQXMRL100::iPrimitiveSettings>(object)->getSupervisorClassName(status);
}

std::string storedAddressOf(tObject* object) {
  // A controller without record answers with address 0, through its base.
  return std::to_string(castTo<tEEPROMController>(object)->getAreaBaseAddress(0, 0, 0, 0, 0));
}

// The cast chain the five settings classes share. T's own ID has to stay first because the
// registry test uses bases[0] as the ID of the concrete class.
template <class T>
std::vector<tClassID> settingsBases() {
  return {&T::___classID,
          &nQXMRL100::tPrimitiveSettings::___classID,
          &nQXMRL100::iPrimitiveSettings::___classID,
          &nQXORB100::iCloneableExternalizable::___classID,
          &nQXORB100::iCloneable::___classID,
          &nQXORB100::iExternalizable::___classID,
          &tObject::___classID};
}

// Runs the whole life of an instance through the registry: lookup by name, creation, casts up the
// chain, one virtual call, and deletion through the class the object itself reports.
TEST(Registry, EveryConcreteClassIsCreatedCastAndDeletedByName) {
  const tConcreteCase cases[] = {
      {"nQXSLD110::tScanListControllerPrimitiveSettings", settingsBases<tScanListControllerPrimitiveSettings>(),
       supervisorOf},
      {"nQXSLD110::tAIControlPrimitiveSettings", settingsBases<tAIControlPrimitiveSettings>(), supervisorOf},
      {"nQXSLD110::tFIFOPrimitiveSettings", settingsBases<tFIFOPrimitiveSettings>(), supervisorOf},
      {"nQXSLD110::tNonVolatileStoragePrimitiveSettings", settingsBases<tNonVolatileStoragePrimitiveSettings>(),
       supervisorOf},
      {"nQXSLD110::tTriggerPrimitiveSettings", settingsBases<tTriggerPrimitiveSettings>(), supervisorOf},
      {"nQXSLD110::tV31AEEPROMController",
       {&tV31AEEPROMController::___classID, &tEEPROMController::___classID, &tObject::___classID},
       storedAddressOf},
      {"nQXSLD110::tV22AEEPROMController",
       {&tV22AEEPROMController::___classID, &tEEPROMController::___classID, &tObject::___classID},
       storedAddressOf},
  };
  // Matched to cases by index, so a row added or moved there needs the same change here. The two
  // controllers both answer "0".
  const std::string expectedCalls[] = {"nQXSLD110::tScanListControllerPrimitiveSupervisor",
                                       "nQXSLD110::tAIControlPrimitiveSupervisor",
                                       "nQXSLD110::tFIFOPrimitiveSupervisor",
                                       "nQXSLD110::tNonVolatileStoragePrimitiveSupervisor",
                                       "nQXSLD110::tTriggerPrimitiveSupervisor",
                                       "0",
                                       "0"};

  for (size_t n = 0; n < std::size(cases); ++n) {
    const tConcreteCase& c = cases[n];
    SCOPED_TRACE(c.name);
    int32_t status = 0;
    tClass cls = tClass::forName(c.name, status);
    tObject* object = cls.newInstance(status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(object, nullptr);
    // Expects exactly one, so an instance of this class leaked by an earlier test in the same
    // process would also fail here.
    EXPECT_EQ(qxorb_test::liveInstanceCount(c.name), 1);
    for (tClassID id : c.bases) EXPECT_NE(object->___CPPKRLDynamicCast(id), nullptr);
    // The const overload of the cast has to lead to the same address as the non-const one.
    const tObject* constObject = object;
    EXPECT_EQ(constObject->___CPPKRLDynamicCast(c.bases[0]), object->___CPPKRLDynamicCast(c.bases[0]));
    // The negative case: an ID from the same library that is not in the object's chain gives null
    // instead of a wrong pointer.
    EXPECT_EQ(object->___CPPKRLDynamicCast(&tDMMDriverClient::___classID), nullptr);
    EXPECT_EQ(object->___ORBGetTObject(), object);
    EXPECT_EQ(c.callThroughBase(object), expectedCalls[n]);

    // The class is asked of the object, not reused from the lookup, to show that both are the
    // same. It must be fetched while the object still exists, because the deletion goes through
    // it.
    tClass own = object->getClass(status);
    EXPECT_TRUE(own == cls);
    EXPECT_STREQ(own.getName(), c.name);
    own.deleteInstance(object, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(qxorb_test::liveInstanceCount(c.name), 0);
  }
}

// Covers both ways creation can fail: memory refused with a good status, and memory available with
// a status that is already an error. Neither may leave an instance behind.
TEST(Registry, CreateFunctionsGiveNullOnAnErrorStatusOrAFailedAllocation) {
  const char* const names[] = {"nQXSLD110::tScanListControllerPrimitiveSettings",
                               "nQXSLD110::tAIControlPrimitiveSettings",
                               "nQXSLD110::tFIFOPrimitiveSettings",
                               "nQXSLD110::tNonVolatileStoragePrimitiveSettings",
                               "nQXSLD110::tTriggerPrimitiveSettings",
                               "nQXSLD110::tV31AEEPROMController",
                               "nQXSLD110::tV22AEEPROMController"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    int32_t status = 0;
    tClass cls = tClass::forName(name, status);
    // Armed after forName, so the refused allocation is the first one made by newInstance and not
    // one made by the lookup.
    qxpalu_test::failAllocation(1);
    EXPECT_EQ(cls.newInstance(status), nullptr);
    qxpalu_test::disarm();
    EXPECT_EQ(status, -52000);
    // An incoming error stops the creation and comes back unchanged, so the caller still sees the
    // first failure.
    status = -7;
    EXPECT_EQ(cls.newInstance(status), nullptr);
    EXPECT_EQ(status, -7);
    EXPECT_EQ(qxorb_test::liveInstanceCount(name), 0);
  }
}

// Abstract classes can be looked up by name without error; only creating or deleting through them
// is refused.
TEST(Registry, AbstractClassesRefuseCreateAndDeleteKeepingAnEarlierError) {
  const char* const names[] = {"nQXSLD110::tDMMDriverClient", "nQXSLD110::iDMMCalibrationManager",
                               "nQXSLD110::tEEPROMController"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    int32_t status = 0;
    tClass cls = tClass::forName(name, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(cls.newInstance(status), nullptr);
    EXPECT_EQ(status, nQXORB100::kAbstractClass);
    // A positive status is not an error and gets replaced by kAbstractClass, while the -5 further
    // down is negative and survives both calls.
    status = 3;
    cls.deleteInstance(nullptr, status);
    EXPECT_EQ(status, nQXORB100::kAbstractClass);
    status = -5;
    EXPECT_EQ(cls.newInstance(status), nullptr);
    cls.deleteInstance(nullptr, status);
    EXPECT_EQ(status, -5);
  }
  int32_t status = 0;
  // The class reached through the static accessor and the one found by name must compare equal.
  EXPECT_TRUE(tDMMDriverClient::staticGetClass(status) == tClass::forName("nQXSLD110::tDMMDriverClient", status));
  EXPECT_TRUE(iDMMCalibrationManager::staticGetClass(status) ==
              tClass::forName("nQXSLD110::iDMMCalibrationManager", status));
}

TEST(Registry, AnUnknownNameGivesTheRegistrysCode) {
  int32_t status = 0;
  // A failed lookup still returns a tClass object. It has no implementation behind it, so callers
  // have to test the status or hasImplementation.
  EXPECT_FALSE(tClass::forName("nQXSLD110::tNoSuchClass", status).hasImplementation());
  EXPECT_EQ(status, nQXORB100::kClassNotFound);
}

}  // namespace

namespace registrytest {

// A registered class that is no controller.
class tNotAController final : public virtual nQXORB100::tObject {
  QX_REGISTERED_CLASS(tNotAController)
 public:
  tNotAController() = default;
};

}  // namespace registrytest

// Lookups use the string "test::tNotAController", not the C++ qualified name. Only tObject is
// listed as a base, so a cast to any controller interface fails although creation works.
QX_DEFINE_CLASS(registrytest::tNotAController, "test::tNotAController", nQXORB100::tObject)

namespace {

using namespace nQXSLD110;

// Creation succeeds here but the cast to the expected interface does not. The caller that made the
// instance then has to delete it, which the live counts confirm.
TEST(Registry, TheFactoryDeletesAnInstanceOfTheWrongClass) {
  // The record and its table of names are both copied, so the swapped class name stays out of the
  // caps data other tests look up. The copied record points at the local names, which therefore
  // have to outlive the factory call.
  nQXDMMCAPS000::tDMMCaps record = *nQXDMMCAPS000::findDMMCaps(0x2DD0);
  nQXDMMCAPS000::tDMMCapsPrimitiveClassNames names = *record.primitiveClassNames;
  names.eepromController = "test::tNotAController";
  record.primitiveClassNames = &names;

  nQXMDBG100::tStatus2 status;
  EXPECT_EQ(tEEPROMControllerFactory::createController(&record, status), nullptr);
  EXPECT_EQ(status.code, nQXORB100::kWrongClass);
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tNotAController"), 0);

  // Without the clear, the code from the factory call would still be set and could stop the next
  // call or pass for its result.
  status.clear();
  EXPECT_EQ(tDMMDriverClient::createCalibrationManager("test::tNotAController", status.code), nullptr);
  EXPECT_EQ(status.code, nQXORB100::kWrongClass);
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tNotAController"), 0);

  // An abstract class yields no instance: its own code stays.
  status.clear();
  // Here the failure comes from the creation, before any cast, so kAbstractClass must not be
  // replaced by kWrongClass.
  EXPECT_EQ(tDMMDriverClient::createCalibrationManager("nQXSLD110::tEEPROMController", status.code), nullptr);
  EXPECT_EQ(status.code, nQXORB100::kAbstractClass);
}

}  // namespace
