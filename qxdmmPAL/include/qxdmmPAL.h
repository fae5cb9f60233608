#ifndef QXDMMPAL_H
#define QXDMMPAL_H
/* The exported functions of the plug-in libqxdmmPAL, with the attribute
   ids, the named values and the status codes a caller uses. C99 or later,
   or C++11 or later. */

#include <stdint.h>

#include "qxdmmPALAttributes.h"
#include "qxdmmPALCodes.h"
#include "qxdmmPALValues.h"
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

/* A refused argument is refused before the export acts or looks at the
   session's state (its operation mode among it), and changes nothing: its error information has Ivi_ParamPositionError(position) as
   secondary error, at the position of the declaration below, and words that
   name the parameter ("Null address for Reading", or the words followed by
   its name: "Resolution in Digits (resolutionDigits)"). A null pointer gives
   0xBFFA000F, except where a comment lets it be null; a null channel name is
   the empty one.

   A handle that names no session (0, a closed session's, one never given
   out) fails with 0xBFFA1190 (IVI_ERROR_INVALID_SESSION_HANDLE), recorded
   for the calling thread: qxdmmPAL_GetError with session 0, or with that
   handle, says the session is not valid and names the export and the
   handle ("qxdmmPAL_Read, session 0x7fff1234"). The exports that need no
   session (the code texts, qxdmmPAL_GetViReal64Type) answer as for session
   0; qxdmmPAL_CloseExtCal answers 0xBFFA0011 whatever the handle. */

/* ---- Session open ------------------------------------------------------
   The option string is the IVI engine's ("Simulate=1", ...) with the
   driver's "DriverSetup=<tag>:<value>;..." item; its tags are Model,
   BoardType, Bus, DebugSession, AutoCloseBehavior, Priority, Token0 to
   Token3 and Language. A failure leaves *vi 0 and its error information for
   no session (qxdmmPAL_GetError with session 0). Warnings are returned as 0.
   Every export that takes a resource name checks it alike, before anything
   else, with the same words: longer than 255 bytes, or holding bytes the
   locale cannot read, it gives 0xBFFA0010 at its position. The words say
   what is wrong: under a UTF-8 locale that it is not well-formed UTF-8;
   under another that its bytes are not the locale's, advising a UTF-8
   locale only for a name that is UTF-8. The option string is checked so
   too, at its position, its length without its Language item: what the
   session is created with. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_init(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                       ViSession* vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_InitWithOptions(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                                  ViConstString optionString, ViSession* vi) QXDMMPAL_NOEXCEPT;
/* The graphical host's forms: the message language from the host, and on
   failure the description of the error in `description` (the same for the
   close and external-calibration wrappers below). A description that holds
   the whole text takes the error; a shorter one gets what fits, and the
   thread keeps the whole error, as it does for size 0 (qxdmmPAL_GetError
   with session 0). A negative size (0xBFFA0010) and a null description with
   a positive size (0xBFFA000F) are refused before the wrapper acts. */
QXDMMPAL_EXPORT ViStatus JW_qxdmmPAL_init(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession* vi,
                                          ViInt32 descriptionSize, ViChar* description) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus JW_qxdmmPAL_InitWithOptions(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                                     ViConstString optionString, ViSession* vi,
                                                     ViInt32 descriptionSize, ViChar* description) QXDMMPAL_NOEXCEPT;
