// qxdmm20_IviInit and qxdmm20_IviClose on the four V31x records.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "dataRoot.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverSession.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/attributeSet.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/rangeTables.h"
#include "qxdmmcaps/lookups.h"
#include "qxmrl/testing.h"
#include "qxorb/testing.h"
#include "qxrt/codes.h"
#include "recordingOff.h"

namespace inittest {

using nQXDMM220::kV31xAttributeSet;

// The board-revision byte: the external-calibration area starts at 0x4000,
// its revision field sits 0xFE0 into it.
constexpr uint32_t kBoardRevisionAddress = 0x4000 + 0xFE0;
constexpr int32_t kInitializeControl = 16;

bool isV31C(const qxtest::tDriverModel& model) { return std::string(model.name) == "V31C"; }

bool exists(ViSession vi, ViAttr id) {
  ViInt32 type = 0;
  return Ivi_GetAttributeType(vi, id, &type) == VI_SUCCESS;
}

std::string text(ViSession vi, ViAttr id) {
  ViChar buffer[512] = {};
  EXPECT_EQ(Ivi_GetAttributeViString(vi, "", id, 0, sizeof buffer, buffer), VI_SUCCESS) << id;
  return buffer;
}

// What the whole installation leaves on each attribute, from the product's
// step lists.
std::map<ViAttr, const IviRangeTable*> installedTables(size_t model) {
  std::map<ViAttr, const IviRangeTable*> out;
  for (auto steps : {nQXDMM220::kV31xModelTables[model].steps, nQXDMM220::kV31xCommonTables}) {
    for (const nQXDMM220::tTableStep& s : steps) {
      if (s.action == nQXDMM220::tTableStep::tAction::kInstall) out[s.attribute] = s.table;
    }
  }
  return out;
}

class V31xInit : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override { qxmrl_test::reset(); }
  const qxtest::tDriverModel& model() const { return qxtest::kV31xModels[GetParam()]; }
};

TEST_P(V31xInit, CreatesTheEngineAndEveryAttributeOfTheModel) {
  qxtest::tDriverSession session(model().productNumber, static_cast<uint8_t>(0x10 + GetParam()));
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  ASSERT_TRUE(qxmrl_test::seedEEPROM(session.device(), kBoardRevisionAddress, {'C'}));
  ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, vi), VI_SUCCESS);
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(model().productNumber);

  // Every row of the model, with its flags; the V31C rows only on the V31C.
  size_t created = 0;
  for (const nQXDMM220::tAttributeRow& row : kV31xAttributeSet.rows) {
    SCOPED_TRACE(row.name);
    const bool wanted = row.onlyFamily == 0 || isV31C(model());
    ASSERT_EQ(exists(vi, row.id), wanted);
    if (!wanted) continue;
    ++created;
    ViInt32 flags = 0;
    ASSERT_EQ(Ivi_GetAttributeFlags(vi, row.id, &flags), VI_SUCCESS);
    const ViInt32 base = row.held == nQXDMM220::tHeld::kDirect ? 0 : 0x4020;
    EXPECT_EQ(flags, row.flags | base);
    ViChar name[128] = {};
    ASSERT_EQ(Ivi_GetAttributeName(vi, row.id, sizeof name, name), VI_SUCCESS);
    EXPECT_STREQ(name, row.name);
  }
  EXPECT_EQ(created, isV31C(model()) ? 131u : 118u);
  ViInt32 cableComp = 0;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_CABLE_COMP_TYPE, 0, &cableComp),
            isV31C(model()) ? VI_SUCCESS : IVI_ERROR_INVALID_ATTRIBUTE);

  // Identity texts, the self-test routine and the model's tables.
  EXPECT_EQ(text(vi, IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION), "rev C");
  EXPECT_EQ(text(vi, IVI_ATTR_INSTRUMENT_MODEL), caps->deviceInfo->productName);
  EXPECT_EQ(text(vi, QXDMM_ATTR_ID_QUERY_RESPONSE), caps->deviceInfo->productName);
  EXPECT_EQ(text(vi, IVI_ATTR_INSTRUMENT_MANUFACTURER), "Quorvex");
  EXPECT_EQ(text(vi, IVI_ATTR_GROUP_CAPABILITIES), kV31xAttributeSet.groupCapabilities);
  ViInt32 index = -9;
  ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_SELFTEST_INDEX, 0, &index), VI_SUCCESS);
  EXPECT_EQ(index, static_cast<ViInt32>(GetParam()));
  for (const auto& [id, table] : installedTables(GetParam())) {
    IviRangeTablePtr stored = nullptr;
    ASSERT_EQ(Ivi_GetStoredRangeTablePtr(vi, id, &stored), VI_SUCCESS) << id;
    EXPECT_EQ(stored, table) << id;
  }
  ViAddr scaler = nullptr;
  ASSERT_EQ(Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_FUNCTION_SCALER, 0, &scaler), VI_SUCCESS);
  EXPECT_EQ(scaler, installedTables(GetParam())[QXDMM_ATTR_FUNCTION]);

  // The invalidations, per attribute in registration order.
  std::map<ViAttr, std::vector<ViAttr>> wanted;
  for (const nQXDMM220::tInvalidation& i : kV31xAttributeSet.invalidations) wanted[i.attribute].push_back(i.invalidated);
  for (const auto& [id, list] : wanted) {
    ViInt32 count = 0;
    ViAttr* invalidated = nullptr;
    ASSERT_EQ(Ivi_GetInvalidationList(vi, id, &count, &invalidated), VI_SUCCESS);
    EXPECT_EQ(std::vector<ViAttr>(invalidated, invalidated + count), list) << id;
    Ivi_DisposeInvalidationList(invalidated);
  }

  // The ordered ids: the eleven of the apply order, then the others ascending.
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  ASSERT_EQ(session.table()->collectAttributeIds(ids), VI_SUCCESS);
  std::vector<ViInt32> want(kV31xAttributeSet.applyOrder.begin(), kV31xAttributeSet.applyOrder.end());
  std::vector<ViInt32> rest;
  for (const nQXDMM220::tAttributeRow& row : kV31xAttributeSet.rows) {
    const bool inApplyOrder = std::count(want.begin(), want.begin() + 11, row.id) != 0;
    if (row.held != nQXDMM220::tHeld::kDirect && !inApplyOrder && (row.onlyFamily == 0 || isV31C(model()))) {
      rest.push_back(row.id);
    }
  }
  std::sort(rest.begin(), rest.end());
  want.insert(want.end(), rest.begin(), rest.end());
  ASSERT_EQ(ids.size(), want.size());
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], want[i]) << i;

  // The device: initialized once, its EEPROM released.
  const std::vector<uint32_t> codes = qxmrl_test::proxyCodes(session.device());
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kInitializeControl), 1);
  EXPECT_EQ(qxorb_test::liveInstanceCount("nQXSLD110::tV31AEEPROMController"), 0);
  ViAddr engine = nullptr;
  ASSERT_EQ(Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_QXGEL_PTR, 0, &engine), VI_SUCCESS);
  EXPECT_NE(engine, nullptr);

  EXPECT_EQ(qxdmm20_IviClose(vi), VI_SUCCESS);
  EXPECT_FALSE(exists(vi, QXDMM_ATTR_QXGEL_PTR));
}

