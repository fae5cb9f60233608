// The facade over the fake engine, every operation generated from the
// engine's table the way the facade itself is: each is called with engine
// results 0, a warning and an error, with and without noThrow.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "atat/translateException/Exception.h"
#include "fakeIvi.h"
#include "mwivi/iviwrapper/IviWrapper.h"
#include "mwivi/iviwrapper/MxlWrapper.h"
#include "qxjson/json.h"

namespace {

using mwivi::IviWrapper;
using mwivi::IviWrapperInterface;

// Brings handles, sizes, statuses and pointers to one type so that results of all operations can
// be compared alike. The branch has to be if constexpr: a pointer cannot be static_cast to an
// integer, and the branch not taken is not instantiated.
template <class T>
int64_t asNumber(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(value));
  } else {
    return static_cast<int64_t>(value);
  }
}

// The vtable position of a virtual operation (Itanium ABI: the pointer to a
// virtual member holds 1 + its byte offset in the vtable).
template <class Member>
int64_t vtableOffset(Member member) {
  // The pointer is two words, the function part and the adjustment of this. No cast turns it into
  // an integer, so the bytes are copied out. With 8-byte words the third slot is stored as 17 and
  // gives 16.
  static_assert(sizeof member == 2 * sizeof(intptr_t));
  intptr_t words[2];
  std::memcpy(words, &member, sizeof words);
  return words[0] - 1;
}

// One row for each engine function, made by TEST_OPERATION. The two callables take the same
// value-initialized arguments, so their results can be compared directly.
struct tOperation {
  const char* name;
  IviFunctionKind kind;
  bool withSession;
  int64_t vtableOffset;
  // Calls the operation with value-initialized arguments and the given
  // noThrow (pass-through operations have none).
  std::function<int64_t(IviWrapperInterface&, int32_t)> call;
  // Calls the engine function itself with the same arguments.
  std::function<int64_t(ViSession)> callEngine;
};

// Each argument brings its own leading comma, so the list can follow something already written.
// std::type_identity_t makes the braces valid for pointer types too, since T*{} is not an
// expression.
#define TEST_ARGUMENT(t, n) \
  , std::type_identity_t<t> {}
