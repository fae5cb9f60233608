#pragma once
// The status codes the plug-in, both family drivers, the engine and the
// pipeline record or branch on, one name each. Codes the engine defines take
// their value from it (qxivi/codes.h), codes a caller gets back from the
// plug-in's public C header (qxdmmPALCodes.h), their one definition; the
// runtime's own and the device lookup's come from qxrt/codes.h. Like the
// named values (qxdmmValues.h) they are declared in namespace qxdmm and seen
// unqualified in nQXDMM220 and qxdmmPAL.

#include <cstdint>

#include "qxdmmPALCodes.h"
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
inline constexpr ViStatus kDriverLoadFailed = QXDMM_ERROR_DRIVER_LOAD_FAILED;
// A line of the calibration report could not be written to its file.
inline constexpr ViStatus kWritingFileFailed = QXDMM_ERROR_WRITING_FILE;
inline constexpr ViStatus kAttributeNotSupported = IVI_ERROR_INVALID_ATTRIBUTE;
inline constexpr ViStatus kAttributeNotWritable = IVI_ERROR_ATTR_NOT_WRITABLE;
// A channel name the attribute has no instance of.
inline constexpr ViStatus kBadChannelName = IVI_ERROR_BAD_CHANNEL_NAME;
inline constexpr ViStatus kNullPointer = IVI_ERROR_NULL_POINTER;
inline constexpr ViStatus kInvalidValue = IVI_ERROR_INVALID_VALUE;
// Also an empty slot of a family driver's table.
inline constexpr ViStatus kFunctionNotSupported = IVI_ERROR_FUNCTION_NOT_SUPPORTED;
inline constexpr ViStatus kAttributeExists = IVI_ERROR_ATTRIBUTE_EXISTS;
// The function or transducer has no range attribute.
inline constexpr ViStatus kNoRangeAttribute = QXDMM_ERROR_NO_RANGE_ATTRIBUTE;
// No automatic time for the configuration.
inline constexpr ViStatus kNoAutomaticTime = QXDMM_ERROR_NO_AUTOMATIC_TIME;
// An object the session needs could not be had: not allocated, or missing
// where required (an engine, a runtime, a capability record).
inline constexpr ViStatus kMissingObject = QXDMM_ERROR_MISSING_OBJECT;
// Memory refused at an export (the exports' and the session table's).
inline constexpr ViStatus kOutOfMemory = IVI_ERROR_OUT_OF_MEMORY;
// A required argument of the open-sessions export is null.
inline constexpr ViStatus kNullArgument = QXDMM_ERROR_NULL_ARGUMENT;
// A session opened in simulation cannot leave it.
inline constexpr ViStatus kCannotLeaveSimulation = QXDMM_ERROR_CANNOT_LEAVE_SIMULATION;
inline constexpr ViStatus kInvalidSession = IVI_ERROR_INVALID_SESSION_HANDLE;
// The engine's memory for a session.
inline constexpr ViStatus kSessionOutOfMemory = QXDMM_ERROR_SESSION_OUT_OF_MEMORY;
// Warning of the message service for a code it does not know.
inline constexpr ViStatus kUnknownStatusCode = IVI_WARN_UNKNOWN_STATUS;

// ---- Multimeter class ------------------------------------------------------
// The maximum time of a read ran out.
inline constexpr ViStatus kMaxTimeExceeded = QXDMM_ERROR_MAX_TIME_EXCEEDED;
// A reading above its range (warning).
inline constexpr ViStatus kOverRangeWarning = QXDMM_WARN_OVER_RANGE;

