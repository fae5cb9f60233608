// The V22A driver table and what it holds beside the measuring road:
// initialization (reset or driver control 19), close, reset, re-init,
// self-test, the configuration reset, the small entry points, the stubs and
// the exports beside the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "calibrationRecordSeed.h"
#include "driverCommon/engineeringExports.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverCommon/tIVIRestoreState.h"
#include "driverCommon/temporaryConfiguration.h"
#include "driverSession.h"
#include "gel/tQXGEL.h"
#include "localeScope.h"
#include "qxdmm25/attributeSet.h"
#include "qxdmm25/entryPoints.h"
#include "qxdmm25/extcal.h"
#include "qxdmm25/exports.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/testing.h"
#include "qxmrl/testing.h"
#include "qxorb/testing.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/codes.h"
#include "shareTree.h"
#include "timeZone.h"
#include "v22aSession.h"

namespace v22atest::lifecycletest {

using namespace qxdmm;
using nQXMDBG100::tStatus2;

constexpr uint32_t kInitializeWithoutReset = 19;
constexpr uint32_t kInitializeBeforeAttributes = 16;
constexpr int32_t kPlatformMemoryFull = -52000;

bool exists(ViSession vi, ViAttr id) {
  ViInt32 type = 0;
  return Ivi_GetAttributeType(vi, id, &type) == VI_SUCCESS;
}

size_t countOf(const std::vector<uint32_t>& codes, uint32_t code) {
  return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
}

nQXDMM220::tQXGEL* engineOf(ViSession vi) {
  ViAddr engine = nullptr;
  EXPECT_EQ(Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_QXGEL_PTR, 0, &engine), VI_SUCCESS);
  return static_cast<nQXDMM220::tQXGEL*>(engine);
}

// A simulated V22A session the driver initialized; closed at the end when
// the test has not closed it.
class tInitialized {
 public:
  explicit tInitialized(size_t model = qxtest::kModelPxiV22A, ViBoolean reset = VI_FALSE, bool simulated = true)
      : _session(qxtest::kV22AModels[model].productNumber, 0x60, simulated) {
    if (!_session.ready()) return;
    if (!simulated) qxtest::seedLayoutVersion(qxtest::kV22AModels[model].productNumber, _session.device());
    // The language of the message texts, as the front end's session has it.
    EXPECT_EQ(Ivi_AddAttributeViInt32(vi(), kSecmAttrLanguage, "SECM_ATTR_LANGUAGE", 0, 0, nullptr, nullptr, nullptr),
              VI_SUCCESS);
    _code = qxdmm25_IviInit("Dev", VI_FALSE, reset, vi());
  }
  ~tInitialized() {
    if (_code == VI_SUCCESS && !_closed) qxdmm25_IviClose(vi());
  }
  ViStatus code() const { return _code; }
  ViSession vi() const { return _session.vi(); }
  const qxtest::tDriverSession& session() const { return _session; }
  ViStatus close() {
    _closed = true;
    return qxdmm25_IviClose(vi());
  }

 private:
  qxtest::tDriverSession _session;
  ViStatus _code = -1;
  bool _closed = false;
};

// ---- the table and what answers without doing anything

TEST(DriverTable, FortyOneSlotsFilledAndSlot34Empty) {
  const qxdmmSublibFuncs* table = getFunctionPtrs();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, getFunctionPtrs()) << "one static table";
  const auto* slots = reinterpret_cast<void* const*>(table);
  for (size_t slot = 0; slot < kSublibFuncSlots; ++slot) {
    EXPECT_EQ(slots[slot] == nullptr, slot == 34) << slot;
  }
  EXPECT_EQ(table->resetConfigurationAttributes, &nQXDMM220::qxdmm25_ResetConfigurationAttributes);
  EXPECT_EQ(table->verifyCalibration, &qxdmm25_VerifyCalibration);
  EXPECT_EQ(table->iviInit, &qxdmm25_IviInit);
  EXPECT_EQ(table->getDevTemp, &qxdmm25_GetDevTemp);
}

