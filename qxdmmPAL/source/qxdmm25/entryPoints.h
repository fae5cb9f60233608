#pragma once
// Entry points of the V22A driver that the driver table and the driver
// itself call, with C linkage and exported like the V31x driver's
// (ResetConfigurationAttributes is the table's only). Every one takes the
// IVI session and returns the status code.

#include "gel/tQXGEL.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

#ifndef QXDMM25_ENTRY
#define QXDMM25_ENTRY __attribute__((visibility("default")))
#endif

// The calibration entry points: qxdmm25/extcal.h.
extern "C" {
// Creates the session's V22A engine and every attribute of the driver, then
// resets (reset flag) or initializes the device's driver (control 19).
// Whatever fails after the engine was created takes the engine down again.
QXDMM25_ENTRY ViStatus qxdmm25_IviInit(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);
// Drops the pipeline, idles the session and destroys the engine;
// 0xBFFA4207 when an external calibration was still open (the close
// completes all the same). A session without engine closes too.
QXDMM25_ENTRY ViStatus qxdmm25_IviClose(ViSession vi);
QXDMM25_ENTRY ViStatus qxdmm25_reset(ViSession vi);
QXDMM25_ENTRY ViStatus qxdmm25_ReInit(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);
QXDMM25_ENTRY ViStatus qxdmm25_self_test(ViSession vi, ViInt16* result, ViChar* message);

// The measuring road.
// State-machine actions stop, then unreserve.
QXDMM25_ENTRY ViStatus qxdmm25_Abort(ViSession vi);
// Commit and start; a session ranging in software on a real device is only
// committed and marked running (its fetch starts the device).
QXDMM25_ENTRY ViStatus qxdmm25_Initiate(ViSession vi);
QXDMM25_ENTRY ViStatus qxdmm25_FetchMultiPoint(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize,
                                               ViReal64* readings, ViInt32* actualPoints);
// Kinds 0 commit, 1 unreserve, 2 start (flag 0) or Initiate (flag 1), 3
// abort, 4 reserve; any other kind answers -50150.
QXDMM25_ENTRY ViStatus qxdmm25_InternalControl(ViSession vi, ViInt32 kind, ViInt32 option);
QXDMM25_ENTRY ViStatus qxdmm25_SendSoftwareTrigger(ViSession vi);
QXDMM25_ENTRY ViStatus qxdmm25_ReadStatus(ViSession vi, ViInt32* backlog, ViInt16* acquisitionStatus);

// Small entry points.
QXDMM25_ENTRY ViStatus qxdmm25_ConfigureMeasurement(ViSession vi, ViInt32 function, ViReal64 range,
                                                    ViReal64 resolution);
QXDMM25_ENTRY ViStatus qxdmm25_CalculateAccuracy(ViSession vi, ViReal64 reading, ViReal64* multiplier,
                                                 ViReal64* offset);
QXDMM25_ENTRY ViStatus qxdmm25_GetErrorMessage(ViSession vi, ViStatus code, ViInt32 bufferSize, ViChar* message);
// The second period of the engine's measurement periods.
QXDMM25_ENTRY ViStatus qxdmm25_GetMeasurementPeriod(ViSession vi, ViReal64* period);
QXDMM25_ENTRY ViStatus qxdmm25_FetchWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                                             ViInt32* actualPoints);
QXDMM25_ENTRY ViStatus qxdmm25_SelfCal(ViSession vi);
QXDMM25_ENTRY ViStatus qxdmm25_GetCalDateAndTime(ViSession vi, ViInt32 calibrationType, ViInt32* month, ViInt32* day,
                                                 ViInt32* year, ViInt32* hour, ViInt32* minute);
QXDMM25_ENTRY ViStatus qxdmm25_GetCalCount(ViSession vi, ViInt32 calibrationType, ViInt32* count);
QXDMM25_ENTRY ViStatus qxdmm25_GetDevTemp(ViSession vi, ViConstString options, ViReal64* temperature);
QXDMM25_ENTRY ViStatus qxdmm25_GetLastCalTemp(ViSession vi, ViInt32 calibrationType, ViReal64* temperature);
QXDMM25_ENTRY ViStatus qxdmm25_CalAdjustLC(ViSession vi, ViInt32 type);
QXDMM25_ENTRY ViStatus qxdmm25_GetSelfCalSupported(ViSession vi, ViBoolean* supported);
QXDMM25_ENTRY ViStatus qxdmm25_DoCompMeasurement(ViSession vi, const ViInt32* functions, ViInt32 calculationModel,
                                                 ViReal64* first, ViReal64* second);
QXDMM25_ENTRY ViStatus qxdmm25_ReadWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                                            ViInt32* actualPoints);
QXDMM25_ENTRY ViStatus qxdmm25_ConfigureWaveformAcquisition(ViSession vi, ViInt32 function, ViReal64 range,
                                                            ViReal64 rate, ViInt32 points);
}

namespace nQXDMM220 {

// Defaults back in the 68 configuration attributes, then the stored range
// tables (the driver table's slot 37, not exported).
ViStatus qxdmm25_ResetConfigurationAttributes(ViSession vi);

// One action of the session state machine (runSessionAction), recorded
// under the V22A driver's session-control unit.
void sessionStateAction(ViSession vi, tQXGEL* engine, tQXGEL::_tControlCode action, nQXMDBG100::tStatus2& status);

}  // namespace nQXDMM220
