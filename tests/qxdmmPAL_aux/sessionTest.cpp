// Sessions, the shared pointer, the registry, the language accessor, the
// session lock over the fake engine, and the bounded text buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "atat/translateException/Exception.h"
#include "auxTestSupport.h"
#include "fakeIvi.h"
#include "mwivi/session/IviSessionLock.h"
#include "mwivi/session/LanguageAccessor.h"
#include "mwivi/session/SessionRegistry.h"
#include "mwivi/session/auxSessions.h"
#include "qxhtl/BoundedTextBuffer.h"
#include "qxhtl/SharedPtr.h"

namespace {

using qxtest::tCountedSession;
using tSessionPtr = qxhtl::SharedPtr<impexp_auxTemplate::ImportExportSessionBase>;
using tRegistry = mwivi::SessionRegistry<impexp_auxTemplate::ImportExportSessionBase>;

constexpr char kInvalidSessionDetail[] =
    R"({"error_constant":"ivierrors::ERR_INVALID_SESSION_HANDLE","file":"includes/mwivi/session/SessionRegistry",)"
    R"("line":61,"component":"qxdmmPAL_aux","translator":"mxlator_qxDMM",)"
    R"("translator_info":{"is_debug":"0","version":1,"ordered_data":[]}})";

// A facade that counts its destructions.
class tCountedFacade : public mwivi::IviWrapper {
 public:
  // The counter is held by reference, so it must outlive the facade; the tests declare it outside
  // the scope that destroys the session.
  tCountedFacade(ViSession vi, int& destroyed) : IviWrapper(vi), _destroyed(destroyed) {}
  ~tCountedFacade() override { ++_destroyed; }

 private:
  int& _destroyed;
};

// The session takes ownership of the raw facade pointer: the count is read after the inner scope,
// when only the session's destructor can have deleted it. A session without a facade must also be
// destructible.
TEST(Session, KeepsItsValuesAndDeletesItsFacadeOnce) {
  int facades = 0;
  {
    mwivi::Session session(new tCountedFacade(12, facades), 3, 0);
    EXPECT_EQ(session.language(), 3);
    EXPECT_EQ(session.flag(), 0);
    EXPECT_EQ(session.wrapper()->getSession(), 12u);
  }
  EXPECT_EQ(facades, 1);
  { mwivi::Session withoutFacade(nullptr, 0, 0); }
  // A copy would hold the same raw facade pointer, and both destructors would delete it.
  EXPECT_FALSE(std::is_copy_constructible_v<mwivi::Session>);
  EXPECT_FALSE(std::is_copy_assignable_v<mwivi::Session>);
}

// The references to the one object go from 1 (first) to 2 (copy) to 3 (assigned). The move hands
// copy's reference over, so it stays 3, and the reset brings it to 2. The end of the scope
// releases moved, which leaves first alone and the object alive.
TEST(SharedPtr, CopiesShareOneObjectThatGoesWithTheLastReference) {
  int destroyed = 0;
  tSessionPtr first(new tCountedSession(1, &destroyed));
  ASSERT_TRUE(first);
  {
    tSessionPtr copy(first);
    tSessionPtr assigned;
    assigned = copy;
    tSessionPtr moved(std::move(copy));
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved.get(), first.get());
    assigned.reset();
    EXPECT_FALSE(assigned);
  }
  EXPECT_EQ(destroyed, 0);
  // Assigning an empty pointer releases the last reference, which destroys the object at once.
  first = tSessionPtr();
  EXPECT_EQ(destroyed, 1);
  tSessionPtr empty(nullptr);
  EXPECT_FALSE(empty);
}

// Reports failure by returning null instead of throwing. The rebind member passes the refusal on
// to whatever type the pointer allocates for its own block.
template <class T>
struct tRefusingAllocator {
  using value_type = T;
  tRefusingAllocator() noexcept = default;
  template <class U>
  tRefusingAllocator(const tRefusingAllocator<U>&) noexcept {}
  template <class U>
  struct rebind {
    using other = tRefusingAllocator<U>;
  };
  T* allocate(size_t) noexcept { return nullptr; }
  void deallocate(T*, size_t) noexcept {}
};

TEST(SharedPtr, ARefusedBlockLeavesThePointerEmptyAndTheObjectWithItsCreator) {
  int destroyed = 0;
  auto* session = new tCountedSession(1, &destroyed);
  {
    qxhtl::SharedPtr<tCountedSession, tRefusingAllocator<int>> refused(session);
    EXPECT_FALSE(refused);
  }
  // Still 0 after the pointer has gone: it never took ownership. Had it deleted the object, the
  // delete below would be a second one.
  EXPECT_EQ(destroyed, 0);
  delete session;
  EXPECT_EQ(destroyed, 1);
}

class Registry : public ::testing::Test {
 protected:
  // Declared before the registry because members are initialised in declaration order and the
  // registry's constructor is given this status.
  tFixedStatus lockStatus = tFixedStatus::make();
  tRegistry registry{lockStatus};
  int destroyed = 0;
};

