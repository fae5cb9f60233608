// Every session export called with session 0 and with the handle of a
// closed session: a defined status, no driver call, no crash. One row per
// export; each family adds its rows to the table.
#include <functional>
#include <vector>

#include "exportSupport.h"

namespace fronttest::wholeapi {
namespace {

struct tApiRow {
  const char* name;
  std::function<ViStatus(ViSession)> call;
  ViStatus expected;
};

struct tArguments {
  ViInt32 i[5] = {};
  ViReal64 r[2] = {};
  ViBoolean b = VI_FALSE;
  ViInt16 s = 0;
  uint64_t u = 0;
  char text[64] = "";
};

std::vector<tApiRow> apiRows(tArguments& a) {
  const ViStatus bad = kInvalidSession;
  // clang-format off
  return {
      // Calibration and control.
      {"SelfCal", [](ViSession vi) { return qxdmmPAL_SelfCal(vi); }, bad},
      {"GetCalDateAndTime", [&a](ViSession vi) { return qxdmmPAL_GetCalDateAndTime(vi, 0, &a.i[0], &a.i[1], &a.i[2], &a.i[3], &a.i[4]); }, bad},
      {"GetCalCount", [&a](ViSession vi) { return qxdmmPAL_GetCalCount(vi, 0, &a.i[0]); }, bad},
      {"GetDevTemp", [&a](ViSession vi) { return qxdmmPAL_GetDevTemp(vi, "", &a.r[0]); }, bad},
      {"GetLastCalTemp", [&a](ViSession vi) { return qxdmmPAL_GetLastCalTemp(vi, 0, &a.r[0]); }, bad},
      {"CalAdjustGain", [](ViSession vi) { return qxdmmPAL_CalAdjustGain(vi, 0, 10, 0, 1); }, bad},
      {"CalAdjustOffset", [](ViSession vi) { return qxdmmPAL_CalAdjustOffset(vi, 0, 10, 0); }, bad},
      {"CalAdjustMisc", [](ViSession vi) { return qxdmmPAL_CalAdjustMisc(vi, 0); }, bad},
      {"CalAdjustACFilter", [](ViSession vi) { return qxdmmPAL_CalAdjustACFilter(vi, 0, 10, 1000, 1); }, bad},
      {"CalAdjustLC", [](ViSession vi) { return qxdmmPAL_CalAdjustLC(vi, 0); }, bad},
      {"RestoreLastExtCalConstants", [](ViSession vi) { return qxdmmPAL_RestoreLastExtCalConstants(vi); }, bad},
      {"SetCalPassword", [](ViSession vi) { return qxdmmPAL_SetCalPassword(vi, "a", "b"); }, bad},
      {"GetExtCalRecommendedInterval", [&a](ViSession vi) { return qxdmmPAL_GetExtCalRecommendedInterval(vi, &a.i[0]); }, bad},
      {"SetCalUserDefinedInfo", [](ViSession vi) { return qxdmmPAL_SetCalUserDefinedInfo(vi, "info"); }, bad},
      {"GetCalUserDefinedInfoMaxSize", [&a](ViSession vi) { return qxdmmPAL_GetCalUserDefinedInfoMaxSize(vi, &a.i[0]); }, bad},
      {"GetCalUserDefinedInfo", [&a](ViSession vi) { return qxdmmPAL_GetCalUserDefinedInfo(vi, 64, a.text); }, bad},
      {"GetSelfCalSupported", [&a](ViSession vi) { return qxdmmPAL_GetSelfCalSupported(vi, &a.b); }, bad},
      {"Control", [](ViSession vi) { return qxdmmPAL_Control(vi, 0); }, bad},
      {"CalAdjustLinearization", [](ViSession vi) { return qxdmmPAL_CalAdjustLinearization(vi, 0, 10, 0, 1); }, bad},
      {"VerifyCalibration", [&a](ViSession vi) { return qxdmmPAL_VerifyCalibration(vi, 0, a.text, 64); }, bad},
      // Status and cache.
      {"ReadStatus", [&a](ViSession vi) { return qxdmmPAL_ReadStatus(vi, &a.i[0], &a.s); }, bad},
      {"SendSoftwareTrigger", [](ViSession vi) { return qxdmmPAL_SendSoftwareTrigger(vi); }, bad},
      {"GetMeasurementPeriod", [&a](ViSession vi) { return qxdmmPAL_GetMeasurementPeriod(vi, &a.r[0]); }, bad},
      {"CalculateAccuracy", [&a](ViSession vi) { return qxdmmPAL_CalculateAccuracy(vi, 1, &a.r[0], &a.r[1]); }, bad},
      {"ConfigureWaveformAcquisition", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, 1, 10, 1000, 10); }, bad},
      {"IsOverRange", [&a](ViSession vi) { return qxdmmPAL_IsOverRange(vi, 1, &a.b); }, bad},
      {"IsUnderRange", [&a](ViSession vi) { return qxdmmPAL_IsUnderRange(vi, 1, &a.b); }, bad},
      {"CachedFetch", [&a](ViSession vi) { return qxdmmPAL_CachedFetch(vi, &a.r[0]); }, bad},
      {"CachedReadStatus", [&a](ViSession vi) { return qxdmmPAL_CachedReadStatus(vi, &a.i[0], &a.s); }, bad},
      {"GetLastRetrievedMeasurement", [&a](ViSession vi) { return qxdmmPAL_GetLastRetrievedMeasurement(vi, &a.i[0], &a.u, &a.r[0], &a.i[1]); }, bad},
  };
  // clang-format on
}

using WholeApi = FrontTest;

uint32_t allSlotCalls(qxtest::tFakeFamily& fake) {
  uint32_t sum = 0;
  for (size_t slot = 0; slot < qxtest::kFakeSlots; ++slot) sum += fake.calls(slot);
  return sum;
}

TEST_F(WholeApi, SessionZeroAndAClosedHandleGiveADefinedStatusWithoutTheDriver) {
  ViSession closed = openSimulated("Model:V31A");
  ASSERT_NE(closed, 0u);
  ASSERT_EQ(qxdmmPAL_close(closed), VI_SUCCESS);
  const uint32_t before = allSlotCalls(_fake20) + allSlotCalls(_fake25);
  tArguments arguments;
  for (const tApiRow& row : apiRows(arguments)) {
    for (ViSession vi : {ViSession{0}, closed}) {
      EXPECT_EQ(row.call(vi), row.expected) << row.name << " on " << vi;
      Ivi_ClearErrorInfo(0);
    }
  }
  EXPECT_EQ(allSlotCalls(_fake20) + allSlotCalls(_fake25), before);
}

}  // namespace
}  // namespace fronttest::wholeapi
