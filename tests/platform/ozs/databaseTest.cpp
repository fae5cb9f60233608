// The persistence framework and the in-memory database of the stand-in:
// numbering, references, creation by class ID, injected failures and the
// metaclass registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ozs/blob.h"
#include "ozs/database.h"
#include "ozs/metaClass.h"
#include "ozs/persist.h"
#include "ozs/swizzlers.h"
#include "ozs/testing.h"
#include "qxhwdbdd/classes.h"

namespace {

// No class is registered under this ID, so creating by it has to raise.
constexpr int kUnknownClassID = 0x40000002;

TEST(Database, NumbersObjectsInAddOrderHoldsOneReferenceEachAndReleasesThemAll) {
  // The counters cover the whole process, so every check works with the difference from these
  // starting values.
  const long liveBefore = ozs_test::liveObjects();
  const long referencesBefore = ozs_test::references();
  {
    CNeoDatabase database;
    CNeoSwizzler first, second;
    CNeoPersistBase::GetByClassID(first, CQXHWDBHWDBWDMCapabilities::ClassData.classID);
    CNeoPersistBase::GetByClassID(second, CQXHWDBHWDBPCIBus::ClassData.classID);
    // Added in the opposite order to their creation, which shows that the object ID comes from the
    // add: second gets 1 and first gets 2.
    database.add(second.get(), true, 0);
    database.add(first.get(), false, 42);

    EXPECT_EQ(second->getObjectID(), 1);
    EXPECT_EQ(first->getObjectID(), 2);
    EXPECT_EQ(second->getDatabase(), &database);
    EXPECT_EQ(database.objects(), (std::vector<CNeoPersist*>{second.get(), first.get()}));
    EXPECT_EQ(database.find(2), first.get());
    // IDs start at 1, so 0 never names an object, and 3 is one past the last; both give null and
    // do not raise.
    EXPECT_EQ(database.find(0), nullptr);
    EXPECT_EQ(database.find(3), nullptr);
    ASSERT_EQ(database.additions().size(), 2u);
    EXPECT_EQ(database.additions()[0].classID, CQXHWDBHWDBPCIBus::ClassData.classID);
    EXPECT_TRUE(database.additions()[0].flag);
    EXPECT_EQ(database.additions()[1].objectID, 2);
    EXPECT_FALSE(database.additions()[1].flag);
    EXPECT_EQ(database.additions()[1].value, 42);
    // One reference belongs to the swizzler and one to the database. Two objects with two
    // references each make the 4 below.
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(ozs_test::references() - referencesBefore, 4);

    first.assign(nullptr);
    second.assign(nullptr);
    EXPECT_EQ(ozs_test::liveObjects() - liveBefore, 2) << "the database still holds both";
  }
  // The swizzlers were already empty, so it is the database's destructor that released the last
  // references and destroyed both objects.
  EXPECT_EQ(ozs_test::liveObjects(), liveBefore);
  EXPECT_EQ(ozs_test::references(), referencesBefore);
}

TEST(Swizzler, AssigningReplacesTheReferenceAndTheLastOneDestroysTheObject) {
  const long liveBefore = ozs_test::liveObjects();
  CNeoSwizzler holder;
  CNeoPersistBase::GetByClassID(holder, CQXHWDBHWDBPXIBus::ClassData.classID);
  CNeoPersist* object = holder.get();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->getClassID(), CQXHWDBHWDBPXIBus::ClassData.classID);
  {
    CNeoSwizzler second;
    second.assign(object);
    second.assign(object);  // the same object again: still one reference from this holder
    EXPECT_EQ(object->getRefCount(), 2);
  }
  EXPECT_EQ(object->getRefCount(), 1);
  holder.assign(nullptr);
  EXPECT_EQ(ozs_test::liveObjects(), liveBefore);
  // The swizzler hands the object out as a CNeoPersist, yet the size freed is that of the derived
  // class, so the whole object was destroyed through its base.
  EXPECT_EQ(ozs_test::lastDeletedSize(), sizeof(CQXHWDBHWDBPXIBus));
}

