// Opening sessions: option strings, handles, disposal, resource names.
#include <string>
#include <thread>

#include "engineFixture.h"
#include "localeScope.h"
#include "qxivi/testing.h"

namespace ivitest {
namespace {

// One option string with the status and settings it must give. Rows that expect an error leave the
// flags empty, because the loop skips them when no session was opened.
struct OptionCase {
  const char* options;
  ViStatus status;
  // Expected range check, query status, cache, simulate, record coercions, interchange check.
  int flags[6];
  const char* driverSetup;
};

// The order must match OptionCase::flags, since both are read with the same index.
constexpr ViAttr kOptionAttributes[6] = {
    IVI_ATTR_RANGE_CHECK, IVI_ATTR_QUERY_INSTRUMENT_STATUS, IVI_ATTR_CACHE,
    IVI_ATTR_SIMULATE,    IVI_ATTR_RECORD_COERCIONS,        IVI_ATTR_INTERCHANGE_CHECK};

// The first rows fix the defaults: range check and cache on, the rest off. Later rows show that
// blanks around names and values and empty items between commas are ignored, but that a name
// without a value is an error.
const OptionCase kOptionCases[] = {
    {"", VI_SUCCESS, {1, 0, 1, 0, 0, 0}, ""},
    {nullptr, VI_SUCCESS, {1, 0, 1, 0, 0, 0}, ""},
    {"Simulate=1", VI_SUCCESS, {1, 0, 1, 1, 0, 0}, ""},
    {" simulate = TRUE , rangecheck=false", VI_SUCCESS, {0, 0, 1, 1, 0, 0}, ""},
    {"Cache=0,QueryInstrStatus=1,RecordCoercions=true,InterchangeCheck=1", VI_SUCCESS, {1, 1, 0, 0, 1, 1}, ""},
    {"Simulate=1,,Cache=0,", VI_SUCCESS, {1, 0, 0, 1, 0, 0}, ""},
    {"DriverSetup=Model:V31A;BoardType:PXI", VI_SUCCESS, {1, 0, 1, 0, 0, 0}, "Model:V31A;BoardType:PXI"},
    // The driver setup runs to the next ",".
    {"DriverSetup=Model:V31A, Simulate=1", VI_SUCCESS, {1, 0, 1, 1, 0, 0}, "Model:V31A"},
    {"driversetup=", VI_SUCCESS, {1, 0, 1, 0, 0, 0}, ""},
    // Names and values in either case, an "I" among them.
    {"SIMULATE=1,RECORDCOERCIONS=TRUE,QUERYINSTRSTATUS=1", VI_SUCCESS, {1, 1, 1, 1, 1, 0}, ""},
    {"interchangecheck=1,rangecheck=FALSE", VI_SUCCESS, {0, 0, 1, 0, 0, 1}, ""},
    {"DRIVERSETUP=Model:V31A", VI_SUCCESS, {1, 0, 1, 0, 0, 0}, "Model:V31A"},
    {"Bogus=1", IVI_ERROR_BAD_OPTION_NAME, {}, ""},
    {"Simulate=1,Speed=fast", IVI_ERROR_BAD_OPTION_NAME, {}, ""},
    {"Simulate=yes", IVI_ERROR_BAD_OPTION_VALUE, {}, ""},
    {"Simulate", IVI_ERROR_BAD_OPTION_VALUE, {}, ""},
    {"Cache=2", IVI_ERROR_BAD_OPTION_VALUE, {}, ""},
    {"RangeCheck=", IVI_ERROR_BAD_OPTION_VALUE, {}, ""},
};

// Every row of the table, in the locale of the calling thread.
void expectOptionStringsSetTheInherentAttributes() {
  for (const OptionCase& c : kOptionCases) {
    SCOPED_TRACE(c.options == nullptr ? "(null)" : c.options);
    // Starts at a non-zero value so that the check below proves a refused open sets the handle to
    // 0.
    ViSession vi = 77;
    ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", c.options, &vi), c.status);
    if (c.status != VI_SUCCESS) {
      EXPECT_EQ(vi, 0u);
      continue;
    }
    for (int i = 0; i < 6; ++i) {
      // 9 is neither true nor false, so a call that reports success without writing the value is
      // caught.
      ViBoolean value = 9;
      EXPECT_EQ(Ivi_GetAttributeViBoolean(vi, "", kOptionAttributes[i], 0, &value), VI_SUCCESS);
      EXPECT_EQ(value, c.flags[i]) << "attribute " << kOptionAttributes[i];
    }
    ViChar setup[256] = "?";
    EXPECT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_DRIVER_SETUP, 0, sizeof setup, setup), VI_SUCCESS);
    EXPECT_STREQ(setup, c.driverSetup);
    // Index 3 is the simulate flag, so the helper function must agree with the attribute.
    EXPECT_EQ(Ivi_Simulating(vi), c.flags[3]);
    EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS);
  }
}

