#pragma once
// Entry points of the V31x driver that the driver table and the driver
// itself call. qxdmm20_IviInit and qxdmm20_IviClose are also exported.

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

#define QXDMM20_ENTRY __attribute__((visibility("default")))

extern "C" {
// Creates the session's device engine and every attribute of the driver.
// Whatever fails after the engine was created takes the engine down again.
QXDMM20_ENTRY ViStatus qxdmm20_IviInit(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);
// Closes the runtime and destroys the engine; 0xBFFA4207 when an external
// calibration was still open (the close completes all the same).
QXDMM20_ENTRY ViStatus qxdmm20_IviClose(ViSession vi);

QXDMM20_ENTRY ViStatus qxdmm20_reset(ViSession vi);
QXDMM20_ENTRY ViStatus qxdmm20_Abort(ViSession vi);
QXDMM20_ENTRY ViStatus qxdmm20_Initiate(ViSession vi);
QXDMM20_ENTRY ViStatus qxdmm20_ConfigureMeasurement(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 resolution);
QXDMM20_ENTRY ViStatus qxdmm20_FetchMultiPoint(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* readings,
                                 ViInt32* actualPoints);
QXDMM20_ENTRY ViStatus qxdmm20_CalculateAccuracy(ViSession vi, ViReal64 reading, ViReal64* multiplier, ViReal64* offset);
QXDMM20_ENTRY ViStatus qxdmm20_SendSoftwareTrigger(ViSession vi);
QXDMM20_ENTRY ViStatus qxdmm20_GetErrorMessage(ViSession vi, ViStatus code, ViInt32 bufferSize, ViChar* message);
QXDMM20_ENTRY ViStatus qxdmm20_self_test(ViSession vi, ViInt16* result, ViChar* message);
QXDMM20_ENTRY ViStatus qxdmm20_GetMeasurementPeriod(ViSession vi, ViReal64* period);
QXDMM20_ENTRY ViStatus qxdmm20_ReInit(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);
QXDMM20_ENTRY ViStatus qxdmm20_ReadStatus(ViSession vi, ViInt32* backlog, ViInt16* acquisitionStatus);
QXDMM20_ENTRY ViStatus qxdmm20_FetchWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                               ViInt32* actualPoints);
QXDMM20_ENTRY ViStatus qxdmm20_SelfCal(ViSession vi);
QXDMM20_ENTRY ViStatus qxdmm20_GetCalDateAndTime(ViSession vi, ViInt32 calibrationType, ViInt32* month, ViInt32* day,
                                   ViInt32* year, ViInt32* hour, ViInt32* minute);
QXDMM20_ENTRY ViStatus qxdmm20_GetCalCount(ViSession vi, ViInt32 calibrationType, ViInt32* count);
QXDMM20_ENTRY ViStatus qxdmm20_GetDevTemp(ViSession vi, ViConstString options, ViReal64* temperature);
QXDMM20_ENTRY ViStatus qxdmm20_GetLastCalTemp(ViSession vi, ViInt32 calibrationType, ViReal64* temperature);
QXDMM20_ENTRY ViStatus qxdmm20_InitExtCal(ViSession vi, ViConstString password, ViSession* calibrationSession);
QXDMM20_ENTRY ViStatus qxdmm20_CloseExtCal(ViSession vi, ViInt32 action);
QXDMM20_ENTRY ViStatus qxdmm20_CalAdjustGain(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                               ViReal64 expectedValue);
QXDMM20_ENTRY ViStatus qxdmm20_CalAdjustOffset(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance);
QXDMM20_ENTRY ViStatus qxdmm20_CalAdjustMisc(ViSession vi, ViInt32 type);
QXDMM20_ENTRY ViStatus qxdmm20_CalAdjustACFilter(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 frequency,
                                   ViReal64 expectedValue);
QXDMM20_ENTRY ViStatus qxdmm20_RestoreLastExtCalConstants(ViSession vi);
QXDMM20_ENTRY ViStatus qxdmm20_SetCalPassword(ViSession vi, ViConstString oldPassword, ViConstString newPassword);
QXDMM20_ENTRY ViStatus qxdmm20_GetExtCalRecommendedInterval(ViSession vi, ViInt32* months);
QXDMM20_ENTRY ViStatus qxdmm20_SetCalUserDefinedInfo(ViSession vi, ViConstString info);
QXDMM20_ENTRY ViStatus qxdmm20_GetCalUserDefinedInfoMaxSize(ViSession vi, ViInt32* size);
QXDMM20_ENTRY ViStatus qxdmm20_GetCalUserDefinedInfo(ViSession vi, ViInt32 bufferSize, ViChar* info);
QXDMM20_ENTRY ViStatus qxdmm20_GetSelfCalSupported(ViSession vi, ViBoolean* supported);
QXDMM20_ENTRY ViStatus qxdmm20_DoCompMeasurement(ViSession vi, const ViInt32* functions, ViInt32 calculationModel,
                                   ViReal64* first, ViReal64* second);
QXDMM20_ENTRY ViStatus qxdmm20_InternalControl(ViSession vi, ViInt32 kind, ViInt32 option);
QXDMM20_ENTRY ViStatus qxdmm20_ReadWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                              ViInt32* actualPoints);
QXDMM20_ENTRY ViStatus qxdmm20_ConfigureWaveformAcquisition(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 rate,
                                              ViInt32 points);
QXDMM20_ENTRY ViStatus qxdmm20_CalAdjustLinearization(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                                        ViReal64 expectedValue);
}

namespace nQXDMM220 {

// Every attribute of the driver.
ViStatus addAttributes(ViSession vi);
// The model's range tables (again after a reset).
ViStatus installStoredRangeTables(ViSession vi, const nQXDMMCAPS000::tDMMCaps* caps);
// Defaults back in the configuration attributes, then the range tables
// (the driver table's slot 37).
ViStatus resetConfigurationAttributes(ViSession vi);
// The reset of qxdmm20_reset on `status`, recording nothing: for a caller
// that does not return its failure.
void resetOnStatus(ViSession vi, nQXMDBG100::tStatus2& status);
// A failure whose status describes what was wrong for the driver's
// translator (a firmware file that cannot be opened, why, what to do) is
// recorded on the session with that description, translated, as elaboration
// under its own code; the plug-in keeps the text when it maps the code.
// Nothing for a failure without such a description. For the entry points
// that return `status`'s code.
void recordDescribedFailure(ViSession vi, const nQXMDBG100::tStatus2& status);

QXDMM20_ENTRY ViStatus qxdmm20_VerifyCalibration(ViSession vi, ViInt32 selector, ViChar* text, ViInt32 bufferSize);

void SelfCal_GetCurrentCalTemp(ViSession vi, double& temperature, nQXMDBG100::tStatus2& status);

}  // namespace nQXDMM220
