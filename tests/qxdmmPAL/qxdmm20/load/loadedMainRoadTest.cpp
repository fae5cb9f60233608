// The loaded libqxdmm20 measures a simulated PXI-V31A through the table its
// getFunctionPtrs returns, as the plug-in drives it; the engine control codes
// come from the library's trace (test builds) and the runtime transitions
// from the framework stand-in's log.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverSession.h"
#include "mainRoad.h"
#include "qxivi/codes.h"
#include "qxmdbg/testing.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"

namespace {

using tGetFunctionPtrs = const qxdmmSublibFuncs* (*)();

class tLoadedDriver {
 public:
  tLoadedDriver() : _handle(dlopen(QXDMM20_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~tLoadedDriver() {
    if (_handle != nullptr) {
      EXPECT_EQ(dlclose(_handle), 0);
    }
  }
  tLoadedDriver(const tLoadedDriver&) = delete;
  tLoadedDriver& operator=(const tLoadedDriver&) = delete;
  void* handle() const { return _handle; }
  const qxdmmSublibFuncs* table() const {
    auto get = reinterpret_cast<tGetFunctionPtrs>(dlsym(_handle, "getFunctionPtrs"));
    return get != nullptr ? get() : nullptr;
  }

 private:
  void* _handle;
};

// The codes of the "engine control <code>" trace lines, in order.
std::vector<int> engineCodes(const nQXMDBG100::testing::tTraceCapture& capture) {
  constexpr char kPrefix[] = "engine control ";
  std::vector<int> codes;
  for (const auto& line : capture.lines()) {
    if (line.component == "qxdmm20" && line.text.rfind(kPrefix, 0) == 0) {
      codes.push_back(std::stoi(line.text.substr(sizeof kPrefix - 1)));
    }
  }
  return codes;
}

int eventCount(qxmrl_test::tEventKind kind) {
  int n = 0;
  for (const auto& e : qxmrl_test::events()) n += e.kind == kind ? 1 : 0;
  return n;
}

TEST(LoadedDriver, SimulatedV31AMeasuresThroughTheTable) {
  qxmrl_test::reset();
  tLoadedDriver driver;
  ASSERT_NE(driver.handle(), nullptr) << dlerror();
  const qxdmmSublibFuncs* table = driver.table();
  ASSERT_NE(table, nullptr);
  nQXMDBG100::testing::tTraceCapture capture;
  {
    qxtest::tDriverSession session(qxtest::kV31xModels[0].productNumber);
    ASSERT_TRUE(session.ready());
    const ViSession vi = session.vi();
    ASSERT_EQ(table->iviInit("Dev", VI_FALSE, VI_FALSE, vi), VI_SUCCESS);
    qxtest::configureMainRoad(*table, vi);
    EXPECT_TRUE(engineCodes(capture).empty());

    ASSERT_EQ(table->initiate(vi), VI_SUCCESS);
    EXPECT_EQ(engineCodes(capture), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(qxtest::sessionStates(vi).second, 2);

    qxtest::fetchMainRoad(*table, vi);
    // The last point stops the acquisition: code 3 alone.
    EXPECT_EQ(engineCodes(capture), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(qxtest::sessionStates(vi), (std::pair<ViInt32, ViInt32>{2, 3}));
    const int reservesBeforeClose = eventCount(qxmrl_test::tEventKind::reserve);

    capture.clear();
    ASSERT_EQ(table->iviClose(vi), VI_SUCCESS);
    EXPECT_EQ(engineCodes(capture), (std::vector<int>{4, 5}));
    ViAddr engine = nullptr;
    EXPECT_EQ(Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_QXGEL_PTR, 0, &engine), IVI_ERROR_INVALID_ATTRIBUTE);
    // Every runtime the engine reserved was released with the engine.
    EXPECT_EQ(eventCount(qxmrl_test::tEventKind::unreserve), reservesBeforeClose);
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
  }
}

// Self-calibration of a simulated session through the table: 55 s on the
// platform's test clock, then the reset, whose result it returns (this
// program installs no firmware, which a reset loads).
TEST(LoadedDriver, SimulatedSelfCalibrationWaitsOnThePlatformClock) {
  qxmrl_test::reset();
  tLoadedDriver driver;
  ASSERT_NE(driver.handle(), nullptr) << dlerror();
  const qxdmmSublibFuncs* table = driver.table();
  ASSERT_NE(table, nullptr);
  qxtest::tDriverSession session(qxtest::kV31xModels[0].productNumber);
  ASSERT_TRUE(session.ready());
  ASSERT_EQ(table->iviInit("Dev", VI_FALSE, VI_FALSE, session.vi()), VI_SUCCESS);
  const ViStatus reset = table->reset(session.vi());
  qxpalu_test::installTestClock(qxpalu_test::tTestClock{});
  EXPECT_EQ(table->selfCal(session.vi()), reset);
  uint64_t slept = 0;
  for (const auto& pause : qxpalu_test::sleeps()) slept += pause.nanoseconds;
  qxpalu_test::removeTestClock();
  EXPECT_GE(slept, 55000000000ull);
  EXPECT_EQ(table->iviClose(session.vi()), VI_SUCCESS);
}

// Everything a user of the library resolves by name: the table, every entry
// point the table holds (slot 37 only through the table) and the versions.
TEST(LoadedDriver, ExportsTheTableItsEntryPointsAndTheVersions) {
  tLoadedDriver driver;
  ASSERT_NE(driver.handle(), nullptr) << dlerror();
  const char* const names[] = {
      "getFunctionPtrs",
      "qxdmm20_Abort",
      "qxdmm20_Initiate",
      "qxdmm20_ConfigureMeasurement",
      "qxdmm20_FetchMultiPoint",
      "qxdmm20_CalculateAccuracy",
      "qxdmm20_SendSoftwareTrigger",
      "qxdmm20_GetErrorMessage",
      "qxdmm20_reset",
      "qxdmm20_self_test",
      "qxdmm20_GetMeasurementPeriod",
      "qxdmm20_IviInit",
      "qxdmm20_ReInit",
      "qxdmm20_IviClose",
      "qxdmm20_ReadStatus",
      "qxdmm20_FetchWaveform",
      "qxdmm20_SelfCal",
      "qxdmm20_GetCalDateAndTime",
      "qxdmm20_GetCalCount",
      "qxdmm20_GetDevTemp",
      "qxdmm20_GetLastCalTemp",
      "qxdmm20_InitExtCal",
      "qxdmm20_CloseExtCal",
      "qxdmm20_CalAdjustGain",
      "qxdmm20_CalAdjustOffset",
      "qxdmm20_CalAdjustMisc",
      "qxdmm20_CalAdjustACFilter",
      "qxdmm20_RestoreLastExtCalConstants",
      "qxdmm20_SetCalPassword",
      "qxdmm20_GetExtCalRecommendedInterval",
      "qxdmm20_SetCalUserDefinedInfo",
      "qxdmm20_GetCalUserDefinedInfoMaxSize",
      "qxdmm20_GetCalUserDefinedInfo",
      "qxdmm20_GetSelfCalSupported",
      "qxdmm20_DoCompMeasurement",
      "qxdmm20_InternalControl",
      "qxdmm20_ReadWaveform",
      "qxdmm20_ConfigureWaveformAcquisition",
      "qxdmm20_CalAdjustLinearization",
      "_ZN9nQXDMM22025qxdmm20_VerifyCalibrationEjiPci",
      "_ZN9nQXDMM22017getCurrentVersionERi",
      "_ZN9nQXDMM22026getOldestCompatibleVersionERi",
      // The self-calibration diagnostics and the engineering exports.
      "analyzeMagicNumber",
      "selfProcessCalibrationData",
      "_Z32qxDMM_SetIncompleteExtCalAllowedjt",
      "_Z16qxDMM_SetDigiPotjPi",
      "_Z21qxDMM_MeasureCMCanceljPd",
      "_Z17qxDMM_CalCMCanceljPd",
      "_Z19qxDMM_ReadEEPROMF32jjjjjPf",
      "_Z19qxDMM_ReadEEPROMU32jjjjjPj",
      "_Z16qxDMM_GetVersionjiPi",
  };
  for (const char* name : names) {
    EXPECT_NE(dlsym(driver.handle(), name), nullptr) << name;
  }
  EXPECT_EQ(dlsym(driver.handle(), "_ZN9nQXDMM22028resetConfigurationAttributesEj"), nullptr);

  // The calibration report's class.
  EXPECT_NE(dlsym(driver.handle(), "_ZTIN9nQXDMM22018tCalibrationReportE"), nullptr);
  EXPECT_NE(dlsym(driver.handle(), "_ZTVN9nQXDMM22018tCalibrationReportE"), nullptr);

  // The table holds what the names resolve to.
  const qxdmmSublibFuncs* table = driver.table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(table->iviInit), dlsym(driver.handle(), "qxdmm20_IviInit"));
  EXPECT_EQ(reinterpret_cast<void*>(table->closeExtCal), dlsym(driver.handle(), "qxdmm20_CloseExtCal"));
  EXPECT_EQ(reinterpret_cast<void*>(table->verifyCalibration),
            dlsym(driver.handle(), "_ZN9nQXDMM22025qxdmm20_VerifyCalibrationEjiPci"));

  using tVersion = void (*)(int32_t&);
  auto current = reinterpret_cast<tVersion>(dlsym(driver.handle(), "_ZN9nQXDMM22017getCurrentVersionERi"));
  auto oldest = reinterpret_cast<tVersion>(dlsym(driver.handle(), "_ZN9nQXDMM22026getOldestCompatibleVersionERi"));
  ASSERT_NE(current, nullptr);
  ASSERT_NE(oldest, nullptr);
  int32_t version = 0;
  current(version);
  EXPECT_EQ(static_cast<uint32_t>(version), 0x1650C03Au);
  oldest(version);
  EXPECT_EQ(static_cast<uint32_t>(version), 0x02008000u);
}

}  // namespace
