// The V22A driver table: filled when the library loads, never changed. Slot
// 34 is empty in both family drivers; slot 37 is filled but not exported.
#include "driverCommon/qxdmmSublibFuncs.h"
#include "qxdmm25/entryPoints.h"
#include "qxdmm25/extcal.h"

namespace {

using nQXDMM220::qxdmm25_ResetConfigurationAttributes;

// The entries are matched to the struct's members by position alone, so their order is the
// contract and the trailing numbers only help to count. The compiler catches a misplaced entry
// only where the signatures differ: qxdmm25_Abort and qxdmm25_Initiate both take just a session,
// so swapping slots 0 and 1 would still build. The nullptr holds slot 34 open; without it
// qxdmm25_DoCompMeasurement would move from 35 to 34, with every later entry one too low. Code
// that calls through slot 34 must test it for null first.
constexpr qxdmmSublibFuncs kDriverTable = {
    qxdmm25_Abort,                          // 0
    qxdmm25_Initiate,                       // 1
    qxdmm25_ConfigureMeasurement,           // 2
    qxdmm25_FetchMultiPoint,                // 3
    qxdmm25_CalculateAccuracy,              // 4
    qxdmm25_SendSoftwareTrigger,            // 5
    qxdmm25_GetErrorMessage,                // 6
    qxdmm25_reset,                          // 7
    qxdmm25_self_test,                      // 8
    qxdmm25_GetMeasurementPeriod,           // 9
    qxdmm25_IviInit,                        // 10
    qxdmm25_ReInit,                         // 11
    qxdmm25_IviClose,                       // 12
    qxdmm25_ReadStatus,                     // 13
    qxdmm25_FetchWaveform,                  // 14
    qxdmm25_SelfCal,                        // 15
    qxdmm25_GetCalDateAndTime,              // 16
    qxdmm25_GetCalCount,                    // 17
    qxdmm25_GetDevTemp,                     // 18
    qxdmm25_GetLastCalTemp,                 // 19
    qxdmm25_InitExtCal,                     // 20
    qxdmm25_CloseExtCal,                    // 21
    qxdmm25_CalAdjustGain,                  // 22
    qxdmm25_CalAdjustOffset,                // 23
    qxdmm25_CalAdjustMisc,                  // 24
    qxdmm25_CalAdjustACFilter,              // 25
    qxdmm25_CalAdjustLC,                    // 26
    qxdmm25_RestoreLastExtCalConstants,     // 27
    qxdmm25_SetCalPassword,                 // 28
    qxdmm25_GetExtCalRecommendedInterval,   // 29
    qxdmm25_SetCalUserDefinedInfo,          // 30
    qxdmm25_GetCalUserDefinedInfoMaxSize,   // 31
    qxdmm25_GetCalUserDefinedInfo,          // 32
    qxdmm25_GetSelfCalSupported,            // 33
    nullptr,                                // 34
    qxdmm25_DoCompMeasurement,              // 35
    qxdmm25_InternalControl,                // 36
    qxdmm25_ResetConfigurationAttributes,   // 37
    qxdmm25_ReadWaveform,                   // 38
    qxdmm25_ConfigureWaveformAcquisition,   // 39
    qxdmm25_CalAdjustLinearization,         // 40
    qxdmm25_VerifyCalibration,              // 41
};

}  // namespace

// Hands out the same static table on each call, never null, so qxdmm25_CalAdjustLinearization can
// dereference the result unchecked; the caller must not free it. C linkage keeps the symbol name
// unmangled, and the table itself has internal linkage, so other units reach it through this
// function.
extern "C" const qxdmmSublibFuncs* getFunctionPtrs() { return &kDriverTable; }