// ---- Driver errors -----------------------------------------------------------
// No present device of that name; also a capability record of a model the
// driver does not handle.
using qxrt::kDeviceNotFound;
// The device lookup below the plug-in reports it without the public header.
static_assert(kDeviceNotFound == QXDMM_ERROR_DEVICE_NOT_FOUND);
inline constexpr ViStatus kEmptyResourceName = QXDMM_ERROR_EMPTY_RESOURCE_NAME;
// The driver setup's model and board type name no supported product.
inline constexpr ViStatus kUnknownModel = QXDMM_ERROR_UNKNOWN_MODEL;
// With several samples per trigger, trigger and sample trigger name
// different external terminals.
inline constexpr ViStatus kTriggerMismatch = QXDMM_ERROR_TRIGGER_MISMATCH;
// An internal driver error: a selector, type or key without an entry, and
// what the front end maps the drivers' internal codes to.
inline constexpr ViStatus kInternalDriverError = QXDMM_ERROR_INTERNAL;
// A software auto-ranging session with a configured trigger.
inline constexpr ViStatus kAutoRangeWithTrigger = QXDMM_ERROR_AUTO_RANGE_WITH_TRIGGER;
// The capability library cannot convert the resolution.
inline constexpr ViStatus kResolutionNotConvertible = QXDMM_ERROR_RESOLUTION_NOT_CONVERTIBLE;
// A fetch without a running acquisition.
inline constexpr ViStatus kNotInitiated = QXDMM_ERROR_NOT_INITIATED;
// Self-calibration refused: a signal is present at the input.
inline constexpr ViStatus kSignalAtInput = QXDMM_ERROR_SIGNAL_AT_INPUT;
inline constexpr ViStatus kResourceReserved = QXDMM_ERROR_RESOURCE_RESERVED;
// The connection has no external trigger terminals.
inline constexpr ViStatus kExternalTerminalUnavailable = QXDMM_ERROR_EXTERNAL_TERMINAL_UNAVAILABLE;
// A stored reference or a calibration constant is not a finite number.
inline constexpr ViStatus kConstantNotANumber = QXDMM_ERROR_CONSTANT_NOT_A_NUMBER;
// The acquisition buffer overflowed.
inline constexpr ViStatus kStreamOverflow = QXDMM_ERROR_STREAM_OVERFLOW;
// The operation does not fit the session's operation mode.
inline constexpr ViStatus kWrongOperationMode = QXDMM_ERROR_WRONG_OPERATION_MODE;
// The self-test found a test path outside its limits (the plug-in's mapping
// of the device library's -200020, kSelfTestFailedInternal).
inline constexpr ViStatus kSelfTestFailed = QXDMM_ERROR_SELF_TEST_FAILED;
inline constexpr int32_t kSelfTestFailedInternal = -200020;
// A waveform acquisition that cannot be configured: a rate the DC noise
// rejection cannot serve, or a negative number of points.
inline constexpr ViStatus kWaveformNotConfigurable = QXDMM_ERROR_WAVEFORM_NOT_CONFIGURABLE;
inline constexpr ViStatus kWaveformPointsInvalid = QXDMM_ERROR_WAVEFORM_POINTS_INVALID;
// The measurement-complete destination names a trigger's terminal.
inline constexpr ViStatus kTerminalClash = QXDMM_ERROR_TERMINAL_CLASH;
// Cable compensation: not an L/C function, a value that is not a normal
// number, no function with finite values, values not set.
inline constexpr ViStatus kNotAnLCFunction = QXDMM_ERROR_NOT_AN_LC_FUNCTION;
inline constexpr ViStatus kNotANormalNumber = QXDMM_ERROR_NOT_A_NORMAL_NUMBER;
inline constexpr ViStatus kNoFiniteCompensation = QXDMM_ERROR_NO_FINITE_COMPENSATION;
inline constexpr ViStatus kCompensationValueNotSet = QXDMM_ERROR_COMPENSATION_VALUE_NOT_SET;
inline constexpr ViStatus kAveragingNotAllowed = QXDMM_ERROR_AVERAGING_NOT_ALLOWED;
// A commit from the front end found the acquisition still running.
inline constexpr ViStatus kAcquisitionInProgress = QXDMM_ERROR_ACQUISITION_IN_PROGRESS;
// The aperture and the averages need more ADC samples per reading than the
// device takes.
inline constexpr ViStatus kTooManyADCSamples = QXDMM_ERROR_TOO_MANY_ADC_SAMPLES;
// Absolute resolution asked for a temperature measurement.
inline constexpr ViStatus kNoAbsoluteResolution = QXDMM_ERROR_NO_ABSOLUTE_RESOLUTION;
// Writing calibration data needs an open external calibration.
inline constexpr ViStatus kExtCalNotOpen = QXDMM_ERROR_EXT_CAL_NOT_OPEN;
// Restoring the last external calibration is refused while one is open.
inline constexpr ViStatus kRestoreInExtCal = QXDMM_ERROR_RESTORE_IN_EXT_CAL;
// Calibration verification: a magic number or gain outside its bounds, a
// filter coefficient that could not be read, an offset beyond its limit.
inline constexpr ViStatus kVerifyOutOfBounds = QXDMM_ERROR_VERIFY_OUT_OF_BOUNDS;
inline constexpr ViStatus kVerifyFilterUnreadable = QXDMM_ERROR_VERIFY_FILTER_UNREADABLE;
inline constexpr ViStatus kVerifyOffsetTooLarge = QXDMM_ERROR_VERIFY_OFFSET_TOO_LARGE;
// V22A calibration: a positive reference resistance below its range's
// least; a linearization adjustment asked for anything but DC volts on the
// 1 V range at high input resistance; linearization coefficients outside
// their bands or not finite.
inline constexpr ViStatus kReferenceResistanceOutOfBounds = QXDMM_ERROR_REFERENCE_RESISTANCE_OUT_OF_BOUNDS;
inline constexpr ViStatus kAdjustmentNotSupported = QXDMM_ERROR_ADJUSTMENT_NOT_SUPPORTED;
inline constexpr ViStatus kLinearizationOutOfBounds = QXDMM_ERROR_LINEARIZATION_OUT_OF_BOUNDS;
// The session was closed with an external calibration still open.
inline constexpr ViStatus kExtCalLeftOpen = QXDMM_ERROR_EXT_CAL_LEFT_OPEN;
inline constexpr ViStatus kEEPROMNotReserved = QXDMM_ERROR_EEPROM_NOT_RESERVED;
// The V22A family keeps no compensation or filter data.
inline constexpr ViStatus kCompensationDataNotSupported = QXDMM_ERROR_COMPENSATION_DATA_NOT_SUPPORTED;
// A driver error that the plug-in maps with its code as secondary error.
inline constexpr ViStatus kDriverErrorWithSecondary = QXDMM_ERROR_DRIVER_ERROR_WITH_SECONDARY;
// The device reported a non-zero status word after a read.
inline constexpr ViStatus kDeviceStatusError = QXDMM_ERROR_DEVICE_STATUS;
// A range code that matches no range and that the status register does not
// explain.
inline constexpr ViStatus kUnexplainedRangeCode = QXDMM_ERROR_UNEXPLAINED_RANGE_CODE;
// A reading below what its range can measure (warning).
inline constexpr ViStatus kUnderRangeWarning = QXDMM_WARN_UNDER_RANGE;
// Warnings: the last external calibration was restored; the user-defined
// calibration information was cut to its maximum size.
inline constexpr ViStatus kExtCalRestored = QXDMM_WARN_EXT_CAL_RESTORED;
inline constexpr ViStatus kUserInfoTruncated = QXDMM_WARN_USER_INFO_TRUNCATED;
// The cable compensation was measured with a later function of the list
// (warning; the negation of kNoFiniteCompensation).
inline constexpr ViStatus kCompensatedWithLaterFunction = QXDMM_WARN_COMPENSATED_WITH_LATER_FUNCTION;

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
inline constexpr ViStatus kSelfCalSignalPresent = QXDMM_ERROR_SIGNAL_AT_INPUT;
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
