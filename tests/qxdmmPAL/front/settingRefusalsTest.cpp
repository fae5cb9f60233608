// Settings, alone and together, on simulated sessions of every model through
// the plug-in: a value no read can use is refused where it is set, and a
// combination the read cannot take is refused by the read, whose error
// information names the attribute, its value and its limit (or the setting
// it conflicts with). A setting the model lacks is refused as unsupported.
// A refusal where it is set leaves the session as it was; after either kind
// of refusal, the session reads once the setting is undone.
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "realFamily.h"
#include "sessionSnapshot.h"

namespace fronttest {
namespace {

using nQXDMM220::kFunctionDCVolts;

constexpr ViStatus kSettingNotWritable = static_cast<ViStatus>(0xBFFA000D);

ViStatus readOnce(ViSession vi) {
  ViReal64 reading = 0.0;
  return qxdmmPAL_Read(vi, -1, &reading);
}

// One setting or a combination: `set` makes it on a session that measures DC
// volts on the 10 V range. Refused where it is set: `set` returns `setCode`
// and the error information reads `setNames`, and the session is as it was.
// Taken where it is set (`setCode` 0): `read` returns `readCode` with
// `readNames`, then `undo` puts the setting back. Either way the session
// reads afterwards.
struct tSettingRow {
  const char* what;
  unsigned models = kAllModels;
  std::function<ViStatus(ViSession)> set;
  ViStatus setCode = VI_SUCCESS;
  std::string setNames = {};
  std::function<ViStatus(ViSession)> read = readOnce;
  ViStatus readCode = VI_SUCCESS;
  std::string readNames = {};
  std::function<ViStatus(ViSession)> undo = nullptr;
};

ViStatus setInt32(ViSession vi, ViAttr attribute, ViInt32 value) {
  return qxdmmPAL_SetAttributeViInt32(vi, "", attribute, value);
}

// The state a caller could write before: every value, those of the four
// states among them, is refused by set and check alike.
void addSessionStates(std::vector<tSettingRow>& rows) {
  for (ViInt32 state : {-1, 4, 5, 6, 100, INT_MIN + 1, 0x7FFFFFFE, 0, 1, 2, 3}) {
    rows.push_back({.what = "QXDMM_ATTR_SESSION_STATE set",
                    .set = [state](ViSession vi) { return setInt32(vi, QXDMM_ATTR_SESSION_STATE, state); },
                    .setCode = kSettingNotWritable,
                    .setNames = "QXDMM_ATTR_SESSION_STATE"});
    rows.push_back({.what = "QXDMM_ATTR_SESSION_STATE check",
                    .set =
                        [state](ViSession vi) {
                          return qxdmmPAL_CheckAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, state);
                        },
                    .setCode = kSettingNotWritable,
                    .setNames = "QXDMM_ATTR_SESSION_STATE"});
  }
}

const std::vector<tSettingRow>& settingRows() {
  static const std::vector<tSettingRow> rows = [] {
    std::vector<tSettingRow> r;
    addSessionStates(r);
    return r;
  }();
  return rows;
}

class SettingRefusals : public RealFamily {
 protected:
  void run(ViSession vi, const tSettingRow& row, size_t index) {
    SCOPED_TRACE("row " + std::to_string(index) + ": " + row.what);
    const tSnapshot before = snapshot(vi);
    Ivi_ClearErrorInfo(vi);
    const ViStatus set = row.set(vi);
    EXPECT_EQ(set, row.setCode);
    if (row.setCode < 0) {
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, row.setCode);
      EXPECT_EQ(info.elaboration, row.setNames);
      expectSameSnapshot(vi, before, "after the refused set");
    } else if (set >= 0) {
      Ivi_ClearErrorInfo(vi);
      EXPECT_EQ(row.read(vi), row.readCode);
      const tErrorInfo info = takeError(vi);
      EXPECT_EQ(info.primary, row.readCode);
      EXPECT_EQ(info.elaboration, row.readNames);
      if (row.undo != nullptr) {
        EXPECT_EQ(row.undo(vi), VI_SUCCESS) << takeError(vi).elaboration;
      }
    }
    EXPECT_EQ(readOnce(vi), VI_SUCCESS) << takeError(vi).elaboration;
  }
};

TEST_F(SettingRefusals, AreRefusedWhereSetOrNamedByTheRead) {
  for (const tModel& model : {kV31aModel, kV31bModel, kV31cModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = open(model);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, kFunctionDCVolts, 10.0, 5.5), VI_SUCCESS);
    const std::vector<tSettingRow>& rows = settingRows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if ((rows[i].models & model.bit) != 0) run(vi, rows[i], i);
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

// The state stays the caller's to read: idle before a read, committed once
// the read's acquisition ended.
TEST_F(SettingRefusals, TheSessionStateStaysReadable) {
  for (const tModel& model : {kV31aModel, kV22aModel}) {
    SCOPED_TRACE(model.setup);
    const ViSession vi = open(model);
    ASSERT_NE(vi, 0u);
    ViInt32 state = -1;
    EXPECT_EQ(qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, &state), VI_SUCCESS);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(readOnce(vi), VI_SUCCESS);
    EXPECT_EQ(qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, &state), VI_SUCCESS);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

}  // namespace
}  // namespace fronttest
