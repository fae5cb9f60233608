// Opening and closing sessions over the fake family: the models, the
// loader's choices, re-opening, and what a failed open leaves behind.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frontFixture.h"
#include "localeScope.h"
#include "ownProcess.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/threadControllerTesting.h"
#include "simulatedDevice.h"

namespace fronttest {
namespace {

// The expectation reports a failed read with the attribute's id but does not stop the test. A
// value the call left alone comes back as -12345, which no row here expects.
ViInt32 int32Of(ViSession vi, ViAttr id) {
  ViInt32 value = -12345;
  EXPECT_GE(Ivi_GetAttributeViInt32(vi, nullptr, id, 0, &value), 0) << id;
  return value;
}

std::string stringOf(ViSession vi, ViAttr id) {
  char text[512] = "";
  EXPECT_GE(Ivi_GetAttributeViString(vi, nullptr, id, 0, sizeof text, text), 0) << id;
  return text;
}

// Null is both the start value and an answer some tests expect, so it is the status check that
// tells a failed read from an attribute that holds null.
ViAddr addrOf(ViSession vi, ViAttr id) {
  ViAddr value = nullptr;
  EXPECT_GE(Ivi_GetAttributeViAddr(vi, nullptr, id, 0, &value), 0) << id;
  return value;
}

using OpenClose = FrontTest;

// Each row is a full round: open, read back what the session made of the driver setup, close, and
// compare the store's object count with the one before. The rounds share one process, so something
// left by one row shows up in the next.
TEST_F(OpenClose, EachModelOpensItsFamilyAndClosesWithoutTrace) {
  struct tRow {
    const char* driverSetup;
    ViInt32 product;
    const char* library;
    // The driver setup as the session reports it after the open: the tags respelled, the values as
    // the caller typed them, missing items added.
    const char* rewritten;
  };
  // The second row gives "model:v31a;boardtype:pci" and reads back "Model:v31a;BoardType:pci":
  // tags and values are matched without regard to case, but just the tags are corrected. An empty
  // setup becomes V31A on PXI, a model without a board type becomes PXI, and "BoardType:USB" alone
  // selects V22A, product 29492.
  const tRow rows[] = {
      {"Model:V31A;BoardType:PXI", 11728, "qxdmm20", "Model:V31A;BoardType:PXI"},
      {"model:v31a;boardtype:pci", 11712, "qxdmm20", "Model:v31a;BoardType:pci"},
      {"Model:V31B;BoardType:PXI", 28938, "qxdmm20", "Model:V31B;BoardType:PXI"},
      {"Model:V31C;BoardType:PXI", 28886, "qxdmm20", "Model:V31C;BoardType:PXI"},
      {"Model:V22A;BoardType:PXI", 29527, "qxdmm25", "Model:V22A;BoardType:PXI"},
      {"Model:V22A;BoardType:PCI", 9376, "qxdmm25", "Model:V22A;BoardType:PCI"},
      {"Model:V22A;BoardType:PCIe", 29348, "qxdmm25", "Model:V22A;BoardType:PCIe"},
      {"Model:V22A;BoardType:USB", 29492, "qxdmm25", "Model:V22A;BoardType:USB"},
      {"", 11728, "qxdmm20", "Model:V31A;BoardType:PXI"},
      {"Model:V22A", 29527, "qxdmm25", "Model:V22A;BoardType:PXI"},
      {"BoardType:USB", 29492, "qxdmm25", "Model:V22A;BoardType:USB"},
      {"Model:V31C", 28886, "qxdmm20", "Model:V31C;BoardType:PXI"},
  };
  for (const tRow& row : rows) {
    ViSession vi = openSimulated(row.driverSetup);
    ASSERT_NE(vi, 0u) << row.driverSetup;
    EXPECT_EQ(int32Of(vi, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER), row.product) << row.driverSetup;
    EXPECT_EQ(stringOf(vi, IVI_ATTR_DRIVER_SETUP), row.rewritten);
    // A simulated device has no serial number of its own and reads "0"; the real device further
    // down gives the one it was registered with.
    EXPECT_EQ(stringOf(vi, QXDMM_ATTR_SERIAL_NUMBER), "0");
    EXPECT_NE(addrOf(vi, QXDMM_ATTR_IVISIM_DEVICE_PTR), nullptr);
    EXPECT_NE(addrOf(vi, QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR), nullptr);
    // The configured GUID reads as null although the simulated device has a GUID pointer. It is
    // null for a real device too, so it cannot serve to tell the two apart.
    EXPECT_EQ(addrOf(vi, QXDMM_ATTR_CONFIG_DEVICE_GUID), nullptr);
    // The attribute hands out an untyped address. The cast holds as long as the session stores an
    // iLib pointer there, so a change of what is stored must be followed here.
    auto* library = static_cast<iLib*>(addrOf(vi, QXDMM_ATTR_SUBLIB_HANDLE));
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(library->getBaseName(), row.library);
    // The two fakes have separate control blocks. Reading the wrong one would show a name from
    // another open or none, so the block is picked by the row's library.
    qxtest::tFakeFamily& fake = std::strcmp(row.library, "qxdmm20") == 0 ? _fake20 : _fake25;
    // The simulated device's generated name is the name the driver saw.
    std::string seen = fake.control().resourceNameSeen;
    // rfind with position 0 can match at the start alone, which makes this a test of the prefix;
    // the rest of the generated name is left open.
    EXPECT_EQ(seen.rfind("IVISimDMM", 0), 0u) << seen;
    // The session goes on reporting the name the caller gave, not the generated one that the
    // driver was opened with.
    EXPECT_EQ(stringOf(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR), "Dev1");
    // An open simulated session owns exactly one object in the store, and its close has to take
    // that object out again.
    EXPECT_EQ(qxmhwcf_test::liveCreatedObjects(), _objectsBefore + 1);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS) << row.driverSetup;
    EXPECT_EQ(qxmhwcf_test::liveCreatedObjects(), _objectsBefore);
  }
}

// A registered device of product 11728 whose GUID bytes count up from 0xA0 to 0xAF, so that a
// reordered or shortened copy is noticed at either end. Tests that need another product overwrite
// the number before they register the device.
qxsysapi_test::tDevice realDevice(const char* alias) {
  uint8_t guid[16];
  for (uint8_t i = 0; i < 16; ++i) guid[i] = static_cast<uint8_t>(0xA0 + i);
  qxsysapi_test::tDevice device = qxtest::systemDevice(alias, 11728, guid);
  device.serialNumber = "1A2B3C";
  return device;
}

// The alias is looked up among the system's devices even though the session is simulated. BenchV22
// is registered with product 9376 and so opens as V22A on PCI; Nobody is not registered and gets
// the default, product 11728.
TEST_F(OpenClose, WithoutDriverSetupASimulatedSessionTakesTheModelOfItsAlias) {
  qxsysapi_test::tDevice known = realDevice("BenchV22");
  known.productNumber = 9376;
  qxsysapi_test::setDevices({known});
  struct tRow {
    const char* resource;
    ViInt32 product;
    const char* rewritten;
  };
  const tRow rows[] = {
      {"BenchV22", 9376, "Model:V22A;BoardType:PCI"},
      {"Nobody", 11728, "Model:V31A;BoardType:PXI"},
  };
  for (const tRow& row : rows) {
    ViSession vi = 0;
    // The open is called directly because the option string must have no DriverSetup at all, which
    // is a different case from an empty one. takeError runs just when the assertion fails, since
    // the message is built only then.
    ASSERT_EQ(qxdmmPAL_InitWithOptions(row.resource, VI_FALSE, VI_FALSE, "Simulate=1", &vi), VI_SUCCESS)
        << row.resource << " " << takeError(0).secondary;
    EXPECT_EQ(int32Of(vi, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER), row.product) << row.resource;
    EXPECT_EQ(stringOf(vi, IVI_ATTR_DRIVER_SETUP), row.rewritten) << row.resource;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// A user at the limit of processes and threads: the device lookup cannot
// start its worker. The open fails with the lookup's own code, simulated or
// not, and no other product stands in for the alias's; once a thread can be
// started the alias's own model opens. (The reason's words need the
// translator: front.Rows/SetupErrors.) The worker starts once per process:
// the test needs a process in which no lookup ran yet.
TEST_F(OpenClose, ALookupThatCannotStartItsWorkerFailsTheOpen) {
  // A false answer means this process has no part in the test body, so it returns without touching
  // the worker or the thread refusal.
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxsysapi_test::tDevice known = realDevice("BenchV22");
  known.productNumber = 9376;
  qxsysapi_test::setDevices({known});
  // The refusal has to stand before the first lookup. Once a worker runs, later lookups need no
  // new thread and the opens below would succeed.
  refuseThreadStartsForTesting(true);
  // The empty option string makes the second open a real one. It fails in the same way, so the
  // first failed start was not taken for a worker that runs.
  for (const char* options : {"Simulate=1", ""}) {
    ViSession vi = 0;
    EXPECT_EQ(qxdmmPAL_InitWithOptions("BenchV22", VI_FALSE, VI_FALSE, options, &vi), kInternalError) << options;
    EXPECT_EQ(vi, 0u) << options;
    const tErrorInfo error = takeError(0);
    EXPECT_EQ(error.primary, kInternalError) << options;
    EXPECT_EQ(error.secondary, -52008) << options;
  }
  refuseThreadStartsForTesting(false);
  // Entry 10 is the driver's initialization. Neither family was reached, so the lookup's failure
  // ended both opens before a library's driver was called.
  EXPECT_EQ(_fake20.calls(10) + _fake25.calls(10), 0u);
  ViSession vi = 0;
  // The same process now opens the alias with its own product, 9376, so the earlier failure was
  // not kept as an answer for that alias. Product 11728 here would mean that the default had stood
  // in for it.
  ASSERT_EQ(qxdmmPAL_InitWithOptions("BenchV22", VI_FALSE, VI_FALSE, "Simulate=1", &vi), VI_SUCCESS)
      << takeError(0).elaboration;
  EXPECT_EQ(int32Of(vi, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER), 9376);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// The refusal depends on the pair, not on the model alone: V31A opens on PXI and PCI in the first
// test but is refused on PCIe here. An unknown board type is refused even without a model, so the
// default model does not hide it.
TEST_F(OpenClose, TheLoaderRefusesModelsItCannotServe) {
  struct tRow {
    const char* driverSetup;
    ViStatus expected;
  };
  const tRow rows[] = {
      {"Model:V31A;BoardType:PCIe", kUnknownModel},
      {"Model:V99Z", kUnknownModel},
      {"Model:V10A", kUnknownModel},
      {"Model:V20A;BoardType:PXI", kUnknownModel},
      {"BoardType:ISA", kUnknownModel},
  };
  for (const tRow& row : rows) {
    openSimulated(row.driverSetup, row.expected);
    EXPECT_EQ(takeError(0).primary, row.expected) << row.driverSetup;
  }
  // Both families are counted together, since a wrong choice could have gone to either one.
  EXPECT_EQ(_fake20.calls(10) + _fake25.calls(10), 0u);
}

// Four ways to fail end in the same status but differ in cleaning up. With a missing symbol or a
// null function table the library was already loaded and must be unloaded, so the unload count
// rises by one each time. With a failed load or an empty search path there is nothing to unload,
// and the live count is what has to balance.
TEST_F(OpenClose, AFailedLibraryOrSymbolGivesTheLoadFailureAndUnloads) {
  qxpalu_test::tLibraryCounters before = qxpalu_test::libraryCounters();
  qxpalu_test::failSymbolLookup(-52005);
  openSimulated("Model:V31A", kDriverLoadFailed);
  qxpalu_test::tLibraryCounters after = qxpalu_test::libraryCounters();
  EXPECT_EQ(after.live, before.live);
  EXPECT_EQ(after.unloads, before.unloads + 1);
  // Here the symbol is found and callable, but the table it gives is null. The loader must treat
  // that like a missing symbol and not go on to call through it.
  _fake20.control().nullTable = true;
  openSimulated("Model:V31A", kDriverLoadFailed);
  EXPECT_EQ(qxpalu_test::libraryCounters().unloads, before.unloads + 2);
  // Cleared before the next case, so that the failure that follows comes from the load and not
  // from the table.
  _fake20.control().nullTable = false;
  qxpalu_test::failLibraryLoad(-52005);
  openSimulated("Model:V31A", kDriverLoadFailed);
  qxpalu_test::setLibrarySearchPath({"/nonexistent"});
  openSimulated("Model:V31A", kDriverLoadFailed);
  EXPECT_EQ(qxpalu_test::libraryCounters().live, before.live);
}

// A family library the platform loader could not load for lack of memory
// fails the open as memory that ran short, not as a library that cannot be
// loaded, and says so with what to do.
TEST_F(OpenClose, AFamilyLibraryThatRanShortOfMemoryFailsTheOpenAsMemory) {
  // The test above fails the load with -52005 and expects kDriverLoadFailed. With -52000 the same
  // step ends in 0xBFFA4006, and the platform's status stays readable as the secondary error.
  qxpalu_test::failLibraryLoad(-52000);
  openSimulated("Model:V31A", static_cast<ViStatus>(0xBFFA4006));
  const tErrorInfo error = takeError(0);
  EXPECT_EQ(error.primary, static_cast<ViStatus>(0xBFFA4006));
  EXPECT_EQ(error.secondary, -52000);
  EXPECT_NE(error.elaboration.find("not enough memory"), std::string::npos) << error.elaboration;
}

// Two sessions share one loaded library, so closing the first must not pull it away from the
// second. The read on the second session after that close is the proof.
TEST_F(OpenClose, ReopeningGivesANewHandleOverTheSameLibrary) {
  qxpalu_test::tLibraryCounters before = qxpalu_test::libraryCounters();
  ViSession first = openSimulated("Model:V31A");
  ASSERT_NE(first, 0u);
  ViSession second = openSimulated("Model:V31A");
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(addrOf(first, QXDMM_ATTR_SUBLIB_HANDLE), addrOf(second, QXDMM_ATTR_SUBLIB_HANDLE));
  // At most one more file open for both sessions: one if the first session had to load the
  // library, none if it was already held.
  EXPECT_LE(qxpalu_test::libraryCounters().fileOpens, before.fileOpens + 1);
  ASSERT_EQ(qxdmmPAL_close(first), VI_SUCCESS);
  // The handle is dead at once after its close, even though the library it used is still loaded
  // for the other session.
  EXPECT_EQ(qxdmmPAL_Abort(first), kInvalidSession);
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_Read(second, 1000, &reading), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL_close(second), VI_SUCCESS);
}

// The driver's close, entry 12, is called although its initialization failed, so a driver must
// accept a close after a failed entry 10. The fake's -50410 reaches the caller as 0xBFFA4015, the
// same translation a failing close gets further down.
TEST_F(OpenClose, AFailingDriverInitializationLeavesNothingBehind) {
  _fake20.control().results[10] = -50410;
  openSimulated("Model:V31A", static_cast<ViStatus>(0xBFFA4015));
  EXPECT_EQ(_fake20.calls(10), 1u);
  EXPECT_EQ(_fake20.calls(12), 1u);
  EXPECT_EQ(takeError(0).primary, static_cast<ViStatus>(0xBFFA4015));
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  // The import/export session is opened after the driver, so a driver that failed must leave it
  // uncalled.
  EXPECT_EQ(aux->calls[qxtest::kAuxInitialize].load(), 0u);
}

// The import/export side fails here after the driver was opened, so the unwinding has to close a
// working driver. The status comes back to the caller unchanged.
TEST_F(OpenClose, AFailingImportExportInitializationClosesTheDriverBeforeTheDisposal) {
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  aux->results[qxtest::kAuxInitialize] = static_cast<ViStatus>(0xBFFA0056);
  openSimulated("Model:V31A", static_cast<ViStatus>(0xBFFA0056));
  EXPECT_EQ(_fake20.calls(12), 1u);
  // The lastCall values of the two doubles are compared as places in one sequence: the failed
  // initialization comes first and the driver's close after it.
  EXPECT_LT(aux->lastCall[qxtest::kAuxInitialize].load(), _fake20.lastCall(12));
  EXPECT_EQ(aux->productNumber.load(), 11728);
}

// The import/export session gets the caller's own words: the name Dev1, not the generated name
// that the family driver sees, and the option string as it was passed, without the added
// BoardType. The product number, 28938 for V31B, is by then known.
TEST_F(OpenClose, TheImportExportSessionLearnsTheOpen) {
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  ViSession vi = openSimulated("Model:V31B");
  ASSERT_NE(vi, 0u);
  EXPECT_EQ(aux->lastSession[qxtest::kAuxInitialize].load(), vi);
  EXPECT_EQ(aux->productNumber.load(), 28938);
  EXPECT_STREQ(aux->resourceName, "Dev1");
  EXPECT_STREQ(aux->optionString, "Simulate=1,DriverSetup=Model:V31B");
  ASSERT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  EXPECT_EQ(aux->calls[qxtest::kAuxClose].load(), 1u);
}

// The setup asks for V31A, which would give 11728, but the fake driver sets 29180 during its
// initialization. The decision therefore follows the product the driver reports and must be made
// after entry 10 ran.
TEST_F(OpenClose, TheGuardModuleHasNoImportExportSession) {
  _fake20.control().productToSet = 29180;
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  qxtest::tAuxDoubleControl* aux = qxtest::auxDouble();
  ASSERT_NE(aux, nullptr);
  EXPECT_EQ(aux->calls[qxtest::kAuxInitialize].load(), 0u);
  ASSERT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  // The close has to make the same choice as the open: an import/export session that was not
  // opened must not be closed.
  EXPECT_EQ(aux->calls[qxtest::kAuxClose].load(), 0u);
}

// The secondary error carries the position of the refused argument. The handle is the fifth
// argument of qxdmmPAL_InitWithOptions but the fourth of qxdmmPAL_init, which has no option
// string, so each entry point has to give its own position.
TEST_F(OpenClose, NullArgumentsOfTheOpensAreRefused) {
  ViSession vi = 5;
  EXPECT_EQ(qxdmmPAL_InitWithOptions(nullptr, VI_FALSE, VI_FALSE, "Simulate=1", &vi), kNullPointer);
  EXPECT_EQ(vi, 0u);
  EXPECT_EQ(takeError(0).secondary, Ivi_ParamPositionError(1));
  EXPECT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1", nullptr), kNullPointer);
  EXPECT_EQ(takeError(0).secondary, Ivi_ParamPositionError(5));
  EXPECT_EQ(qxdmmPAL_init("Dev1", VI_FALSE, VI_FALSE, nullptr), kNullPointer);
  EXPECT_EQ(takeError(0).secondary, Ivi_ParamPositionError(4));
  // A flag that is neither VI_TRUE nor VI_FALSE, before a session is made:
  // also of a device the open would not find.
  struct tFlagRow {
    const char* what;
    ViStatus (*open)(ViSession* vi);
    int32_t position;
    const char* elaboration;
  };
  // The rows with NoSuchDevice expect kInvalidValue and not kDeviceNotFound, which proves that the
  // flags are checked before the lookup. The values 5 and 2 are both true to C, so a plain test
  // for nonzero would let them through.
  const tFlagRow flagRows[] = {
      {.what = "ID query of a simulated device",
       .open = [](ViSession* s) { return qxdmmPAL_InitWithOptions("Dev1", 5, VI_FALSE, "Simulate=1", s); },
       .position = 2,
       .elaboration = "ID Query is 5, neither VI_TRUE nor VI_FALSE"},
      {.what = "ID query of an unknown device",
       .open = [](ViSession* s) { return qxdmmPAL_InitWithOptions("NoSuchDevice", 5, VI_FALSE, "", s); },
       .position = 2,
       .elaboration = "ID Query is 5, neither VI_TRUE nor VI_FALSE"},
      {.what = "reset of a simulated device",
       .open = [](ViSession* s) { return qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, 2, "Simulate=1", s); },
       .position = 3,
       .elaboration = "Reset is 2, neither VI_TRUE nor VI_FALSE"},
      {.what = "reset of an unknown device",
       .open = [](ViSession* s) { return qxdmmPAL_init("NoSuchDevice", VI_FALSE, 2, s); },
       .position = 3,
       .elaboration = "Reset is 2, neither VI_TRUE nor VI_FALSE"},
  };
  const size_t sessions = qxivi_testLiveSessionCount();
  for (const tFlagRow& row : flagRows) {
    // Set again for each row, because the row before has left it at 0 and a call that did not
    // write it would go unnoticed.
    vi = 5;
    EXPECT_EQ(row.open(&vi), kInvalidValue) << row.what;
    EXPECT_EQ(vi, 0u) << row.what;
    const tErrorInfo info = takeError(0);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(row.position)) << row.what;
    EXPECT_EQ(info.elaboration, row.elaboration) << row.what;
  }
  EXPECT_EQ(qxivi_testLiveSessionCount(), sessions);
}

// A refusal must name the item at fault: the tag if the tag is unknown or given twice, the value
// if the value is wrong. "Model:V31A;model:V31B" counts as a duplicate, so tags are compared
// without regard to case here as well.
TEST_F(OpenClose, ARefusedOpenSaysWhatItRefused) {
  const std::string longName(256, 'n');
  // The fixed part is 36 characters long, so with 230 more the string has 266, over the limit of
  // 255. The tests below cut it to length.
  const std::string longOptions = "Simulate=1,DriverSetup=DebugSession:" + std::string(230, 'd');
  struct tRow {
    const char* resource;
    const char* options;
    ViStatus expected;
    // What the error's elaboration names. This program has no translator
    // manager, so a refused driver setup's items are said in plain words,
    // never in the status's own record; their words with a translator are
    // the host's test.
    const char* named;
  };
  // The row with "Model=V31A" names nothing: an empty string is found in every text, so that row
  // checks the status, the handle and the absence of internal tokens.
  const tRow rows[] = {
      {"Dev1", "Simulate=1,DriverSetup=Model:V31A;Foo:1", kBadOption, "Refused: Foo"},
      {"Dev1", "Simulate=1,DriverSetup=Model:V31A;model:V31B", kBadOption, "Refused: model"},
      {"Dev1", "Simulate=1,DriverSetup=Model:V31A;AutoCloseBehavior:Sometimes", kBadOption,
       "Invalid value for AutoCloseBehavior: Sometimes"},
      {"Dev1", "Simulate=1,DriverSetup=Model=V31A", kBadOption, ""},
      {"Dev1", "Simulate=1,DriverSetup=Priority:high", kBadOption, "Refused: high"},
      {longName.c_str(), "Simulate=1", kInvalidValue, "resource name is longer than 255 characters"},
      {"Dev1", longOptions.c_str(), kInvalidValue, "option string is longer than 255 characters"},
  };
  for (const tRow& row : rows) {
    ViSession vi = 77;
    EXPECT_EQ(qxdmmPAL_InitWithOptions(row.resource, VI_FALSE, VI_FALSE, row.options, &vi), row.expected)
        << row.options;
    EXPECT_EQ(vi, 0u);
    tErrorInfo info = takeError(0);
    EXPECT_EQ(info.primary, row.expected) << row.options;
    EXPECT_NE(info.elaboration.find(row.named), std::string::npos) << row.options << ": " << info.elaboration;
    // Pieces of a status's internal record. One of them in the elaboration would mean that the
    // record was passed on raw where words were due.
    for (const char* token : {"{", "\"file\"", "translator", "kSidl"}) {
      EXPECT_EQ(info.elaboration.find(token), std::string::npos) << token << " in " << info.elaboration;
    }
  }
  // Just below the limits both open, also with a Language item beyond them:
  // the session is created without it.
  ViSession vi = 0;
  // Exactly 255 characters in both the name and the options, so the limit itself is still
  // accepted. The name belongs to no device, which a simulated open allows.
  ASSERT_EQ(qxdmmPAL_InitWithOptions(std::string(255, 'n').c_str(), VI_FALSE, VI_FALSE,
                                     longOptions.substr(0, 255).c_str(), &vi),
            VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  // The Language item takes 12 characters and the part of the long string from 23 to 255 takes
  // 232. With the 23 in front that makes 267 in all, but 255 without the item, which is the length
  // that counts.
  const std::string withLanguage = "Simulate=1,DriverSetup=Language:en;" + longOptions.substr(23, 255 - 23);
  ASSERT_GT(withLanguage.size(), 255u);
  ASSERT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, withLanguage.c_str(), &vi), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// The description of a refused driver setup says the code's text once, then
// what was refused.
TEST_F(OpenClose, ARefusedDriverSetupIsDescribedOnce) {
  // The code's own text is fetched first and then searched for in each description, so the test
  // does not depend on its wording.
  char codeText[1024] = "";
  // An empty text would be found at position 0 of any description and make the checks below
  // meaningless, hence the assertion that follows.
  ASSERT_EQ(qxdmmPAL_GetErrorMessage(0, kBadOption, sizeof codeText, codeText), VI_SUCCESS);
  ASSERT_NE(codeText[0], '\0');
  const struct {
    const char* options;
    const char* named;
  } rows[] = {
      {.options = "Simulate=1,DriverSetup=Model:V31A;Colour:red", .named = "Colour"},
      {.options = "Simulate=1,DriverSetup=Model:V31A;Priority:abc", .named = "abc"},
      // Without a translator the refused language has no text of its own.
      {.options = "Simulate=1,DriverSetup=Language:ko", .named = nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.options);
    ViSession vi = 0;
    ASSERT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, row.options, &vi), kBadOption);
    ViStatus code = 0;
    char text[2048] = "";
    EXPECT_EQ(qxdmmPAL_GetError(0, &code, sizeof text, text), VI_SUCCESS);
    EXPECT_EQ(code, kBadOption);
    const std::string description = text;
    const size_t first = description.find(codeText);
    EXPECT_EQ(first, 0u) << description;
    // The search starts one character past the first hit, so a second copy of the code's text
    // anywhere behind it is found.
    EXPECT_EQ(description.find(codeText, first + 1), std::string::npos) << description;
    if (row.named != nullptr) {
      EXPECT_NE(description.find(row.named), std::string::npos) << description;
    }
  }
}

