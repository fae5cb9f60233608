// Self-calibration, calibration queries, external-calibration adjustments,
// verification and the internal control: each checks its pointers (the
// record queries their calibration type, the control its action and the
// verification its kind first) and forwards to one slot of the family
// driver's table. The passwords go to the driver as they are and
// are not read here.
#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxdmmPAL.h"
#include "slotForwarding.h"

namespace qxdmmPAL {
namespace {

using S = qxdmmSublibFuncs;
namespace P = parameters;

// clang-format off
constexpr auto kSelfCal = forwardTo(&S::selfCal);
// The five entries stand in the same order as the pointers that qxdmmPAL_GetCalDateAndTime puts in
// its braces: month, day, year, hour, minute. Change both lists together, or a null pointer is
// reported under another parameter's name.
constexpr auto kGetCalDateAndTime = forwardTo(&S::getCalDateAndTime,
    {{P::qxdmmPAL_GetCalDateAndTime["month"], "Null address for Month"},
     {P::qxdmmPAL_GetCalDateAndTime["day"], "Null address for Day"},
     {P::qxdmmPAL_GetCalDateAndTime["year"], "Null address for Year"},
     {P::qxdmmPAL_GetCalDateAndTime["hour"], "Null address for Hour"},
     {P::qxdmmPAL_GetCalDateAndTime["minute"], "Null address for Minute"}});
constexpr auto kGetCalCount = forwardTo(&S::getCalCount, {{P::qxdmmPAL_GetCalCount["count"], "Null address for Count"}});
constexpr auto kGetDevTemp = forwardTo(&S::getDevTemp, {{P::qxdmmPAL_GetDevTemp["temperature"], "Null address for Temperature"}});
constexpr auto kGetLastCalTemp = forwardTo(&S::getLastCalTemp,
    {{P::qxdmmPAL_GetLastCalTemp["temperature"], "Null address for Temperature"}});
// The adjustment rows carry no pointer entries because their exports take numbers only; those
// exports pass an empty pointer list to match.
constexpr auto kCalAdjustGain = forwardTo(&S::calAdjustGain);
constexpr auto kCalAdjustOffset = forwardTo(&S::calAdjustOffset);
constexpr auto kCalAdjustMisc = forwardTo(&S::calAdjustMisc);
constexpr auto kCalAdjustACFilter = forwardTo(&S::calAdjustACFilter);
constexpr auto kCalAdjustLC = forwardTo(&S::calAdjustLC);
constexpr auto kRestoreLastExtCalConstants = forwardTo(&S::restoreLastExtCalConstants);
// Old before new, as the export lists them. A null password is refused here by its own name, so
// the driver is not asked to compare against it.
constexpr auto kSetCalPassword = forwardTo(&S::setCalPassword,
    {{P::qxdmmPAL_SetCalPassword["oldPassword"], "Null address for Old Password"},
     {P::qxdmmPAL_SetCalPassword["newPassword"], "Null address for New Password"}});
constexpr auto kGetExtCalRecommendedInterval = forwardTo(&S::getExtCalRecommendedInterval,
    {{P::qxdmmPAL_GetExtCalRecommendedInterval["months"], "Null address for Months"}});
constexpr auto kSetCalUserDefinedInfo = forwardTo(&S::setCalUserDefinedInfo,
    {{P::qxdmmPAL_SetCalUserDefinedInfo["info"], "Null address for Info"}});
constexpr auto kGetCalUserDefinedInfoMaxSize = forwardTo(&S::getCalUserDefinedInfoMaxSize,
    {{P::qxdmmPAL_GetCalUserDefinedInfoMaxSize["size"], "Null address for Info Size"}});
// Checked only for a non-zero buffer size.
constexpr auto kGetCalUserDefinedInfo = forwardTo(&S::getCalUserDefinedInfo,
    {{P::qxdmmPAL_GetCalUserDefinedInfo["info"], "Null address for Info String with non-zero Buffer Size"}});
constexpr auto kGetSelfCalSupported = forwardTo(&S::getSelfCalSupported,
    {{P::qxdmmPAL_GetSelfCalSupported["supported"], "Null address for Self Cal Supported status"}});
// No entries here: the action is a number, and qxdmmPAL_Control checks it against kControlActions
// before this row is used.
constexpr auto kControl = forwardTo(&S::internalControl);
constexpr auto kCalAdjustLinearization = forwardTo(&S::calAdjustLinearization);
// Checked only for a non-zero size.
constexpr auto kVerifyCalibration = forwardTo(&S::verifyCalibration,
    {{P::qxdmmPAL_VerifyCalibration["buffer"], "Null address for Buffer with non-zero Size"}});
// clang-format on

// A calibration-record query: its type, the self-calibration's or the
// external calibration's, is checked before the pointers.
template <class Slot, class... Args>
ViStatus forwardRecordQuery(tExportSession vi, const tForwardRow<Slot>& row, tParameter typeParameter, ViInt32 type,
                            std::initializer_list<const void*> pointers, Args... arguments) noexcept {
  // The frame is opened here and not left to forward(), because the type has to be checked between
  // the opening of the frame and the pointer checks.
  tExportFrame frame(vi);
  // running() is asked first so that an earlier failure, such as a bad session, stays the one
  // reported. A wrong type together with a null pointer is thus reported as the wrong type.
  if (frame.running() && type != kCalibrationSelf && type != kCalibrationExternal) {
    frame.failAtPosition(kInvalidValue, typeParameter, "Calibration Type");
  }
  // The refused and the accepted call both leave through here; the frame carries the failure
  // along. The type goes to the slot ahead of the remaining arguments, so the count query hands
  // over the type and then the count pointer.
  return forwardIn(frame, row, pointers, type, arguments...);
}

// 0xBFFA0010 for a size below 0, recorded for `parameter` with `words`.
void refuseNegativeSize(tExportFrame& frame, tParameter parameter, ViInt32 size, const char* words) noexcept {
  // Zero passes and -1 is refused. As an earlier failure is kept, qxdmmPAL_VerifyCalibration with
  // a wrong kind and a size of -1 reports the kind.
  if (frame.running() && size < 0) frame.failAtPosition(kInvalidValue, parameter, words);
}

// A value a kind or action argument takes, and what it asks for.
struct tTakenValue {
  ViInt32 value;
  const char* meaning;
};

// The refusal text lists the actions in the order of this table, so the order is visible to
// callers. An action added to the drivers must be added here too, or it is refused before it
// reaches them.
constexpr tTakenValue kControlActions[] = {
    {kKindCommit, "commit"}, {kKindUnreserve, "unreserve"}, {kKindStart, "start"},
    {kKindAbort, "abort"},   {kKindReserve, "reserve"},
};
// With a single entry refuseUntaken words its message with "not" in place of "none of".
constexpr tTakenValue kVerificationKinds[] = {{kVerifyCalibrationConstants, "the calibration constants"}};

// A value the family drivers do not have is refused before their slot with
// the code they answer it with, 0xBFFA4006, recorded for `parameter` with
// the value and those taken ("Action is 5, none of 0 (commit), ...").
template <size_t N>
void refuseUntaken(tExportFrame& frame, tParameter parameter, const char* words, ViInt32 value,
                   const tTakenValue (&taken)[N]) noexcept {
  // A call that has already failed keeps its first error; no text is built for it.
  if (!frame.running()) return;
  for (const tTakenValue& t : taken) {
    // A value found in the table leaves the frame untouched, and the export goes on to its slot.
    if (t.value == value) return;
  }
  char text[256];
  size_t used = 0;
  // snprintf returns the length the text would have had, not what fitted, so the sum is capped at
  // 255. With 250 bytes used and 20 more wanted, used becomes 255, and a further call gets one
  // byte, just enough for the terminator. A negative result leaves used as it was.
  auto append = [&](int written) {
    if (written > 0) used = std::min(used + static_cast<size_t>(written), sizeof text - 1);
  };
  append(std::snprintf(text, sizeof text, "%s is %d, %s", words, static_cast<int>(value), N == 1 ? "not" : "none of"));
  for (size_t i = 0; i < N; ++i) {
    // For five entries the separators are a space, three commas and a final "and". The test for
    // the first entry comes before the one for the last, so a single entry, which is both, gets
    // the space.
    const char* separator = i == 0 ? " " : i + 1 == N ? " and " : ", ";
    append(std::snprintf(text + used, sizeof text - used, "%s%d (%s)", separator, static_cast<int>(taken[i].value),
                         taken[i].meaning));
  }
  // The text is a local array, so the frame has to be done with the pointer when this call
  // returns.
  frame.failAtPosition(kInternalDriverError, parameter, text);
}

}  // namespace
}  // namespace qxdmmPAL