// The functions the family does not have answer their fixed status whatever
// they are given, and change nothing.
TEST(DriverTable, UnsupportedSlotsAndExportsAnswerTheirFixedStatus) {
  const qxdmmSublibFuncs& t = *getFunctionPtrs();
  ViReal64 values[4] = {1.5, 2.5, 3.5, 4.5};
  ViInt32 count = 77;
  ViChar buffer[8] = "keep";
  const ViInt32 functions[2] = {1, 2};
  const struct {
    const char* name;
    ViStatus answer;
    ViStatus expected;
  } cases[] = {
      {"calculateAccuracy", t.calculateAccuracy(1, 1.0, &values[0], &values[1]), kFunctionNotSupported},
      {"fetchWaveform", t.fetchWaveform(1, 100, 4, values, &count), kFunctionNotSupported},
      {"selfCal", t.selfCal(1), kFunctionNotSupported},
      {"calAdjustLC", t.calAdjustLC(1, 0), kFunctionNotSupported},
      {"readWaveform", t.readWaveform(1, 100, 4, values, &count), kFunctionNotSupported},
      {"configureWaveformAcquisition", t.configureWaveformAcquisition(1, 1, 10.0, 1000.0, 10), kFunctionNotSupported},
      {"doCompMeasurement", t.doCompMeasurement(1, functions, 0, &values[0], &values[1]),
       kCompensationDataNotSupported},
      {"getErrorMessage", t.getErrorMessage(1, -1, sizeof buffer, buffer), VI_SUCCESS},
      {"qxDMM_ReadFilterData", nQXDMM220::qxDMM_ReadFilterData(1, 1, 10.0, 4, values),
       kCompensationDataNotSupported},
      {"qxDMM_WriteFilterData", nQXDMM220::qxDMM_WriteFilterData(1, 1, 10.0, 4, nullptr),
       kCompensationDataNotSupported},
      {"qxDMM_ReadCompData", nQXDMM220::qxDMM_ReadCompData(0, -1, nullptr, nullptr, nullptr, nullptr),
       kCompensationDataNotSupported},
      {"qxDMM_WriteCompData", nQXDMM220::qxDMM_WriteCompData(1, 4, values), kCompensationDataNotSupported},
      {"qxDMM_CustomLoader without path", qxDMM_CustomLoader(1, nullptr), kNullPointer},
      {"qxDMM_SetIncompleteExtCalAllowed", qxDMM_SetIncompleteExtCalAllowed(1, 1), kFunctionNotSupported},
      {"qxDMM_SetDigiPot", qxDMM_SetDigiPot(1, &count), kFunctionNotSupported},
  };
  for (const auto& c : cases) EXPECT_EQ(c.answer, c.expected) << c.name;
  EXPECT_EQ((std::vector<ViReal64>(values, values + 4)), (std::vector<ViReal64>{1.5, 2.5, 3.5, 4.5}));
  EXPECT_EQ(count, 77);
  EXPECT_STREQ(buffer, "keep");
  ViBoolean supported = VI_TRUE;
  EXPECT_EQ(t.getSelfCalSupported(1, &supported), VI_SUCCESS);
  EXPECT_EQ(supported, VI_FALSE);
  EXPECT_EQ(t.getSelfCalSupported(1, nullptr), kNullPointer);
}

// The calibration slots are the external calibration's entry points (what
// they do is tested with the external calibration).
TEST(DriverTable, TheCalibrationSlotsAreTheExternalCalibrationsEntryPoints) {
  const qxdmmSublibFuncs& t = *getFunctionPtrs();
  EXPECT_EQ(t.initExtCal, &qxdmm25_InitExtCal);
  EXPECT_EQ(t.closeExtCal, &qxdmm25_CloseExtCal);
  EXPECT_EQ(t.calAdjustGain, &qxdmm25_CalAdjustGain);
  EXPECT_EQ(t.calAdjustOffset, &qxdmm25_CalAdjustOffset);
  EXPECT_EQ(t.calAdjustMisc, &qxdmm25_CalAdjustMisc);
  EXPECT_EQ(t.calAdjustACFilter, &qxdmm25_CalAdjustACFilter);
  EXPECT_EQ(t.restoreLastExtCalConstants, &qxdmm25_RestoreLastExtCalConstants);
  EXPECT_EQ(t.setCalPassword, &qxdmm25_SetCalPassword);
  EXPECT_EQ(t.getExtCalRecommendedInterval, &qxdmm25_GetExtCalRecommendedInterval);
  EXPECT_EQ(t.setCalUserDefinedInfo, &qxdmm25_SetCalUserDefinedInfo);
  EXPECT_EQ(t.getCalUserDefinedInfoMaxSize, &qxdmm25_GetCalUserDefinedInfoMaxSize);
  EXPECT_EQ(t.getCalUserDefinedInfo, &qxdmm25_GetCalUserDefinedInfo);
  EXPECT_EQ(t.calAdjustLinearization, &qxdmm25_CalAdjustLinearization);
}

