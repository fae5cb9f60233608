// The process-wide objects when a lock cannot be made: the refusal is armed
// after load, so it hits the locks of the objects built on first use. Each
// test of a refusal runs in a process of its own, where nothing built them
// yet. This program offers no host language.
#include <gtest/gtest.h>

#include <string>

#include "atat/translateException/Exception.h"
#include "mwivi/iviwrapper/IviWrapper.h"
#include "mwivi/session/auxSessions.h"
#include "ownProcess.h"
#include "syncCreationRefusal.h"

namespace {

constexpr char kMutexFailure[] =
    R"({"file":"includes/mwivi/session/synchronization","line":48,"component":"qxdmmPAL_"})";

// The exception `call` throws, as code and detail; code 0 when none.
struct tThrown {
  int32_t code = 0;
  std::string detail;
};

template <class Call>
tThrown thrownBy(Call call) {
  tThrown thrown;
  try {
    call();
  } catch (const qxerr::Exception& failure) {
    thrown = {failure.status.code, failure.what()};
  }
  return thrown;
}

void expectMutexFailure(const tThrown& thrown) {
  EXPECT_EQ(thrown.code, -52003);
  EXPECT_EQ(thrown.detail, kMutexFailure);
}

void expectSemaphoreFailure(const tThrown& thrown) {
  EXPECT_EQ(thrown.code, -52008);
  EXPECT_EQ(thrown.detail.rfind(R"({"file":"tSemaphore","line":)", 0), 0u) << thrown.detail;
  EXPECT_NE(thrown.detail.find(R"(,"component":"qxdmmPAL_"})"), std::string::npos) << thrown.detail;
}

// The first call fails as `expect` says, the next builds the accessor.
template <class Expect>
void accessorFailsOnceThenWorks(uint32_t refused, Expect expect) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxtest::refuseSyncCreation(refused);
  expect(thrownBy([] { getLanguageAccessor(); }));
  mwivi::IviWrapper wrapper(3);
  EXPECT_EQ(thrownBy([&] { EXPECT_EQ(getLanguageAccessor().getLanguage(wrapper), 0); }).code, 0);
}

TEST(Singletons, WithoutHostFunctionsTheLanguageIsEnglish) {
  mwivi::IviWrapper wrapper(12);
  EXPECT_EQ(getLanguageAccessor().getLanguage(wrapper), 0);
  mwivi::IviWrapper zero(0);
  EXPECT_EQ(getLanguageAccessor().getLanguage(zero), 0);
}

// Built on the first call: the session registry's mutex and semaphore, then
// the accessor's.
TEST(Singletons, ARefusedRegistryMutexIsRetried) { accessorFailsOnceThenWorks(1, expectMutexFailure); }
TEST(Singletons, ARefusedRegistrySemaphoreIsRetried) { accessorFailsOnceThenWorks(2, expectSemaphoreFailure); }
TEST(Singletons, ARefusedAccessorMutexIsRetried) { accessorFailsOnceThenWorks(3, expectMutexFailure); }
TEST(Singletons, ARefusedAccessorSemaphoreIsRetried) { accessorFailsOnceThenWorks(4, expectSemaphoreFailure); }

TEST(Singletons, ARefusedAuxRegistryLockIsRetried) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxtest::refuseSyncCreation(1);
  expectMutexFailure(thrownBy([] { auxSessionRegistry(); }));
  EXPECT_EQ(thrownBy([] { auxSessionRegistry(); }).code, 0);
  EXPECT_EQ(thrownBy([] { auxLookupSession(4); }).code, static_cast<int32_t>(0xBFFA1190u));
}

}  // namespace