// The tag counts only where an item begins. In "DebugSession:Language:fr" the word is part of
// another item's value and the language stays English, 0; in
// "DebugSession:MyLanguageTest;Language:fr" the second item is the real one and gives French, 1.
TEST_F(OpenClose, TheLanguageItemIsFoundByItsTag) {
  struct tRow {
    const char* driverSetup;
    ViInt32 language;
  };
  // Without a Language item an open keeps the process's language, which
  // the previous open set.
  const tRow rows[] = {
      {"Language:en;DebugSession:x", 0},
      {"DebugSession:Language:fr", 0},
      {"DebugSession:MyLanguageTest;Language:fr", 1},
      {"Language:de;DebugSession:Language", 2},
      // English again, the language the later tests of the program expect.
      {"Language:en", 0},
  };
  for (const tRow& row : rows) {
    ViSession vi = openSimulated(row.driverSetup);
    ASSERT_NE(vi, 0u) << row.driverSetup;
    EXPECT_EQ(int32Of(vi, kSecmAttrLanguage), row.language) << row.driverSetup;
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// A close that cannot remove its store entry reports the failure but must not keep the session
// alive, or the caller would hold a handle that can be neither used nor closed. The store's own
// code, -88123, is kept as the secondary error under kInternalError.
TEST_F(OpenClose, AStoreEntryThatCannotBeRemovedFailsTheCloseWhichStillEndsTheSession) {
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  ASSERT_EQ(qxmhwcf_test::liveCreatedObjects(), _objectsBefore + 1);
  // Kept from before the close, since the generated name is how the test later finds the entry
  // that was left behind.
  const std::string entryName = _fake20.control().resourceNameSeen;
  constexpr int32_t kStoreFailure = -88123;
  qxmhwcf_test::failStoreOperation(qxmhwcf_test::tStoreOperation::kDeleteObject, kStoreFailure);
  // Clears what the thread may still hold, so that the error taken after the close is the one the
  // close recorded. It is read from session 0 because vi no longer exists then.
  Ivi_ClearErrorInfo(0);
  EXPECT_EQ(qxdmmPAL_close(vi), kInternalError);
  tErrorInfo info = takeError(0);
  EXPECT_EQ(info.primary, kInternalError);
  EXPECT_EQ(info.secondary, kStoreFailure);
  EXPECT_EQ(qxivi_testLiveSessionCount(), _sessionsBefore);
  // The entry stayed in the store; the test takes it out.
  ASSERT_EQ(qxmhwcf_test::liveCreatedObjects(), _objectsBefore + 1);
  // Entries are matched by their generated name and removed by GUID, which leaves the other
  // devices in the store alone. Without this the next test would start with one object too many.
  for (const qxmhwcf_test::tDevice& device : qxmhwcf_test::devices()) {
    if (device.name == entryName) qxmhwcf_test::removeDevice(device.guid);
  }
  qxmhwcf_test::clearStoreFailures();
}

// A family driver's close that fails: qxdmmPAL_IviClose gives its code as a
// driver code and records that on the session.
TEST_F(OpenClose, AFailedFamilyCloseIsRecordedOnTheSessionAsADriverCode) {
  struct tRow {
    const char* what;
    ViStatus answered;  // by the family's close
    ViStatus code;
    ViStatus secondary;
  };
  const tRow rows[] = {
      {.what = "the runtime's memory code", .answered = -52000, .code = kInternalError, .secondary = -52000},
      {.what = "the framework's load code",
       .answered = -50410,
       .code = static_cast<ViStatus>(0xBFFA4015),
       .secondary = 0},
      {.what = "a driver code", .answered = kWrongMode, .code = kWrongMode, .secondary = 0},
  };
  for (const tRow& row : rows) {
    ViSession vi = openSimulated("Model:V31A");
    ASSERT_NE(vi, 0u) << row.what;
    _fake20.control().results[12] = row.answered;
    EXPECT_EQ(qxdmmPAL_IviClose(vi), row.code) << row.what;
    // The error is read from the session itself, which shows that qxdmmPAL_IviClose ends the
    // driver side and leaves the session in place, unlike qxdmmPAL_close.
    const tErrorInfo info = takeError(vi);
    EXPECT_EQ(info.primary, row.code) << row.what;
    EXPECT_EQ(info.secondary, row.secondary) << row.what;
    // The fake answers success again before the last close, so its failure comes from the missing
    // driver side and not from the injected result.
    _fake20.control().results[12] = VI_SUCCESS;
    EXPECT_LT(qxdmmPAL_close(vi), 0) << row.what << ": the driver side is gone";
  }
}

// A real device goes to the driver under its own name, with its GUID, where a simulated one gets a
// generated name. The first and last bytes, 0xA0 and 0xAF, show that all 16 arrived in order.
TEST_F(OpenClose, ARealDeviceIsFoundRegisteredAndSeenByTheDriver) {
  qxsysapi_test::setDevices({realDevice("Dev1")});
  ViSession vi = 0;
  ASSERT_EQ(qxdmmPAL_init("Dev1", VI_FALSE, VI_FALSE, &vi), VI_SUCCESS);
  ASSERT_NE(vi, 0u);
  EXPECT_TRUE(_fake20.control().identityPresent.load());
  EXPECT_EQ(_fake20.control().identitySeen[0], 0xA0);
  EXPECT_EQ(_fake20.control().identitySeen[15], 0xAF);
  EXPECT_STREQ(_fake20.control().resourceNameSeen, "Dev1");
  EXPECT_EQ(addrOf(vi, QXDMM_ATTR_CONFIG_DEVICE_GUID), nullptr);
  EXPECT_EQ(stringOf(vi, QXDMM_ATTR_SERIAL_NUMBER), "1A2B3C");
  ViBoolean open = VI_FALSE;
  ViBoolean exclusively = VI_TRUE;
  // The open flag starts as VI_FALSE and must become VI_TRUE; after the close it starts as VI_TRUE
  // and must become VI_FALSE. A call that left the flag alone would fail both times.
  ASSERT_EQ(qxdmmPAL_IsSessionInitialized("Dev1", &open, &exclusively), VI_SUCCESS);
  EXPECT_EQ(open, VI_TRUE);
  EXPECT_EQ(qxhost_test::counters().allocations, 0u);
  ASSERT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  ASSERT_EQ(qxdmmPAL_IsSessionInitialized("Dev1", &open, &exclusively), VI_SUCCESS);
  EXPECT_EQ(open, VI_FALSE);
  EXPECT_EQ(qxdmmPAL_IsSessionInitialized("Dev1", nullptr, &exclusively), kNullPointer);
}

// The thread's error and its whole description, taken.
tErrorInfo takeDescribedError() {
  tErrorInfo info;
  char text[1024] = "";
  EXPECT_EQ(qxdmmPAL_GetError(0, &info.primary, -1, text), VI_SUCCESS);
  info.elaboration = text;
  return info;
}

// A driver's code: 0, a warning or an error of the IVI families it uses.
bool isDriverCode(ViStatus code) {
  const uint32_t bits = static_cast<uint32_t>(code);
  return code == 0 || (bits & 0xFFFF0000u) == 0xBFFA0000u || (bits & 0xFFFF0000u) == 0x3FFA0000u;
}

// Every export that takes a resource name, called with one it must refuse.
struct tNameTaker {
  const char* name;
  std::function<ViStatus(const char* resourceName)> call;
};

std::vector<tNameTaker> nameTakers() {
  // Static, so the lambdas can use these without a capture and the addresses stay valid after the
  // function has returned its list. The entries share them, so the list suits calls made one after
  // another.
  static ViSession vi = 0;
  static ViBoolean flags[2] = {};
  static char buffer[1024] = "";
  static uint64_t required = 0;
  // The host's wrappers with a description of size 0: the thread keeps the
  // refusal.
  return {
      {"qxdmmPAL_init", [](const char* name) { return qxdmmPAL_init(name, VI_FALSE, VI_FALSE, &vi); }},
      {"qxdmmPAL_InitWithOptions",
       [](const char* name) { return qxdmmPAL_InitWithOptions(name, VI_FALSE, VI_FALSE, "Simulate=1", &vi); }},
      {"JW_qxdmmPAL_init",
       [](const char* name) { return JW_qxdmmPAL_init(name, VI_FALSE, VI_FALSE, &vi, 0, nullptr); }},
      {"JW_qxdmmPAL_InitWithOptions",
       [](const char* name) {
         return JW_qxdmmPAL_InitWithOptions(name, VI_FALSE, VI_FALSE, "Simulate=1", &vi, 0, nullptr);
       }},
      {"qxdmmPAL_SelfTestPrep",
       [](const char* name) { return qxdmmPAL_SelfTestPrep(name, VI_FALSE, VI_FALSE, "password"); }},
      {"qxdmmPAL_IsSessionInitialized",
       [](const char* name) { return qxdmmPAL_IsSessionInitialized(name, &flags[0], &flags[1]); }},
      {"qxdmmPAL_InitExtCal", [](const char* name) { return qxdmmPAL_InitExtCal(name, "password", &vi); }},
      {"JW_qxdmmPAL_InitExtCal",
       [](const char* name) { return JW_qxdmmPAL_InitExtCal(name, "password", &vi, 0, nullptr); }},
      {"qxdmmPAL_G50AControl", [](const char* name) { return qxdmmPAL_G50AControl(name, 3); }},
      {"qxdmmPAL_GetOpenSessionsInformation",
       [](const char* name) { return qxdmmPAL_GetOpenSessionsInformation(name, buffer, sizeof buffer, &required); }},
  };
}

// Every export that takes a resource name refuses the same names with the
// same words, at the name's position and before it does anything: a name
// that is null or too long, or that the locale cannot read. What is wrong
// is said as it is: under a UTF-8 locale, the process's or the thread's,
// that the name is not well-formed UTF-8; under another, that its bytes are
// not the locale's, with the advice of a UTF-8 locale only for a name that
// is UTF-8.
TEST_F(OpenClose, EveryExportThatTakesAResourceNameRefusesItAlike) {
  const std::string tooLong(256, 'n');
  const char* const kNotWellFormed = "The resource name is not well-formed UTF-8.";
  const char* const kNeither =
      "The resource name holds bytes that are neither characters of the locale's character set (ANSI_X3.4-1968) nor "
      "well-formed UTF-8.";
  const char* const kAdvice =
      "The resource name holds characters the locale's character set (ANSI_X3.4-1968) cannot represent. It is UTF-8: "
      "run the program under a UTF-8 locale, for example C.UTF-8.";
  // The bytes are chosen by kind: ff fe can begin no UTF-8 character, c0 80 is an overlong form of
  // NUL, ed a0 80 encodes a surrogate, and c3 a9 is a proper two-byte character. The last one
  // alone gets the advice, since a UTF-8 locale would make it readable. In the row with C and
  // C.UTF-8 the thread's locale wins over the process's.
  const struct {
    const char* processLocale;
    const char* threadLocale;
    const char* name;
    ViStatus code;
    const char* words;
  } rows[] = {
      {"C.UTF-8", nullptr, nullptr, kNullPointer, "Null address for Resource Name"},
      {"C.UTF-8", nullptr, tooLong.c_str(), kInvalidValue, "The resource name is longer than 255 characters."},
      {"C.UTF-8", nullptr, "\xff\xfe", kInvalidValue, kNotWellFormed},
      {"C.UTF-8", nullptr, "Dev1\xc0\x80", kInvalidValue, kNotWellFormed},
      {"de_DE.UTF-8", nullptr, "Dev\xed\xa0\x80", kInvalidValue, kNotWellFormed},
      {"C", "C.UTF-8", "\xff\xfe", kInvalidValue, kNotWellFormed},
      {"C", nullptr, "\xff\xfe", kInvalidValue, kNeither},
      {"C", nullptr, "Dev1\xc0\x80", kInvalidValue, kNeither},
      {"C", nullptr, "Dev\xc3\xa9", kInvalidValue, kAdvice},
  };
  const size_t sessions = qxivi_testLiveSessionCount();
  for (const auto& row : rows) {
    qxtest::tLocaleScope process(row.processLocale);
    ASSERT_TRUE(process.active()) << row.processLocale;
    // Filled only for a row that names a thread locale. Declared after the process's scope, it is
    // destroyed first, so the two are undone in reverse order.
    std::optional<qxtest::tThreadLocaleScope> thread;
    if (row.threadLocale != nullptr) {
      ASSERT_TRUE(thread.emplace(row.threadLocale).active());
    }
    for (const tNameTaker& taker : nameTakers()) {
      SCOPED_TRACE(std::string(taker.name) + " in " + row.processLocale + " / " +
                   (row.threadLocale != nullptr ? row.threadLocale : "-") + ": " + row.words);
      // Each call starts with a clean record, so an export that refuses without recording anything
      // cannot pass on the error of the one before.
      Ivi_ClearErrorInfo(0);
      // The guard control reaches the family driver without making a session, so the session count
      // alone would not show that it went too far. The count of guard calls covers it.
      const uint32_t guardCalls = _fake20.control().guardCalls.load();
      EXPECT_EQ(taker.call(row.name), row.code);
      EXPECT_EQ(_fake20.control().guardCalls.load(), guardCalls);
      EXPECT_EQ(qxivi_testLiveSessionCount(), sessions);
      const tErrorInfo info = takeError(0);
      EXPECT_EQ(info.primary, row.code);
      EXPECT_EQ(info.secondary, Ivi_ParamPositionError(1));
      EXPECT_EQ(info.elaboration, row.words);
    }
  }
  // The driver-side set-up, which a session's open gives the resolved name,
  // checks it alike and records on that session.
  qxtest::tLocaleScope locale("C.UTF-8");
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  char name[256] = "\xff\xfe";
  // The handle is a live session here, so the refusal is recorded on vi and not on the thread, and
  // is taken from there.
  EXPECT_EQ(qxdmmPAL_IviInit(name, VI_FALSE, VI_FALSE, vi), kInvalidValue);
  const tErrorInfo info = takeError(vi);
  EXPECT_EQ(info.secondary, Ivi_ParamPositionError(1));
  EXPECT_EQ(info.elaboration, kNotWellFormed);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// An option string the locale cannot read, or too long for the session to
// be created with, is refused before a session is made, at its position
// with its name and what is wrong with it, under any locale, in words: no
// locale advice where a UTF-8 locale would not help, no internal record.
TEST_F(OpenClose, ARefusedOptionStringIsNamedAtItsPositionWithWhatIsWrong) {
  // The fixed part has 36 characters, so 220 more give 256, one above the limit. There is no
  // Language item to subtract.
  const std::string tooLong = "Simulate=1,DriverSetup=DebugSession:" + std::string(220, 'd');
  const struct {
    const char* locale;
    const char* options;
    const char* words;
  } rows[] = {
      {"C.UTF-8", tooLong.c_str(), "The option string is longer than 255 characters, its Language item not counted."},
      {"C.UTF-8", "Simulate=1,DriverSetup=Model:V31A\xc0\x80;BoardType:PXI",
       "The option string is not well-formed UTF-8."},
      {"C", "Simulate=1,DriverSetup=Model:V31A\xc0\x80;BoardType:PXI",
       "The option string holds bytes that are neither characters of the locale's character set (ANSI_X3.4-1968) "
       "nor well-formed UTF-8."},
      {"C", "Simulate=1,DriverSetup=Model:V31A;BoardType:\xc3\xa9",
       "The option string holds characters the locale's character set (ANSI_X3.4-1968) cannot represent. It is "
       "UTF-8: run the program under a UTF-8 locale, for example C.UTF-8."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.locale) + ": " + row.options);
    qxtest::tLocaleScope locale(row.locale);
    ASSERT_TRUE(locale.active());
    ViSession vi = 7;
    EXPECT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, row.options, &vi), kInvalidValue);
    EXPECT_EQ(vi, 0u);
    // Read before the description is fetched, because taking the description clears the thread's
    // error and the secondary code with it.
    ViStatus secondary = 0;
    Ivi_GetAttributeViInt32(0, nullptr, IVI_ATTR_SECONDARY_ERROR, 0, &secondary);
    EXPECT_EQ(secondary, Ivi_ParamPositionError(4));
    const tErrorInfo described = takeDescribedError();
    EXPECT_EQ(described.primary, kInvalidValue);
    EXPECT_NE(described.elaboration.find(row.words), std::string::npos) << described.elaboration;
    for (const char* token : {"{", "\"file\"", "base64", "Error description not found"}) {
      EXPECT_EQ(described.elaboration.find(token), std::string::npos) << token << " in " << described.elaboration;
    }
    // The host's wrapper refuses it alike, at the same position.
    char description[1024] = "";
    // The wrapper gives the description straight to the caller's buffer, so the position can be
    // checked in its words, as "Parameter 4", and not through the error attribute.
    EXPECT_EQ(
        JW_qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, row.options, &vi, sizeof description, description),
        kInvalidValue);
    EXPECT_NE(std::string(description).find(row.words), std::string::npos) << description;
    EXPECT_NE(std::string(description).find("Parameter 4"), std::string::npos) << description;
  }
}