// ---- initialization and close

class V22ALifecycle : public V22ATest {};

// Without a reset the device's driver is initialized by control 19, after
// the attributes; with a reset, by the reset alone. Control 16 never goes.
TEST_F(V22ALifecycle, InitEndsInControl19OrInAReset) {
  const struct {
    ViBoolean reset;
    size_t control19;
  } cases[] = {{VI_FALSE, 1}, {static_cast<ViBoolean>(0x10000), 1}, {VI_TRUE, 0}};
  for (const auto& c : cases) {
    qxmrl_test::reset();
    tInitialized s(qxtest::kModelPxiV22A, c.reset);
    ASSERT_EQ(s.code(), VI_SUCCESS) << c.reset;
    const std::vector<uint32_t> codes = qxmrl_test::proxyCodes(s.session().device());
    EXPECT_EQ(countOf(codes, kInitializeWithoutReset), c.control19) << c.reset;
    EXPECT_EQ(countOf(codes, kInitializeBeforeAttributes), 0u) << c.reset;
    EXPECT_NE(engineOf(s.vi()), nullptr);
    EXPECT_TRUE(exists(s.vi(), QXDMM_ATTR_V22A_SCALING_TYPE));
    EXPECT_EQ(s.close(), VI_SUCCESS);
    EXPECT_FALSE(exists(s.vi(), QXDMM_ATTR_QXGEL_PTR));
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
  }
}

// Whatever fails once the engine exists takes it down: no engine, no
// attribute holding it, no block left.
TEST_F(V22ALifecycle, AFailedInitLeavesNoEngine) {
  struct tCase {
    const char* name;
    void (*inject)(const qxtest::tDriverSession&);
    ViStatus code;
    bool attributesMade;  // the session keeps them for the front end to dispose of
  };
  const tCase cases[] = {
      {"framework load error",
       [](const qxtest::tDriverSession&) { qxmrl_test::failCall(qxmrl_test::tCall::createDriverClient, -50300); },
       kDriverLoadFailed, false},
      {"attribute creation",
       [](const qxtest::tDriverSession& s) {
         ASSERT_EQ(Ivi_SetAttributeViAddr(s.vi(), "", QXDMM_ATTR_ATTRIBUTE_STATE_PTR, 0, nullptr), VI_SUCCESS);
       },
       kMissingObject, false},
      {"control 19",
       [](const qxtest::tDriverSession& s) {
         qxmrl_test::scriptControl(s.device(), kInitializeWithoutReset, qxmrl_test::failureReply(-50401));
       },
       -50401, true},
  };
  for (const tCase& c : cases) {
    qxmrl_test::reset();
    qxtest::tDriverSession session(qxtest::kV22AModels[qxtest::kModelPciV22A].productNumber, 0x68);
    ASSERT_TRUE(session.ready());
    c.inject(session);
    const int64_t blocks = qxtest::liveBlocks();
    EXPECT_EQ(qxdmm25_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi()), c.code) << c.name;
    if (!c.attributesMade) {
      EXPECT_EQ(qxtest::liveBlocks(), blocks) << c.name << ": the engine was not freed";
    }
    EXPECT_EQ(qxorb_test::liveInstanceCount("nQXSLD110::tV22ADriverClient"), 0) << c.name;
    EXPECT_FALSE(exists(session.vi(), QXDMM_ATTR_QXGEL_PTR)) << c.name;
    EXPECT_EQ(exists(session.vi(), QXDMM_ATTR_V22A_SCALING_TYPE), c.attributesMade) << c.name;
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0) << c.name;
    // The front end unwinds a failed initialization through the close.
    EXPECT_GE(qxdmm25_IviClose(session.vi()), kIviError) << c.name;
  }
}