/* Whether the device of the resource name is open in any process, and open
   with the behaviour "Never", the whole device and usage class 0. A null
   pointer gives 0xBFFA000F at its position; the name is checked as an open
   checks it; an unknown name gives 0xBFFA4000. Errors are recorded for
   session 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_IsSessionInitialized(ViConstString resourceName, ViBoolean* isOpen,
                                                       ViBoolean* isOpenExclusively) QXDMMPAL_NOEXCEPT;
/* The driver-side set-up of a new IVI session: loads the family driver and
   runs its initialization. For a simulated session `resourceName` (a
   writable buffer of 256 bytes) receives the name of its simulated device;
   it is checked as an open checks it. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_IviInit(ViChar* resourceName, ViBoolean idQuery, ViBoolean reset,
                                          ViSession vi) QXDMMPAL_NOEXCEPT;

/* ---- Measurement and control --------------------------------------------
   Maximum times are in milliseconds, 0 to 86400000, or -1
   (QXDMM_VAL_MAX_TIME_AUTO) for an automatic budget, which is never
   unlimited: for readings (4 x (the longer of the first-sample and the point
   period, plus a margin of 10 or 15 ms) x the array size + 1) s, for a
   waveform the array's points at the waveform rate plus the settle time,
   latency, trigger delay and 1 s; at most 86400000 either way. Any other
   value gives 0xBFFA0010. A read's budget in milliseconds also covers its
   initiate; a budget that runs out gives 0xBFFA2003.

   Arrays: arraySize is the number of elements the call may write, and
   *actualPoints receives how many it wrote, at the start of the array; a
   size of 0 returns 0 at once with *actualPoints 0, a size below 0 gives
   0xBFFA0010. The multi-point fetch
   and read wait until arraySize points came or the budget ran out: an
   array larger than the points the acquisition has left (trigger count x
   sample count, less those fetched) waits the whole budget and returns
   0xBFFA2003 with the points that came (5 of a 5-point acquisition in an
   array of 8) and *actualPoints = 5; the elements after them hold no
   readings.

   Sizes: an acquisition's points, values and buffer bytes must each fit 32
   bits. A sample count, trigger count, averaging count or buffer size that
   the present configuration cannot acquire with is refused by the initiate
   or read with 0xBFFA0010, whose error information names the attribute, its
   value and the largest value the rest of the configuration lets it take.
   So does any setting a read refuses for the rest of the configuration,
   with the setting it conflicts with where that is the reason: a count of
   averages whose reading lasts longer than the longest budget, averaging
   without auto zero on (QXDMM_ERROR_AVERAGING_NEEDS_AUTO_ZERO), a function
   the operation mode's table lacks, a temperature range beyond the
   transducer's ranges, trigger settings that contradict each other.
   A setting the model lacks (a measurement function, a trigger terminal the
   board lacks, given by its value or by any name of it, the waveform mode of
   a V22A) gives 0xBFFA0011 where it is set; a temperature range below 0,
   automatic ranging among them, gives 0xBFFA0010 there. */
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
   With size 0 the buffer form returns the size the document needs (the
   buffer may then be null). A size below 0 gives 0xBFFA0010, a null document
   or path 0xBFFA000F. */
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
/* External-calibration sessions are not supported: 0xBFFA0011, after the
   arguments are checked as an open checks them. */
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
   1023 characters; for a handle that names no session the thread's, which
   holds the failure of the call made with it, else this call's own. Size 0
   gives the size needed and keeps the error; a positive size takes it and
   copies what fits (0 when all of it did, else the size needed); a negative
   size takes it and copies the whole text. `errorCode` may be null; a null
   description with a non-zero size gives 0xBFFA000F, recorded behind an
   error already there. A code no catalogue has a text for is said to have
   none, with its number. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetError(ViSession vi, ViStatus* errorCode, ViInt32 bufferSize,
                                           ViChar* description) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ClearError(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ClearErrorInfo(ViSession vi) QXDMMPAL_NOEXCEPT;
/* `errorElaboration` may be null. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetErrorInfo(ViSession vi, ViStatus* primaryError, ViStatus* secondaryError,
                                               ViChar* errorElaboration) QXDMMPAL_NOEXCEPT;

/* ---- Guard card --------------------------------------------------------
   Sends a control value to the guard module of the resource name, without a
   session. The name is checked as an open checks it, a refusal recorded for
   no session; the V31x library's result is returned unmapped and
   unrecorded. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_G50AControl(ViConstString resourceName, ViInt32 value) QXDMMPAL_NOEXCEPT;

/* ---- Attribute access ----------------------------------------------------
   The engine's typed set, check and get as direct user calls (user-writable
   and range rules apply) and the engine's session services; these take no
   lock of their own and return the engine's status as it is; set and check
   refuse the same values. Every refusal of the typed set, check and get (and
   of qxdmmPAL_SetAutoZero and qxdmmPAL_SetPowerlineFrequency) leaves error
   information that names the attribute ("QXDMM_ATTR_RANGE"; an id the
   session does not know as "attribute ID 1159999") and, where the channel is
   the reason (0xBFFA0020), the channel as given ("QXDMM_ATTR_RANGE, channel
   \"NoSuchChannel\"", bytes outside printable ASCII as \xNN, cut after 64
   bytes); a record the driver made for the refusal stays first. A null
   string value to set or check gives 0xBFFA000F (position 4).

   The lock functions' flag may be null; one that is neither VI_TRUE nor
   VI_FALSE gives 0xBFFA0010 (position 2) and nothing is locked or unlocked.
   An unlock of a lock this thread does not hold gives 0xBFFA0016 with a text
   that says so. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_LockSession(ViSession vi, ViBoolean* callerHasLock) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_UnlockSession(ViSession vi, ViBoolean* callerHasLock) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetAttributeViInt32(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                      ViInt32 value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetAttributeViReal64(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                       ViReal64 value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetAttributeViString(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                       ViConstString value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetAttributeViBoolean(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                        ViBoolean value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetAttributeViSession(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                        ViSession value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CheckAttributeViInt32(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                        ViInt32 value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CheckAttributeViReal64(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                         ViReal64 value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CheckAttributeViString(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                         ViConstString value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CheckAttributeViBoolean(ViSession vi, ViConstString channelName,
                                                          ViAttr attributeId, ViBoolean value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CheckAttributeViSession(ViSession vi, ViConstString channelName,
                                                          ViAttr attributeId, ViSession value) QXDMMPAL_NOEXCEPT;
/* A null value pointer gives 0xBFFA000F (position 4; for strings position 5,
   and only with a non-zero buffer size: size 0 returns the size needed). */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetAttributeViInt32(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                      ViInt32* value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetAttributeViReal64(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                       ViReal64* value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetAttributeViString(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                       ViInt32 bufferSize, ViChar* value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetAttributeViBoolean(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                        ViBoolean* value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetAttributeViSession(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                        ViSession* value) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_InvalidateAllAttributes(ViSession vi) QXDMMPAL_NOEXCEPT;
/* The engine's VI_TRUE or VI_FALSE; 0xBFFA1190 for a handle that names no
   session (this one takes the session's lock to tell). An id the session
   does not know or a channel not valid for the attribute is refused as the
   typed get refuses it (0xBFFA000C, 0xBFFA0020), named alike. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_AttributeWasSetByUser(ViSession vi, ViConstString channelName,
                                                        ViAttr attributeId) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ClearInterchangeWarnings(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ResetInterchangeCheck(ViSession vi) QXDMMPAL_NOEXCEPT;
/* The oldest record, taken from the queue; a non-zero result (the size
   needed for a short buffer included) is also recorded. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetNextInterchangeWarning(ViSession vi, ViInt32 bufferSize,
                                                            ViChar* warning) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetNextCoercionRecord(ViSession vi, ViInt32 bufferSize,
                                                        ViChar* record) QXDMMPAL_NOEXCEPT;
/* The class of a value: 0 normal, 1 NaN, 2 +infinity, 3 -infinity. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetViReal64Type(ViSession vi, ViReal64 value, ViInt32* type) QXDMMPAL_NOEXCEPT;
/* VI_FALSE and status 0 for an attribute the session does not have. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_IsAttributeValid(ViSession vi, ViConstString channelName, ViAttr attributeId,
                                                   ViBoolean* valid) QXDMMPAL_NOEXCEPT;
/* The 1-based channel's name: size 0 gives the size needed; a short buffer
   gets what fits and the size needed; otherwise (or a negative size) the
   whole name and 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetChannelName(ViSession vi, ViInt32 index, ViInt32 bufferSize,
                                                 ViChar* name) QXDMMPAL_NOEXCEPT;
/* Two buffers of 256 characters. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_revision_query(ViSession vi, ViChar* driverRevision,
                                                 ViChar* instrumentRevision) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetApertureTimeInfo(ViSession vi, ViReal64* apertureTime,
                                                      ViInt32* apertureTimeUnits) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetDigitsOfPrecision(ViSession vi, ViReal64* digits) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetAutoRangeValue(ViSession vi, ViReal64* autoRangeValue) QXDMMPAL_NOEXCEPT;
/* Restores the attributes qxdmmPAL_SaveAttributes saved; the import/export
   library's error is returned unmapped, a warning as 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_RevertAttributes(ViSession vi) QXDMMPAL_NOEXCEPT;

/* ---- Configuration -------------------------------------------------------
   Attribute writes checked by the family driver. A refused value is
   returned as it is, with the parameter's position and name in the error
   information; the named exports return any failed write's status so. An
   export that is refused changes nothing: every value and user mark its
   writes changed before the refusal, by whichever write, callback or
   shortage, is put back before it returns (a measure keeps its function
   once its read has begun). A null
   text (a source, a terminal) gives 0xBFFA000F. Trigger types written: -1
   disabled, 3 software, 1005 digital edge, 10 interval. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_DisableSampleTrigger(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureSoftwareSampleTrigger(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(ViSession vi,
                                                                    ViConstString source) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureIntervalSampleTrigger(ViSession vi, ViReal64 interval) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_DisableStartTrigger(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureSoftwareStartTrigger(ViSession vi, ViReal64 delay) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureDigitalEdgeStartTrigger(ViSession vi, ViConstString source,
                                                                   ViReal64 delay) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureTrigger(ViSession vi, ViInt32 triggerSource,
                                                   ViReal64 triggerDelay) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureTriggerSlope(ViSession vi, ViInt32 slope) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureSampleTriggerSlope(ViSession vi, ViInt32 slope) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureMeasCompleteSlope(ViSession vi, ViInt32 slope) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureMeasCompleteDest(ViSession vi, ViInt32 destination) QXDMMPAL_NOEXCEPT;
/* Signal 1 routes the measurement-complete signal to `terminal`, -1 removes
   it; any other signal changes nothing. A terminal the board lacks gives
   0xBFFA0011 and one that is no destination (Aux_Trig1) 0xBFFA0010; a name
   the driver does not know is kept as the device's own line, which no
   document carries. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ExportSignal(ViSession vi, ViInt32 signal, ViConstString terminal) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureMultiPointAcquisition(ViSession vi, ViInt32 triggerCount,
                                                                 ViInt32 sampleCount) QXDMMPAL_NOEXCEPT;
/* Sample trigger and interval are left alone for one sample per trigger
   (with a non-zero trigger count); the interval is written for the interval
   trigger (10) or a non-zero sample delay mode. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureMultiPoint(ViSession vi, ViInt32 triggerCount, ViInt32 sampleCount,
                                                      ViInt32 sampleTrigger, ViReal64 sampleInterval) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureAutoZeroMode(ViSession vi, ViInt32 mode) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigurePowerLineFrequency(ViSession vi, ViReal64 frequency) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureSampleDelayMode(ViSession vi, ViInt32 mode) QXDMMPAL_NOEXCEPT;
/* These four answer 0xBFFA0011 when the model has no such setting. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureADCCalibration(ViSession vi, ViInt32 mode) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureOffsetCompOhms(ViSession vi, ViInt32 mode) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureCurrentSource(ViSession vi, ViReal64 current) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureWaveformCoupling(ViSession vi, ViInt32 coupling) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureFrequencyVoltageRange(ViSession vi, ViReal64 range) QXDMMPAL_NOEXCEPT;
/* A minimum above the maximum gives 0xBFFA0010 and writes nothing. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureACBandwidth(ViSession vi, ViReal64 minimumFrequency,
                                                       ViReal64 maximumFrequency) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureTransducerType(ViSession vi, ViInt32 type) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureThermocouple(ViSession vi, ViInt32 type,
                                                        ViInt32 referenceJunctionType) QXDMMPAL_NOEXCEPT;
/* Temperature: a reference junction from -270 to 1820 degrees Celsius, an R0
   above 0 ohms and finite coefficients; other values give 0xBFFA0010 at their
   position. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureFixedRefJunction(ViSession vi, ViReal64 temperature) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureRTDType(ViSession vi, ViInt32 type, ViReal64 resistance) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureRTDCustom(ViSession vi, ViReal64 a, ViReal64 b,
                                                     ViReal64 c) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureThermistorType(ViSession vi, ViInt32 type) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureThermistorCustom(ViSession vi, ViReal64 a, ViReal64 b,
                                                            ViReal64 c) QXDMMPAL_NOEXCEPT;
/* Cable compensation; values that are NaN or infinite give 0xBFFA401C and
   write nothing. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureCableCompType(ViSession vi, ViInt32 type) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureShortCableCompValues(ViSession vi, ViReal64 resistance,
                                                                ViReal64 reactance) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureOpenCableCompValues(ViSession vi, ViReal64 conductance,
                                                               ViReal64 susceptance) QXDMMPAL_NOEXCEPT;
/* Measures the compensation values of the model's cable-compensation
   configurations; a session without its capability record gives 0xBFFA003C. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_PerformShortCableComp(ViSession vi, ViReal64* resistance,
                                                        ViReal64* reactance) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_PerformOpenCableComp(ViSession vi, ViReal64* conductance,
                                                       ViReal64* susceptance) QXDMMPAL_NOEXCEPT;
/* Older entry points. These three take no lock and return the engine's
   status; the start-trigger attributes exist in neither family driver. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetAutoZero(ViSession vi, ViInt32 mode) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SetPowerlineFrequency(ViSession vi, ViReal64 frequency) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureStartTrigger(ViSession vi, ViInt32 first, ViInt32 second) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureMeasurementComplete(ViSession vi, ViInt32 destination,
                                                               ViInt32 slope) QXDMMPAL_NOEXCEPT;
/* The AC frequency band is set only for AC volts (2) and AC current (4). */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_Configure(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 resolution,
                                            ViReal64 acMinimumFrequency, ViReal64 acMaximumFrequency) QXDMMPAL_NOEXCEPT;
/* Sets the function and reads. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_Measure(ViSession vi, ViInt32 function, ViInt32 maximumTime,
                                          ViReal64* reading) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_MeasureMultiPoint(ViSession vi, ViInt32 function, ViInt32 maximumTime,
                                                    ViInt32 arraySize, ViReal64* readingArray,
                                                    ViInt32* actualPoints) QXDMMPAL_NOEXCEPT;
/* qxdmmPAL_SendSoftwareTrigger with any result but an error as 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SendSWTrigger(ViSession vi) QXDMMPAL_NOEXCEPT;
/* ---- Calibration and control -------------------------------------------
   Each forwards to the session's family driver; a function the driver does
   not support gives 0xBFFA0011. Passwords go to the driver as they are: the
   plug-in neither copies, keeps nor logs them. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SelfCal(ViSession vi) QXDMMPAL_NOEXCEPT;
/* The record queries take QXDMM_VAL_CALIBRATION_SELF or
   QXDMM_VAL_CALIBRATION_EXTERNAL; another type gives 0xBFFA0010 (position 2). */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetCalDateAndTime(ViSession vi, ViInt32 calibrationType, ViInt32* month,
                                                    ViInt32* day, ViInt32* year, ViInt32* hour,
                                                    ViInt32* minute) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetCalCount(ViSession vi, ViInt32 calibrationType, ViInt32* count) QXDMMPAL_NOEXCEPT;
/* `options` is not read; it may be null. */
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
/* With bufferSize 0 the buffer may be null: the driver reports the size. A
   size below 0 gives 0xBFFA0010. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetCalUserDefinedInfo(ViSession vi, ViInt32 bufferSize,
                                                        ViChar info[]) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetSelfCalSupported(ViSession vi, ViBoolean* supported) QXDMMPAL_NOEXCEPT;
/* Takes the actions 0 (commit), 1 (unreserve), 2 (start), 3 (abort) and
   4 (reserve); another gives 0xBFFA4006 (position 2) and changes nothing. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_Control(ViSession vi, ViInt32 action) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CalAdjustLinearization(ViSession vi, ViInt32 mode, ViReal64 range,
                                                         ViReal64 inputResistance,
                                                         ViReal64 expectedValue) QXDMMPAL_NOEXCEPT;
/* The kind is 1, the calibration constants; another gives 0xBFFA4006
   (position 2) and leaves the buffer. A null buffer with a non-zero size
   gives 0xBFFA000F, a size below 0 0xBFFA0010. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_VerifyCalibration(ViSession vi, ViInt32 kind, ViChar* buffer,
                                                    ViInt32 size) QXDMMPAL_NOEXCEPT;

/* ---- Formatting ---------------------------------------------------------
   Without a session. The three texts are buffers of QXDMMPAL_FORMAT_TEXT_SIZE
   (32) bytes each; valid inputs need at most 18 characters. A range that is
   not finite or not above 0, digits outside -1 <= d < 16 or not finite, or a
   text that would not fit give 0xBFFA0010 at the parameter's position
   (range, digits, reading; the absolute formats' absolute resolution for
   the digits it gives) and three empty texts. A NaN or positive
   infinity reading gives "OVLD", negative infinity "UNDRNG". The absolute
   formats refuse an absolute resolution that is not finite or not above 0
   (0xBFFA0010 at its position). Errors are recorded for session 0. */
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
/* An unknown device id gives 0. A range that is not finite (for the
   built-in ids 0, 282, 365 and 366 also one not above 0), an absolute
   resolution that is not finite or not above 0, digits that are not finite,
   or digits a record converts to no finite resolution give 0xBFFA0010 at
   their position and write nothing. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConvertAbsoluteToDigits(ViInt32 deviceId, ViInt32 function, ViReal64 range,
                                                          ViReal64 absoluteResolution,
                                                          ViReal64* digits) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConvertDigitsToAbsolute(ViInt32 deviceId, ViInt32 function, ViReal64 range,
                                                          ViReal64 digits,
                                                          ViReal64* absoluteResolution) QXDMMPAL_NOEXCEPT;

/* ---- Status and cache ---------------------------------------------------
   The cached exports read the last reading a fetch returned, without the
   device. */
/* A null pointer is skipped. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ReadStatus(ViSession vi, ViInt32* acquisitionBacklog,
                                             ViInt16* acquisitionStatus) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_SendSoftwareTrigger(ViSession vi) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetMeasurementPeriod(ViSession vi, ViReal64* period) QXDMMPAL_NOEXCEPT;
QXDMMPAL_EXPORT ViStatus qxdmmPAL_CalculateAccuracy(ViSession vi, ViReal64 reading, ViReal64* multiplier,
                                                    ViReal64* offset) QXDMMPAL_NOEXCEPT;
/* Returns the driver's warnings too. Every value is checked before the
   first write, as by the configuration exports; fewer than one point gives
   QXDMM_ERROR_WAVEFORM_POINTS_INVALID at position 5. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_ConfigureWaveformAcquisition(ViSession vi, ViInt32 function, ViReal64 range,
                                                               ViReal64 rate, ViInt32 points) QXDMMPAL_NOEXCEPT;
/* Over range: NaN and positive infinity; under range: negative infinity. */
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
   buffer untouched and *requiredSize stored, naming the size (position 3).
   The resource name is checked as an open checks it; a null buffer is
   refused even at size 0. Errors are recorded for session 0. */
QXDMMPAL_EXPORT ViStatus qxdmmPAL_GetOpenSessionsInformation(ViConstString resourceName, ViChar* jsonString,
                                                             uint64_t bufferSize,
                                                             uint64_t* requiredSize) QXDMMPAL_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QXDMMPAL_H */