TEST(GetByClassID, AnUnknownClassRaisesAndCreatesNothing) {
  const long liveBefore = ozs_test::liveObjects();
  CNeoSwizzler holder;
  EXPECT_THROW(CNeoPersistBase::GetByClassID(holder, kUnknownClassID), CNeoFailure);
  EXPECT_EQ(holder.get(), nullptr);
  EXPECT_EQ(ozs_test::liveObjects(), liveBefore);
}

// Each counted operation, failed as the first one after arming: it raises,
// changes nothing, and the next attempt succeeds.
TEST(InjectedFailure, EveryCountedOperationRaisesOnceAndChangesNothing) {
  // All operations share one signature so that a single loop can run them; each uses just the
  // arguments it needs.
  struct tCase {
    const char* name;
    std::function<void(CNeoDatabase&, CNeoSwizzler&, ENeoBlob&)> operation;
    uint64_t counted;  // operations the call counts when it succeeds
  };
  const tCase cases[] = {
      {"GetByClassID",
       [](CNeoDatabase&, CNeoSwizzler& s, ENeoBlob&) {
         CNeoPersistBase::GetByClassID(s, CQXHWDBHWDBWDMCapabilities::ClassData.classID);
       },
       2},  // the lookup, then the allocation
      {"allocation", [](CNeoDatabase&, CNeoSwizzler& s, ENeoBlob&) { CQXHWDBHWDBWDMCapabilities::New(s); }, 1},
      {"add", [](CNeoDatabase& d, CNeoSwizzler& s, ENeoBlob&) { d.add(s.get(), true, 0); }, 1},
      {"createBlob", [](CNeoDatabase&, CNeoSwizzler&, ENeoBlob& b) { b.createBlob("new", 3, false); }, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CNeoDatabase database;
    CNeoSwizzler holder;
    CQXHWDBHWDBWDMCapabilities::New(holder);
    ENeoBlob blob;
    blob.createBlob("old", 3, false);
    CNeoSwizzler target;
    // Adding needs an object that exists, while the creating operations get an empty swizzler.
    // That way holder keeps its one reference in every row, unless an add succeeds.
    CNeoSwizzler& subject = std::string(c.name) == "add" ? holder : target;
    const long live = ozs_test::liveObjects();

    // Fails the next counted operation. For GetByClassID that is the lookup, so the allocation is
    // not reached.
    ozs_test::failOperation(1);
    EXPECT_THROW(c.operation(database, subject, blob), CNeoFailure);
    EXPECT_EQ(ozs_test::liveObjects(), live);
    EXPECT_TRUE(database.objects().empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.data()), 3), "old");
    // A failed add must not leave a reference behind, or the object would never be destroyed.
    EXPECT_EQ(holder->getRefCount(), 1);

    // The baseline is taken after the failure, so the difference covers the successful repeat
    // alone, such as 2 for GetByClassID.
    const uint64_t before = ozs_test::operationCount();
    c.operation(database, subject, blob);  // disarmed by the failure
    EXPECT_EQ(ozs_test::operationCount() - before, c.counted);
  }
}

TEST(InjectedFailure, TheKthOperationFailsAndZeroDisarms) {
  ENeoBlob blob;
  // Counting starts at the arming: "a" and "b" are operations 1 and 2, and "c" is the third and
  // raises. The blob keeps "b" because the failed call leaves the old content.
  ozs_test::failOperation(3);
  blob.createBlob("a", 1, false);
  blob.createBlob("b", 1, false);
  EXPECT_THROW(blob.createBlob("c", 1, false), CNeoFailure);
  EXPECT_EQ(blob.data()[0], 'b');
  ozs_test::failOperation(1);
  // Arming with 0 cancels the pending failure, so the next createBlob goes through.
  ozs_test::failOperation(0);
  EXPECT_NO_THROW(blob.createBlob("d", 1, false));
}