// A refused allocation anywhere in initialization and close ends in an
// error or in success: no crash, no engine left behind, no block leaked.
TEST_F(V22ALifecycle, EveryRefusedAllocationOfInitAndCloseEndsCleanly) {
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) -> int32_t {
        qxmrl_test::reset();
        qxtest::tDriverSession session(qxtest::kV22AModels[qxtest::kModelUsbV22A].productNumber, 0x6C);
        if (!session.ready()) return -1;
        fail.arm();
        ViStatus code = qxdmm25_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi());
        if (code == VI_SUCCESS) code = qxdmm25_IviClose(session.vi());
        fail.disarm();
        EXPECT_FALSE(exists(session.vi(), QXDMM_ATTR_QXGEL_PTR)) << fail.nth();
        EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0) << fail.nth();
        return code;
      },
      {kMissingObject, kDriverLoadFailed, qxrt::kStatus2MemoryFull, kPlatformMemoryFull, IVI_ERROR_OUT_OF_MEMORY});
  EXPECT_GT(result.failedRuns, 10u);
}

// Where the engine attribute's deletion is refused, the teardown empties it:
// the close that follows finds no engine and takes none down a second time.
TEST_F(V22ALifecycle, ARefusedDeletionOfTheEngineAttributeLeavesItEmpty) {
  constexpr ViStatus kRefusal = IVI_ERROR_OUT_OF_MEMORY;
  struct tCase {
    const char* name;
    bool failedInit;  // control 19 fails: the initialization takes the engine down, else the close does
    ViStatus code;
  };
  const tCase cases[] = {{"a failed initialization", true, -50401}, {"a close", false, VI_SUCCESS}};
  for (const tCase& c : cases) {
    qxmrl_test::reset();
    qxtest::tDriverSession session(qxtest::kV22AModels[qxtest::kModelPciV22A].productNumber, 0x68);
    ASSERT_TRUE(session.ready());
    const ViSession vi = session.vi();
    if (c.failedInit) {
      qxmrl_test::scriptControl(session.device(), kInitializeWithoutReset, qxmrl_test::failureReply(-50401));
      ASSERT_EQ(qxivi_testRefuseAttributeDeletion(vi, QXDMM_ATTR_QXGEL_PTR, kRefusal), VI_SUCCESS);
      EXPECT_EQ(qxdmm25_IviInit("Dev", VI_FALSE, VI_FALSE, vi), c.code) << c.name;
    } else {
      ASSERT_EQ(qxdmm25_IviInit("Dev", VI_FALSE, VI_FALSE, vi), VI_SUCCESS);
      ASSERT_EQ(qxivi_testRefuseAttributeDeletion(vi, QXDMM_ATTR_QXGEL_PTR, kRefusal), VI_SUCCESS);
      EXPECT_EQ(qxdmm25_IviClose(vi), c.code) << c.name;
    }
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0) << c.name;
    ASSERT_TRUE(exists(vi, QXDMM_ATTR_QXGEL_PTR)) << c.name << ": the deletion was not refused";
    ASSERT_EQ(engineOf(vi), nullptr) << c.name << ": the attribute names the engine that is gone";
    const int64_t blocks = qxtest::liveBlocks();
    EXPECT_GE(qxdmm25_IviClose(vi), kIviError) << c.name;
    EXPECT_EQ(qxtest::liveBlocks(), blocks) << c.name;
    EXPECT_FALSE(exists(vi, QXDMM_ATTR_QXGEL_PTR)) << c.name;
  }
}