// Whether a device is open: the name is checked as an open checks it, null
// pointers are refused at their position, and every answer is one of the
// driver's codes, with a text of its own and an elaboration of words, never
// of a status's raw tokens. An unknown name is said by the code's text alone,
// as the open says it.
TEST_F(OpenClose, IsSessionInitializedAnswersWithTheDriversCodesAndTexts) {
  // The names of 256 and 65536 characters are both refused for their length; the one of 255 passes
  // that check and fails at the lookup. The rows point into these strings, so the array has to
  // outlive them.
  const std::string names[] = {std::string(256, 'n'), std::string(64 * 1024, 'n'), std::string(255, 'n')};
  constexpr char kTooLong[] = "The resource name is longer than 255 characters.";
  // A row states what differs from a good call on Dev1 with both pointers given. The code has no
  // default, so each row has to name its own.
  struct tRow {
    const char* what;
    const char* name = "Dev1";
    bool withOpen = true;
    bool withExclusively = true;
    ViStatus code;
    ViStatus secondary = 0;
    const char* elaboration = "";
  };
  const tRow rows[] = {
      {.what = "no name",
       .name = nullptr,
       .code = kNullPointer,
       .secondary = Ivi_ParamPositionError(1),
       .elaboration = "Null address for Resource Name"},
      {.what = "no open flag",
       .withOpen = false,
       .code = kNullPointer,
       .secondary = Ivi_ParamPositionError(2),
       .elaboration = "Null address for Is Open"},
      {.what = "no second flag",
       .withExclusively = false,
       .code = kNullPointer,
       .secondary = Ivi_ParamPositionError(3),
       .elaboration = "Null address for Is Open Exclusively"},
      {.what = "256 bytes",
       .name = names[0].c_str(),
       .code = kInvalidValue,
       .secondary = Ivi_ParamPositionError(1),
       .elaboration = kTooLong},
      {.what = "64 KiB",
       .name = names[1].c_str(),
       .code = kInvalidValue,
       .secondary = Ivi_ParamPositionError(1),
       .elaboration = kTooLong},
      {.what = "not UTF-8",
       .name = "\xff\xfe",
       .code = kInvalidValue,
       .secondary = Ivi_ParamPositionError(1),
       .elaboration = "The resource name is not well-formed UTF-8."},
      {.what = "empty", .name = "", .code = kDeviceNotFound},
      {.what = "unknown", .name = "Nowhere", .code = kDeviceNotFound},
      {.what = "255 bytes, unknown", .name = names[2].c_str(), .code = kDeviceNotFound},
  };
  // 9 is neither VI_TRUE nor VI_FALSE, so any write would show. The values are not set again
  // between rows, as a refused query has to leave both flags untouched.
  ViBoolean open = 9;
  ViBoolean exclusively = 9;
  qxtest::tLocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.active());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Ivi_ClearErrorInfo(0);
    EXPECT_EQ(qxdmmPAL_IsSessionInitialized(row.name, row.withOpen ? &open : nullptr,
                                            row.withExclusively ? &exclusively : nullptr),
              row.code);
    EXPECT_EQ(open, 9);
    EXPECT_EQ(exclusively, 9);
    EXPECT_TRUE(isDriverCode(row.code));
    char codeText[256] = "";
    EXPECT_EQ(qxdmmPAL_GetErrorMessage(0, row.code, sizeof codeText, codeText), VI_SUCCESS);
    EXPECT_NE(codeText[0], '\0');
    // Starts at 1, because several rows expect 0 and a read that wrote nothing would otherwise
    // pass for it.
    ViStatus secondary = 1;
    Ivi_GetAttributeViInt32(0, nullptr, IVI_ATTR_SECONDARY_ERROR, 0, &secondary);
    EXPECT_EQ(secondary, row.secondary);
    const tErrorInfo recorded = takeError(0);
    EXPECT_EQ(recorded.primary, row.code);
    EXPECT_EQ(recorded.elaboration, row.elaboration);
  }
}

