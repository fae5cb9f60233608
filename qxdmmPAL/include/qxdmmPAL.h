#ifndef QXDMMPAL_H
#define QXDMMPAL_H
/* The exported functions of the plug-in libqxdmmPAL. C11 and C++. */

#include <stdint.h>

#include "qxivi/types.h"

#if defined(__GNUC__)
#define QXDMMPAL_EXPORT __attribute__((visibility("default")))
#else
#define QXDMMPAL_EXPORT
#endif

#ifdef __cplusplus
#define QXDMMPAL_NOEXCEPT noexcept
extern "C" {
#else
#define QXDMMPAL_NOEXCEPT
#endif

/* Closes a session (the session handle as an unsigned long) and returns its
   status. The session table calls it to close a session that another opening
   of the same device may replace: in the owning process's auto-close watcher
   thread when another process asks, or directly in the opening thread. */
typedef long (*CloseFunctionPtr)(unsigned long session);

/* Replaces the process-wide close function that later opens register with
   their sessions; it starts as qxdmmPAL_close. Returns VI_SUCCESS; the
   pointer is not checked: while it is null, opening a session with the
   auto-close behaviour "AnyProcess" fails. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetCloseFunctionPointer(CloseFunctionPtr closeFunction) QXDMMPAL_NOEXCEPT;

/* ---- Session open ------------------------------------------------------
   The option string is the IVI engine's ("Simulate=1", ...) with the
   driver's "DriverSetup=<tag>:<value>;..." item; its tags are Model,
   BoardType, Bus, DebugSession, AutoCloseBehavior, Priority, Token0 to
   Token3 and Language. A failure leaves *vi 0 and its error information for
   no session (qxdmmPAL_GetError with session 0). Warnings are returned as 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_init(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                       ViSession* vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_InitWithOptions(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                                  ViConstString optionString, ViSession* vi) QXDMMPAL_NOEXCEPT;
/* The graphical host's forms: the message language from the host, and on
   failure the description of the error in `description`. */
QXDMMPAL_EXPORT ViStatus JW_qxdmmPAL_init(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession* vi,
                                          ViInt32 descriptionSize, ViChar* description) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus JW_qxdmmPAL_InitWithOptions(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                                     ViConstString optionString, ViSession* vi,
                                                     ViInt32 descriptionSize, ViChar* description) QXDMMPAL_NOEXCEPT;
/* Whether the device of the resource name is open in any process, and open
   with the behaviour "Never", the whole device and usage class 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_IsSessionInitialized(ViConstString resourceName, ViBoolean* isOpen,
                                                       ViBoolean* isOpenExclusively) QXDMMPAL_NOEXCEPT;
/* The driver-side set-up of a new IVI session: loads the family driver and
   runs its initialization. For a simulated session `resourceName` (a
   writable buffer of 256 bytes) receives the name of its simulated device. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_IviInit(ViChar* resourceName, ViBoolean idQuery, ViBoolean reset,
                                          ViSession vi) QXDMMPAL_NOEXCEPT;

/* ---- Measurement and control --------------------------------------------
   Maximum times are in milliseconds, 0 to 86400000, or -1 for no limit. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_Abort(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_Disable(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_Initiate(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureMeasurement(ViSession vi, ViInt32 function, ViReal64 range,
                                                       ViReal64 resolution) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureMeasurementAbsolute(ViSession vi, ViInt32 function, ViReal64 range,
                                                               ViReal64 resolutionAbsolute) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureMeasurementDigits(ViSession vi, ViInt32 function, ViReal64 range,
                                                             ViReal64 resolutionDigits) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_Fetch(ViSession vi, ViInt32 maximumTime, ViReal64* reading) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_FetchMultiPoint(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize,
                                                  ViReal64* readingArray, ViInt32* actualPoints) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_Read(ViSession vi, ViInt32 maximumTime, ViReal64* reading) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ReadMultiPoint(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize,
                                                 ViReal64* readingArray, ViInt32* actualPoints) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_FetchWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize,
                                                ViReal64* waveformArray, ViInt32* actualPoints) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ReadWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize,
                                               ViReal64* waveformArray, ViInt32* actualPoints) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_reset(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ResetWithDefaults(ViSession vi) QXDMMPAL_NOEXCEPT;
/* `message`: a buffer of 256 characters. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_self_test(ViSession vi, ViInt16* selfTestResult,
                                            ViChar* selfTestMessage) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SelfTestPrep(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                               ViConstString password) QXDMMPAL_NOEXCEPT;
/* The attribute configuration as a document; these report their own errors.
   With size 0 the buffer form returns the size the document needs. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                     ViChar* configuration) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ExportAttributeConfigurationFile(ViSession vi,
                                                                   ViConstString filePath) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                     ViConstString configuration) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ImportAttributeConfigurationFile(ViSession vi,
                                                                   ViConstString filePath) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SaveAttributes(ViSession vi) QXDMMPAL_NOEXCEPT;

/* ---- Session close ------------------------------------------------------
   Every step runs; the first error is returned. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_close(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus JW_qxdmmPAL_close(ViSession vi, ViInt32 descriptionSize,
                                           ViChar* description) QXDMMPAL_NOEXCEPT;
/* The family driver's half of the close. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_IviClose(ViSession vi) QXDMMPAL_NOEXCEPT;
/* External-calibration sessions are not supported: 0xBFFA0011. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_InitExtCal(ViConstString resourceName, ViConstString password,
                                             ViSession* vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CloseExtCal(ViSession vi, ViInt32 action) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus JW_qxdmmPAL_InitExtCal(ViConstString resourceName, ViConstString password, ViSession* vi,
                                                ViInt32 descriptionSize, ViChar* description) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus JW_qxdmmPAL_CloseExtCal(ViSession vi, ViInt32 action, ViInt32 descriptionSize,
                                                 ViChar* description) QXDMMPAL_NOEXCEPT;

/* ---- Errors and messages ------------------------------------------------ */
/* Code 0 and the buffer untouched: the instruments keep no error queue. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_error_query(ViSession vi, ViInt32* errorCode,
                                              ViChar* errorMessage) QXDMMPAL_NOEXCEPT;
/* `message`: a buffer of 256 characters; vi may be 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_error_message(ViSession vi, ViStatus statusCode,
                                                ViChar* message) QXDMMPAL_NOEXCEPT;
/* With bufferSize 0: the size the text needs. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetErrorMessage(ViSession vi, ViStatus statusCode, ViInt32 bufferSize,
                                                  ViChar* message) QXDMMPAL_NOEXCEPT;
/* The session's (vi 0: the thread's) error and its description, at most
   1023 characters: size 0 gives the size needed and keeps the error; a
   positive size takes it and copies what fits (0 when all of it did, else
   the size needed); a negative size takes it and copies the whole text. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetError(ViSession vi, ViStatus* errorCode, ViInt32 bufferSize,
                                           ViChar* description) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ClearError(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ClearErrorInfo(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetErrorInfo(ViSession vi, ViStatus* primaryError, ViStatus* secondaryError,
                                               ViChar* errorElaboration) QXDMMPAL_NOEXCEPT;

/* ---- Guard card --------------------------------------------------------
   Sends a control value to the guard module of the resource name, without a
   session; the result is the V31x library's, unmapped and unrecorded. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_G50AControl(ViConstString resourceName, ViInt32 value) QXDMMPAL_NOEXCEPT;

/* ---- Calibration and control -------------------------------------------
   Each forwards to the session's family driver; a function the driver does
   not support gives 0xBFFA0011. Passwords go to the driver as they are: the
   plug-in neither copies, keeps nor logs them. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SelfCal(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetCalDateAndTime(ViSession vi, ViInt32 calibrationType, ViInt32* month,
                                                    ViInt32* day, ViInt32* year, ViInt32* hour,
                                                    ViInt32* minute) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetCalCount(ViSession vi, ViInt32 calibrationType, ViInt32* count) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetDevTemp(ViSession vi, ViConstString options,
                                             ViReal64* temperature) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetLastCalTemp(ViSession vi, ViInt32 calibrationType,
                                                 ViReal64* temperature) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CalAdjustGain(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                                                ViReal64 expectedValue) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CalAdjustOffset(ViSession vi, ViInt32 mode, ViReal64 range,
                                                  ViReal64 inputResistance) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CalAdjustMisc(ViSession vi, ViInt32 type) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CalAdjustACFilter(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 frequency,
                                                    ViReal64 expectedValue) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CalAdjustLC(ViSession vi, ViInt32 type) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_RestoreLastExtCalConstants(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetCalPassword(ViSession vi, ViConstString oldPassword,
                                                 ViConstString newPassword) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetExtCalRecommendedInterval(ViSession vi, ViInt32* months) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetCalUserDefinedInfo(ViSession vi, ViConstString info) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetCalUserDefinedInfoMaxSize(ViSession vi, ViInt32* size) QXDMMPAL_NOEXCEPT;
/* With bufferSize 0 the buffer may be null: the driver reports the size. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetCalUserDefinedInfo(ViSession vi, ViInt32 bufferSize,
                                                        ViChar info[]) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetSelfCalSupported(ViSession vi, ViBoolean* supported) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_Control(ViSession vi, ViInt32 action) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CalAdjustLinearization(ViSession vi, ViInt32 mode, ViReal64 range,
                                                         ViReal64 inputResistance,
                                                         ViReal64 expectedValue) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_VerifyCalibration(ViSession vi, ViInt32 kind, ViChar* buffer,
                                                    ViInt32 size) QXDMMPAL_NOEXCEPT;

/* ---- Formatting ---------------------------------------------------------
   Without a session. The three texts are buffers of QXDMMPAL_FORMAT_TEXT_SIZE
   (32) bytes each; valid inputs need at most 18 characters. A range that is
   not finite or not above 0, digits outside -1 <= d < 16 or not finite, or a
   text that would not fit give 0xBFFA0010 at the parameter's position
   (range 2, digits 3, reading 4) and three empty texts. A NaN reading gives
   "OVLD", negative infinity "UNDRNG". Errors are recorded for session 0. */
#define QXDMMPAL_FORMAT_TEXT_SIZE 32
QXDMMPAL_EXPORT ViStatus qxdmmPAL_FormatMeas(ViInt32 function, ViReal64 range, ViReal64 resolution,
                                             ViReal64 reading, ViChar mode[], ViChar rangeText[],
                                             ViChar readingText[]) QXDMMPAL_NOEXCEPT;
/* `unused` is not read. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_FormatMeasDigitsResolution(ViInt32 unused, ViInt32 function, ViReal64 range,
                                                             ViReal64 digits, ViReal64 reading, ViChar mode[],
                                                             ViChar rangeText[],
                                                             ViChar readingText[]) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_FormatMeasAbsoluteResolution(ViInt32 deviceId, ViInt32 function, ViReal64 range,
                                                               ViReal64 absoluteResolution, ViReal64 reading,
                                                               ViChar mode[], ViChar rangeText[],
                                                               ViChar readingText[]) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_FormatMeasAbsolute(ViInt32 function, ViReal64 range, ViReal64 absoluteResolution,
                                                     ViReal64 reading, ViChar mode[], ViChar rangeText[],
                                                     ViChar readingText[]) QXDMMPAL_NOEXCEPT;
/* An unknown device id, or a range or resolution that is not finite or not
   above 0 for the built-in ids 0, 282, 365 and 366, gives 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConvertAbsoluteToDigits(ViInt32 deviceId, ViInt32 function, ViReal64 range,
                                                          ViReal64 absoluteResolution,
                                                          ViReal64* digits) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConvertDigitsToAbsolute(ViInt32 deviceId, ViInt32 function, ViReal64 range,
                                                          ViReal64 digits,
                                                          ViReal64* absoluteResolution) QXDMMPAL_NOEXCEPT;

/* ---- Status and cache ---------------------------------------------------
   The cached exports read the last reading a fetch returned, without the
   device. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ReadStatus(ViSession vi, ViInt32* acquisitionBacklog,
                                             ViInt16* acquisitionStatus) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SendSoftwareTrigger(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetMeasurementPeriod(ViSession vi, ViReal64* period) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CalculateAccuracy(ViSession vi, ViReal64 reading, ViReal64* multiplier,
                                                    ViReal64* offset) QXDMMPAL_NOEXCEPT;
/* Returns the driver's warnings too. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureWaveformAcquisition(ViSession vi, ViInt32 function, ViReal64 range,
                                                               ViReal64 rate, ViInt32 points) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_IsOverRange(ViSession vi, ViReal64 reading, ViBoolean* overRange) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_IsUnderRange(ViSession vi, ViReal64 reading,
                                               ViBoolean* underRange) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CachedFetch(ViSession vi, ViReal64* reading) QXDMMPAL_NOEXCEPT;
/* A null pointer is skipped. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CachedReadStatus(ViSession vi, ViInt32* acquisitionBacklog,
                                                   ViInt16* acquisitionStatus) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetLastRetrievedMeasurement(ViSession vi, ViInt32* acquisitionBacklog,
                                                              uint64_t* changeCounter, ViReal64* reading,
                                                              ViInt32* function) QXDMMPAL_NOEXCEPT;

/* ---- Open sessions ------------------------------------------------------
   The sessions any process holds on the device of the resource name, as a
   JSON document. Buffer size 0 stores the text's length L in *requiredSize;
   L + 1 or more receives the text; anything else gives 0xBFFA0056 with the
   buffer untouched and *requiredSize stored. Errors are recorded for
   session 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetOpenSessionsInformation(ViConstString resourceName, ViChar* jsonString,
                                                             uint64_t bufferSize,
                                                             uint64_t* requiredSize) QXDMMPAL_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QXDMMPAL_H */