TEST_F(V22ALifecycle, ACloseWithAnOpenExternalCalibrationAnswers4207AndStillEndsTheEngine) {
  tInitialized s;
  ASSERT_EQ(s.code(), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViBoolean(s.vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_TRUE), VI_SUCCESS);
  const int64_t blocks = qxtest::liveBlocks();
  EXPECT_EQ(s.close(), kExtCalLeftOpen);
  EXPECT_LT(qxtest::liveBlocks(), blocks) << "the engine was freed";
  EXPECT_FALSE(exists(s.vi(), QXDMM_ATTR_QXGEL_PTR));
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
  // A second close finds no engine and closes all the same.
  ASSERT_EQ(Ivi_SetAttributeViBoolean(s.vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(qxdmm25_IviClose(s.vi()), VI_SUCCESS);
}

// An attribute that holds no engine closes too; so does a reserved session
// whose engine is gone, with the code of the missing engine.
TEST_F(V22ALifecycle, ACloseToleratesAMissingEngine) {
  tInitialized s;
  ASSERT_EQ(s.code(), VI_SUCCESS);
  nQXDMM220::tQXGEL* engine = engineOf(s.vi());
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(Ivi_SetAttributeViAddr(s.vi(), "", QXDMM_ATTR_QXGEL_PTR, 0, nullptr), VI_SUCCESS);
  EXPECT_EQ(s.close(), VI_SUCCESS);
  EXPECT_FALSE(exists(s.vi(), QXDMM_ATTR_QXGEL_PTR));
  tStatus2 discarded;
  engine->destroyDevice(discarded);
  delete engine;
}

// ---- reset, re-init, the configuration reset

// The configuration reset brings back every listed default, the DC noise
// rejection included, as the V31x reset does.
TEST_F(V22ALifecycle, TheConfigurationResetRestoresTheDefaults) {
  tInitialized s;
  ASSERT_EQ(s.code(), VI_SUCCESS);
  const ViSession vi = s.vi();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_V22A_SCALING_TYPE, 0, 3), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_AC_MAX_FREQ, 0, 500.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_DC_NOISE_REJECTION, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 7), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_DIG_POT_ADJUST, 0, 300), VI_SUCCESS);
  EXPECT_EQ(getFunctionPtrs()->resetConfigurationAttributes(vi), VI_SUCCESS);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_V22A_SCALING_TYPE), 5);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_AC_MAX_FREQ), 100000.0);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_DC_NOISE_REJECTION), -1);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SAMPLE_COUNT), 1);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_DIG_POT_ADJUST), -1);
  EXPECT_EQ(nQXDMM220::kV22AResetList.size(), 68u);
  // A product without a record: every attribute is reset, the range tables
  // cannot be installed.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, 0x2DE0), VI_SUCCESS);
  EXPECT_EQ(nQXDMM220::qxdmm25_ResetConfigurationAttributes(vi), kMissingObject);
}

// A reset idles the session and resets engine and configuration; a re-init
// resets only when asked to.
TEST_F(V22ALifecycle, ResetAndReInit) {
  tInitialized s;
  ASSERT_EQ(s.code(), VI_SUCCESS);
  const ViSession vi = s.vi();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_V22A_SCALING_TYPE, 0, 3), VI_SUCCESS);
  EXPECT_EQ(qxdmm25_ReInit("Dev", VI_FALSE, static_cast<ViBoolean>(0x10000), vi), VI_SUCCESS);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_V22A_SCALING_TYPE), 3) << "no reset asked for";
  EXPECT_EQ(qxdmm25_ReInit("Dev", VI_FALSE, VI_TRUE, vi), VI_SUCCESS);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_V22A_SCALING_TYPE), 5);
  // The session was reserved: the reset's unreserve action idles it.
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_V22A_SCALING_TYPE, 0, 3), VI_SUCCESS);
  EXPECT_EQ(qxdmm25_reset(vi), VI_SUCCESS);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SESSION_STATE), 0);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_V22A_SCALING_TYPE), 5);
  // Without an engine: the missing engine's code, the configuration kept.
  nQXDMM220::tQXGEL* engine = engineOf(vi);
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_QXGEL_PTR, 0, nullptr), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_V22A_SCALING_TYPE, 0, 3), VI_SUCCESS);
  EXPECT_EQ(qxdmm25_reset(vi), kMissingObject);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_V22A_SCALING_TYPE), 3);
  ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_QXGEL_PTR, 0, engine), VI_SUCCESS);
}

