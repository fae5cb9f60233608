#pragma once
// The status codes the plug-in, both family drivers, the engine and the
// pipeline record or branch on, one name each. Codes the engine defines take
// their value from it (qxivi/codes.h); the runtime's own and the device
// lookup's come from qxrt/codes.h. Like the named values (qxdmmValues.h) they
// are declared in namespace qxdmm and seen unqualified in nQXDMM220 and
// qxdmmPAL.

#include <cstdint>

#include "qxivi/codes.h"
#include "qxivi/types.h"
#include "qxrt/codes.h"

namespace qxdmm {

// ---- IVI engine errors --------------------------------------------------
// The engine's generic error.
inline constexpr ViStatus kIviError = IVI_ERROR_BASE;
// A family library that cannot be loaded, has no table or no entry point;
// also the driver framework's failures to load the device's driver
// (-50651 to -50000 of device creation).
inline constexpr ViStatus kDriverLoadFailed = static_cast<ViStatus>(0xBFFA000A);
// A line of the calibration report could not be written to its file.
inline constexpr ViStatus kWritingFileFailed = static_cast<ViStatus>(0xBFFA0004);
inline constexpr ViStatus kAttributeNotSupported = IVI_ERROR_INVALID_ATTRIBUTE;
inline constexpr ViStatus kAttributeNotWritable = IVI_ERROR_ATTR_NOT_WRITABLE;
inline constexpr ViStatus kNullPointer = IVI_ERROR_NULL_POINTER;
inline constexpr ViStatus kInvalidValue = IVI_ERROR_INVALID_VALUE;
// Also an empty slot of a family driver's table.
inline constexpr ViStatus kFunctionNotSupported = IVI_ERROR_FUNCTION_NOT_SUPPORTED;
inline constexpr ViStatus kAttributeExists = IVI_ERROR_ATTRIBUTE_EXISTS;
// The function or transducer has no range attribute.
inline constexpr ViStatus kNoRangeAttribute = static_cast<ViStatus>(0xBFFA0018);
// No automatic time for the configuration.
inline constexpr ViStatus kNoAutomaticTime = static_cast<ViStatus>(0xBFFA001A);
// An object the session needs could not be had: not allocated, or missing
// where required (an engine, a runtime, a capability record).
inline constexpr ViStatus kMissingObject = static_cast<ViStatus>(0xBFFA003C);
// Memory refused at an export (the exports' and the session table's).
inline constexpr ViStatus kOutOfMemory = IVI_ERROR_OUT_OF_MEMORY;
// A required argument of the open-sessions export is null.
inline constexpr ViStatus kNullArgument = static_cast<ViStatus>(0xBFFA0058);
// A session opened in simulation cannot leave it.
inline constexpr ViStatus kCannotLeaveSimulation = static_cast<ViStatus>(0xBFFA0062);
inline constexpr ViStatus kInvalidSession = IVI_ERROR_INVALID_SESSION_HANDLE;
// The engine's memory for a session.
inline constexpr ViStatus kSessionOutOfMemory = static_cast<ViStatus>(0xBFFF003C);
// Warning of the message service for a code it does not know.
inline constexpr ViStatus kUnknownStatusCode = IVI_WARN_UNKNOWN_STATUS;

// ---- Multimeter class ------------------------------------------------------
// The maximum time of a read ran out.
inline constexpr ViStatus kMaxTimeExceeded = static_cast<ViStatus>(0xBFFA2003);
// A reading above its range (warning).
inline constexpr ViStatus kOverRangeWarning = static_cast<ViStatus>(0x3FFA2001);

// ---- Driver errors -----------------------------------------------------------
// No present device of that name; also a capability record of a model the
// driver does not handle.
using qxrt::kDeviceNotFound;
inline constexpr ViStatus kEmptyResourceName = static_cast<ViStatus>(0xBFFA4001);
// The driver setup's model and board type name no supported product.
inline constexpr ViStatus kUnknownModel = static_cast<ViStatus>(0xBFFA4002);
// With several samples per trigger, trigger and sample trigger name
// different external terminals.
inline constexpr ViStatus kTriggerMismatch = static_cast<ViStatus>(0xBFFA4004);
// An internal driver error: a selector, type or key without an entry, and
// what the front end maps the drivers' internal codes to.
inline constexpr ViStatus kInternalDriverError = static_cast<ViStatus>(0xBFFA4006);
// A software auto-ranging session with a configured trigger.
inline constexpr ViStatus kAutoRangeWithTrigger = static_cast<ViStatus>(0xBFFA400D);
// The capability library cannot convert the resolution.
inline constexpr ViStatus kResolutionNotConvertible = static_cast<ViStatus>(0xBFFA400E);
// A fetch without a running acquisition.
inline constexpr ViStatus kNotInitiated = static_cast<ViStatus>(0xBFFA400F);
// Self-calibration refused: a signal is present at the input.
inline constexpr ViStatus kSignalAtInput = static_cast<ViStatus>(0xBFFA4010);
inline constexpr ViStatus kResourceReserved = static_cast<ViStatus>(0xBFFA4011);
// The connection has no external trigger terminals.
inline constexpr ViStatus kExternalTerminalUnavailable = static_cast<ViStatus>(0xBFFA4012);
// A stored reference or a calibration constant is not a finite number.
inline constexpr ViStatus kConstantNotANumber = static_cast<ViStatus>(0xBFFA4013);
// The acquisition buffer overflowed.
inline constexpr ViStatus kStreamOverflow = static_cast<ViStatus>(0xBFFA4015);
// The operation does not fit the session's operation mode.
inline constexpr ViStatus kWrongOperationMode = static_cast<ViStatus>(0xBFFA4016);
// The self-test found a test path outside its limits (the plug-in's mapping
// of the device library's -200020, kSelfTestFailedInternal).
inline constexpr ViStatus kSelfTestFailed = static_cast<ViStatus>(0xBFFA4017);
inline constexpr int32_t kSelfTestFailedInternal = -200020;
// A waveform acquisition that cannot be configured: a rate the DC noise
// rejection cannot serve, or a negative number of points.
inline constexpr ViStatus kWaveformNotConfigurable = static_cast<ViStatus>(0xBFFA4018);
inline constexpr ViStatus kWaveformPointsInvalid = static_cast<ViStatus>(0xBFFA4019);
// The measurement-complete destination names a trigger's terminal.
inline constexpr ViStatus kTerminalClash = static_cast<ViStatus>(0xBFFA401A);
// Cable compensation: not an L/C function, a value that is not a normal
// number, no function with finite values, values not set.
inline constexpr ViStatus kNotAnLCFunction = static_cast<ViStatus>(0xBFFA401B);
inline constexpr ViStatus kNotANormalNumber = static_cast<ViStatus>(0xBFFA401C);
inline constexpr ViStatus kNoFiniteCompensation = static_cast<ViStatus>(0xBFFA401D);
inline constexpr ViStatus kCompensationValueNotSet = static_cast<ViStatus>(0xBFFA401E);
inline constexpr ViStatus kAveragingNotAllowed = static_cast<ViStatus>(0xBFFA4020);
// A commit from the front end found the acquisition still running.
inline constexpr ViStatus kAcquisitionInProgress = static_cast<ViStatus>(0xBFFA4021);
// The aperture and the averages need more ADC samples per reading than the
// device takes.
inline constexpr ViStatus kTooManyADCSamples = static_cast<ViStatus>(0xBFFA4023);
// Absolute resolution asked for a temperature measurement.
inline constexpr ViStatus kNoAbsoluteResolution = static_cast<ViStatus>(0xBFFA4024);
// Writing calibration data needs an open external calibration.
inline constexpr ViStatus kExtCalNotOpen = static_cast<ViStatus>(0xBFFA4202);
// Restoring the last external calibration is refused while one is open.
inline constexpr ViStatus kRestoreInExtCal = static_cast<ViStatus>(0xBFFA4204);
// Calibration verification: a magic number or gain outside its bounds, a
// filter coefficient that could not be read, an offset beyond its limit.
inline constexpr ViStatus kVerifyOutOfBounds = static_cast<ViStatus>(0xBFFA420B);
inline constexpr ViStatus kVerifyFilterUnreadable = static_cast<ViStatus>(0xBFFA420C);
inline constexpr ViStatus kVerifyOffsetTooLarge = static_cast<ViStatus>(0xBFFA420F);
// V22A calibration: a positive reference resistance below its range's
// least; a linearization adjustment asked for anything but DC volts on the
// 1 V range at high input resistance; linearization coefficients outside
// their bands or not finite.
inline constexpr ViStatus kReferenceResistanceOutOfBounds = static_cast<ViStatus>(0xBFFA4209);
inline constexpr ViStatus kAdjustmentNotSupported = static_cast<ViStatus>(0xBFFA420A);
inline constexpr ViStatus kLinearizationOutOfBounds = static_cast<ViStatus>(0xBFFA420E);
// The session was closed with an external calibration still open.
inline constexpr ViStatus kExtCalLeftOpen = static_cast<ViStatus>(0xBFFA4207);
inline constexpr ViStatus kEEPROMNotReserved = static_cast<ViStatus>(0xBFFA4324);
// The V22A family keeps no compensation or filter data.
inline constexpr ViStatus kCompensationDataNotSupported = static_cast<ViStatus>(0xBFFA4327);
// A driver error that the plug-in maps with its code as secondary error.
inline constexpr ViStatus kDriverErrorWithSecondary = static_cast<ViStatus>(0xBFFA4384);
// The device reported a non-zero status word after a read.
inline constexpr ViStatus kDeviceStatusError = static_cast<ViStatus>(0xBFFA4388);
// A range code that matches no range and that the status register does not
// explain.
inline constexpr ViStatus kUnexplainedRangeCode = static_cast<ViStatus>(0xBFFA4389);
// A reading below what its range can measure (warning).
inline constexpr ViStatus kUnderRangeWarning = static_cast<ViStatus>(0x3FFA4F80);
// Warnings: the last external calibration was restored; the user-defined
// calibration information was cut to its maximum size.
inline constexpr ViStatus kExtCalRestored = static_cast<ViStatus>(0x3FFA4200);
inline constexpr ViStatus kUserInfoTruncated = static_cast<ViStatus>(0x3FFA4201);
// The cable compensation was measured with a later function of the list
// (warning; the negation of kNoFiniteCompensation).
inline constexpr ViStatus kCompensatedWithLaterFunction = static_cast<ViStatus>(0x4005BFE3);

// ---- Internal codes ------------------------------------------------------------
// The status library's memory code.
using qxrt::kStatus2MemoryFull;
// The operation is not possible in the present mode, or something it needs
// does not exist yet (a transfer mode, operation mode or decoder without an
// object among them); also a self-calibration computation that cannot be
// carried out (a zero denominator, counts that do not fit).
inline constexpr ViStatus kUnsupportedMode = -50150;
// A file could not be opened for writing.
inline constexpr ViStatus kFileOpenFailed = -50204;
// The device did not answer in time.
inline constexpr ViStatus kDeviceTimeout = -50400;
// No connection of the kind the operation needs: no driver client of the
// device's family, or no buffer stream.
inline constexpr ViStatus kNoConnection = -89000;
inline constexpr ViStatus kDeviceLoaderNotReady = -200324;
// The EEPROM layout has no such field for the selectors.
inline constexpr ViStatus kEEPROMFieldNotSupported = -223903;
inline constexpr ViStatus kScanListTooLong = -223906;
// The FIFO answered with another word count than asked for.
inline constexpr ViStatus kFifoCountMismatch = -223908;
inline constexpr ViStatus kAveragingNeedsAutoZero = -223909;
inline constexpr ViStatus kTimingAboveLimit = -223910;
inline constexpr ViStatus kInvalidControlCode = -223911;
inline constexpr ViStatus kAutomaticAveragingNeedsAutoZero = -223912;

// ---- Calibration framework ------------------------------------------------------
// What the calibration manager reports to the calibration framework; any
// failure it does not name otherwise becomes kInvalidControlCode.
// A signal at the input kept self-calibration from running (driver side).
inline constexpr ViStatus kSelfCalSignalPresent = static_cast<ViStatus>(0xBFFA4010);
// The framework's code for kSelfCalSignalPresent.
inline constexpr int32_t kCalibrationSignalPresent = -200545;
// The device is in use (kept as it is).
inline constexpr int32_t kDeviceInUse = -50103;
// External calibration and writing the user-defined text are not offered.
inline constexpr int32_t kCalibrationOperationNotSupported = -200445;
// A calibration date that the C library cannot convert.
inline constexpr int32_t kCalibrationDateNotConvertible = -200501;
// A value that does not fit its type.
inline constexpr int32_t kValueOverflow = -50175;

}  // namespace qxdmm

namespace nQXDMM220 {
using namespace qxdmm;
}  // namespace nQXDMM220
namespace qxdmmPAL {
using namespace qxdmm;
}  // namespace qxdmmPAL