INSTANTIATE_TEST_SUITE_P(Models, V31xInit, ::testing::Range<size_t>(0, 4),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name = qxtest::kV31xModels[info.param].name;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

class V31xInitFailure : public ::testing::Test {
 protected:
  void SetUp() override { qxmrl_test::reset(); }
  void TearDown() override { qxmrl_test::reset(); }
};

// A framework load error of device creation: the engine goes again (every
// platform block the initialization took is back), and nothing holds it.
TEST_F(V31xInitFailure, ABrokerLoadErrorGivesTheLoadCodeAndLeavesNoEngine) {
  qxtest::tDriverSession session(0x2DD0);
  ASSERT_TRUE(session.ready());
  qxmrl_test::failCall(qxmrl_test::tCall::createDriverClient, -50300);
  const int64_t blocks = qxtest::liveBlocks();
  EXPECT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi()), nQXDMM220::kDriverLoadFailed);
  EXPECT_EQ(qxtest::liveBlocks(), blocks) << "the engine was not freed";
  EXPECT_FALSE(exists(session.vi(), QXDMM_ATTR_QXGEL_PTR));
  EXPECT_FALSE(exists(session.vi(), QXDMM_ATTR_FUNCTION));
}

// Other failures after the engine exists take it down as well.
TEST_F(V31xInitFailure, AFailedAttributeCreationTakesTheEngineDown) {
  qxtest::tDriverSession session(0x2DD0);
  ASSERT_TRUE(session.ready());
  // The state table's attribute holds none: the creation stops at the table.
  ASSERT_EQ(Ivi_SetAttributeViAddr(session.vi(), "", QXDMM_ATTR_ATTRIBUTE_STATE_PTR, 0, nullptr), VI_SUCCESS);
  const int64_t blocks = qxtest::liveBlocks();
  EXPECT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi()), nQXDMM220::kMissingObject);
  EXPECT_EQ(qxtest::liveBlocks(), blocks) << "the engine was not freed";
  EXPECT_FALSE(exists(session.vi(), QXDMM_ATTR_QXGEL_PTR));
  EXPECT_TRUE(exists(session.vi(), QXDMM_ATTR_ID_QUERY_RESPONSE));
  EXPECT_FALSE(exists(session.vi(), QXDMM_ATTR_OPERATION_MODE));
}

