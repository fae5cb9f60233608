/*
 * Wraps plug-in calls in lambdas that take just a handle, so one loop can run them all despite
 * their different signatures. apiRows builds the rows around a tArguments object owned by the
 * caller: the lambdas keep a reference to it, pass its members as inputs or output buffers, and
 * overwrite what earlier calls left there. That object must therefore outlive the rows, and a
 * result has to be read before the next call. Beside the call, a row holds the status expected for
 * a handle without a session and the place where the failure can be read afterwards.
 */
#pragma once
// One row per export of the plug-in that takes a session: its name and a
// call of it with arguments of `tArguments`, with what a handle that names no
// session makes of it. The tests that walk every such export share it:
// `front.WholeApi.*` (every row on handles that name no session; a check
// against the public header keeps the table complete) and the allocation
// sweeps of test_front_refusal (every row on an open session).
#include <cstdint>
#include <functional>
#include <vector>

#include "qxdmmPAL.h"

namespace frontapi {

// The default expectation of a row. The GetError and GetErrorInfo rows also compare against it
// inside their lambdas, which need no capture for it because it is a constant at namespace scope.
constexpr ViStatus kInvalidSession = IVI_ERROR_INVALID_SESSION_HANDLE;
// Expected by the two CloseExtCal rows, which give this answer before the handle matters. A bad
// handle must not turn it into kInvalidSession there.
constexpr ViStatus kNotSupported = IVI_ERROR_FUNCTION_NOT_SUPPORTED;
// Not an expected status but an input: the error_message and GetErrorMessage rows pass it as the
// code whose text they want, and themselves expect success.
constexpr ViStatus kInvalidValue = IVI_ERROR_INVALID_VALUE;

// Where the call's failure is told afterwards.
enum class tAfterwards {
  // The default for rows that don't say otherwise. It doesn't imply kInvalidSession: the
  // qxdmmPAL_CloseExtCal row keeps this value while expecting kNotSupported, so compare the
  // thread's code with the row's own `expected`.
  kThread,     // the thread's error information: the expected code, for
               // 0xBFFA1190 with its text and the export's name
  kNothing,    // nowhere: the export needs no session and succeeded
  // Used by the two JW_ rows and by GetError and GetErrorInfo, which all write to
  // `tArguments::text`. Look for the description there and not in the thread, and do so before
  // another of these rows runs, since they share the buffer.
  kDescribed,  // the export's own text buffer (`text`) took it from the thread
};

// Rows are filled by position, so the order of the fields is part of the table: moving one changes
// or breaks the rows. Trailing fields may be left out. The row of qxdmmPAL_close gives a name and
// a call, and so gets kInvalidSession, kThread and false. A row that sets the last flag must spell
// out each field before it, which is why the ClearError rows write defaults in full.
struct tApiRow {
  // Points to a string literal in each row of apiRows, so it stays valid after the table is gone.
  // It has to match the export's spelling exactly, because the thread's error information is
  // expected to carry that name.
  const char* name;
  // Lambdas with and without a capture have different types; std::function lets them share one
  // vector. Copying a row copies the reference to the arguments, not the arguments, so copies
  // still write to the same tArguments.
  std::function<ViStatus(ViSession)> call;
  // Holds for a handle that names no session. On an open session the same call may succeed or fail
  // for reasons of its own, so this value says nothing about that case.
  ViStatus expected = kInvalidSession;
  // Independent of `expected`: GetError expects success and is still kDescribed, because the
  // failure it reports is the content of its buffer and not its own status.
  tAfterwards afterwards = tAfterwards::kThread;
  // Session 0 is the thread's own error information for this export, not a
  // session that is missing.
  bool zeroIsTheThread = false;
};

// Scratch space shared by the rows, with each member initialized so that a call never starts from
// indeterminate values. Many rows write to the same element, `i[0]` above all, so two rows must
// not run at the same time on one object. Values carry over from row to row; a row that depends on
// its input sets it inside its lambda.
struct tArguments {
  // Five elements because qxdmmPAL_GetCalDateAndTime fills `i[0]` to `i[4]`, one output each. The
  // multi-point and waveform rows put their count of points in `i[0]`.
  ViInt32 i[5] = {};
  // The multi-point and waveform rows pass this array with a size of 2, so it must not become
  // shorter than that number. Calls with two results, such as qxdmmPAL_CalculateAccuracy, take the
  // elements one by one.
  ViReal64 r[2] = {};
  // Both input and output for the lock calls. LockSession sets it to VI_FALSE and UnlockSession to
  // VI_TRUE just before the call, since rows such as qxdmmPAL_IsOverRange may have left either
  // value here.
  ViBoolean b = VI_FALSE;
  // Takes the 16-bit results of the self test and of the two status reads.
  ViInt16 s = 0;
  // Receives the 64-bit output of qxdmmPAL_GetLastRetrievedMeasurement. The GetAttributeViSession
  // row can't pass its address, as that export wants a ViSession pointer, so it reads into a local
  // and copies the value here.
  uint64_t u = 0;
  // Kept for the rows marked kDescribed, so that ordinary string outputs, which go to `second`,
  // don't overwrite a description. The JW_ calls and GetError are told its size, but GetErrorInfo
  // is not: for that row the room depends on this declaration alone.
  char text[1024] = "";
  // Buffer for the other string outputs. Several rows pass no size with it (self_test,
  // error_query, error_message, revision_query), so shrinking it could let those calls write past
  // the end. Rows that pass the literal 64 use just its first quarter. The IviInit row uses it as
  // an input and writes "Dev1" into it on each call, because earlier rows may have replaced the
  // content.
  char second[256] = "";
};

// A file path whose folder does not exist: nothing may be written or read.
inline constexpr char kNoFile[] = "/nonexistent-folder/configuration.json";

// Building the table calls nothing; an export runs when a row's `call` is invoked. The order
// matters to a caller that walks the rows with one open session: qxdmmPAL_close stands in the
// middle, and the rows after it need a fresh handle. Arguments are fixed literals unless an output
// is needed. Where a size goes with a literal, it has to fit: the import row passes 3 for "{}",
// two characters and the terminator. A new export gets a row here, with outputs taken from `a` and
// not from a local that the caller couldn't inspect.
inline std::vector<tApiRow> apiRows(tArguments& a) {
  // For the GetError and GetErrorInfo rows this is compared with a combined result. Their lambdas
  // return the export's own status if the reported code is kInvalidSession, and otherwise the
  // reported code. A report of kNotSupported, for example, comes back as that code and doesn't
  // match.
  const ViStatus ok = VI_SUCCESS;
  // Goes together with `ok` in the rows that use it: a call that succeeds without a session leaves
  // no failure to look up.
  const auto nothing = tAfterwards::kNothing;
  // Goes with a failing status in the JW_ rows and with `ok` in the GetError rows, so neither
  // value can be derived from the other. These short names are copied into the rows, not captured,
  // and may go out of scope when the function returns.
  const auto described = tAfterwards::kDescribed;
  // clang-format off
  return {
      // Measurement and control.
      {"qxdmmPAL_Abort", [](ViSession vi) { return qxdmmPAL_Abort(vi); }},
      {"qxdmmPAL_Disable", [](ViSession vi) { return qxdmmPAL_Disable(vi); }},
      {"qxdmmPAL_Initiate", [](ViSession vi) { return qxdmmPAL_Initiate(vi); }},
      {"qxdmmPAL_ConfigureMeasurement", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5); }},
      {"qxdmmPAL_ConfigureMeasurementAbsolute", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementAbsolute(vi, 1, 10.0, 0.001); }},
      {"qxdmmPAL_ConfigureMeasurementDigits", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementDigits(vi, 1, 10.0, 5.5); }},
      {"qxdmmPAL_Fetch", [&a](ViSession vi) { return qxdmmPAL_Fetch(vi, -1, &a.r[0]); }},
      {"qxdmmPAL_FetchMultiPoint", [&a](ViSession vi) { return qxdmmPAL_FetchMultiPoint(vi, -1, 2, a.r, &a.i[0]); }},
      {"qxdmmPAL_Read", [&a](ViSession vi) { return qxdmmPAL_Read(vi, -1, &a.r[0]); }},
      {"qxdmmPAL_ReadMultiPoint", [&a](ViSession vi) { return qxdmmPAL_ReadMultiPoint(vi, -1, 2, a.r, &a.i[0]); }},
      {"qxdmmPAL_FetchWaveform", [&a](ViSession vi) { return qxdmmPAL_FetchWaveform(vi, -1, 2, a.r, &a.i[0]); }},
      {"qxdmmPAL_ReadWaveform", [&a](ViSession vi) { return qxdmmPAL_ReadWaveform(vi, -1, 2, a.r, &a.i[0]); }},
      {"qxdmmPAL_reset", [](ViSession vi) { return qxdmmPAL_reset(vi); }},
      {"qxdmmPAL_ResetWithDefaults", [](ViSession vi) { return qxdmmPAL_ResetWithDefaults(vi); }},
      {"qxdmmPAL_self_test", [&a](ViSession vi) { return qxdmmPAL_self_test(vi, &a.s, a.second); }},
      {"qxdmmPAL_ExportAttributeConfigurationBuffer", [&a](ViSession vi) { return qxdmmPAL_ExportAttributeConfigurationBuffer(vi, sizeof a.second, a.second); }},
      {"qxdmmPAL_ExportAttributeConfigurationFile", [](ViSession vi) { return qxdmmPAL_ExportAttributeConfigurationFile(vi, kNoFile); }},
      {"qxdmmPAL_ImportAttributeConfigurationBuffer", [](ViSession vi) { return qxdmmPAL_ImportAttributeConfigurationBuffer(vi, 3, "{}"); }},
      {"qxdmmPAL_ImportAttributeConfigurationFile", [](ViSession vi) { return qxdmmPAL_ImportAttributeConfigurationFile(vi, kNoFile); }},
      {"qxdmmPAL_SaveAttributes", [](ViSession vi) { return qxdmmPAL_SaveAttributes(vi); }},
      {"qxdmmPAL_IviInit", [&a](ViSession vi) { std::snprintf(a.second, sizeof a.second, "Dev1"); return qxdmmPAL_IviInit(a.second, VI_FALSE, VI_FALSE, vi); }},
      // Session close.
      {"qxdmmPAL_close", [](ViSession vi) { return qxdmmPAL_close(vi); }},
      {"JW_qxdmmPAL_close", [&a](ViSession vi) { return JW_qxdmmPAL_close(vi, sizeof a.text, a.text); }, kInvalidSession, described},
      {"qxdmmPAL_IviClose", [](ViSession vi) { return qxdmmPAL_IviClose(vi); }},
      // External calibration is not supported, whatever the handle.
      {"qxdmmPAL_CloseExtCal", [](ViSession vi) { return qxdmmPAL_CloseExtCal(vi, 0); }, kNotSupported},
      {"JW_qxdmmPAL_CloseExtCal", [&a](ViSession vi) { return JW_qxdmmPAL_CloseExtCal(vi, 0, sizeof a.text, a.text); }, kNotSupported, described},
      // Errors and messages: a code's text needs no session.
      {"qxdmmPAL_error_query", [&a](ViSession vi) { return qxdmmPAL_error_query(vi, &a.i[0], a.second); }},
      {"qxdmmPAL_error_message", [&a](ViSession vi) { return qxdmmPAL_error_message(vi, kInvalidValue, a.second); }, ok, nothing},
      {"qxdmmPAL_GetErrorMessage", [&a](ViSession vi) { return qxdmmPAL_GetErrorMessage(vi, kInvalidValue, sizeof a.second, a.second); }, ok, nothing},
      // The thread's error information for a handle that names no session:
      // nothing else was recorded, so they answer with their own failure.
      {"qxdmmPAL_GetError", [&a](ViSession vi) { ViStatus code = 0; ViStatus s = qxdmmPAL_GetError(vi, &code, sizeof a.text, a.text); return code == kInvalidSession ? s : code; }, ok, described, true},
      {"qxdmmPAL_GetErrorInfo", [&a](ViSession vi) { ViStatus p = 0; ViStatus s = qxdmmPAL_GetErrorInfo(vi, &p, &a.i[0], a.text); return p == kInvalidSession ? s : p; }, ok, described, true},
      {"qxdmmPAL_ClearError", [](ViSession vi) { return qxdmmPAL_ClearError(vi); }, kInvalidSession, tAfterwards::kThread, true},
      {"qxdmmPAL_ClearErrorInfo", [](ViSession vi) { return qxdmmPAL_ClearErrorInfo(vi); }, kInvalidSession, tAfterwards::kThread, true},
      // Calibration and control.
      {"qxdmmPAL_SelfCal", [](ViSession vi) { return qxdmmPAL_SelfCal(vi); }},
      {"qxdmmPAL_GetCalDateAndTime", [&a](ViSession vi) { return qxdmmPAL_GetCalDateAndTime(vi, 0, &a.i[0], &a.i[1], &a.i[2], &a.i[3], &a.i[4]); }},
      {"qxdmmPAL_GetCalCount", [&a](ViSession vi) { return qxdmmPAL_GetCalCount(vi, 0, &a.i[0]); }},
      {"qxdmmPAL_GetDevTemp", [&a](ViSession vi) { return qxdmmPAL_GetDevTemp(vi, "", &a.r[0]); }},
      {"qxdmmPAL_GetLastCalTemp", [&a](ViSession vi) { return qxdmmPAL_GetLastCalTemp(vi, 0, &a.r[0]); }},
      {"qxdmmPAL_CalAdjustGain", [](ViSession vi) { return qxdmmPAL_CalAdjustGain(vi, 0, 10, 0, 1); }},
      {"qxdmmPAL_CalAdjustOffset", [](ViSession vi) { return qxdmmPAL_CalAdjustOffset(vi, 0, 10, 0); }},
      {"qxdmmPAL_CalAdjustMisc", [](ViSession vi) { return qxdmmPAL_CalAdjustMisc(vi, 0); }},
      {"qxdmmPAL_CalAdjustACFilter", [](ViSession vi) { return qxdmmPAL_CalAdjustACFilter(vi, 0, 10, 1000, 1); }},
      {"qxdmmPAL_CalAdjustLC", [](ViSession vi) { return qxdmmPAL_CalAdjustLC(vi, 0); }},
      {"qxdmmPAL_RestoreLastExtCalConstants", [](ViSession vi) { return qxdmmPAL_RestoreLastExtCalConstants(vi); }},
      {"qxdmmPAL_SetCalPassword", [](ViSession vi) { return qxdmmPAL_SetCalPassword(vi, "a", "b"); }},
      {"qxdmmPAL_GetExtCalRecommendedInterval", [&a](ViSession vi) { return qxdmmPAL_GetExtCalRecommendedInterval(vi, &a.i[0]); }},
      {"qxdmmPAL_SetCalUserDefinedInfo", [](ViSession vi) { return qxdmmPAL_SetCalUserDefinedInfo(vi, "info"); }},
      {"qxdmmPAL_GetCalUserDefinedInfoMaxSize", [&a](ViSession vi) { return qxdmmPAL_GetCalUserDefinedInfoMaxSize(vi, &a.i[0]); }},
      {"qxdmmPAL_GetCalUserDefinedInfo", [&a](ViSession vi) { return qxdmmPAL_GetCalUserDefinedInfo(vi, 64, a.second); }},
      {"qxdmmPAL_GetSelfCalSupported", [&a](ViSession vi) { return qxdmmPAL_GetSelfCalSupported(vi, &a.b); }},
      {"qxdmmPAL_Control", [](ViSession vi) { return qxdmmPAL_Control(vi, 0); }},
      {"qxdmmPAL_CalAdjustLinearization", [](ViSession vi) { return qxdmmPAL_CalAdjustLinearization(vi, 0, 10, 0, 1); }},
      {"qxdmmPAL_VerifyCalibration", [&a](ViSession vi) { return qxdmmPAL_VerifyCalibration(vi, 0, a.second, 64); }},
      // Status and cache.
      {"qxdmmPAL_ReadStatus", [&a](ViSession vi) { return qxdmmPAL_ReadStatus(vi, &a.i[0], &a.s); }},
      {"qxdmmPAL_SendSoftwareTrigger", [](ViSession vi) { return qxdmmPAL_SendSoftwareTrigger(vi); }},
      {"qxdmmPAL_GetMeasurementPeriod", [&a](ViSession vi) { return qxdmmPAL_GetMeasurementPeriod(vi, &a.r[0]); }},
      {"qxdmmPAL_CalculateAccuracy", [&a](ViSession vi) { return qxdmmPAL_CalculateAccuracy(vi, 1, &a.r[0], &a.r[1]); }},
      {"qxdmmPAL_ConfigureWaveformAcquisition", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformAcquisition(vi, 1, 10, 1000, 10); }},
      {"qxdmmPAL_IsOverRange", [&a](ViSession vi) { return qxdmmPAL_IsOverRange(vi, 1, &a.b); }},
      {"qxdmmPAL_IsUnderRange", [&a](ViSession vi) { return qxdmmPAL_IsUnderRange(vi, 1, &a.b); }},
      {"qxdmmPAL_CachedFetch", [&a](ViSession vi) { return qxdmmPAL_CachedFetch(vi, &a.r[0]); }},
      {"qxdmmPAL_CachedReadStatus", [&a](ViSession vi) { return qxdmmPAL_CachedReadStatus(vi, &a.i[0], &a.s); }},
      {"qxdmmPAL_GetLastRetrievedMeasurement", [&a](ViSession vi) { return qxdmmPAL_GetLastRetrievedMeasurement(vi, &a.i[0], &a.u, &a.r[0], &a.i[1]); }},
      // Configuration.
      {"qxdmmPAL_DisableSampleTrigger", [](ViSession vi) { return qxdmmPAL_DisableSampleTrigger(vi); }},
      {"qxdmmPAL_ConfigureSoftwareSampleTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareSampleTrigger(vi); }},
      {"qxdmmPAL_ConfigureDigitalEdgeSampleTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI_Trig0"); }},
      {"qxdmmPAL_ConfigureIntervalSampleTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureIntervalSampleTrigger(vi, 0.1); }},
      {"qxdmmPAL_DisableStartTrigger", [](ViSession vi) { return qxdmmPAL_DisableStartTrigger(vi); }},
      {"qxdmmPAL_ConfigureSoftwareStartTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, 0.0); }},
      {"qxdmmPAL_ConfigureDigitalEdgeStartTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, "PXI_Trig0", 0.0); }},
      {"qxdmmPAL_ConfigureTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureTrigger(vi, 1, 0.0); }},
      {"qxdmmPAL_ConfigureTriggerSlope", [](ViSession vi) { return qxdmmPAL_ConfigureTriggerSlope(vi, 0); }},
      {"qxdmmPAL_ConfigureSampleTriggerSlope", [](ViSession vi) { return qxdmmPAL_ConfigureSampleTriggerSlope(vi, 0); }},
      {"qxdmmPAL_ConfigureMeasCompleteSlope", [](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteSlope(vi, 0); }},
      {"qxdmmPAL_ConfigureMeasCompleteDest", [](ViSession vi) { return qxdmmPAL_ConfigureMeasCompleteDest(vi, 0); }},
      {"qxdmmPAL_ExportSignal", [](ViSession vi) { return qxdmmPAL_ExportSignal(vi, 1, "PXI_Trig0"); }},
      {"qxdmmPAL_ConfigureMultiPointAcquisition", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 1); }},
      {"qxdmmPAL_ConfigureMultiPoint", [](ViSession vi) { return qxdmmPAL_ConfigureMultiPoint(vi, 1, 5, 10, 0.1); }},
      {"qxdmmPAL_ConfigureAutoZeroMode", [](ViSession vi) { return qxdmmPAL_ConfigureAutoZeroMode(vi, 1); }},
      {"qxdmmPAL_ConfigurePowerLineFrequency", [](ViSession vi) { return qxdmmPAL_ConfigurePowerLineFrequency(vi, 50.0); }},
      {"qxdmmPAL_ConfigureSampleDelayMode", [](ViSession vi) { return qxdmmPAL_ConfigureSampleDelayMode(vi, 0); }},
      {"qxdmmPAL_ConfigureADCCalibration", [](ViSession vi) { return qxdmmPAL_ConfigureADCCalibration(vi, 0); }},
      {"qxdmmPAL_ConfigureOffsetCompOhms", [](ViSession vi) { return qxdmmPAL_ConfigureOffsetCompOhms(vi, 0); }},
      {"qxdmmPAL_ConfigureCurrentSource", [](ViSession vi) { return qxdmmPAL_ConfigureCurrentSource(vi, 0.001); }},
      {"qxdmmPAL_ConfigureWaveformCoupling", [](ViSession vi) { return qxdmmPAL_ConfigureWaveformCoupling(vi, 0); }},
      {"qxdmmPAL_ConfigureFrequencyVoltageRange", [](ViSession vi) { return qxdmmPAL_ConfigureFrequencyVoltageRange(vi, 10.0); }},
      {"qxdmmPAL_ConfigureACBandwidth", [](ViSession vi) { return qxdmmPAL_ConfigureACBandwidth(vi, 20.0, 300.0); }},
      {"qxdmmPAL_ConfigureTransducerType", [](ViSession vi) { return qxdmmPAL_ConfigureTransducerType(vi, 1); }},
      {"qxdmmPAL_ConfigureThermocouple", [](ViSession vi) { return qxdmmPAL_ConfigureThermocouple(vi, 1, 1); }},
      {"qxdmmPAL_ConfigureFixedRefJunction", [](ViSession vi) { return qxdmmPAL_ConfigureFixedRefJunction(vi, 25.0); }},
      {"qxdmmPAL_ConfigureRTDType", [](ViSession vi) { return qxdmmPAL_ConfigureRTDType(vi, 1, 100.0); }},
      {"qxdmmPAL_ConfigureRTDCustom", [](ViSession vi) { return qxdmmPAL_ConfigureRTDCustom(vi, 1.0, 1.0, 1.0); }},
      {"qxdmmPAL_ConfigureThermistorType", [](ViSession vi) { return qxdmmPAL_ConfigureThermistorType(vi, 1); }},
      {"qxdmmPAL_ConfigureThermistorCustom", [](ViSession vi) { return qxdmmPAL_ConfigureThermistorCustom(vi, 1.0, 1.0, 1.0); }},
      {"qxdmmPAL_ConfigureCableCompType", [](ViSession vi) { return qxdmmPAL_ConfigureCableCompType(vi, 0); }},
      {"qxdmmPAL_ConfigureShortCableCompValues", [](ViSession vi) { return qxdmmPAL_ConfigureShortCableCompValues(vi, 1.0, 1.0); }},
      {"qxdmmPAL_ConfigureOpenCableCompValues", [](ViSession vi) { return qxdmmPAL_ConfigureOpenCableCompValues(vi, 1.0, 1.0); }},
      {"qxdmmPAL_PerformShortCableComp", [&a](ViSession vi) { return qxdmmPAL_PerformShortCableComp(vi, &a.r[0], &a.r[1]); }},
      {"qxdmmPAL_PerformOpenCableComp", [&a](ViSession vi) { return qxdmmPAL_PerformOpenCableComp(vi, &a.r[0], &a.r[1]); }},
      {"qxdmmPAL_SetAutoZero", [](ViSession vi) { return qxdmmPAL_SetAutoZero(vi, 1); }},
      {"qxdmmPAL_SetPowerlineFrequency", [](ViSession vi) { return qxdmmPAL_SetPowerlineFrequency(vi, 50.0); }},
      {"qxdmmPAL_ConfigureStartTrigger", [](ViSession vi) { return qxdmmPAL_ConfigureStartTrigger(vi, 1, 1); }},
      {"qxdmmPAL_ConfigureMeasurementComplete", [](ViSession vi) { return qxdmmPAL_ConfigureMeasurementComplete(vi, 0, 0); }},
      {"qxdmmPAL_Configure", [](ViSession vi) { return qxdmmPAL_Configure(vi, 1, 10.0, 5.5, 20.0, 300.0); }},
      {"qxdmmPAL_Measure", [&a](ViSession vi) { return qxdmmPAL_Measure(vi, 1, -1, &a.r[0]); }},
      {"qxdmmPAL_MeasureMultiPoint", [&a](ViSession vi) { return qxdmmPAL_MeasureMultiPoint(vi, 1, -1, 2, a.r, &a.i[0]); }},
      {"qxdmmPAL_SendSWTrigger", [](ViSession vi) { return qxdmmPAL_SendSWTrigger(vi); }},
      // Attribute access.
      {"qxdmmPAL_LockSession", [&a](ViSession vi) { a.b = VI_FALSE; return qxdmmPAL_LockSession(vi, &a.b); }},
      {"qxdmmPAL_UnlockSession", [&a](ViSession vi) { a.b = VI_TRUE; return qxdmmPAL_UnlockSession(vi, &a.b); }},
      {"qxdmmPAL_SetAttributeViInt32", [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, nullptr, QXDMM_ATTR_FUNCTION, 1); }},
      {"qxdmmPAL_SetAttributeViReal64", [](ViSession vi) { return qxdmmPAL_SetAttributeViReal64(vi, nullptr, QXDMM_ATTR_RANGE, 1.0); }},
      {"qxdmmPAL_SetAttributeViString", [](ViSession vi) { return qxdmmPAL_SetAttributeViString(vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, ""); }},
      {"qxdmmPAL_SetAttributeViBoolean", [](ViSession vi) { return qxdmmPAL_SetAttributeViBoolean(vi, nullptr, IVI_ATTR_RECORD_COERCIONS, VI_TRUE); }},
      {"qxdmmPAL_SetAttributeViSession", [](ViSession vi) { return qxdmmPAL_SetAttributeViSession(vi, nullptr, QXDMM_ATTR_FUNCTION, 0); }},
      {"qxdmmPAL_CheckAttributeViInt32", [](ViSession vi) { return qxdmmPAL_CheckAttributeViInt32(vi, nullptr, QXDMM_ATTR_FUNCTION, 1); }},
      {"qxdmmPAL_CheckAttributeViReal64", [](ViSession vi) { return qxdmmPAL_CheckAttributeViReal64(vi, nullptr, QXDMM_ATTR_RANGE, 1.0); }},
      {"qxdmmPAL_CheckAttributeViString", [](ViSession vi) { return qxdmmPAL_CheckAttributeViString(vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, ""); }},
      {"qxdmmPAL_CheckAttributeViBoolean", [](ViSession vi) { return qxdmmPAL_CheckAttributeViBoolean(vi, nullptr, IVI_ATTR_RECORD_COERCIONS, VI_TRUE); }},
      {"qxdmmPAL_CheckAttributeViSession", [](ViSession vi) { return qxdmmPAL_CheckAttributeViSession(vi, nullptr, QXDMM_ATTR_FUNCTION, 0); }},
      {"qxdmmPAL_GetAttributeViInt32", [&a](ViSession vi) { return qxdmmPAL_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_FUNCTION, &a.i[0]); }},
      {"qxdmmPAL_GetAttributeViReal64", [&a](ViSession vi) { return qxdmmPAL_GetAttributeViReal64(vi, nullptr, QXDMM_ATTR_RANGE, &a.r[0]); }},
      {"qxdmmPAL_GetAttributeViString", [&a](ViSession vi) { return qxdmmPAL_GetAttributeViString(vi, nullptr, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 64, a.second); }},
      {"qxdmmPAL_GetAttributeViBoolean", [&a](ViSession vi) { return qxdmmPAL_GetAttributeViBoolean(vi, nullptr, IVI_ATTR_RECORD_COERCIONS, &a.b); }},
      {"qxdmmPAL_GetAttributeViSession", [&a](ViSession vi) { ViSession v = 0; ViStatus s = qxdmmPAL_GetAttributeViSession(vi, nullptr, QXDMM_ATTR_FUNCTION, &v); a.u = v; return s; }},
      {"qxdmmPAL_InvalidateAllAttributes", [](ViSession vi) { return qxdmmPAL_InvalidateAllAttributes(vi); }},
      {"qxdmmPAL_AttributeWasSetByUser", [](ViSession vi) { return qxdmmPAL_AttributeWasSetByUser(vi, nullptr, QXDMM_ATTR_FUNCTION); }},
      {"qxdmmPAL_ClearInterchangeWarnings", [](ViSession vi) { return qxdmmPAL_ClearInterchangeWarnings(vi); }},
      {"qxdmmPAL_ResetInterchangeCheck", [](ViSession vi) { return qxdmmPAL_ResetInterchangeCheck(vi); }},
      {"qxdmmPAL_GetNextInterchangeWarning", [&a](ViSession vi) { return qxdmmPAL_GetNextInterchangeWarning(vi, 64, a.second); }},
      {"qxdmmPAL_GetNextCoercionRecord", [&a](ViSession vi) { return qxdmmPAL_GetNextCoercionRecord(vi, 64, a.second); }},
      // No session involved: the class of the value.
      {"qxdmmPAL_GetViReal64Type", [&a](ViSession vi) { return qxdmmPAL_GetViReal64Type(vi, 1.0, &a.i[0]); }, ok, nothing},
      {"qxdmmPAL_IsAttributeValid", [&a](ViSession vi) { return qxdmmPAL_IsAttributeValid(vi, nullptr, QXDMM_ATTR_FUNCTION, &a.b); }},
      {"qxdmmPAL_GetChannelName", [&a](ViSession vi) { return qxdmmPAL_GetChannelName(vi, 1, 64, a.second); }},
      {"qxdmmPAL_revision_query", [&a](ViSession vi) { char instrument[256]; return qxdmmPAL_revision_query(vi, a.second, instrument); }},
      {"qxdmmPAL_GetApertureTimeInfo", [&a](ViSession vi) { return qxdmmPAL_GetApertureTimeInfo(vi, &a.r[0], &a.i[0]); }},
      {"qxdmmPAL_GetDigitsOfPrecision", [&a](ViSession vi) { return qxdmmPAL_GetDigitsOfPrecision(vi, &a.r[0]); }},
      {"qxdmmPAL_GetAutoRangeValue", [&a](ViSession vi) { return qxdmmPAL_GetAutoRangeValue(vi, &a.r[0]); }},
      {"qxdmmPAL_RevertAttributes", [](ViSession vi) { return qxdmmPAL_RevertAttributes(vi); }},
  };
  // clang-format on
}

}  // namespace frontapi