// The second add for handle 5 keeps the first session, so the local pointer holds the only
// reference to the second one, which dies with the scope (count 1). Resetting first destroys
// nothing, as the registry still holds a reference; the erase drops that one (count 2).
TEST_F(Registry, ASecondSessionForAHandleIsNotStored) {
  ASSERT_EQ(lockStatus.code, 0);
  tSessionPtr first(new tCountedSession(5, &destroyed));
  registry.add(5, first);
  {
    tSessionPtr second(new tCountedSession(5, &destroyed));
    registry.add(5, second);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(registry.get(5).get(), first.get());
  first.reset();
  EXPECT_EQ(destroyed, 1);
  registry.erase(5);
  EXPECT_EQ(destroyed, 2);
}

// Both ends of the handle range are ordinary keys. For an absent handle find gives an empty
// pointer, erase does nothing and get throws.
TEST_F(Registry, HandlesWithoutASessionAndHandleZero) {
  registry.add(0, tSessionPtr(new tCountedSession(0, &destroyed)));
  registry.add(0xFFFFFFFF, tSessionPtr(new tCountedSession(0xFFFFFFFF, &destroyed)));
  EXPECT_TRUE(registry.find(0));
  EXPECT_TRUE(registry.get(0xFFFFFFFF));
  EXPECT_FALSE(registry.find(1));
  registry.erase(1);
  EXPECT_EQ(destroyed, 0);
  try {
    registry.get(1);
    FAIL() << "nothing thrown";
  } catch (const qxerr::Exception& failure) {
    EXPECT_EQ(failure.status.code, static_cast<int32_t>(0xBFFA1190u));
    EXPECT_STREQ(failure.what(), kInvalidSessionDetail);
  }
}

TEST_F(Registry, ARemovedSessionLivesWhileSomeoneHoldsIt) {
  registry.add(9, tSessionPtr(new tCountedSession(9, &destroyed)));
  tSessionPtr held = registry.get(9);
  registry.erase(9);
  EXPECT_EQ(destroyed, 0);
  EXPECT_THROW(registry.get(9), qxerr::Exception);
  EXPECT_FALSE(registry.find(9));
  held.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(AuxSessions, RegisterLookUpAndRemoveByTheFacadesHandle) {
  int destroyed = 0;
  auxRegisterSession(tSessionPtr(new tCountedSession(21, &destroyed)));
  auxRegisterSession(tSessionPtr(new tCountedSession(22, &destroyed)));
  EXPECT_EQ(auxLookupSession(21)->wrapper()->getSession(), 21u);

  // An absent handle throws before anything is erased.
  try {
    auxRemoveSession(23);
    FAIL() << "nothing thrown";
  } catch (const qxerr::Exception& failure) {
    EXPECT_STREQ(failure.what(), kInvalidSessionDetail);
  }
  EXPECT_TRUE(auxSessionRegistry().find(21));
  EXPECT_TRUE(auxSessionRegistry().find(22));

  // The removed session is handed to the caller, who now holds the last reference, so it is
  // destroyed only at the reset below.
  tSessionPtr removed = auxRemoveSession(21);
  EXPECT_EQ(removed->wrapper()->getSession(), 21u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_THROW(auxLookupSession(21), qxerr::Exception);
  EXPECT_THROW(auxRemoveSession(21), qxerr::Exception);
  removed.reset();
  EXPECT_EQ(destroyed, 1);
  // The returned pointer is discarded, which destroys the session here. It has to go before the
  // test returns, because it counts into a local variable.
  auxRemoveSession(22);
  EXPECT_EQ(destroyed, 2);
}

// Released by the registry's exit handler; the leak checker of the
// sanitizer build sees the session and its facade go.
TEST(AuxSessions, SessionsLeftRegisteredAreReleasedAtExit) {
  // No counter is passed, since these sessions outlive the test and its local variables.
  auxRegisterSession(tSessionPtr(new tCountedSession(40, nullptr)));
  auxRegisterSession(tSessionPtr(new tCountedSession(41, nullptr)));
  EXPECT_TRUE(auxLookupSession(41));
}

// Handle 0 gets the default language 4 although a session with language 3 is registered under it.
// A later change of the default reaches handles without a session and leaves a registered one at
// its own language.
TEST(LanguageAccessor, ASessionsLanguageExceptForHandleZero) {
  tFixedStatus lockStatus = tFixedStatus::make();
  mwivi::SessionRegistry<mwivi::Session> sessions(lockStatus);
  mwivi::LanguageAccessor<mwivi::Session> accessor(&sessions, 4, lockStatus);
  ASSERT_EQ(lockStatus.code, 0);
  sessions.add(7, qxhtl::SharedPtr<mwivi::Session>(new mwivi::Session(new mwivi::IviWrapper(7), 2, 0)));
  sessions.add(0, qxhtl::SharedPtr<mwivi::Session>(new mwivi::Session(new mwivi::IviWrapper(0), 3, 0)));
  mwivi::IviWrapper registered(7);
  mwivi::IviWrapper zero(0);
  mwivi::IviWrapper unknown(8);
  EXPECT_EQ(accessor.getLanguage(registered), 2);
  EXPECT_EQ(accessor.getLanguage(zero), 4);
  EXPECT_EQ(accessor.getLanguage(unknown), 4);
  accessor.setDefaultLanguage(1);
  EXPECT_EQ(accessor.getLanguage(unknown), 1);
  EXPECT_EQ(accessor.getLanguage(registered), 2);
}

// The fake engine's results and recorded calls are shared by the tests, so they are cleared on
// both sides of each one.
class SessionLock : public ::testing::Test {
 protected:
  void SetUp() override { qxtest::fakeIvi::reset(); }
  void TearDown() override { qxtest::fakeIvi::reset(); }
  std::vector<std::string> calls() {
    std::vector<std::string> names;
    for (const auto& call : qxtest::fakeIvi::calls()) names.push_back(call.name);
    return names;
  }
};

// The unlock runs in the lock's destructor, where an escaping exception would end the program. The
// recorded calls show that it was attempted.
TEST_F(SessionLock, AFailingUnlockIsDropped) {
  qxtest::fakeIvi::setResult("Ivi_UnlockSession", static_cast<int32_t>(0xBFFA0016u));
  mwivi::IviWrapper wrapper(3);
  EXPECT_NO_THROW({ mwivi::IviSessionLock lock(&wrapper); });
  EXPECT_EQ(calls(), (std::vector<std::string>{"Ivi_LockSession", "Ivi_UnlockSession"}));
}

// A constructor that throws leaves no object to destroy, so no unlock may follow the failed lock.
TEST_F(SessionLock, AFailingLockThrowsAndReleasesNothing) {
  qxtest::fakeIvi::setResult("Ivi_LockSession", static_cast<int32_t>(0xBFFA1190u));
  mwivi::IviWrapper wrapper(3);
  try {
    mwivi::IviSessionLock lock(&wrapper);
    FAIL() << "nothing thrown";
  } catch (const qxerr::Exception& failure) {
    EXPECT_EQ(failure.status.code, static_cast<int32_t>(0xBFFA1190u));
  }
  EXPECT_EQ(calls(), std::vector<std::string>{"Ivi_LockSession"});
}

// The capacity counts the terminator, so 8 bytes hold 7 characters: after "abc" four remain,
// "defgh" is cut to "defg" and the append returns false. On a full buffer an empty append still
// succeeds, as nothing is lost.
TEST(BoundedTextBuffer, CutsAtTheCapacityAndReportsIt) {
  char storage[8];
  std::memset(storage, '#', sizeof storage);
  BoundedTextBuffer buffer(storage, sizeof storage);
  EXPECT_EQ(storage[0], '#');
  EXPECT_TRUE(buffer.append("abc"));
  EXPECT_FALSE(buffer.append("defgh"));
  EXPECT_STREQ(storage, "abcdefg");
  EXPECT_EQ(buffer.length(), 7u);
  EXPECT_FALSE(buffer.append("x"));
  EXPECT_STREQ(storage, "abcdefg");
  EXPECT_TRUE(buffer.append(""));
  EXPECT_EQ(buffer.length(), 7u);
}

// Without room for even a terminator, only an empty append can succeed.
TEST(BoundedTextBuffer, CapacityZeroNeverWrites) {
  char storage = '#';
  BoundedTextBuffer buffer(&storage, 0);
  EXPECT_FALSE(buffer.append("a"));
  EXPECT_TRUE(buffer.append(""));
  EXPECT_EQ(storage, '#');
  EXPECT_EQ(buffer.length(), 0u);
}

// Random appends against a model: the text is the first capacity - 1
// characters of everything appended; nothing beyond the storage is touched.
TEST(BoundedTextBuffer, FollowsTheModel) {
  // A fixed seed makes a failing round repeatable.
  std::mt19937 random(20240611);
  for (int round = 0; round < 500; ++round) {
    size_t capacity = random() % 20;
    // Four guard characters follow the capacity handed to the buffer; they are checked at the end
    // of the round.
    std::string storage(capacity + 4, '#');
    BoundedTextBuffer buffer(storage.data(), capacity);
    std::string all;
    for (int step = 0; step < 6; ++step) {
      std::string text(random() % 7, static_cast<char>('a' + step));
      // With capacity 5 and 3 characters so far, room is 4 - 3 = 1. Capacity 0 is handled first
      // because capacity - 1 would wrap around, and the min keeps the difference from wrapping
      // once more was appended than fits.
      const size_t room = capacity == 0 ? 0 : capacity - 1 - std::min(all.size(), capacity - 1);
      const bool whole = text.size() <= room;
      EXPECT_EQ(buffer.append(text.c_str()), whole);
      all += text;
      const size_t kept = capacity == 0 ? 0 : std::min(all.size(), capacity - 1);
      EXPECT_EQ(buffer.length(), kept);
      // Compares one character more than the text, so the terminator is checked too.
      if (kept != 0) {
        EXPECT_EQ(storage.substr(0, kept + 1), all.substr(0, kept) + '\0');
      }
    }
    EXPECT_EQ(storage.substr(capacity), std::string(4, '#')) << capacity;
  }
}

}  // namespace
