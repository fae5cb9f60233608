// The library's exception, its raise helper, the fixed-status forms and
// translateException.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "atat/translateException/Exception.h"
#include "atat/translateException/fixedStatusException.h"
#include "atat/translateException/raise.h"
#include "atat/translateException/translateException.h"

namespace {

// Keeps a missing detail apart from an empty one, which what() cannot do because it gives "" for
// both.
std::string detailOf(const qxerr::Status& status) { return status.detail != nullptr ? status.detail : "<none>"; }

// A null detail leaves a status that carries only a code. The detail is copied by resetDetail into
// the status, so literals can be passed.
qxerr::Exception exceptionWith(int32_t code, const char* detail) {
  qxerr::Exception failure;
  failure.status.mergeCode(code);
  if (detail != nullptr) failure.status.resetDetail(detail);
  return failure;
}

TEST(Exception, CopiesTakeCodeAndDetailMovesTakeTheBuffer) {
  qxerr::Exception original = exceptionWith(-7, R"({"a":1})");
  qxerr::Exception copy(original);
  EXPECT_EQ(copy.status.code, -7);
  EXPECT_STREQ(copy.what(), R"({"a":1})");
  EXPECT_STREQ(original.what(), R"({"a":1})");

  // Comparing addresses, not contents, is what tells a move from a copy: the moved-to exception
  // must hold this very buffer. The source is left with a null detail, for which what() still has
  // to return a valid empty string.
  const char* buffer = original.status.detail;
  qxerr::Exception moved(std::move(original));
  EXPECT_EQ(moved.status.detail, buffer);
  EXPECT_EQ(original.status.detail, nullptr);
  EXPECT_STREQ(original.what(), "");
  EXPECT_STREQ(static_cast<const qxerr::ExceptionBase&>(moved).detailText(), R"({"a":1})");

  const std::exception& asStandard = moved;
  // A handler that knows only std::exception gets the same JSON text.
  EXPECT_STREQ(asStandard.what(), R"({"a":1})");
}

TEST(Raise, WritesTheErrorRecordThenTheSitesItemsAndThrows) {
  try {
    // The callback runs after the fixed part of the record is written, and its items land in
    // ordered_data in the order of the calls. The braced types pick the overload and with it the
    // value_type. 4000000000 does not fit an int32_t (it would read as -294967296), so it shows
    // that the unsigned form is kept; the 64-bit value is expected as a quoted string, the 32-bit
    // ones as bare numbers.
    atat::raise(static_cast<int32_t>(0xBFFA90EFu), "qxmxl::kErrorNULLPtrForC_Api", {"includes/impexp/unit", 120},
                [](tElaborationWriter& items) {
                  addUsageItem(items, "kUsageTypeParameterName", "orderedAttributeIDs");
                  addUsageItem(items, "kUsageTypeAttributeId", int32_t{-3});
                  addUsageItem(items, "kUsageTypeSize", uint32_t{4000000000u});
                  addUsageItem(items, "kUsageTypeHandle", uint64_t{18446744073709551615u});
                  addCommentItem(items, "a comment");
                });
    FAIL() << "nothing thrown";
  } catch (const qxerr::Exception& failure) {
    EXPECT_EQ(failure.status.code, static_cast<int32_t>(0xBFFA90EFu));
    EXPECT_STREQ(failure.what(),
                 R"({"error_constant":"qxmxl::kErrorNULLPtrForC_Api","file":"includes/impexp/unit","line":120,)"
                 R"("component":"qxdmmPAL_aux","translator":"mxlator_qxDMM","translator_info":{"is_debug":"0",)"
                 R"("version":1,"ordered_data":[)"
                 R"({"type":"usage","usage":"kUsageTypeParameterName","value":"orderedAttributeIDs",)"
                 R"("value_type":"string"},)"
                 R"({"type":"usage","usage":"kUsageTypeAttributeId","value":-3,"value_type":"int32_t"},)"
                 R"({"type":"usage","usage":"kUsageTypeSize","value":4000000000,"value_type":"uint32_t"},)"
                 R"({"type":"usage","usage":"kUsageTypeHandle","value":"18446744073709551615",)"
                 R"("value_type":"uint64_t"},)"
                 R"({"type":"comment","comment":"a comment"}]}})");
  }
}

TEST(Raise, ACodeNotTakenWritesNoItems) {
  int itemsWritten = 0;
  try {
    // A code of 0 is not taken by the status, so there is no record for items to go into. The
    // callback is then not run at all, and the exception carries an empty text.
    atat::raise(0, "none", {"unit", 1}, [&](tElaborationWriter&) { ++itemsWritten; });
  } catch (const qxerr::Exception& failure) {
    EXPECT_EQ(failure.status.code, 0);
    EXPECT_STREQ(failure.what(), "");
  }
  EXPECT_EQ(itemsWritten, 0);
}

// Goes through setCode, so the record is filled as library code would fill it. The sign of the
// code decides the outcome: -52003 is an error, 52003 a warning.
tFixedStatus failedRecord(int64_t code) {
  tFixedStatus fixed = tFixedStatus::make();
  fixed.setCode(code, "qxdmmPAL_aux", "includes/mwivi/session/synchronization", 48);
  return fixed;
}

TEST(FixedStatusException, ThrowsANegativeCodeWithItsSource) {
  // In the full record the component comes back as "qxdmmPAL_", the first nine characters of the
  // name passed to setCode. The expected text therefore ends its component there.
  const struct {
    const char* what;
    tFixedStatus fixed;
    bool throws;
    const char* detail;
  } cases[] = {
      {"a full record", failedRecord(-52003), true,
       R"({"file":"includes/mwivi/session/synchronization","line":48,"component":"qxdmmPAL_"})"},
      {"a short record",
       [] {
         tFixedStatus s = failedRecord(-52003);
         // A record that declares a smaller size must not have its source fields read: the code is
         // still thrown, but without a detail.
         s.size = 16;
         return s;
       }(),
       true, nullptr},
      {"a warning", failedRecord(52003), false, nullptr},
      {"success", tFixedStatus::make(), false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      throwIfFixedStatusFailed(c.fixed);
      // Reached only when nothing was thrown, so it catches a case that should have thrown and did
      // not.
      EXPECT_FALSE(c.throws);
    } catch (const qxerr::Exception& failure) {
      EXPECT_TRUE(c.throws);
      EXPECT_EQ(failure.status.code, c.fixed.code);
      if (c.detail != nullptr) {
        EXPECT_STREQ(failure.what(), c.detail);
      } else {
        EXPECT_EQ(failure.status.detail, nullptr);
      }
    }
  }
}

TEST(FixedStatusException, TheOnExitFormThrowsAtTheEndOfItsScopeOnly) {
  tFixedStatus failed = failedRecord(-52008);
  // The throw comes from the guard's destructor. Destructors are noexcept by default, so the type
  // has to allow throwing explicitly; otherwise the process would end here instead of reaching the
  // handler.
  EXPECT_THROW({ tThrowIfFixedStatusFailedOnExit check(failed); }, qxerr::Exception);
  tFixedStatus clean = tFixedStatus::make();
  EXPECT_NO_THROW({ tThrowIfFixedStatusFailedOnExit check(clean); });

  // Silent while another exception leaves the scope (a throw would end the
  // process here).
  EXPECT_THROW(
      {
        tThrowIfFixedStatusFailedOnExit check(failed);
        throw std::runtime_error("first");
      },
      std::runtime_error);

  // A guard made during an unwinding still throws when its own scope ends.
  bool thrownInsideCleanup = false;
  // Its destructor runs while the int below is unwinding the stack, so the inner guard is made
  // when one exception is already in flight. The guard has to compare the number of exceptions now
  // with the number at its construction: 1 and 1 lets it throw. Merely asking whether any
  // exception is in flight would keep it silent. The exception must be caught inside the
  // destructor, since one that escaped during unwinding would end the process.
  struct tCleanup {
    const tFixedStatus& fixed;
    bool& thrown;
    ~tCleanup() {
      try {
        tThrowIfFixedStatusFailedOnExit check(fixed);
      } catch (const qxerr::Exception&) {
        thrown = true;
      }
    }
  };
  try {
    tCleanup cleanup{failed, thrownInsideCleanup};
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(thrownInsideCleanup);
}

// Shared by the expected details of everything translateException describes itself. The line
// numbers that follow it in the table are those of the code that writes the record, 74 for
// standard exceptions and 87 for anything else, and move with it.
constexpr char kTranslateUnit[] = R"("file":"includes/atat/translateException/translateException",)";

struct tThrower {
  const char* what;
  std::function<void()> raise;
  int32_t code;
  std::string detail;  // as recorded into a clean status
};

// The texts for std::bad_alloc and std::bad_cast are whatever the standard library's what()
// returns, so they depend on the library in use. The quoted reason checks that quotes are escaped
// in the JSON. An int has no what(), so its record has no std_exception_what member.
const std::vector<tThrower>& throwers() {
  static const std::vector<tThrower> table = {
      {"qxerr::Exception", [] { throw exceptionWith(-7, R"({"own":"detail","translator":"mxlator_qxDMM"})"); }, -7,
       R"({"own":"detail","translator":"mxlator_qxDMM"})"},
      {"std::bad_alloc", [] { throw std::bad_alloc(); }, kOutOfMemoryError,
       std::string(R"({"error_constant":"Errors::outOfMemoryError",)") + kTranslateUnit +
           R"("line":74,"component":"qxdmmPAL_aux","std_exception_what":"std::bad_alloc"})"},
      {"std::runtime_error", [] { throw std::runtime_error("a \"quoted\" reason"); }, kInternalSoftwareError,
       std::string(R"({"error_constant":"Errors::internalSoftwareError",)") + kTranslateUnit +
           R"("line":74,"component":"qxdmmPAL_aux","std_exception_what":"a \"quoted\" reason"})"},
      {"std::bad_cast", [] { throw std::bad_cast(); }, kInternalSoftwareError,
       std::string(R"({"error_constant":"Errors::internalSoftwareError",)") + kTranslateUnit +
           R"("line":74,"component":"qxdmmPAL_aux","std_exception_what":"std::bad_cast"})"},
      {"int", [] { throw 5; }, kInternalSoftwareError,
       std::string(R"({"error_constant":"Errors::internalSoftwareError",)") + kTranslateUnit +
           R"("line":87,"component":"qxdmmPAL_aux"})"},
  };
  return table;
}

// Five kinds of exception against three earlier states make fifteen combinations, each with a
// fresh status.
TEST(TranslateException, EveryKindAfterACleanAWarningAndAnErrorStatus) {
  const struct {
    const char* what;
    int32_t code;
    const char* detail;
  } before[] = {{"clean", 0, nullptr}, {"warning", 5, R"({"warned":1})"}, {"error", -1, R"({"failed":1})"}};
  for (const tThrower& thrower : throwers()) {
    for (const auto& b : before) {
      SCOPED_TRACE(std::string(thrower.what) + " after " + b.what);
      qxerr::Status status;
      status.mergeCode(b.code);
      if (b.detail != nullptr) status.resetDetail(b.detail);
      try {
        thrower.raise();
      } catch (...) {
        // Only the status is passed, so the call works solely inside a handler, where the current
        // exception can be found.
        translateException(status);
      }
      // The first error wins; an error replaces a warning.
      if (b.code < 0) {
        EXPECT_EQ(status.code, b.code);
        EXPECT_EQ(detailOf(status), b.detail);
      } else {
        // After the warning neither the code 5 nor its {"warned":1} may remain: code and detail
        // are replaced together.
        EXPECT_EQ(status.code, thrower.code);
        EXPECT_EQ(detailOf(status), thrower.detail);
      }
    }
  }
}

TEST(TranslateException, TheExceptionsDetailMovesOutWhole) {
  qxerr::Status status;
  try {
    throw exceptionWith(-7, R"({"moved":true})");
  } catch (qxerr::Exception& failure) {
    // Catching by non-const reference gives access to the exception object itself, so the test can
    // see that its detail is gone after the translation and that the status holds the same buffer.
    const char* buffer = failure.status.detail;
    translateException(status);
    EXPECT_EQ(status.detail, buffer);
    EXPECT_EQ(failure.status.detail, nullptr);
  }
  // By now the exception has been destroyed, so the text is readable only because the status owns
  // the buffer.
  EXPECT_STREQ(status.detail, R"({"moved":true})");
}

}  // namespace
