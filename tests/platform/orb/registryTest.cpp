/*
 * Exercises the class registry through a sample interface and a sample concrete class. A
 * tClassImplementation registers a name together with create and delete functions and an ID for as
 * long as it lives; tClass::forName finds it and newInstance and deleteInstance go through those
 * functions. Casts do not use the registry: they compare the address of a static ID against each
 * base in turn. The registry is shared by the whole process, so tests that add registrations use
 * names of their own and check that these are gone afterwards.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "orbTestSupport.h"
#include "qxorb/iCloneableExternalizable.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tClass.h"
#include "qxorb/tObject.h"
#include "qxorb/testing.h"
#include "qxpalu/testing.h"

namespace orbtest {

using nQXORB100::tClass;
using nQXORB100::tClassID;
using nQXORB100::tClassImplementation;
using nQXORB100::tObject;

// Virtual inheritance lets a class that combines several interfaces keep a single tObject, so that
// its conversion to tObject* stays unambiguous.
class iTestShape : public virtual tObject {
  QXORB_INTERFACE_MEMBERS(iTestShape)
 public:
  virtual int corners() const = 0;
};

// A concrete class written the way every registering library writes its
// classes: own id, then the direct bases in declaration order.
class tTestSquare final : public iTestShape, public nQXORB100::iCloneable {
 public:
  // The address of this variable identifies the class, not the value in it.
  static void* ___classID;
  static tClass staticGetClass(int32_t& status);
  // Tries the class itself, then hands the question to each direct base. Each base call converts
  // the pointer first, so the result points at the subobject for the requested ID and may differ
  // from the object's own address. The last base's answer is returned as it is, null included.
  static void* ___CPPKRLCast(tTestSquare* object, tClassID id) {
    if (object == nullptr) return nullptr;
    if (id == &___classID) return object;
    if (void* r = iTestShape::___CPPKRLCast(object, id)) return r;
    return nQXORB100::iCloneable::___CPPKRLCast(object, id);
  }
  void* ___CPPKRLDynamicCast(tClassID id) override { return ___CPPKRLCast(this, id); }
  // Shares the non-const search; the const_cast changes nothing in the object, and the result is
  // const again.
  const void* ___CPPKRLDynamicCast(tClassID id) const override {
    return ___CPPKRLCast(const_cast<tTestSquare*>(this), id);
  }
  // The class record is attached on first use and not in the constructor. With an error status
  // nothing is attached, so the caller gets an empty class and a later call with a good status can
  // still attach it.
  tClass getClass(int32_t& status) const override {
    tClass& cls = getTObjectClass();
    if (!cls.hasImplementation() && status >= 0) cls.setImplementation(staticGetClass(status).getImplementation());
    return cls;
  }
  tObject* ___ORBGetTObject() override { return this; }

  int corners() const override { return 4; }
  // The placement form of new passes the status to the allocator, so a failed allocation comes
  // back as null with a code in the status and not as an exception.
  iCloneable* clone(int32_t& status) const override {
    if (status < 0) return nullptr;
    return new (status) tTestSquare(*this);
  }

  static tObject* create(int32_t& status) {
    if (status < 0) return nullptr;
    return new (status) tTestSquare();
  }
  // An error status leaves the object alive, so the caller still owns it.
  static void destroy(tObject* object, int32_t& status) {
    if (status < 0 || object == nullptr) return;
    delete object;
  }

  tTestSquare() = default;
  // tObject is a virtual base, so this most derived class has to initialize it. If it were left
  // out of the list, the copy would get a default tObject and not one copied from the source.
  tTestSquare(const tTestSquare& other) : tObject(other), iTestShape(other), iCloneable(other) {}
};

void* tTestSquare::___classID = nullptr;
// Runs during static initialization, which makes the class available by name before the tests
// start.
tClassImplementation gSquareRegistration("test::tTestSquare", &tTestSquare::create, &tTestSquare::destroy,
                                         &tTestSquare::___classID);
// Goes straight to the registration object, so it needs no lookup by name and leaves the status
// alone.
tClass tTestSquare::staticGetClass(int32_t&) { return gSquareRegistration.getClass(); }

}  // namespace orbtest

QXORB_DEFINE_INTERFACE(orbtest::iTestShape, "test::iTestShape", nQXORB100::tObject)

namespace {

using nQXORB100::tClass;
using nQXORB100::tClassImplementation;
using nQXORB100::tObject;
using orbtest::iTestShape;
using orbtest::tTestSquare;
using qxtest::castTo;

TEST(ClassRegistry, CreatesByNameCastsThroughEveryBaseAndDeletes) {
  int32_t status = 0;
  tClass cls = tClass::forName("test::tTestSquare", status);
  tObject* object = cls.newInstance(status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tTestSquare"), 1);

  auto* square = castTo<tTestSquare>(object);
  ASSERT_NE(square, nullptr);
  auto* shape = castTo<iTestShape>(object);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->corners(), 4);
  auto* cloneable = castTo<nQXORB100::iCloneable>(object);
  ASSERT_NE(cloneable, nullptr);
  EXPECT_EQ(castTo<tObject>(object), object);
  // iExternalizable is not among the bases, so the search runs through all of them and ends with
  // null.
  EXPECT_EQ(object->___CPPKRLDynamicCast(&nQXORB100::iExternalizable::___classID), nullptr);
  const tObject* constObject = object;
  // Compared as untyped addresses, which shows that the cast returns the iTestShape subobject and
  // not just the start of the object.
  EXPECT_EQ(constObject->___CPPKRLDynamicCast(&iTestShape::___classID), static_cast<const void*>(shape));

  // Through a base, and through a clone made through a base.
  nQXORB100::iCloneable* copy = cloneable->clone(status);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(castTo<iTestShape>(copy->___ORBGetTObject())->corners(), 4);
  delete copy;

  // The record is attached by the first getClass with a clean status only.
  EXPECT_FALSE(object->getTObjectClass().hasImplementation());
  int32_t failed = -7;
  EXPECT_FALSE(object->getClass(failed).hasImplementation());
  EXPECT_EQ(failed, -7);
  tClass own = object->getClass(status);
  EXPECT_TRUE(own == cls);
  EXPECT_TRUE(object->getTObjectClass() == tTestSquare::staticGetClass(status));

  // The class obtained from the object deletes what the class found by name created, since both
  // refer to the same registration.
  own.deleteInstance(object, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tTestSquare"), 0);
}

TEST(ClassRegistry, AbstractClassesRefuseCreateAndDeleteKeepingAnEarlierError) {
  const char* const names[] = {"nQXORB100::tObject", "nQXORB100::iCloneable", "nQXORB100::iExternalizable",
                               "nQXORB100::iCloneableExternalizable", "test::iTestShape"};
  for (const char* name : names) {
    int32_t status = 0;
    tClass cls = tClass::forName(name, status);
    ASSERT_EQ(status, 0) << name;
    EXPECT_EQ(cls.newInstance(status), nullptr);
    EXPECT_EQ(status, nQXORB100::kAbstractClass) << name;
    status = 0;
    // The refusal comes before any look at the object, so even a null pointer gives
    // kAbstractClass.
    cls.deleteInstance(nullptr, status);
    EXPECT_EQ(status, nQXORB100::kAbstractClass);
    status = 12;  // a warning gives way
    EXPECT_EQ(cls.newInstance(status), nullptr);
    EXPECT_EQ(status, nQXORB100::kAbstractClass);
    status = -5;
    EXPECT_EQ(cls.newInstance(status), nullptr);
    cls.deleteInstance(nullptr, status);
    EXPECT_EQ(status, -5);
  }
}

TEST(ClassRegistry, UnknownNamesAndEmptyClassesGiveTheNotFoundCode) {
  int32_t status = 0;
  tClass missing = tClass::forName("test::tNobody", status);
  EXPECT_EQ(status, nQXORB100::kClassNotFound);
  EXPECT_FALSE(missing.hasImplementation());
  // An empty class has an empty name and not a null one, so callers can print it unchecked.
  EXPECT_STREQ(missing.getName(), "");

  status = 0;
  tClass::forName(nullptr, status);
  EXPECT_EQ(status, nQXORB100::kClassNotFound);

  // The name is registered, yet under an error status the lookup returns an empty class and keeps
  // the code.
  status = -3;
  EXPECT_FALSE(tClass::forName("test::tTestSquare", status).hasImplementation());
  EXPECT_EQ(status, -3);

  status = 0;
  EXPECT_EQ(missing.newInstance(status), nullptr);
  EXPECT_EQ(status, nQXORB100::kClassNotFound);
  status = 0;
  missing.deleteInstance(nullptr, status);
  EXPECT_EQ(status, nQXORB100::kClassNotFound);
}

TEST(ClassRegistry, ComparesClassesByTheirRegistration) {
  int32_t status = 0;
  tClass a = tClass::forName("test::tTestSquare", status);
  tClass b = tTestSquare::staticGetClass(status);
  tClass other = tClass::forName("nQXORB100::iCloneable", status);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == other);
  // Empty classes are unequal even to each other, so comparing with tClass() cannot detect one;
  // hasImplementation does that.
  EXPECT_FALSE(tClass() == tClass());
  EXPECT_FALSE(tClass() == a);
  EXPECT_TRUE(other == nQXORB100::iCloneable::staticGetClass(status));
  EXPECT_STREQ(a.getName(), "test::tTestSquare");
}

TEST(ClassRegistry, EarliestLiveRegistrationOfANameAnswers) {
  static void* firstID = nullptr;
  static void* secondID = nullptr;
  int32_t status = 0;
  // On the heap so that it can end before the later registration does. While both live the first
  // answers; after the delete the second takes over with no new registration.
  auto* first = new tClassImplementation("test::tTwice", &tClassImplementation::createAbstract,
                                         &tClassImplementation::deleteAbstract, &firstID);
  {
    tClassImplementation second("test::tTwice", &tTestSquare::create, &tTestSquare::destroy, &secondID);
    EXPECT_EQ(qxorb_test::registrationCount("test::tTwice"), 2);
    EXPECT_EQ(tClass::forName("test::tTwice", status).getImplementation(), first);
    delete first;
    EXPECT_EQ(tClass::forName("test::tTwice", status).getImplementation(), &second);
  }
  // Both lookups inside the block succeeded. Now that the second has left its scope too, the name
  // is unknown again.
  EXPECT_EQ(status, 0);
  tClass::forName("test::tTwice", status);
  EXPECT_EQ(status, nQXORB100::kClassNotFound);
  EXPECT_EQ(qxorb_test::registrationCount("test::tTwice"), 0);
}

// The plug-in's registration is a static object: its constructor runs inside dlopen and its
// destructor inside dlclose. If the destructor left the entry behind, the registry would point
// into unmapped memory.
TEST(ClassRegistry, ARegistrationEndsWhenItsLibraryUnloads) {
  void* library = dlopen(QXORB_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  int32_t status = 0;
  EXPECT_TRUE(tClass::forName("test::tPluginObject", status).hasImplementation());
  EXPECT_EQ(status, 0);
  ASSERT_EQ(dlclose(library), 0);
  tClass::forName("test::tPluginObject", status);
  EXPECT_EQ(status, nQXORB100::kClassNotFound);
}

// Four threads register the same name 500 times each while looking up. A thread's own registration
// is alive during its lookup, so test::tChurn must be found however the others come and go.
// Results are gathered in an atomic flag and checked after the join.
TEST(ClassRegistry, RegistersAndLooksUpFromManyThreads) {
  std::atomic<bool> wrong{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&wrong] {
      static void* id = nullptr;
      for (int i = 0; i < 500; ++i) {
        tClassImplementation temporary("test::tChurn", &tTestSquare::create, &tTestSquare::destroy, &id);
        int32_t status = 0;
        if (!tClass::forName("test::tTestSquare", status).hasImplementation()) wrong = true;
        if (!tClass::forName("test::tChurn", status).hasImplementation()) wrong = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(wrong);
  EXPECT_EQ(qxorb_test::registrationCount("test::tChurn"), 0);
}

TEST(ClassRegistry, CreateReportsTheAllocatorsCodeAndCountsNothing) {
  int32_t status = 0;
  tClass cls = tClass::forName("test::tTestSquare", status);
  // Armed for the next allocation and disarmed before the checks, so that allocations made by the
  // test framework are not hit.
  qxpalu_test::failAllocation(1);
  tObject* object = cls.newInstance(status);
  qxpalu_test::disarm();
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(status, -52000);
  EXPECT_EQ(qxorb_test::liveInstanceCount(cls), 0);
  // An error status: nothing is created and a delete deletes nothing.
  EXPECT_EQ(cls.newInstance(status), nullptr);
  EXPECT_EQ(qxorb_test::liveInstanceCount(cls), 0);
}

}  // namespace
