/*
 * Tests the error handlers, which turn a status into a result made of a code, a tag and a text.
 * Handlers are created and deleted by class name, reached through casts between their interfaces,
 * cloned, and run against an error reporter. The expected texts come from a second reporter given
 * the same status, so the checks follow the report format instead of spelling it out. Creation,
 * cloning and deletion take an integer status and do nothing when it already holds an error, which
 * is why cleanup needs a clean one.
 */
#include <gtest/gtest.h>

#include <string>

#include "allocationSweep.h"
#include "localeScope.h"
#include "orbTestSupport.h"
#include "qxmdbg/tStatus2.h"
#include "qxmerc/tErrorReporter.h"
#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxorb/testing.h"
#include "qxrt/codes.h"
#include "qxsecm/errorHandlers.h"
#include "shareTree.h"

namespace {

using nQXORB100::tClass;
using nQXORB100::tObject;
using nQXSECM100::iErrorHandler;
using nQXSECM100::tErrorHandlerResult;
using nQXSECM100::tErrorNotRegisteredHandler;
using nQXSECM100::tGenericErrorHandler;
using nQXSECM100::tNullErrorHandler;
using qxtest::castTo;
using qxtest::toStd;

constexpr const char* kConcreteNames[] = {"nQXSECM100::tNullErrorHandler", "nQXSECM100::tGenericErrorHandler",
                                          "nQXSECM100::tErrorNotRegisteredHandler"};

// Component, file and line are fixed, so two reports made from the same code differ only by the
// reporter's settings.
nQXMDBG100::tStatus2 statusWith(int32_t code) {
  nQXMDBG100::tStatus2 status;
  status.setCode(code, "qxdmm20", "source/unit.cpp", 12);
  return status;
}

// Builds the reference text with a fresh reporter. debugMode must match the mode the handler under
// test leaves in its own reporter, or the texts would differ.
std::wstring reportOf(const nQXMDBG100::tStatus2& status, int32_t debugMode = 0) {
  nQXMERC100::tErrorReporter reporter;
  reporter.setDebugMode(debugMode);
  std::wstring report;
  reporter.createErrorReport(status, nullptr, report);
  return report;
}

TEST(ErrorHandlers, CreatedByNameCastThroughTheChainAndDeleted) {
  for (const char* name : kConcreteNames) {
    SCOPED_TRACE(name);
    int32_t status = 0;
    tClass cls = tClass::forName(name, status);
    tObject* object = cls.newInstance(status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(cls.getName(), name);

    auto* handler = castTo<iErrorHandler>(object);
    ASSERT_NE(handler, nullptr);
    // Both routes to iCloneable, the cast from the object and the conversion from the handler,
    // must end at the same subobject.
    EXPECT_EQ(castTo<nQXORB100::iCloneable>(object), static_cast<nQXORB100::iCloneable*>(handler));
    EXPECT_EQ(castTo<tObject>(object), object);
    // A class ID outside the handler's chain gives null instead of a wrongly typed pointer.
    EXPECT_EQ(object->___CPPKRLDynamicCast(&nQXORB100::iExternalizable::___classID), nullptr);
    // The way back from the interface leads to the same object address, which deleteInstance is
    // given below.
    EXPECT_EQ(handler->___ORBGetTObject(), object);
    const tObject* constObject = object;
    EXPECT_EQ(constObject->___CPPKRLDynamicCast(&iErrorHandler::___classID), static_cast<const void*>(handler));

    // The registration is attached by the first getClass on a clean status.
    int32_t failed = -7;
    // The failing call has to come first, before a clean one has attached the registration.
    EXPECT_FALSE(object->getClass(failed).hasImplementation());
    EXPECT_TRUE(object->getClass(status) == cls);

    cls.deleteInstance(object, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(qxorb_test::liveInstanceCount(name), 0);
  }
  int32_t status = 0;
  tObject* generic = tClass::forName("nQXSECM100::tGenericErrorHandler", status).newInstance(status);
  ASSERT_NE(generic, nullptr);
  EXPECT_NE(castTo<tGenericErrorHandler>(generic), nullptr);
  // A sibling class is not part of the chain, so the cast gives null although both are error
  // handlers.
  EXPECT_EQ(castTo<tNullErrorHandler>(generic), nullptr);
  // An instance created by name starts with code 0 and without the report flag.
  EXPECT_EQ(castTo<tGenericErrorHandler>(generic)->getCode(), 0);
  EXPECT_FALSE(castTo<tGenericErrorHandler>(generic)->addsErrorReport());
  tGenericErrorHandler::staticGetClass(status).deleteInstance(generic, status);
}

// The interface is registered and can be found by name, but creating and deleting through it set
// -88306. A status that already holds an error, such as -5, is left as it is.
TEST(ErrorHandlers, TheInterfaceCannotBeCreatedOrDeleted) {
  int32_t status = 0;
  tClass cls = tClass::forName("nQXSECM100::iErrorHandler", status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(cls == iErrorHandler::staticGetClass(status));
  EXPECT_EQ(cls.newInstance(status), nullptr);
  EXPECT_EQ(status, -88306);
  int32_t deleting = 0;
  cls.deleteInstance(nullptr, deleting);
  EXPECT_EQ(deleting, -88306);
  int32_t earlier = -5;
  EXPECT_EQ(cls.newInstance(earlier), nullptr);
  EXPECT_EQ(earlier, -5);
  // A concrete class creates and deletes nothing on an error status.
  int32_t clean = 0;
  tClass concrete = tClass::forName("nQXSECM100::tNullErrorHandler", clean);
  EXPECT_EQ(concrete.newInstance(earlier), nullptr);
  tNullErrorHandler handler;
  // The handler is on the stack, so this call is only valid because the held error keeps
  // deleteInstance from touching it.
  concrete.deleteInstance(&handler, earlier);
  EXPECT_EQ(earlier, -5);
}

class Handle : public ::testing::Test {
 protected:
  Handle() : _locale("C.UTF-8"), _tree(qxtest::committedShareTree().c_str()) {}
  // Members are initialised in declaration order: the locale is in force before the share tree is
  // set up, and is restored after the tree is gone.
  qxtest::tLocaleScope _locale;
  qxtest::tShareTree _tree;
};

// Flag 2 selects the status text and flag 1 the report. With 3 both appear, the status text first
// and a blank line between them; with 0 the text is empty.
TEST_F(Handle, GenericHandlerJoinsStatusTextAndReportByItsFlags) {
  const nQXMDBG100::tStatus2 status = statusWith(-50352);
  const std::wstring statusText = L"Not enough memory is available.";
  const std::wstring report = reportOf(status);
  const struct {
    uint32_t flags;
    std::wstring text;
  } cases[] = {
      {3, statusText + L"\n\n" + report},
      {2, statusText},
      {1, report},
      {0, L""},
  };
  for (const auto& c : cases) {
    tGenericErrorHandler handler(7, c.flags);
    nQXMERC100::tErrorReporter reporter;
    tErrorHandlerResult result = handler.handleError(reporter, status, 0);
    // The result carries the code given to the handler's constructor, 7, and not the status code
    // -50352.
    EXPECT_EQ(result.getCode(), 7) << c.flags;
    EXPECT_EQ(result.getTag(), 0);
    EXPECT_EQ(toStd(result.getText()), c.text) << c.flags;
    EXPECT_EQ(handler.addsErrorReport(), (c.flags & 1) != 0);
  }
}

// Three outcomes are covered: -200000 is replaced by another code, -1 is kept but switches the
// reporter to debug mode 1, and 0xBFFA4011 passes through unchanged in mode 0.
TEST_F(Handle, NotRegisteredHandlerRebasesAndDebugsOnlyUnknownCodes) {
  const struct {
    int32_t code;
    int32_t result;
    int32_t debugMode;
  } cases[] = {
      {-200000, static_cast<int32_t>(0xBFFA4BFF), 0},
      {-1, -1, 1},
      {static_cast<int32_t>(0xBFFA4011), static_cast<int32_t>(0xBFFA4011), 0},
  };
  for (const auto& c : cases) {
    nQXMDBG100::tStatus2 status = statusWith(c.code);
    nQXMERC100::tErrorReporter reporter;
    tErrorHandlerResult result = tErrorNotRegisteredHandler().handleError(reporter, status, 0);
    EXPECT_EQ(result.getCode(), c.result) << c.code;
    // The handler changes the caller's reporter, so the mode can be read back here, and the text
    // must equal a report made in that mode.
    EXPECT_EQ(reporter.getDebugMode(), c.debugMode) << c.code;
    EXPECT_EQ(toStd(result.getText()), reportOf(status, c.debugMode)) << c.code;
  }
}

TEST_F(Handle, NullHandlerSaysNullWhateverItIsGiven) {
  for (int32_t code : {0, -1, -200000}) {
    nQXMERC100::tErrorReporter reporter;
    tErrorHandlerResult result = tNullErrorHandler().handleError(reporter, statusWith(code), 3);
    EXPECT_EQ(result.getCode(), 0);
    EXPECT_EQ(result.getTag(), 0);
    EXPECT_EQ(toStd(result.getText()), L"null");
  }
}

TEST(ErrorHandlers, CloneCopiesCodeAndFlags) {
  tGenericErrorHandler original(7, 3);
  int32_t status = 0;
  nQXORB100::iCloneable* copy = original.clone(status);
  ASSERT_NE(copy, nullptr);
  // clone hands back an iCloneable pointer, so the way to the concrete class leads through the
  // object it belongs to.
  auto* generic = castTo<tGenericErrorHandler>(copy->___ORBGetTObject());
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->getCode(), 7);
  EXPECT_TRUE(generic->addsErrorReport());
  // A clone is not made by the class registration, so no implementation is attached to it.
  EXPECT_FALSE(generic->getTObjectClass().hasImplementation());
  // The copy belongs to the caller and is deleted through the interface pointer.
  delete copy;
  int32_t failed = -3;
  EXPECT_EQ(original.clone(failed), nullptr);
}

TEST(ErrorHandlerResult, NarrowTextOrTheFixedFallback) {
  // The "C" locale cannot represent the accented characters used below, which forces the narrow
  // conversion to fail.
  qxtest::tLocaleScope locale("C");
  qxstd::wstring text;
  text.assign(L"plain");
  tErrorHandlerResult result(1, 2, static_cast<qxstd::wstring&&>(text));
  EXPECT_EQ(toStd(result.getTextNarrow()), "plain");
  qxstd::wstring accented;
  accented.assign(L"\u00e9t\u00e9");
  result.setText(accented);
  EXPECT_EQ(toStd(result.getText()), L"\u00e9t\u00e9");
  std::string fallback = toStd(result.getTextNarrow());
  // One character that cannot be converted replaces the entire narrow text by this fixed sentence;
  // the wide text stays intact.
  EXPECT_EQ(fallback, "There was an error when trying to build the elaboration string for this error.");
  EXPECT_EQ(fallback.size(), 78u);
  result.setCode(-4);
  result.setTag(9);
  EXPECT_EQ(result.getCode(), -4);
  EXPECT_EQ(result.getTag(), 9);
}

TEST(ErrorHandlers, CreationAndCloneSurviveRefusedAllocations) {
  for (const char* name : kConcreteNames) {
    SCOPED_TRACE(name);
    qxtest::tSweepResult sweep = qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          int32_t status = 0;
          tClass cls = tClass::forName(name, status);
          fail.arm();
          tObject* object = cls.newInstance(status);
          // The clone is tried only when the object exists, so each refused allocation hits either
          // the creation or the clone.
          nQXORB100::iCloneable* copy = object != nullptr ? castTo<iErrorHandler>(object)->clone(status) : nullptr;
          fail.disarm();
          // A null pointer and an error status must come together: neither a silent null nor an
          // error with both objects present is accepted.
          EXPECT_EQ(object == nullptr || copy == nullptr, status != 0);
          // Deletion needs its own clean status. With the error left by a refused clone,
          // deleteInstance would do nothing and the object would leak.
          int32_t cleanup = 0;
          delete copy;
          cls.deleteInstance(object, cleanup);
          return status;
        },
        {qxrt::kMemoryFull});
    // Without at least one failed run the sweep would have passed without testing a refused
    // allocation.
    EXPECT_GT(sweep.failedRuns, 0u);
  }
}

}  // namespace