// A real open, without simulation, needs a registered device. The handle goes from 3 to 0, so a
// caller is not left with a stale value.
TEST_F(OpenClose, AnUnknownDeviceIsNotFound) {
  ViSession vi = 3;
  EXPECT_EQ(qxdmmPAL_init("Nowhere", VI_FALSE, VI_FALSE, &vi), kDeviceNotFound);
  EXPECT_EQ(vi, 0u);
}

// The parent keeps its session open while a forked child tries the same device. The child inherits
// the list of devices and the parent's state in memory, yet it has to be refused as another
// process, so the reservation cannot rest on that copied state alone.
TEST_F(OpenClose, ASecondProcessFindsTheDeviceReserved) {
  qxsysapi_test::setDevices({realDevice("Dev1")});
  ViSession vi = 0;
  ASSERT_EQ(qxdmmPAL_init("Dev1", VI_FALSE, VI_FALSE, &vi), VI_SUCCESS);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ViSession other = 0;
    ViStatus status = qxdmmPAL_init("Dev1", VI_FALSE, VI_FALSE, &other);
    tErrorInfo info = takeError(0);
    // Status and elaboration travel as one line, split at the first bar. The status is a decimal
    // number and holds no bar, so one in the elaboration would do no harm.
    std::string line = std::to_string(status) + "|" + info.elaboration;
    ssize_t written = write(pipeEnds[1], line.data(), line.size());
    // _exit leaves without the test framework's teardown and the exit handlers, which belong to
    // the parent and would otherwise run a second time in the child.
    _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
  }
  // The parent gives up its write end before it reads. If the child ends without writing, the read
  // then returns 0 and the assertion below fails, where an open write end would leave the test
  // waiting for good.
  close(pipeEnds[1]);
  char buffer[1024] = "";
  ssize_t length = read(pipeEnds[0], buffer, sizeof buffer - 1);
  close(pipeEnds[0]);
  int childStatus = 0;
  // Collects the child before the checks, so a failing assertion does not leave a zombie process
  // behind.
  waitpid(child, &childStatus, 0);
  ASSERT_GT(length, 0);
  std::string answer(buffer, static_cast<size_t>(length));
  EXPECT_EQ(answer.substr(0, answer.find('|')), std::to_string(kReserved));
  std::string elaboration = answer.substr(answer.find('|') + 1);
  EXPECT_NE(elaboration.find("Dev1"), std::string::npos) << elaboration;
  // The elaboration must be longer than the alias itself, so it has to say something about the
  // device and not just repeat its name.
  EXPECT_GT(elaboration.size(), std::string("Dev1").size()) << elaboration;
  ASSERT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

