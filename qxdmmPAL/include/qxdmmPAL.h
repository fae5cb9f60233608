#ifndef QXDMMPAL_H
#define QXDMMPAL_H
/* The exported functions of the plug-in libqxdmmPAL. C11 and C++. */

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

#ifdef __cplusplus
}
#endif

#endif /* QXDMMPAL_H */