TEST(IviSessionOptions, OptionStringsSetTheInherentAttributes) { expectOptionStringsSetTheInherentAttributes(); }

// Option names and values are the system's own words: a host's locale,
// set for the process or by one thread for itself, changes none of them.
// The locale must exist (scripts/test makes it), so a missing one fails.
TEST(IviSessionOptions, OptionStringsHoldUnderATurkishLocale) {
  {
    // Turkish case rules pair "I" with a dotless "ı" and "i" with a dotted "İ". Matching
    // "SIMULATE" to "Simulate" by the locale's rules would then fail, which the upper-case rows in
    // the table would show.
    qxtest::tLocaleScope turkish(qxtest::kTurkishLocale);
    ASSERT_TRUE(turkish.active()) << qxtest::kTurkishLocale << " is not installed";
    SCOPED_TRACE("process locale");
    expectOptionStringsSetTheInherentAttributes();
  }
  // The block above has ended, so its process-wide scope is gone before this thread sets a locale
  // for itself. A failed assertion returns from the lambda only, and the join still waits for the
  // thread before the test ends.
  std::thread([] {
    qxtest::tThreadLocaleScope turkish(qxtest::kTurkishLocale);
    ASSERT_TRUE(turkish.active()) << qxtest::kTurkishLocale << " is not installed";
    SCOPED_TRACE("thread locale");
    expectOptionStringsSetTheInherentAttributes();
  }).join();
}

TEST(IviSessionOptions, InherentAttributesCarryTheirFlagsAndDefaults) {
  struct Inherent {
    ViAttr id;
    ViInt32 type;
    ViInt32 flags;
  };
  const Inherent inherent[] = {
      {IVI_ATTR_RANGE_CHECK, IVI_VAL_BOOLEAN, 0},
      {IVI_ATTR_DRIVER_SETUP, IVI_VAL_STRING, 0x18},
      {IVI_ATTR_PRIMARY_ERROR, IVI_VAL_INT32, 0x14},
      {IVI_ATTR_SECONDARY_ERROR, IVI_VAL_INT32, 0x14},
      {IVI_ATTR_ERROR_ELABORATION, IVI_VAL_STRING, 0x14},
      {IVI_ATTR_SPECIFIC_DRIVER_PREFIX, IVI_VAL_STRING, 0x14},
      {IVI_ATTR_IO_RESOURCE_DESCRIPTOR, IVI_VAL_STRING, 0x14},
      {IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS, IVI_VAL_STRING, 0x10},
      {IVI_ATTR_GROUP_CAPABILITIES, IVI_VAL_STRING, 0x10},
      {IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION, IVI_VAL_STRING, 0x10},
      {IVI_ATTR_SPECIFIC_DRIVER_REVISION, IVI_VAL_STRING, 0x10},
      {IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION, IVI_VAL_INT32, 0x10},
      {IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION, IVI_VAL_INT32, 0x10},
  };
  ViSession vi = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
  ViInt32 count = 0;
  EXPECT_EQ(Ivi_GetNumAttributes(vi, &count), VI_SUCCESS);
  // The total covers all inherent attributes, not only the 13 listed above, so adding one to the
  // engine means changing this number.
  EXPECT_EQ(count, 24);
  for (const Inherent& a : inherent) {
    ViInt32 type = 0;
    // -1 is not among the expected flags, and 0 is, so an unwritten output cannot pass for the
    // range-check attribute.
    ViInt32 flags = -1;
    EXPECT_EQ(Ivi_GetAttributeType(vi, a.id, &type), VI_SUCCESS);
    EXPECT_EQ(Ivi_GetAttributeFlags(vi, a.id, &flags), VI_SUCCESS);
    EXPECT_EQ(type, a.type) << a.id;
    EXPECT_EQ(flags, a.flags) << a.id;
  }
  ViChar prefix[32] = "";
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_SPECIFIC_DRIVER_PREFIX, 0, sizeof prefix, prefix), 0);
  EXPECT_STREQ(prefix, "qxDMM");
  // The plug-in writes the resource descriptor after clearing bit 0x4.
  EXPECT_EQ(Ivi_SetAttributeViString(vi, "", IVI_ATTR_IO_RESOURCE_DESCRIPTOR, 0, "Dev1"), IVI_ERROR_ATTR_NOT_WRITABLE);
  // The flags were 0x14, that is 0x10 and 0x4 together. Setting 0x10 drops only the 0x4 bit, after
  // which the same write succeeds.
  EXPECT_EQ(Ivi_SetAttributeFlags(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR, 0x10), VI_SUCCESS);
  EXPECT_EQ(Ivi_SetAttributeViString(vi, "", IVI_ATTR_IO_RESOURCE_DESCRIPTOR, 0, "Dev1"), VI_SUCCESS);
  EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS);
}