TEST(Blob, CreateCopiesAndSetBlobAdoptsOrEmpties) {
  ENeoBlob blob;
  char bytes[] = {1, 2, 3};
  blob.createBlob(bytes, 3, false);
  // Changing the source afterwards shows that the blob holds its own copy.
  bytes[0] = 9;
  ASSERT_EQ(blob.size(), 3);
  EXPECT_EQ(blob.data()[0], 1);
  blob.setBlob(nullptr, 0);
  EXPECT_EQ(blob.size(), 0);
  EXPECT_EQ(blob.data(), nullptr);
  // A null source with a length of 4 has nothing to copy and raises.
  EXPECT_THROW(blob.createBlob(nullptr, 4, false), CNeoFailure);
}

TEST(IDSwizzler, KeepsTheObjectIDOfWhatItWasAssigned) {
  CNeoDatabase database;
  CNeoSwizzler first, second;
  CQXHWDBHWDBWDMCapabilities::New(first);
  CQXHWDBHWDBWDMCapabilities::New(second);
  database.add(first.get(), true, 0);
  database.add(second.get(), true, 0);
  CNeoIDSwizzler relation;
  // 0 stands for no object, which cannot clash with a real one because the database numbers from
  // 1.
  EXPECT_EQ(relation.getID(), 0);
  relation.assign(second.get());
  EXPECT_EQ(relation.getID(), 2);
  relation.assign(nullptr);
  EXPECT_EQ(relation.getID(), 0);
}

// Fills the creation callback that a metaclass takes; the test creates no objects through it.
void newNothing(CNeoSwizzler&) {}

TEST(MetaClass, RegistersWhileAliveLaterRegistrationsWinAndDestructionIsRecorded) {
  constexpr int kClassID = 0x41000000;
  CNeoRecordMember* members = nullptr;
  const int constructed = ozs_test::metaClassConstructions(kClassID);
  ozs_test::tMetaClassView view;
  {
    CNeoMetaSwizzler outer;
    outer.setObject2(new CNeoMetaClass(kClassID, 0x42000000, "COuter", members, &newNothing, nullptr, nullptr, false));
    outer.get()->setDisplayName("Outer");
    {
      CNeoMetaSwizzler inner;
      // Same class ID as the outer metaclass but another name and parent, so the view shows which
      // of the two answers. The newest one wins here, unlike tClass::forName, where the earliest
      // does.
      inner.setObject2(
          new CNeoMetaClass(kClassID, 0x43000000, "CInner", members, &newNothing, nullptr, nullptr, false));
      ASSERT_TRUE(ozs_test::metaClassView(kClassID, view));
      EXPECT_EQ(view.className, "CInner");
      EXPECT_EQ(view.parentClassID, 0x43000000);
      EXPECT_EQ(view.displayName, "");
    }
    // The end of the inner registration uncovers the outer one, with its display name intact.
    ASSERT_TRUE(ozs_test::metaClassView(kClassID, view));
    EXPECT_EQ(view.className, "COuter");
    EXPECT_EQ(view.displayName, "Outer");
  }
  EXPECT_FALSE(ozs_test::metaClassView(kClassID, view));
  EXPECT_EQ(ozs_test::metaClassConstructions(kClassID) - constructed, 2);
  const std::vector<int> destroyed = ozs_test::destroyedMetaClasses();
  // The list covers the whole process and is not cleared here, so the two entries are checked from
  // its end.
  ASSERT_GE(destroyed.size(), 2u);
  EXPECT_EQ(destroyed[destroyed.size() - 1], kClassID);
  EXPECT_EQ(destroyed[destroyed.size() - 2], kClassID);
}

TEST(RecordMember, JoinPutsOwnMembersInFrontAndWithoutOwnReturnsTheRest) {
  CNeoRecordMember own1("a", 1), own2("b", 2), rest("c", 3);
  // Links own1 to own2, so the join has to walk to the last own member before it attaches the
  // rest: a, b, c. With no own members the rest itself is the head.
  own1.setNext(&own2);
  EXPECT_EQ(CNeoRecordMember::JoinMembers(nullptr, &rest), &rest);
  EXPECT_EQ(CNeoRecordMember::JoinMembers(&own1, &rest), &own1);
  EXPECT_EQ(own2.getNext(), &rest);
}

}  // namespace
