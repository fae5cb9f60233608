/*
 * Fixes the layout through which a caller reaches a family driver: one exported C function hands
 * out a constant table, and the operations are then indirect calls through its slots. No state is
 * kept here; what ties the calls together is the session handle passed to them. Results come back
 * through pointer arguments, while the return value carries the status. Since the position of a
 * slot is the contract, the static assertions after the struct stop the build when its size or one
 * of the checked positions changes.
 */
#pragma once
// The table of 42 entry points a family driver returns from getFunctionPtrs,
// in the one slot order of both drivers. Each slot is typed, so an entry
// point with the wrong arguments does not compile into it; an empty slot is
// null and stands for an unsupported function. Every entry point takes the
// IVI session first, except initialization and re-initialization, which take
// it last.

#include <cstddef>

#include "qxivi/types.h"

// A compiled caller finds a slot by its offset, so moving, inserting or removing a member breaks
// any caller or driver not rebuilt with it. Typing does not catch a swap of two slots with the
// same signature, such as abort and initiate, so a positional initializer must follow the slot
// numbers at the right. Slots left out at the end of an initializer become null, so test a slot
// before calling through it.
struct qxdmmSublibFuncs {
  ViStatus (*abort)(ViSession vi);                                                                     // 0
  ViStatus (*initiate)(ViSession vi);                                                                  // 1
  // Ranges of -1, -2 and -3 ask for automatic ranging on, off and once. Under the temperature
  // function rangeRefusedUnderFunction turns them down with every other range below 0.
  ViStatus (*configureMeasurement)(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 resolution);  // 2
  // The maximum time is in milliseconds: -1 asks for an automatic budget, and the longest budget
  // is one day, 24 * 60 * 60 * 1000 = 86400000.
  ViStatus (*fetchMultiPoint)(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* readings,
                              ViInt32* actualPoints);                                                   // 3
  ViStatus (*calculateAccuracy)(ViSession vi, ViReal64 reading, ViReal64* multiplier, ViReal64* offset);  // 4
  ViStatus (*sendSoftwareTrigger)(ViSession vi);                                                       // 5
  ViStatus (*getErrorMessage)(ViSession vi, ViStatus code, ViInt32 bufferSize, ViChar* message);       // 6
  ViStatus (*reset)(ViSession vi);                                                                     // 7
  ViStatus (*selfTest)(ViSession vi, ViInt16* result, ViChar* message);                                // 8
  ViStatus (*getMeasurementPeriod)(ViSession vi, ViReal64* period);                                    // 9
  ViStatus (*iviInit)(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);   // 10
  ViStatus (*reInit)(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi);    // 11
  ViStatus (*iviClose)(ViSession vi);                                                                  // 12
  // The acquisition status is a 16-bit value, one of the four states from kAcquisitionRunning to
  // kNoAcquisition.
  ViStatus (*readStatus)(ViSession vi, ViInt32* backlog, ViInt16* acquisitionStatus);                  // 13
  ViStatus (*fetchWaveform)(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                            ViInt32* actualPoints);                                                     // 14
  ViStatus (*selfCal)(ViSession vi);                                                                   // 15
  // The calibration type selects the self-calibration or the external calibration record,
  // kCalibrationSelf or kCalibrationExternal, as in slots 17 and 19.
  ViStatus (*getCalDateAndTime)(ViSession vi, ViInt32 calibrationType, ViInt32* month, ViInt32* day,
                                ViInt32* year, ViInt32* hour, ViInt32* minute);                         // 16
  ViStatus (*getCalCount)(ViSession vi, ViInt32 calibrationType, ViInt32* count);                      // 17
  ViStatus (*getDevTemp)(ViSession vi, ViConstString options, ViReal64* temperature);                  // 18
  ViStatus (*getLastCalTemp)(ViSession vi, ViInt32 calibrationType, ViReal64* temperature);            // 19
  ViStatus (*initExtCal)(ViSession vi, ViConstString password, ViSession* calibrationSession);         // 20
  ViStatus (*closeExtCal)(ViSession vi, ViInt32 action);                                               // 21
  ViStatus (*calAdjustGain)(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                            ViReal64 expectedValue);                                                    // 22
  ViStatus (*calAdjustOffset)(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance);   // 23
  ViStatus (*calAdjustMisc)(ViSession vi, ViInt32 type);                                               // 24
  ViStatus (*calAdjustACFilter)(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 frequency,
                                ViReal64 expectedValue);                                                // 25
  ViStatus (*calAdjustLC)(ViSession vi, ViInt32 type);                                                 // 26
  ViStatus (*restoreLastExtCalConstants)(ViSession vi);                                                // 27
  ViStatus (*setCalPassword)(ViSession vi, ViConstString oldPassword, ViConstString newPassword);       // 28
  ViStatus (*getExtCalRecommendedInterval)(ViSession vi, ViInt32* months);                             // 29
  ViStatus (*setCalUserDefinedInfo)(ViSession vi, ViConstString info);                                 // 30
  ViStatus (*getCalUserDefinedInfoMaxSize)(ViSession vi, ViInt32* size);                               // 31
  ViStatus (*getCalUserDefinedInfo)(ViSession vi, ViInt32 bufferSize, ViChar* info);                   // 32
  ViStatus (*getSelfCalSupported)(ViSession vi, ViBoolean* supported);                                 // 33
  ViStatus (*selfTestPrep)(ViSession vi, ViConstString password);                                      // 34
  // The signature carries no element count for functions, so caller and driver must agree on its
  // length.
  ViStatus (*doCompMeasurement)(ViSession vi, const ViInt32* functions, ViInt32 calculationModel,
                                ViReal64* first, ViReal64* second);                                     // 35
  // The kind is a tControlKind, 0 (commit) to 4 (reserve).
  ViStatus (*internalControl)(ViSession vi, ViInt32 kind, ViInt32 option);                             // 36
  ViStatus (*resetConfigurationAttributes)(ViSession vi);                                              // 37
  ViStatus (*readWaveform)(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                           ViInt32* actualPoints);                                                      // 38
  ViStatus (*configureWaveformAcquisition)(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 rate,
                                           ViInt32 points);                                             // 39
  ViStatus (*calAdjustLinearization)(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                                     ViReal64 expectedValue);                                           // 40
  // The buffer comes before its size here, the reverse of getErrorMessage and
  // getCalUserDefinedInfo.
  ViStatus (*verifyCalibration)(ViSession vi, ViInt32 selector, ViChar* text, ViInt32 bufferSize);     // 41
};

inline constexpr std::size_t kSublibFuncSlots = 42;
// Catches an added or removed member and any padding; with 8-byte pointers the table is 42 * 8 =
// 336 bytes.
static_assert(sizeof(qxdmmSublibFuncs) == kSublibFuncSlots * sizeof(void*), "42 entry-point addresses");
// The size alone would accept one slot added and another removed, so three positions are pinned as
// well. This one guards slots 0 to 9 against a shift: 80 bytes with 8-byte pointers.
static_assert(offsetof(qxdmmSublibFuncs, iviInit) == 10 * sizeof(void*));
static_assert(offsetof(qxdmmSublibFuncs, internalControl) == 36 * sizeof(void*));
// Pins the last slot; a new entry point goes after it, with kSublibFuncSlots raised to match.
static_assert(offsetof(qxdmmSublibFuncs, verifyCalibration) == 41 * sizeof(void*));

// The family driver's export that gives the table.
extern "C" __attribute__((visibility("default"))) const qxdmmSublibFuncs* getFunctionPtrs();
