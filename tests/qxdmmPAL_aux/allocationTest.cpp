// Exhausted memory in the library: this program's allocation operators are
// the countdown's, so the standard allocations of the library (its objects,
// and through the non-throwing forms its strings and translator sessions)
// can be refused one by one.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "allocationCountdown.h"
#include "atat/translateException/Exception.h"
#include "atat/translateException/raise.h"
#include "atat/translateException/translateException.h"
#include "auxTestSupport.h"
#include "fakeIvi.h"
#include "mwivi/iviwrapper/IviWrapper.h"
#include "mwivi/session/SessionRegistry.h"

namespace {

using tSessionPtr = qxhtl::SharedPtr<impexp_auxTemplate::ImportExportSessionBase>;

using qxtest::kAuxFailure;
using qxtest::tScriptedMxl;

// How the fixed text of a failure memory ran short for begins.
constexpr char kShortageText[] = "Reason: not enough memory was available to this process\nWhat to do: ";

class Allocation : public ::testing::Test {
 protected:
  void SetUp() override { qxtest::fakeIvi::reset(); }
  void TearDown() override {
    qxtest::countdown::disarm();
    qxtest::fakeIvi::reset();
  }
};

TEST_F(Allocation, ARefusedFacadeEndsAsOutOfMemoryThroughTheEpilogue) {
  mwivi::IviWrapperFactory factory;
  mwivi::IviWrapper noSession(0);
  qxerr::Status status;
  int32_t code = 0;
  qxtest::countdown::arm(1);
  try {
    std::unique_ptr<mwivi::IviWrapperInterface> facade(factory.create(7));
    FAIL() << "the facade was made";
  } catch (...) {
    qxtest::countdown::disarm();
    code = reportExportFailure(status, noSession);
  }
  EXPECT_EQ(code, kOutOfMemoryError);
  std::vector<qxtest::fakeIvi::tErrorInfo> info = qxtest::fakeIvi::errorInfoCalls();
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].session, 0u);
  EXPECT_EQ(info[0].primary, kOutOfMemoryError);
  EXPECT_NE(std::string(status.detail).find(R"("error_constant":"Errors::outOfMemoryError")"), std::string::npos);
}

TEST_F(Allocation, ARefusedRegistrationLeavesTheRegistryAsItWas) {
  tFixedStatus lockStatus = tFixedStatus::make();
  mwivi::SessionRegistry<impexp_auxTemplate::ImportExportSessionBase> registry(lockStatus);
  int destroyed = 0;
  registry.add(1, tSessionPtr(new qxtest::tCountedSession(1, &destroyed)));
  tSessionPtr second(new qxtest::tCountedSession(2, &destroyed));
  qxtest::countdown::arm(1);
  EXPECT_THROW(registry.add(2, second), std::bad_alloc);
  qxtest::countdown::disarm();
  EXPECT_FALSE(registry.find(2));
  EXPECT_TRUE(registry.find(1));
  // The writer side was released: another writer gets it.
  registry.add(2, second);
  EXPECT_EQ(registry.get(2).get(), second.get());
  EXPECT_EQ(destroyed, 0);
}

