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
  char text[256] = "";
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
      // Configuration.
      {"DisableSampleTrigger", [](ViSession vi) { return qxdmmPAL_DisableSampleTrigger(vi); }, bad},
      {"ConfigureSoftwareSampleTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareSampleTrigger(vi); }, bad},
      {"ConfigureDigitalEdgeSampleTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI_Trig0"); }, bad},
      {"ConfigureIntervalSampleTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureIntervalSampleTrigger(vi, 0.1); }, bad},
      {"DisableStartTrigger", [](ViSession vi) { return qxdmmPAL_DisableStartTrigger(vi); }, bad},
      {"ConfigureSoftwareStartTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, 0.0); }, bad},
      {"ConfigureDigitalEdgeStartTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig0", 0.0); }, bad},
      {"ConfigureTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureTrigger(vi, 1, 0.0); }, bad},
      {"ConfigureTriggerSlope", [](ViSession vi) { return qxdmmPAL_ConfigureTriggerSlope(vi, 0); }, bad},
      {"ConfigureSampleTriggerSlope", [](ViSession vi) { return qxdmmPAL_ConfigureSampleTriggerSlope(vi, 0); }, bad},
      {"ConfigureMeasCompleteSlope", [](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteSlope(vi, 0); }, bad},
      {"ConfigureMeasCompleteDest", [](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteDest(vi, 0); }, bad},
      {"ExportSignal", [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, "PXI_Trig0"); }, bad},
      {"ConfigureMultiPointAcquisition", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 1); }, bad},
      {"ConfigureMultiPoint", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 1, 5, 10, 0.1); }, bad},
      {"ConfigureAutoZeroMode", [](ViSession vi) { return qxdmmPAL_ConfigureAutoZeroMode(vi, 1); }, bad},
      {"ConfigurePowerLineFrequency", [](ViSession vi) { return qxdmmPAL_ConfigurePowerLineFrequency(vi, 50.0); }, bad},
      {"ConfigureSampleDelayMode", [](ViSession vi) { return qxdmmPAL_ConfigureSampleDelayMode(vi, 0); }, bad},
      {"ConfigureADCCalibration", [](ViSession vi) { return qxdmmPAL_ConfigureADCCalibration(vi, 0); }, bad},
      {"ConfigureOffsetCompOhms", [](ViSession vi) { return qxdmmPAL_ConfigureOffsetCompOhms(vi, 0); }, bad},
      {"ConfigureCurrentSource", [](ViSession vi) { return qxdmmPAL_ConfigureCurrentSource(vi, 0.001); }, bad},
      {"ConfigureWaveformCoupling", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformCoupling(vi, 0); }, bad},
      {"ConfigureFrequencyVoltageRange", [](ViSession vi) { return qxdmmPAL_ConfigureFrequencyVoltageRange(vi, 10.0); }, bad},
      {"ConfigureACBandwidth", [](ViSession vi) { return qxdmmPAL_ConfigureACBandwidth(vi, 20.0, 300.0); }, bad},
      {"ConfigureTransducerType", [](ViSession vi) { return qxdmmPAL_ConfigureTransducerType(vi, 1); }, bad},
      {"ConfigureThermocouple", [](ViSession vi) { return qxdmmPAL_ConfigureThermocouple(vi, 1, 1); }, bad},
      {"ConfigureFixedRefJunction", [](ViSession vi) { return qxdmmPAL_ConfigureFixedRefJunction(vi, 25.0); }, bad},
      {"ConfigureRTDType", [](ViSession vi) { return qxdmmPAL_ConfigureRTDType(vi, 1, 100.0); }, bad},
      {"ConfigureRTDCustom", [](ViSession vi) { return qxdmmPAL_ConfigureRTDCustom(vi, 1.0, 1.0, 1.0); }, bad},
      {"ConfigureThermistorType", [](ViSession vi) { return qxdmmPAL_ConfigureThermistorType(vi, 1); }, bad},
      {"ConfigureThermistorCustom", [](ViSession vi) { return qxdmmPAL_ConfigureThermistorCustom(vi, 1.0, 1.0, 1.0); }, bad},
      {"ConfigureCableCompType", [](ViSession vi) { return qxdmmPAL_ConfigureCableCompType(vi, 0); }, bad},
      {"ConfigureShortCableCompValues", [](ViSession vi) { return qxdmmPAL_ConfigureShortCableCompValues(vi, 1.0, 1.0); }, bad},
      {"ConfigureOpenCableCompValues", [](ViSession vi) { return qxdmmPAL_ConfigureOpenCableCompValues(vi, 1.0, 1.0); }, bad},
      {"PerformShortCableComp", [&a](ViSession vi) { return qxdmmPAL_PerformShortCableComp(vi, &a.r[0], &a.r[1]); }, bad},
      {"PerformOpenCableComp", [&a](ViSession vi) { return qxdmmPAL_PerformOpenCableComp(vi, &a.r[0], &a.r[1]); }, bad},
      {"SetAutoZero", [](ViSession vi) { return qxdmmPAL_SetAutoZero(vi, 1); }, bad},
      {"SetPowerlineFrequency", [](ViSession vi) { return qxdmmPAL_SetPowerlineFrequency(vi, 50.0); }, bad},
      {"ConfigureStartTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureStartTrigger(vi, 1, 1); }, bad},
      {"ConfigureMeasurementComplete", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementComplete(vi, 0, 0); }, bad},
      {"Configure", [](ViSession vi) { return qxdmmPAL_Configure(vi, 1, 10.0, 5.5, 20.0, 300.0); }, bad},
      {"Measure", [&a](ViSession vi) { return qxdmmPAL_Measure(vi, 1, -1, &a.r[0]); }, bad},
      {"MeasureMultiPoint", [&a](ViSession vi) { return qxdmmPAL_MeasureMultiPoint(vi, 1, -1, 2, a.r, &a.i[0]); }, bad},
      {"SendSWTrigger", [](ViSession vi) { return qxdmmPAL_SendSWTrigger(vi); }, bad},
      // Attribute access.
      {"LockSession", [&a](ViSession vi) { a.b = VI_FALSE; return qxdmmPAL_LockSession(vi, &a.b); }, bad},
      {"UnlockSession", [&a](ViSession vi) { a.b = VI_TRUE; return qxdmmPAL_UnlockSession(vi, &a.b); }, bad},
      {"SetAttributeViInt32", [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, nullptr, QXDMM_ATTR_FUNCTION, 1); }, bad},
      {"SetAttributeViReal64", [](ViSession vi) { return qxdmmPAL_SetAttributeViReal64(vi, nullptr, QXDMM_ATTR_RANGE, 1.0); }, bad},
      {"SetAttributeViString", [](ViSession vi) { return qxdmmPAL_SetAttributeViString(vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, ""); }, bad},
      {"SetAttributeViBoolean", [](ViSession vi) { return qxdmmPAL_SetAttributeViBoolean(vi, nullptr, IVI_ATTR_RECORD_COERCIONS, VI_TRUE); }, bad},
      {"SetAttributeViSession", [](ViSession vi) { return qxdmmPAL_SetAttributeViSession(vi, nullptr, QXDMM_ATTR_FUNCTION, 0); }, bad},
      {"CheckAttributeViInt32", [](ViSession vi) { return qxdmmPAL_CheckAttributeViInt32(vi, nullptr, QXDMM_ATTR_FUNCTION, 1); }, bad},
      {"CheckAttributeViReal64", [](ViSession vi) { return qxdmmPAL_CheckAttributeViReal64(vi, nullptr, QXDMM_ATTR_RANGE, 1.0); }, bad},
      {"CheckAttributeViString", [](ViSession vi) { return qxdmmPAL_CheckAttributeViString(vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, ""); }, bad},
      {"CheckAttributeViBoolean", [](ViSession vi) { return qxdmmPAL_CheckAttributeViBoolean(vi, nullptr, IVI_ATTR_RECORD_COERCIONS, VI_TRUE); }, bad},
      {"CheckAttributeViSession", [](ViSession vi) { return qxdmmPAL_CheckAttributeViSession(vi, nullptr, QXDMM_ATTR_FUNCTION, 0); }, bad},
      {"GetAttributeViInt32", [&a](ViSession vi) { return qxdmmPAL_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_FUNCTION, &a.i[0]); }, bad},
      {"GetAttributeViReal64", [&a](ViSession vi) { return qxdmmPAL_GetAttributeViReal64(vi, nullptr, QXDMM_ATTR_RANGE, &a.r[0]); }, bad},
      {"GetAttributeViString", [&a](ViSession vi) { return qxdmmPAL_GetAttributeViString(vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 64, a.text); }, bad},
      {"GetAttributeViBoolean", [&a](ViSession vi) { return qxdmmPAL_GetAttributeViBoolean(vi, nullptr, IVI_ATTR_RECORD_COERCIONS, &a.b); }, bad},
      {"GetAttributeViSession", [&a](ViSession vi) { ViSession v = 0; ViStatus s = qxdmmPAL_GetAttributeViSession(vi, nullptr, QXDMM_ATTR_FUNCTION, &v); a.u = v; return s; }, bad},
      {"InvalidateAllAttributes", [](ViSession vi) { return qxdmmPAL_InvalidateAllAttributes(vi); }, bad},
      {"AttributeWasSetByUser", [](ViSession vi) { return qxdmmPAL_AttributeWasSetByUser(vi, nullptr, QXDMM_ATTR_FUNCTION); }, VI_FALSE},
      {"ClearInterchangeWarnings", [](ViSession vi) { return qxdmmPAL_ClearInterchangeWarnings(vi); }, bad},
      {"ResetInterchangeCheck", [](ViSession vi) { return qxdmmPAL_ResetInterchangeCheck(vi); }, bad},
      {"GetNextInterchangeWarning", [&a](ViSession vi) { return qxdmmPAL_GetNextInterchangeWarning(vi, 64, a.text); }, bad},
      {"GetNextCoercionRecord", [&a](ViSession vi) { return qxdmmPAL_GetNextCoercionRecord(vi, 64, a.text); }, bad},
      // No session involved: the class of the value.
      {"GetViReal64Type", [&a](ViSession vi) { return qxdmmPAL_GetViReal64Type(vi, 1.0, &a.i[0]); }, VI_SUCCESS},
      {"IsAttributeValid", [&a](ViSession vi) { return qxdmmPAL_IsAttributeValid(vi, nullptr, QXDMM_ATTR_FUNCTION, &a.b); }, bad},
      {"GetChannelName", [&a](ViSession vi) { return qxdmmPAL_GetChannelName(vi, 1, 64, a.text); }, bad},
      {"revision_query", [&a](ViSession vi) { char instrument[256]; return qxdmmPAL_revision_query(vi, a.text, instrument); }, bad},
      {"GetApertureTimeInfo", [&a](ViSession vi) { return qxdmmPAL_GetApertureTimeInfo(vi, &a.r[0], &a.i[0]); }, bad},
      {"GetDigitsOfPrecision", [&a](ViSession vi) { return qxdmmPAL_GetDigitsOfPrecision(vi, &a.r[0]); }, bad},
      {"GetAutoRangeValue", [&a](ViSession vi) { return qxdmmPAL_GetAutoRangeValue(vi, &a.r[0]); }, bad},
      {"RevertAttributes", [](ViSession vi) { return qxdmmPAL_RevertAttributes(vi); }, bad},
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