// The first handle is disposed before the second session opens, which is when reuse would be most
// likely. The old handle must stay invalid while the new one works.
TEST(IviSessionHandles, HandlesAreNeverReused) {
  ViSession first = 0;
  ViSession second = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &first), VI_SUCCESS);
  ASSERT_EQ(Ivi_Dispose(first), VI_SUCCESS);
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &second), VI_SUCCESS);
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_EQ(Ivi_ValidateSession(first), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(Ivi_Dispose(first), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(Ivi_ValidateSession(second), VI_SUCCESS);
  EXPECT_EQ(Ivi_Dispose(second), VI_SUCCESS);
}

TEST(IviSessionHandles, TheLiveSessionCountFollowsCreationAndDisposal) {
  // Counts are compared with this starting value, as the test does not assume that no other
  // session is open.
  ViUInt32 before = qxivi_testLiveSessionCount();
  ViSession first = 0;
  ViSession second = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &first), VI_SUCCESS);
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &second), VI_SUCCESS);
  EXPECT_EQ(qxivi_testLiveSessionCount(), before + 2);
  // A refused open adds nothing.
  ViSession refused = 0;
  EXPECT_NE(Ivi_SpecificDriverNew("qxDMM", "Bogus=1", &refused), VI_SUCCESS);
  EXPECT_EQ(qxivi_testLiveSessionCount(), before + 2);
  EXPECT_EQ(Ivi_Dispose(first), VI_SUCCESS);
  EXPECT_EQ(qxivi_testLiveSessionCount(), before + 1);
  // A second dispose of the same handle fails and must not lower the count again, or the final
  // comparison would be one too low.
  EXPECT_NE(Ivi_Dispose(first), VI_SUCCESS);
  EXPECT_EQ(Ivi_Dispose(second), VI_SUCCESS);
  EXPECT_EQ(qxivi_testLiveSessionCount(), before);
}

