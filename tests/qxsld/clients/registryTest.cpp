// The driver classes created, cast and deleted by name, as the framework
// does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientsFixture.h"
#include "qxsld/tG50ADriverClient.h"
#include "qxsld/tV22ADriverClient.h"
#include "qxsld/tV22ADriverFinalizer.h"
#include "qxsld/tV22ADriverInitializer.h"
#include "qxsld/tV31ADriverClient.h"
#include "qxsld/tV31ADriverInitializer.h"
#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxorb/testing.h"

namespace {

using namespace nQXSLD110;
using nQXORB100::tClassID;
using nQXORB100::tObject;

// Checks that the driver classes can be reached by registered name alone, as a caller without
// their headers would do it. A table gives each class the ids it must and must not cast to, and
// one loop takes each entry through lookup, creation, casts and deletion while the live instance
// count goes from 1 back to 0. Two further tests pin the pointer values that the casts return and
// the answers of a class that is registered but cannot be instantiated.
struct tCase {
  const char* name;
  std::vector<tClassID> castsTo;  // own id first
  std::vector<tClassID> castsNotTo;
};

const std::vector<tClassID> kClientInterfaces = {
    &tDMMDriverClient::___classID,
    &nQXMRL120::iDriverClient::___classID,
    &nQXMRL100::iDriverClientCompatibilityAdapter::___classID,
    &nQXCAL100::iCalibrationManagerBroker::___classID,
    &nQXDCL100::iDeviceAttributes::___classID,
    &nQXMXRPCServer100::iNetworkVersion::___classID,
    &tObject::___classID,
};

// The class's own id goes in front of the interfaces shared by the V31A and V22A clients. The G50A
// lists its ids by hand because it lacks several of these.
std::vector<tClassID> clientCasts(tClassID own) {
  std::vector<tClassID> ids{own};
  ids.insert(ids.end(), kClientInterfaces.begin(), kClientInterfaces.end());
  return ids;
}

TEST(DriverRegistry, EveryDriverClassIsCreatedCastAndDeletedByName) {
  const tCase cases[] = {
      {"nQXSLD110::tV31ADriverClient", clientCasts(&tV31ADriverClient::___classID), {&tV22ADriverClient::___classID}},
      {"nQXSLD110::tV22ADriverClient", clientCasts(&tV22ADriverClient::___classID), {&tV31ADriverClient::___classID}},
      {"nQXSLD110::tG50ADriverClient",
       {&tG50ADriverClient::___classID, &nQXMRL120::iDriverClient::___classID,
        &nQXMXRPCServer100::iNetworkVersion::___classID, &tObject::___classID},
       {&tDMMDriverClient::___classID, &nQXMRL100::iDriverClientCompatibilityAdapter::___classID,
        &nQXCAL100::iCalibrationManagerBroker::___classID}},
      {"nQXSLD110::tV31ADriverInitializer",
       {&tV31ADriverInitializer::___classID, &nQXMRL100::iDriverInitializer::___classID, &tObject::___classID},
       {&nQXMRL120::iDriverFinalizer::___classID}},
      {"nQXSLD110::tV22ADriverInitializer",
       {&tV22ADriverInitializer::___classID, &nQXMRL100::iDriverInitializer::___classID, &tObject::___classID},
       {&tV31ADriverInitializer::___classID}},
      {"nQXSLD110::tV22ADriverFinalizer",
       {&tV22ADriverFinalizer::___classID, &nQXMRL120::iDriverFinalizer::___classID, &tObject::___classID},
       {&nQXMRL100::iDriverInitializer::___classID}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t status = 0;
    nQXORB100::tClass cls = nQXORB100::tClass::forName(c.name, status);
    tObject* object = cls.newInstance(status);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(status, 0);
    // Exactly one instance may be alive here; a leftover from an earlier row of the same class
    // would make this 2.
    EXPECT_EQ(qxorb_test::liveInstanceCount(c.name), 1);
    for (tClassID id : c.castsTo) EXPECT_NE(object->___CPPKRLDynamicCast(id), nullptr);
    // The refusals matter as much as the casts: an implementation that returned the object for any
    // id would pass the loop above.
    for (tClassID id : c.castsNotTo) EXPECT_EQ(object->___CPPKRLDynamicCast(id), nullptr);
    // The object knows its class, and deleting through it ends the instance.
    EXPECT_STREQ(object->getClass(status).getName(), c.name);
    // The object is gone after this call, so the count that follows goes by name and does not
    // touch the pointer.
    object->getClass(status).deleteInstance(object, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(qxorb_test::liveInstanceCount(c.name), 0);
  }
}

TEST(DriverRegistry, TheCastsReachTheBasesThroughTheirOwnObjects) {
  int32_t status = 0;
  tObject* object = nQXORB100::tClass::forName("nQXSLD110::tV31ADriverClient", status).newInstance(status);
  ASSERT_NE(object, nullptr);
  auto* client = qxsldtest::castTo<tV31ADriverClient>(object);
  // A base may lie at an offset inside the client, so each cast is compared with the address the
  // compiler computes. Returning the object's own address unadjusted would pass a mere null check
  // and still break calls through the interface.
  EXPECT_EQ(qxsldtest::castTo<tDMMDriverClient>(object), static_cast<tDMMDriverClient*>(client));
  EXPECT_EQ(qxsldtest::castTo<nQXMRL120::iDriverClient>(object), static_cast<nQXMRL120::iDriverClient*>(client));
  EXPECT_EQ(qxsldtest::castTo<nQXMXRPCServer100::iNetworkVersion>(object),
            static_cast<nQXMXRPCServer100::iNetworkVersion*>(client));
  object->getClass(status).deleteInstance(object, status);
}

TEST(DriverRegistry, TheCalibrationManagerInterfaceIsAbstract) {
  // With 0 on entry the call's own error must appear; with -5 the earlier error must stay, because
  // a status keeps its first error.
  for (int32_t earlier : {0, -5}) {
    int32_t status = 0;
    // The lookup runs on a clean status and must succeed: the interface is registered, and only
    // creating or deleting an instance is refused.
    nQXORB100::tClass cls = nQXORB100::tClass::forName("nQXSLD110::iDMMCalibrationManager", status);
    ASSERT_EQ(status, 0);
    status = earlier;
    EXPECT_EQ(cls.newInstance(status), nullptr);
    EXPECT_EQ(status, earlier != 0 ? earlier : nQXORB100::kAbstractClass);
    status = earlier;
    // Even a null object is answered with the abstract class error, not treated as nothing to
    // delete.
    cls.deleteInstance(nullptr, status);
    EXPECT_EQ(status, earlier != 0 ? earlier : nQXORB100::kAbstractClass);
  }
}

}  // namespace