using namespace qxdmmPAL;

ViStatus qxdmmPAL_SelfCal(ViSession vi) noexcept { return forward(vi, kSelfCal, {}); }

ViStatus qxdmmPAL_GetCalDateAndTime(ViSession vi, ViInt32 calibrationType, ViInt32* month, ViInt32* day,
                                    ViInt32* year, ViInt32* hour, ViInt32* minute) noexcept {
  // The pointers appear twice on purpose: in the braces as untyped addresses for the null check,
  // and after them with their types as the arguments of the slot.
  return forwardRecordQuery(vi, kGetCalDateAndTime, P::qxdmmPAL_GetCalDateAndTime["calibrationType"], calibrationType,
                            {month, day, year, hour, minute}, month, day, year, hour, minute);
}

ViStatus qxdmmPAL_GetCalCount(ViSession vi, ViInt32 calibrationType, ViInt32* count) noexcept {
  return forwardRecordQuery(vi, kGetCalCount, P::qxdmmPAL_GetCalCount["calibrationType"], calibrationType, {count},
                            count);
}

// Only temperature is checked. options goes to the driver as the caller gave it, null included.
ViStatus qxdmmPAL_GetDevTemp(ViSession vi, ViConstString options, ViReal64* temperature) noexcept {
  return forward(vi, kGetDevTemp, {temperature}, options, temperature);
}