using GuardControl = FrontTest;

// The control loads the family library for the call and passes name and value straight through.
// The driver's -50410 comes back as it is, where an open or a close would give 0xBFFA4015, and
// nothing is recorded on the thread.
TEST_F(GuardControl, CallsTheFamilyDriverWithoutASession) {
  _fake20.control().guardResult = -50410;
  EXPECT_EQ(qxdmmPAL_G50AControl("PXI1Slot2", 3), -50410);
  EXPECT_EQ(_fake20.control().guardCalls.load(), 1u);
  EXPECT_EQ(_fake20.control().guardValue.load(), 3);
  EXPECT_STREQ(_fake20.control().guardResourceName, "PXI1Slot2");
  EXPECT_EQ(takeError(0).primary, 0);

  qxpalu_test::tLibraryCounters before = qxpalu_test::libraryCounters();
  // The library is loaded when the symbol lookup fails, so one unload must follow. With the search
  // path that leads nowhere no library is loaded, and the count stays at before plus one.
  qxpalu_test::failSymbolLookup(-52005);
  EXPECT_EQ(qxdmmPAL_G50AControl("PXI1Slot2", 3), kDriverLoadFailed);
  EXPECT_EQ(qxpalu_test::libraryCounters().unloads, before.unloads + 1);
  qxpalu_test::setLibrarySearchPath({"/nonexistent"});
  EXPECT_EQ(qxdmmPAL_G50AControl("PXI1Slot2", 3), kDriverLoadFailed);
  EXPECT_EQ(qxpalu_test::libraryCounters().unloads, before.unloads + 1);
  // Neither failed attempt got as far as the driver: the count is still the one from the first
  // call.
  EXPECT_EQ(_fake20.control().guardCalls.load(), 1u);
}