TEST(IviSessionHandles, UnknownHandlesAreRefusedEverywhere) {
  const ViSession unknown = 0x7FFFFFF0;
  ViInt32 value = 0;
  ViBoolean lock = VI_FALSE;
  // Handle 0 is the exception: disposing it succeeds and does nothing, so a caller may dispose a
  // handle whose open failed and was set to 0.
  EXPECT_EQ(Ivi_Dispose(0), VI_SUCCESS);
  EXPECT_EQ(Ivi_ValidateSession(unknown), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(Ivi_ApplyDefaultSetup(unknown), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(Ivi_GetAttributeViInt32(unknown, "", IVI_ATTR_PRIMARY_ERROR, 0, &value), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(Ivi_SetAttributeViBoolean(unknown, "", IVI_ATTR_CACHE, 0, VI_TRUE), IVI_ERROR_INVALID_SESSION_HANDLE);
  EXPECT_EQ(Ivi_LockSession(unknown, &lock), IVI_ERROR_INVALID_SESSION_HANDLE);
  // A refused lock must not report that the caller holds it.
  EXPECT_EQ(lock, VI_FALSE);
  // The output pointer is null as well, and the handle error is the one expected, so the handle is
  // checked first.
  EXPECT_EQ(Ivi_GetAttributeViBoolean(0, "", IVI_ATTR_CACHE, 0, nullptr), IVI_ERROR_INVALID_SESSION_HANDLE);
  // These three return a boolean and have no status, so an unknown handle can only show up as
  // false.
  EXPECT_EQ(Ivi_SessionIsAvailable(unknown), VI_FALSE);
  EXPECT_EQ(Ivi_AttributeIsAvailable(unknown, IVI_ATTR_CACHE), VI_FALSE);
  EXPECT_EQ(Ivi_Simulating(unknown), VI_FALSE);
}

TEST_F(EngineTest, ApplyDefaultSetupSucceeds) { EXPECT_EQ(Ivi_ApplyDefaultSetup(vi), VI_SUCCESS); }

TEST_F(EngineTest, DisposeFreesSessionMemoryButNeverAddrValues) {
  // Static storage that the session did not allocate. The engine keeps only its address, so
  // disposal must neither free nor change it.
  static int owned = 5;
  ViAddr block = nullptr;
  IviRangeTablePtr table = nullptr;
  ASSERT_EQ(Ivi_Alloc(vi, 64, &block), VI_SUCCESS);
  // The table and the block above are left unfreed on purpose, so that disposal has to release
  // them.
  ASSERT_EQ(Ivi_RangeTableNew(vi, 2, IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, &table), VI_SUCCESS);
  ASSERT_EQ(Ivi_AddAttributeViAddr(vi, kOther, "ADDR", &owned, 0, nullptr, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_Dispose(vi), VI_SUCCESS);
  EXPECT_EQ(owned, 5);
  // The table went with the session: writing to it is refused, not a crash.
  EXPECT_EQ(Ivi_SetRangeTableEntry(table, 0, 1, 0, 0, "", 1), IVI_ERROR_INVALID_VALUE);
  // TearDown disposes once more.
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
}

TEST_F(EngineTest, DisposeFromInsideACallbackEndsTheSessionSafely) {
  addRecordedAttributes();
  // The session ends in the middle of its own write. The outer set must still finish and return
  // VI_SUCCESS, so what it uses after the callback has to outlive the dispose.
  recorder.scripts[kInt].duringWrite = [](ViSession session) { EXPECT_EQ(Ivi_Dispose(session), VI_SUCCESS); };
  // Keeps the old handle for the check below, because vi is given a new session before TearDown.
  ViSession disposed = vi;
  EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kInt, 0, 3), VI_SUCCESS);
  EXPECT_EQ(Ivi_ValidateSession(disposed), IVI_ERROR_INVALID_SESSION_HANDLE);
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
}

TEST(IviResourceNames, InputsAreCopiedAndNeverCut) {
  // The outputs start with text in them, so an empty result shows that the call really cleared
  // them.
  ViChar name[256] = "x";
  ViChar options[256] = "x";
  ViBoolean logical = VI_TRUE;
  EXPECT_EQ(Ivi_GetInfoFromResourceName("PXI1Slot2", "Simulate=1", name, options, &logical), VI_SUCCESS);
  EXPECT_STREQ(name, "PXI1Slot2");
  EXPECT_STREQ(options, "Simulate=1");
  EXPECT_EQ(logical, VI_FALSE);

  // 255 characters and the terminator fill the 256-byte buffer exactly, which makes this the
  // longest name that fits.
  std::string longest(255, 'n');
  EXPECT_EQ(Ivi_GetInfoFromResourceName(longest.c_str(), nullptr, name, options, &logical), VI_SUCCESS);
  EXPECT_EQ(std::string(name), longest);
  // Null options are allowed and give an empty string, whereas a null resource name is an error.
  EXPECT_STREQ(options, "");

  std::string tooLong(256, 'n');
  // One character more would need 257 bytes. The call fails and empties the name instead of
  // handing back a shortened one.
  EXPECT_EQ(Ivi_GetInfoFromResourceName(tooLong.c_str(), "", name, options, &logical), IVI_ERROR_INVALID_VALUE);
  EXPECT_STREQ(name, "");
  // The same limit holds for the options, and here it is the options output that must come back
  // empty.
  EXPECT_EQ(Ivi_GetInfoFromResourceName("Dev1", tooLong.c_str(), name, options, &logical), IVI_ERROR_INVALID_VALUE);
  EXPECT_STREQ(options, "");
  EXPECT_EQ(Ivi_GetInfoFromResourceName(nullptr, "", name, options, &logical), IVI_ERROR_NULL_POINTER);
  EXPECT_EQ(Ivi_GetInfoFromResourceName("Dev1", "", nullptr, options, &logical), IVI_ERROR_NULL_POINTER);
}

}  // namespace
}  // namespace ivitest
