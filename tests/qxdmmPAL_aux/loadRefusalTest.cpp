// A load-time mutex that could not be made: its object throws on every call,
// and the exports' error path still records, in English. The refusal is
// armed from the start (QX_TEST_REFUSE_SYNC_CREATION: 1 the accessor's
// mutex, 3 the aux registry's); each scenario is a process of its own with
// the variable set (its ctest entry's, or the new run a whole-program run
// starts for it). This program plays a German host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "atat/translateException/Exception.h"
#include "atat/translateException/raise.h"
#include "atat/translateException/translateException.h"
#include "auxTestSupport.h"
#include "fakeIvi.h"
#include "hostLanguage.h"
#include "mwivi/iviwrapper/IviWrapper.h"
#include "mwivi/session/auxSessions.h"
#include "ownProcess.h"

namespace {

constexpr char kMutexFailure[] =
    R"({"file":"includes/mwivi/session/synchronization","line":48,"component":"qxdmmPAL_"})";

template <class Call>
int32_t codeThrownBy(Call call, std::string* detail = nullptr) {
  try {
    call();
  } catch (const qxerr::Exception& failure) {
    if (detail != nullptr) *detail = failure.what();
    return failure.status.code;
  }
  return 0;
}

TEST(LoadRefusal, TheAccessorThrowsOnEveryCallAndTheEpilogueSpeaksEnglish) {
  if (!qxtest::inAProcessOfItsOwn({"QX_TEST_REFUSE_SYNC_CREATION=1"})) return;
  qxtest::setHostLanguage("German");
  for (int call = 0; call < 2; ++call) {
    std::string detail;
    EXPECT_EQ(codeThrownBy([] { getLanguageAccessor(); }, &detail), -52003);
    EXPECT_EQ(detail, kMutexFailure);
  }
  EXPECT_EQ(codeThrownBy([] { auxSessionRegistry(); }), 0);

  qxtest::tScriptedMxl mxl("text");
  qxerr::Status status;
  mwivi::IviWrapper wrapper(8);
  try {
    atat::raise(static_cast<int32_t>(0xBFFA4011u), "errors::x", {"includes/unit", 1});
  } catch (...) {
    EXPECT_EQ(reportExportFailure(status, wrapper, mxl), static_cast<int32_t>(0xBFFA4011u));
  }
  EXPECT_EQ(mxl.seenLanguage, 0);
  std::vector<qxtest::fakeIvi::tErrorInfo> info = qxtest::fakeIvi::errorInfoCalls();
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].primary, static_cast<int32_t>(0xBFFA4011u));
  EXPECT_EQ(info[0].text, "text");
}

TEST(LoadRefusal, TheAuxRegistryThrowsOnEveryCall) {
  if (!qxtest::inAProcessOfItsOwn({"QX_TEST_REFUSE_SYNC_CREATION=3"})) return;
  qxtest::setHostLanguage("German");
  for (int call = 0; call < 2; ++call) {
    std::string detail;
    EXPECT_EQ(codeThrownBy([] { auxLookupSession(1); }, &detail), -52003);
    EXPECT_EQ(detail, kMutexFailure);
  }
  mwivi::IviWrapper wrapper(8);
  EXPECT_EQ(getLanguageAccessor().getLanguage(wrapper), 2);
}

}  // namespace