// For every k, and for every allocation from the k-th on: the epilogue
// returns and records the code with a text, and leaves no block behind.
TEST_F(Allocation, TheEpilogueAlwaysRecordsAndLeaksNothing) {
  for (bool andLater : {false, true}) {
    uint64_t runs = 0;
    uint64_t shortages = 0;
    for (uint64_t k = 1;; ++k) {
      ++runs;
      SCOPED_TRACE(std::string(andLater ? "from allocation " : "allocation ") + std::to_string(k));
      ASSERT_LT(k, 5000u) << "the epilogue never ran without a refusal";
      qxtest::fakeIvi::reset();
      qxerr::Status status;
      mwivi::IviWrapper wrapper(5);
      int32_t code = 0;
      const int64_t liveBefore = qxtest::countdown::liveBlocks();
      try {
        atat::raise(kAuxFailure, "errors::someFailure", {"includes/unit", 7});
      } catch (...) {
        qxtest::countdown::arm(k, andLater);
        code = reportExportFailure(status, wrapper);
        qxtest::countdown::disarm();
      }
      const bool refused = qxtest::countdown::refusedSinceArmed() != 0;
      EXPECT_EQ(qxtest::countdown::liveBlocks(), liveBefore);
      EXPECT_EQ(code, kAuxFailure);
      std::vector<qxtest::fakeIvi::tErrorInfo> info = qxtest::fakeIvi::errorInfoCalls();
      ASSERT_EQ(info.size(), 1u);
      EXPECT_EQ(info[0].primary, kAuxFailure);
      EXPECT_TRUE(info[0].withText);
      // This program has no translator manager: the text says that no
      // translation could be had, or, where memory ran short for it, the
      // shortage.
      const bool shortage = info[0].text.rfind(kShortageText, 0) == 0;
      EXPECT_TRUE(shortage || info[0].text == "Could not retrieve error description.") << info[0].text;
      if (shortage) ++shortages;
      if (!refused || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(runs, 1u) << "the epilogue allocated nothing";
    EXPECT_GT(shortages, 0u) << "no refusal reached the translation";
  }
}

void failInTheLibrary() { atat::raise(kAuxFailure, "errors::someFailure", {"includes/unit", 7}); }

// For every k, and for every allocation from the k-th on, a failure (the
// library's own, or memory that ran short) whose translation runs short of
// memory records the fixed text of the shortage, never that no description
// could be had.
TEST_F(Allocation, AnEpilogueWhoseTextRanShortRecordsTheShortage) {
  const std::string translated(200, 't');
  const struct {
    const char* name;
    int32_t code;
    void (*fail)();
  } failures[] = {
      {"the library's failure", kAuxFailure, failInTheLibrary},
      {"memory that ran short", kOutOfMemoryError, [] { throw std::bad_alloc(); }},
  };
  for (const auto& failure : failures) {
    for (bool andLater : {false, true}) {
      uint64_t shortTexts = 0;
      for (uint64_t k = 1;; ++k) {
        SCOPED_TRACE(std::string(failure.name) + (andLater ? ", from allocation " : ", allocation ") +
                     std::to_string(k));
        ASSERT_LT(k, 5000u) << "the epilogue never ran without a refusal";
        qxtest::fakeIvi::reset();
        qxerr::Status status;
        mwivi::IviWrapper wrapper(5);
        tScriptedMxl mxl(translated);
        try {
          failure.fail();
        } catch (...) {
          qxtest::countdown::arm(k, andLater);
          EXPECT_EQ(reportExceptionToIvi(status, wrapper, mxl, 0, kExportReportFlags), failure.code);
          qxtest::countdown::disarm();
        }
        const bool refused = qxtest::countdown::refusedSinceArmed() != 0;
        std::vector<qxtest::fakeIvi::tErrorInfo> info = qxtest::fakeIvi::errorInfoCalls();
        ASSERT_EQ(info.size(), 1u);
        if (info[0].text != translated) {
          ++shortTexts;
          EXPECT_EQ(info[0].text.rfind(kShortageText, 0), 0u) << info[0].text;
        }
        if (!refused || ::testing::Test::HasFailure()) break;
      }
      EXPECT_GT(shortTexts, 0u) << "no refusal reached the text";
    }
  }
}

// A status whose detail cannot grow still carries the code.
bool refuseToGrow(qxerr::Status&, uint32_t capacity) noexcept { return capacity == 0; }

TEST_F(Allocation, AStatusThatCannotHoldADetailStillTakesTheCode) {
  for (int kind = 0; kind < 2; ++kind) {
    qxerr::Status status(refuseToGrow);
    try {
      if (kind == 0) throw std::bad_alloc();
      atat::raise(kAuxFailure, "errors::someFailure", {"includes/unit", 7});
    } catch (...) {
      translateException(status);
    }
    EXPECT_EQ(status.code, kind == 0 ? kOutOfMemoryError : kAuxFailure);
    EXPECT_EQ(status.detail, nullptr);
  }
}

}  // namespace