// A product without a record is refused before any row is added.
TEST_F(V31xInitFailure, AnUnknownProductAddsNothing) {
  qxtest::tDriverSession session(0x2DD0);
  ASSERT_TRUE(session.ready());
  ASSERT_EQ(Ivi_SetAttributeViInt32(session.vi(), "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, 0x2DE0), VI_SUCCESS);
  EXPECT_EQ(nQXDMM220::addAttributes(session.vi()), nQXDMM220::kDeviceNotFound);
  EXPECT_FALSE(exists(session.vi(), QXDMM_ATTR_ID_QUERY_RESPONSE));
  // A record of another family has no V31x tables.
  const nQXDMMCAPS000::tDMMCaps* v22a = nQXDMMCAPS000::findDMMCaps(0x7357);
  EXPECT_EQ(nQXDMM220::installStoredRangeTables(session.vi(), v22a), nQXDMM220::kDeviceNotFound);
  EXPECT_EQ(nQXDMM220::installStoredRangeTables(session.vi(), nullptr), nQXDMM220::kMissingObject);
}

TEST_F(V31xInitFailure, CloseWithAnOpenExternalCalibrationStillTakesTheEngineDown) {
  qxtest::tDriverSession session(0x710A);
  ASSERT_TRUE(session.ready());
  ASSERT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi()), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViBoolean(session.vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_TRUE), VI_SUCCESS);
  EXPECT_EQ(qxdmm20_IviClose(session.vi()), nQXDMM220::kExtCalLeftOpen);
  EXPECT_FALSE(exists(session.vi(), QXDMM_ATTR_QXGEL_PTR));
  // A second close finds no engine.
  ASSERT_EQ(Ivi_SetAttributeViBoolean(session.vi(), "", QXDMM_ATTR_EXTCAL_VALID, 0, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(qxdmm20_IviClose(session.vi()), VI_SUCCESS);
}

// A refused platform allocation anywhere in initialization and close of a
// V31C session ends in an error or in success: no crash, no engine left
// behind, no block leaked. So does the driver framework's and the other
// stand-ins' own memory running short (as a host runs, without recordings).
TEST_F(V31xInitFailure, EveryRefusedAllocationOfInitAndCloseEndsCleanly) {
  constexpr int32_t kPlatformMemoryFull = -52000;
  const qxtest::tRecordingOff asAHostRuns;
  for (const bool standIns : {false, true}) {
    SCOPED_TRACE(standIns ? "the stand-ins' memory" : "the platform allocator");
    std::optional<qxtest::tStandInBookkeepingSweeps> bookkeeping;
    if (standIns) bookkeeping.emplace();
    const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
        [](qxtest::tFailPoint& fail) -> int32_t {
          qxmrl_test::reset();
          qxtest::tDriverSession session(0x70D6);
          if (!session.ready()) return -1;
          fail.arm();
          ViStatus code = qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, session.vi());
          if (code == VI_SUCCESS) code = qxdmm20_IviClose(session.vi());
          fail.disarm();
          EXPECT_FALSE(exists(session.vi(), QXDMM_ATTR_QXGEL_PTR)) << fail.nth();
          EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0) << fail.nth();
          return code;
        },
        {nQXDMM220::kMissingObject, nQXDMM220::kDriverLoadFailed, qxrt::kStatus2MemoryFull, kPlatformMemoryFull});
    EXPECT_GT(result.failedRuns, 10u);
  }
}

// A reset of a simulated device is a reset like any other: it loads the
// model's signal-processor program from the data root, and fails without it
// (firmware is part of an installation, a simulated device included).
TEST_F(V31xInitFailure, ASimulatedResetLoadsTheAcquisitionProgram) {
  constexpr int32_t kFirmwareFileInvalid = -201166;
  constexpr uint32_t kDownloadProgram = 5000;
  qxtest::installAllFirmware();
  {
    qxtest::tDriverSession session(0x2DD0);
    ASSERT_TRUE(session.ready());
    EXPECT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_TRUE, session.vi()), VI_SUCCESS);
    const std::vector<qxmrl_test::tDownload> downloads = qxmrl_test::downloads(session.device());
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].code, kDownloadProgram);
    EXPECT_EQ(downloads[0].payload, qxtest::firmwarePayload("PXIV31A", "acq_code"));
    EXPECT_EQ(qxdmm20_IviClose(session.vi()), VI_SUCCESS);
  }
  qxtest::removeFirmware("sharcFiles/qxV31A/", "PXIV31A", "acq_code");
  qxmrl_test::reset();
  qxtest::tDriverSession session(0x2DD0);
  ASSERT_TRUE(session.ready());
  EXPECT_EQ(qxdmm20_IviInit("Dev", VI_FALSE, VI_TRUE, session.vi()), kFirmwareFileInvalid);
  EXPECT_TRUE(qxmrl_test::downloads(session.device()).empty());
  EXPECT_EQ(qxdmm20_IviClose(session.vi()), VI_SUCCESS);
}

}  // namespace inittest