TEST_F(V22ALifecycle, SimulatedSelfTestPassesWithItsMessageAndResets) {
  qxtest::tShareTree share(qxtest::committedShareTree().c_str());
  tInitialized s;
  ASSERT_EQ(s.code(), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(s.vi(), "", QXDMM_ATTR_V22A_SCALING_TYPE, 0, 3), VI_SUCCESS);
  ViInt16 result = -1;
  ViChar message[256];
  std::memset(message, 'x', sizeof message);
  EXPECT_EQ(qxdmm25_self_test(s.vi(), &result, message), VI_SUCCESS);
  EXPECT_EQ(result, 0);
  qxstd::string passed;
  ASSERT_EQ(getLocalizedMessage(s.vi(), kMessageSelfTestPassed, passed), 0);
  EXPECT_STREQ(message, passed.c_str());
  EXPECT_EQ(getInt32(s.vi(), QXDMM_ATTR_V22A_SCALING_TYPE), 5) << "the self-test ends in a reset";
  EXPECT_EQ(qxdmm25_self_test(s.vi(), nullptr, message), kNullPointer);
}

// The message in the session's language, also where the locale cannot encode
// it: a program that never sets its locale runs in "C" and gets UTF-8.
TEST_F(V22ALifecycle, TheSelfTestMessageArrivesInEveryLocale) {
  qxtest::tShareTree share(qxtest::committedShareTree().c_str());
  const struct {
    const char* locale;
    ViInt32 language;
    const char* message;
  } rows[] = {
      {"C", 0, "Self-test passed."},
      {"C", 1, "Autotest r\xc3\xa9ussi."},
      {"C.UTF-8", 1, "Autotest r\xc3\xa9ussi."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.locale) + " " + std::to_string(row.language));
    qxtest::tLocaleScope locale(row.locale);
    ASSERT_TRUE(locale.active());
    tInitialized s;
    ASSERT_EQ(s.code(), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(s.vi(), "", kSecmAttrLanguage, 0, row.language), VI_SUCCESS);
    ViInt16 result = -1;
    ViChar message[256] = "";
    EXPECT_EQ(qxdmm25_self_test(s.vi(), &result, message), VI_SUCCESS);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(message, row.message);
  }
}

// ---- small entry points

TEST_F(V22ALifecycle, ConfigureMeasurementSetsOnlyTheAperture) {
  tInitialized s;
  ASSERT_EQ(s.code(), VI_SUCCESS);
  const ViSession vi = s.vi();
  // The aperture reads as the hardware runs it: an automatic one as the
  // time it takes.
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, -1.0), VI_SUCCESS);
  const ViReal64 automatic = getReal64(vi, QXDMM_ATTR_APERTURE_TIME);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, 0.1), VI_SUCCESS);
  ASSERT_NE(getReal64(vi, QXDMM_ATTR_APERTURE_TIME), automatic);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_DATA_PROCESSING_TYPE, 0, 0), VI_SUCCESS);
  const ViInt32 function = getInt32(vi, QXDMM_ATTR_FUNCTION);
  EXPECT_EQ(qxdmm25_ConfigureMeasurement(vi, 2, 10.0, 6.5), VI_SUCCESS);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME), automatic);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_DATA_PROCESSING_TYPE), 0);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_FUNCTION), function);
}

TEST_F(V22ALifecycle, TheMeasurementPeriodIsTheEnginesSecondPeriod) {
  tInitialized s;
  ASSERT_EQ(s.code(), VI_SUCCESS);
  const ViSession vi = s.vi();
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, 0.1), VI_SUCCESS);
  tStatus2 status;
  double first = 0.0;
  double nth = 0.0;
  engineOf(vi)->getMeasurementPeriod(first, nth, status);
  ASSERT_EQ(status.code, 0);
  ASSERT_GT(nth, 0.0);
  ViReal64 period = -1.0;
  EXPECT_EQ(qxdmm25_GetMeasurementPeriod(vi, &period), VI_SUCCESS);
  EXPECT_EQ(period, nth);
  EXPECT_EQ(qxdmm25_GetMeasurementPeriod(vi, nullptr), kNullPointer);
}

