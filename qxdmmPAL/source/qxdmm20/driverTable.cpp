// The V31x driver table: filled when the library loads, never changed.
// Slot 26 (LC adjustment) has no V31x entry point; slot 34 is empty in both
// family drivers.
#include "driverCommon/qxdmmSublibFuncs.h"
#include "qxdmm20/entryPoints.h"

namespace {

using nQXDMM220::resetConfigurationAttributes;

// Initialisers are positional, so each entry fills the member at its own rank in the struct.
// Inserting, dropping or swapping a line moves functions into other members, and the compiler
// objects only where the signatures differ: qxdmm20_Abort and qxdmm20_Initiate both take just a
// session, so exchanging slots 0 and 1 would still build. The two nullptr entries hold their
// places so that the functions after them keep their numbers, and a caller has to test those slots
// before calling through them.
constexpr qxdmmSublibFuncs kDriverTable = {
    qxdmm20_Abort,                         // 0
    qxdmm20_Initiate,                      // 1
    qxdmm20_ConfigureMeasurement,          // 2
    qxdmm20_FetchMultiPoint,               // 3
    qxdmm20_CalculateAccuracy,             // 4
    qxdmm20_SendSoftwareTrigger,           // 5
    qxdmm20_GetErrorMessage,               // 6
    qxdmm20_reset,                         // 7
    qxdmm20_self_test,                     // 8
    qxdmm20_GetMeasurementPeriod,          // 9
    qxdmm20_IviInit,                       // 10
    qxdmm20_ReInit,                        // 11
    qxdmm20_IviClose,                      // 12
    qxdmm20_ReadStatus,                    // 13
    qxdmm20_FetchWaveform,                 // 14
    qxdmm20_SelfCal,                       // 15
    qxdmm20_GetCalDateAndTime,             // 16
    qxdmm20_GetCalCount,                   // 17
    qxdmm20_GetDevTemp,                    // 18
    qxdmm20_GetLastCalTemp,                // 19
    qxdmm20_InitExtCal,                    // 20
    qxdmm20_CloseExtCal,                   // 21
    qxdmm20_CalAdjustGain,                 // 22
    qxdmm20_CalAdjustOffset,               // 23
    qxdmm20_CalAdjustMisc,                 // 24
    qxdmm20_CalAdjustACFilter,             // 25
    nullptr,                               // 26
    qxdmm20_RestoreLastExtCalConstants,    // 27
    qxdmm20_SetCalPassword,                // 28
    qxdmm20_GetExtCalRecommendedInterval,  // 29
    qxdmm20_SetCalUserDefinedInfo,         // 30
    qxdmm20_GetCalUserDefinedInfoMaxSize,  // 31
    qxdmm20_GetCalUserDefinedInfo,         // 32
    qxdmm20_GetSelfCalSupported,           // 33
    nullptr,                               // 34
    qxdmm20_DoCompMeasurement,             // 35
    qxdmm20_InternalControl,               // 36
    resetConfigurationAttributes,          // 37
    qxdmm20_ReadWaveform,                  // 38
    qxdmm20_ConfigureWaveformAcquisition,  // 39
    qxdmm20_CalAdjustLinearization,        // 40
    nQXDMM220::qxdmm20_VerifyCalibration,  // 41
};

}  // namespace

// Hands out the address of the one constant table, so repeated calls give the same pointer and the
// caller must not free it. The pointer is good only while the library stays loaded.
extern "C" const qxdmmSublibFuncs* getFunctionPtrs() { return &kDriverTable; }