// Both fakes export the same symbols, so a lookup that mixed them up would let one library answer
// for the other, and the tests above would then check the wrong family.
TEST(FakeFamilies, EachAnswersFromItsOwnLibrary) {
  qxtest::tFakeFamily fake20("qxdmm20");
  qxtest::tFakeFamily fake25("qxdmm25");
  ASSERT_TRUE(fake20.loaded() && fake25.loaded());
  using tNameFunction = const char* (*)();
  // RTLD_LOCAL keeps each library's symbols out of the global scope, so the equal names do not
  // become visible to libraries loaded later.
  void* h20 = dlopen(fake20.path().c_str(), RTLD_NOW | RTLD_LOCAL);
  void* h25 = dlopen(fake25.path().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h20, nullptr);
  ASSERT_NE(h25, nullptr);
  // The string is the mangled name of qxtest_fake::libraryName(), which dlsym needs because it
  // knows no C++ names. A change to the namespace, the function's name or its parameters changes
  // it too.
  auto name20 = reinterpret_cast<tNameFunction>(dlsym(h20, "_ZN11qxtest_fake11libraryNameEv"));
  auto name25 = reinterpret_cast<tNameFunction>(dlsym(h25, "_ZN11qxtest_fake11libraryNameEv"));
  ASSERT_NE(name20, nullptr);
  ASSERT_NE(name25, nullptr);
  EXPECT_STREQ(name20(), "qxdmm20");
  EXPECT_STREQ(name25(), "qxdmm25");
  EXPECT_NE(&fake20.control(), &fake25.control());
  // Gives back the two references taken by dlopen above; the fakes hold their own for as long as
  // they live.
  dlclose(h20);
  dlclose(h25);
}

}  // namespace
}  // namespace fronttest