// The three records of both calibration kinds, each read inside an EEPROM
// reservation that is given back.
TEST_F(V22ALifecycle, CalibrationRecordsAreReadFromTheEEPROM) {
  tInitialized s;
  ASSERT_EQ(s.code(), VI_SUCCESS);
  nQXDMM220::tQXGEL* engine = engineOf(s.vi());
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMM220::getCapsPtr(s.vi());
  ASSERT_NE(caps, nullptr);
  // 15 July 2022, 13:30 UTC; -25.345 and 25.345 degrees; 7 and 3 calibrations.
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(qxtest::seedCalibrationRecords(*engine, *caps, 7, 3), 0);

  const qxdmmSublibFuncs& t = *getFunctionPtrs();
  {
    qxtest::tTimeZoneScope zone("XXX-1");  // UTC+1, no daylight saving
    ViInt32 month = 0, day = 0, year = 0, hour = 0, minute = 0;
    EXPECT_EQ(t.getCalDateAndTime(s.vi(), 1, &month, &day, &year, &hour, &minute), VI_SUCCESS);
    EXPECT_EQ((std::vector<ViInt32>{month, day, year, hour, minute}), (std::vector<ViInt32>{7, 15, 2022, 14, 30}));
    EXPECT_EQ(t.getCalDateAndTime(s.vi(), 1, &month, nullptr, &year, &hour, &minute), kNullPointer);
  }
  ViReal64 temperature = 0.0;
  EXPECT_EQ(t.getLastCalTemp(s.vi(), 1, &temperature), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(temperature, -25.345);
  EXPECT_EQ(t.getLastCalTemp(s.vi(), 0, &temperature), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(temperature, 25.345);
  ViInt32 count = -1;
  EXPECT_EQ(t.getCalCount(s.vi(), 0, &count), VI_SUCCESS);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(t.getCalCount(s.vi(), 1, &count), VI_SUCCESS);
  EXPECT_EQ(count, 3);
  tStatus2 again;
  engine->reserveEEPROM(again);
  engine->releaseEEPROM(again);
  EXPECT_EQ(again.code, 0) << "every read gave its reservation back";
}

// ---- a temporary configuration over the user's

constexpr ViAttr kNoSuchAttribute = 1299999;

// Every attribute is saved before any is set: a refused save sets nothing,
// and the restore brings back the user's stored values.
TEST_F(V22ALifecycle, ATemporaryConfigurationSavesEverythingFirstAndRestoresTheUsersValues) {
  tInitialized s;
  ASSERT_EQ(s.code(), VI_SUCCESS);
  const ViSession vi = s.vi();
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 101), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 5), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_SETTLE_TIME, 0, 0.01), VI_SUCCESS);
  const ViAttr texts[] = {QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST};
  const nQXDMM220::tInt32Setting int32s[] = {{QXDMM_ATTR_FUNCTION, 1050}, {QXDMM_ATTR_SAMPLE_COUNT, 1}};
  const nQXDMM220::tReal64Setting real64s[] = {{QXDMM_ATTR_SETTLE_TIME, -1.0}};
  // The aperture's write sets the aperture in seconds, which is saved after
  // it: a refused save must write nothing back either.
  const nQXDMM220::tReal64Setting refused[] = {
      {QXDMM_ATTR_APERTURE_TIME, 0.1}, {QXDMM_ATTR_SETTLE_TIME, -1.0}, {kNoSuchAttribute, 1.0}};
  const ViReal64 seconds = getReal64(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS);
  {
    nQXDMM220::tIVIRestoreState saved(0, 1);
    tStatus2 status;
    nQXDMM220::applyTemporaryConfiguration(vi, {texts, int32s, refused}, saved, status);
    EXPECT_LT(status.code, 0);
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_FUNCTION), 101) << "a refused save sets nothing";
    EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SAMPLE_COUNT), 5);
  }
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS), seconds) << "nothing is written back";
  nQXDMM220::tIVIRestoreState saved(0, 1);
  tStatus2 status;
  nQXDMM220::applyTemporaryConfiguration(vi, {texts, int32s, real64s}, saved, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_FUNCTION), 1050);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SAMPLE_COUNT), 1);
  saved.restoreAll(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_FUNCTION), 101);
  EXPECT_EQ(getInt32(vi, QXDMM_ATTR_SAMPLE_COUNT), 5);
  EXPECT_EQ(getReal64(vi, QXDMM_ATTR_SETTLE_TIME), 0.01);
}

}  // namespace v22atest::lifecycletest