ViStatus qxdmmPAL_GetLastCalTemp(ViSession vi, ViInt32 calibrationType, ViReal64* temperature) noexcept {
  return forwardRecordQuery(vi, kGetLastCalTemp, P::qxdmmPAL_GetLastCalTemp["calibrationType"], calibrationType,
                            {temperature}, temperature);
}

ViStatus qxdmmPAL_CalAdjustGain(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                                ViReal64 expectedValue) noexcept {
  return forward(vi, kCalAdjustGain, {}, mode, range, inputResistance, expectedValue);
}

ViStatus qxdmmPAL_CalAdjustOffset(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance) noexcept {
  return forward(vi, kCalAdjustOffset, {}, mode, range, inputResistance);
}

ViStatus qxdmmPAL_CalAdjustMisc(ViSession vi, ViInt32 type) noexcept { return forward(vi, kCalAdjustMisc, {}, type); }

ViStatus qxdmmPAL_CalAdjustACFilter(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 frequency,
                                    ViReal64 expectedValue) noexcept {
  return forward(vi, kCalAdjustACFilter, {}, mode, range, frequency, expectedValue);
}

ViStatus qxdmmPAL_CalAdjustLC(ViSession vi, ViInt32 type) noexcept { return forward(vi, kCalAdjustLC, {}, type); }

ViStatus qxdmmPAL_RestoreLastExtCalConstants(ViSession vi) noexcept {
  return forward(vi, kRestoreLastExtCalConstants, {});
}

ViStatus qxdmmPAL_SetCalPassword(ViSession vi, ViConstString oldPassword, ViConstString newPassword) noexcept {
  return forward(vi, kSetCalPassword, {oldPassword, newPassword}, oldPassword, newPassword);
}

ViStatus qxdmmPAL_GetExtCalRecommendedInterval(ViSession vi, ViInt32* months) noexcept {
  return forward(vi, kGetExtCalRecommendedInterval, {months}, months);
}

ViStatus qxdmmPAL_SetCalUserDefinedInfo(ViSession vi, ViConstString info) noexcept {
  return forward(vi, kSetCalUserDefinedInfo, {info}, info);
}

ViStatus qxdmmPAL_GetCalUserDefinedInfoMaxSize(ViSession vi, ViInt32* size) noexcept {
  return forward(vi, kGetCalUserDefinedInfoMaxSize, {size}, size);
}

// A negative size is refused: the family drivers would read it each its own
// way.
ViStatus qxdmmPAL_GetCalUserDefinedInfo(ViSession vi, ViInt32 bufferSize, ViChar info[]) noexcept {
  // The frame is opened by hand because the size must be judged before the pointer check, which
  // depends on it.
  tExportFrame frame(vi);
  refuseNegativeSize(frame, P::qxdmmPAL_GetCalUserDefinedInfo["bufferSize"], bufferSize, "Buffer Size");
  // A caller with size 0 may leave info null, so the check is given kNotChecked in its place. With
  // size 25 and a null info the call is refused; with size 0 and a null info it goes on to the
  // driver.
  const void* checked = bufferSize != 0 ? static_cast<const void*>(info) : kNotChecked;
  return forwardIn(frame, kGetCalUserDefinedInfo, {checked}, bufferSize, info);
}

ViStatus qxdmmPAL_GetSelfCalSupported(ViSession vi, ViBoolean* supported) noexcept {
  return forward(vi, kGetSelfCalSupported, {supported}, supported);
}

ViStatus qxdmmPAL_Control(ViSession vi, ViInt32 action) noexcept {
  tExportFrame frame(vi);
  // This must come before forwardIn, since the row has no check of its own for the action.
  refuseUntaken(frame, P::qxdmmPAL_Control["action"], "Action", action, kControlActions);
  // The second slot argument is fixed here and does not come from the caller.
  return forwardIn(frame, kControl, {}, action, kControlFromFrontEnd);
}

ViStatus qxdmmPAL_CalAdjustLinearization(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                                         ViReal64 expectedValue) noexcept {
  return forward(vi, kCalAdjustLinearization, {}, mode, range, inputResistance, expectedValue);
}

ViStatus qxdmmPAL_VerifyCalibration(ViSession vi, ViInt32 kind, ViChar* buffer, ViInt32 size) noexcept {
  tExportFrame frame(vi);
  // Kind, then size, then buffer: a call that is wrong in several ways reports the first of these.
  refuseUntaken(frame, P::qxdmmPAL_VerifyCalibration["kind"], "Kind", kind, kVerificationKinds);
  refuseNegativeSize(frame, P::qxdmmPAL_VerifyCalibration["size"], size, "Size");
  const void* checked = size != 0 ? static_cast<const void*>(buffer) : kNotChecked;
  // This slot takes the buffer before its size, the reverse of the user-defined text query above.
  return forwardIn(frame, kVerifyCalibration, {checked}, kind, buffer, size);
}
