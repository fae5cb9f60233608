#pragma once
// The V31x driver's entry points, the functions of its table. They are
// exported with C linkage (the last slot's in nQXDMM220, with C++ linkage);
// the attribute reset of slot 37 is reached only through the table.

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

extern "C" {
ViStatus qxdmm20_Abort(ViSession vi);
ViStatus qxdmm20_Initiate(ViSession vi);
ViStatus qxdmm20_ConfigureMeasurement(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 resolution);
ViStatus qxdmm20_FetchMultiPoint(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* readings,
                                 ViInt32* actualPoints);
ViStatus qxdmm20_CalculateAccuracy(ViSession vi, ViReal64 reading, ViReal64* multiplier, ViReal64* offset);
ViStatus qxdmm20_SendSoftwareTrigger(ViSession vi);
ViStatus qxdmm20_GetErrorMessage(ViSession vi, ViStatus code, ViInt32 bufferSize, ViChar* message);
ViStatus qxdmm20_reset(ViSession vi);
ViStatus qxdmm20_self_test(ViSession vi, ViInt16* result, ViChar* message);
ViStatus qxdmm20_GetMeasurementPeriod(ViSession vi, ViReal64* period);
ViStatus qxdmm20_IviInit(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);
ViStatus qxdmm20_ReInit(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);
ViStatus qxdmm20_IviClose(ViSession vi);
ViStatus qxdmm20_ReadStatus(ViSession vi, ViInt32* backlog, ViInt16* acquisitionStatus);
ViStatus qxdmm20_FetchWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                               ViInt32* actualPoints);
ViStatus qxdmm20_SelfCal(ViSession vi);
ViStatus qxdmm20_GetCalDateAndTime(ViSession vi, ViInt32 calibrationType, ViInt32* month, ViInt32* day,
                                   ViInt32* year, ViInt32* hour, ViInt32* minute);
ViStatus qxdmm20_GetCalCount(ViSession vi, ViInt32 calibrationType, ViInt32* count);
ViStatus qxdmm20_GetDevTemp(ViSession vi, ViConstString options, ViReal64* temperature);
ViStatus qxdmm20_GetLastCalTemp(ViSession vi, ViInt32 calibrationType, ViReal64* temperature);
ViStatus qxdmm20_InitExtCal(ViSession vi, ViConstString password, ViSession* calibrationSession);
ViStatus qxdmm20_CloseExtCal(ViSession vi, ViInt32 action);
ViStatus qxdmm20_CalAdjustGain(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                               ViReal64 expectedValue);
ViStatus qxdmm20_CalAdjustOffset(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance);
ViStatus qxdmm20_CalAdjustMisc(ViSession vi, ViInt32 type);
ViStatus qxdmm20_CalAdjustACFilter(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 frequency,
                                   ViReal64 expectedValue);
ViStatus qxdmm20_RestoreLastExtCalConstants(ViSession vi);
ViStatus qxdmm20_SetCalPassword(ViSession vi, ViConstString oldPassword, ViConstString newPassword);
ViStatus qxdmm20_GetExtCalRecommendedInterval(ViSession vi, ViInt32* months);
ViStatus qxdmm20_SetCalUserDefinedInfo(ViSession vi, ViConstString info);
ViStatus qxdmm20_GetCalUserDefinedInfoMaxSize(ViSession vi, ViInt32* size);
ViStatus qxdmm20_GetCalUserDefinedInfo(ViSession vi, ViInt32 bufferSize, ViChar* info);
ViStatus qxdmm20_GetSelfCalSupported(ViSession vi, ViBoolean* supported);
ViStatus qxdmm20_DoCompMeasurement(ViSession vi, const ViInt32* functions, ViInt32 calculationModel,
                                   ViReal64* first, ViReal64* second);
ViStatus qxdmm20_InternalControl(ViSession vi, ViInt32 kind, ViInt32 option);
ViStatus qxdmm20_ReadWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                              ViInt32* actualPoints);
ViStatus qxdmm20_ConfigureWaveformAcquisition(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 rate,
                                              ViInt32 points);
ViStatus qxdmm20_CalAdjustLinearization(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                                        ViReal64 expectedValue);
}

// Slot 37: back to the default configuration and the model's range tables.
ViStatus qxdmm20_ResetConfigurationAttributes(ViSession vi);

namespace nQXDMM220 {

ViStatus qxdmm20_VerifyCalibration(ViSession vi, ViInt32 selector, ViChar* text, ViInt32 bufferSize);

// The device temperature in degrees Celsius, measured with the configuration
// the caller set up; failures go into the status.
void SelfCal_GetCurrentCalTemp(ViSession vi, double& temperature, nQXMDBG100::tStatus2& status);

// Library versions.
void getCurrentVersion(int32_t& result) noexcept;
void getOldestCompatibleVersion(int32_t& result) noexcept;

}  // namespace nQXDMM220