// Chosen by pasting the operation's kind onto the name. The two tested kinds get noThrow as a last
// argument; the pass-through form expands to nothing, matching operations without that parameter.
#define TEST_NOTHROW_kIviStatusTesting , noThrow
#define TEST_NOTHROW_kIviSizeReturning , noThrow
#define TEST_NOTHROW_kIviPassThrough
#define TEST_ENGINE_ARGUMENTS_kIviSession(params) vi QXIVI_JOIN(TEST_ARGUMENT, params)
// Without a session nothing stands before the first comma, so ~ fills the place and the tail drops
// it: "~, A{}, B{}" becomes "A{}, B{}".
#define TEST_ENGINE_ARGUMENTS_kIviNoSession(params) QXIVI_TAIL(~QXIVI_JOIN(TEST_ARGUMENT, params))
// The name is used as a string for scripting the fake, as a member for the facade and with :: for
// the engine function, so one table entry keeps the three in step.
#define TEST_OPERATION(name, kind, use, result, params)                                           \
  {#name,                                                                                         \
   kind,                                                                                          \
   use == kIviSession,                                                                            \
   vtableOffset(&IviWrapperInterface::name),                                                      \
   [](IviWrapperInterface& w, [[maybe_unused]] int32_t noThrow) {                                 \
     return asNumber(w.name(QXIVI_TAIL(~QXIVI_JOIN(TEST_ARGUMENT, params) TEST_NOTHROW_##kind))); \
   },                                                                                             \
   [](ViSession vi) {                                                                             \
     (void)vi;                                                                                    \
     return asNumber(::name(TEST_ENGINE_ARGUMENTS_##use(params)));                                \
   }},

const std::vector<tOperation>& operations() {
  static const std::vector<tOperation> table = {QXIVI_FUNCTIONS(TEST_OPERATION)};
  return table;
}

constexpr ViSession kFacadeSession = 77;
// The sign makes the difference: this one is positive, a warning, while kError becomes negative
// through its cast.
constexpr ViStatus kWarning = 0x3FFA0005;
constexpr ViStatus kError = static_cast<ViStatus>(0xBFFA0011);

std::string detailOf(const qxerr::Exception& failure) { return failure.what(); }

// Only the line differs between operations; the rest of the record, with no ordered items, is the
// same for all.
std::string expectedDetail(int32_t line) {
  return R"({"error_constant":"error","file":"includes/mwivi/iviwrapper/IviWrapper","line":)" + std::to_string(line) +
         R"(,"component":"qxdmmPAL_aux","translator":"mxlator_qxDMM",)"
         R"("translator_info":{"is_debug":"0","version":1,"ordered_data":[]}})";
}

class Facade : public ::testing::Test {
 protected:
  void SetUp() override { qxtest::fakeIvi::reset(); }
  void TearDown() override { qxtest::fakeIvi::reset(); }
};

TEST_F(Facade, HasEveryEngineFunctionInTableOrder) {
  const std::vector<tOperation>& table = operations();
  // A function added to the engine's table changes this number and the totals at the end of the
  // next test.
  ASSERT_EQ(table.size(), 232u);
  // After the destructors and getSession, one slot each, in table order.
  const int64_t first = vtableOffset(&IviWrapperInterface::getSession) + static_cast<int64_t>(sizeof(void*));
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].vtableOffset, first + static_cast<int64_t>(i * sizeof(void*))) << table[i].name;
  }
  // The Itanium ABI gives a virtual destructor two slots, so getSession is the third. With 8-byte
  // pointers it lies at offset 16, the first operation at 24 and the last of the 232 at 24 + 231 *
  // 8 = 1872. Inserting a virtual member before the operations would shift them all.
  EXPECT_EQ(vtableOffset(&IviWrapperInterface::getSession), static_cast<int64_t>(2 * sizeof(void*)));
}

// One row per engine result and noThrow, over every operation.
TEST_F(Facade, EveryOperationTestsRecordsOrPassesTheEnginesResult) {
  // Every operation counts once, however many of its six rows match. Throwing and passing through
  // add up to the table: 208 + 24 = 232. The 208 - 202 = 6 that throw but record no warning are
  // the size-returning ones.
  struct tCounts {
    int throwing = 0;  // a negative result with noThrow 0 throws
    int recordingWarnings = 0;
    int passingThrough = 0;  // nothing tested, nothing recorded
    int withoutSession = 0;
  } counts;
  std::set<int64_t> lines;
  for (const tOperation& op : operations()) {
    SCOPED_TRACE(op.name);
    if (!op.withSession) ++counts.withoutSession;
    bool threw = false;
    bool recorded = false;
    for (ViStatus rc : {ViStatus{0}, kWarning, kError}) {
      for (int32_t noThrow : {0, 1}) {
        SCOPED_TRACE("engine result " + std::to_string(rc) + ", noThrow " + std::to_string(noThrow));
        qxtest::fakeIvi::reset();
        qxtest::fakeIvi::setResult(op.name, rc);
        // Asks the engine directly first, because a pass-through result need not be the scripted
        // status. The reset that follows removes this call from the log, and the result is
        // scripted again for the facade's turn.
        const int64_t engine = op.callEngine(kFacadeSession);
        qxtest::fakeIvi::reset();
        qxtest::fakeIvi::setResult(op.name, rc);

        IviWrapper facade(kFacadeSession);
        int64_t result = 0;
        std::string thrown;
        try {
          result = op.call(facade, noThrow);
        } catch (const qxerr::Exception& failure) {
          thrown = detailOf(failure);
          EXPECT_EQ(failure.status.code, rc);
          // The line is taken from the detail and put back into the expected text, so everything
          // else is compared exactly without listing 208 line numbers here.
          int32_t line = jsonGetInt32(jsonFindMember(failure.what(), "line"), -1, nullptr);
          EXPECT_EQ(thrown, expectedDetail(line));
          lines.insert(line);
        }

        // The engine was called once, with the facade's session where it takes one.
        std::vector<qxtest::fakeIvi::tCall> calls = qxtest::fakeIvi::calls();
        // Fatal, because the checks below index the first call.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].name, op.name);
        EXPECT_EQ(calls[0].withSession, op.withSession);
        EXPECT_EQ(calls[0].session, op.withSession ? kFacadeSession : 0u);

        // What the facade itself recorded: calls of Ivi_SetErrorInfo after the operation's own.
        std::vector<qxtest::fakeIvi::tErrorInfo> info = qxtest::fakeIvi::errorInfoCalls();
        // The operation Ivi_SetErrorInfo shows up in this log by its own call. That entry is
        // dropped first, so what is left is only what the facade added.
        const bool ownCall = std::string(op.name) == "Ivi_SetErrorInfo";
        ASSERT_GE(info.size(), ownCall ? 1u : 0u);
        info.erase(info.begin(), info.begin() + (ownCall ? 1 : 0));

        // With noThrow set, even an error is simply returned and nothing is recorded.
        const bool tested = op.kind != kIviPassThrough && noThrow == 0;
        if (tested && rc < 0) {
          EXPECT_FALSE(thrown.empty());
          threw = true;
        } else {
          EXPECT_TRUE(thrown.empty()) << thrown;
          EXPECT_EQ(result, op.kind == kIviPassThrough ? engine : rc);
        }
        // A positive result of a size-returning operation is its answer and not a warning, so it
        // is not recorded.
        if (tested && rc > 0 && op.kind == kIviStatusTesting) {
          ASSERT_EQ(info.size(), 1u);
          EXPECT_EQ(info[0].session, kFacadeSession);
          EXPECT_EQ(info[0].overwrite, VI_FALSE);
          EXPECT_EQ(info[0].primary, rc);
          EXPECT_EQ(info[0].secondary, 0);
          // The warning is recorded by code alone, and with VI_FALSE above it does not ask to
          // replace an earlier error.
          EXPECT_FALSE(info[0].withText);
          EXPECT_EQ(calls.size(), 2u);
          recorded = true;
        } else {
          EXPECT_TRUE(info.empty());
          EXPECT_EQ(calls.size(), 1u);
        }
      }
    }
    if (threw) ++counts.throwing;
    if (recorded) ++counts.recordingWarnings;
    if (!threw && !recorded) ++counts.passingThrough;
  }
  EXPECT_EQ(counts.throwing, 208);
  EXPECT_EQ(counts.recordingWarnings, 202);
  EXPECT_EQ(counts.passingThrough, 24);
  EXPECT_EQ(counts.withoutSession, 42);
  // Every throwing operation names a line of its own.
  EXPECT_EQ(lines.size(), 208u);
}

TEST_F(Facade, ASessionZeroFacadePassesZeroAndRecordsItsWarningsThere) {
  IviWrapper facade(0);
  EXPECT_EQ(facade.getSession(), 0u);
  qxtest::fakeIvi::setResult("Ivi_ValidateRangeTable", kWarning);
  EXPECT_EQ(facade.Ivi_ValidateRangeTable(nullptr, 0), kWarning);
  qxtest::fakeIvi::setResult("Ivi_ClearErrorInfo", kWarning);
  // The argument is noThrow, not a session; the session comes from the facade.
  EXPECT_EQ(facade.Ivi_ClearErrorInfo(0), kWarning);
  std::vector<qxtest::fakeIvi::tCall> calls = qxtest::fakeIvi::calls();
  // Each of the two operations is followed by the record of its warning, so index 0 and 2 are the
  // operations and 1 and 3 the records.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_FALSE(calls[0].withSession);
  EXPECT_EQ(calls[2].name, "Ivi_ClearErrorInfo");
  EXPECT_TRUE(calls[2].withSession);
  EXPECT_EQ(calls[2].session, 0u);
  for (const auto& info : qxtest::fakeIvi::errorInfoCalls()) {
    EXPECT_EQ(info.session, 0u);
    EXPECT_EQ(info.primary, kWarning);
  }
}

TEST_F(Facade, BuildingAndDroppingAFacadeCallsNoEngineFunction) {
  {
    IviWrapper stack(5);
    mwivi::IviWrapperFactory factory;
    // The factory hands over a new object that the caller has to delete. The inner block ends
    // before the check, so calls made by the destructors would be seen as well.
    std::unique_ptr<IviWrapperInterface> heap(factory.create(6));
    EXPECT_EQ(heap->getSession(), 6u);
  }
  EXPECT_TRUE(qxtest::fakeIvi::calls().empty());
}

TEST(MxlWrapper, PrepareKeepsEveryCode) {
  mwivi::MxlWrapper mxl;
  // Covers both signs and both ends of the range, where a negation or a narrowing on the way would
  // show.
  for (int32_t code : {0, 1, -1, kWarning, kError, INT32_MIN, INT32_MAX}) {
    qxerr::Status status;
    status.code = code;
    EXPECT_EQ(mxl.prepare(status), code);
    EXPECT_EQ(status.code, code);
  }
}

}  // namespace
