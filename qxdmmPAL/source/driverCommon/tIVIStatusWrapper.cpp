/*
 * Runs IVI attribute reads, writes and resets against a running status, so a caller can chain
 * several calls and test for failure once at the end. Each operation does nothing when the status
 * is already fatal; otherwise it makes one engine call and folds the result into the status. Most
 * go through the get and set templates below, while session objects and text reads need steps of
 * their own.
 */
#include "driverCommon/tIVIStatusWrapper.h"

#include <cstring>

#include "driverCommon/iviTypedCalls.h"
#include "qxivi/engine.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

// Carries the unit name, so each call supplies just the status, the result and a position. That
// position is passed down from the public method, which lets a failure point to the operation and
// not to a shared helper.
constexpr qxrt::tUnitStatus setCode{"source/tIVIStatusWrapper"};

// One typed call, folded at the calling operation's line.
template <class T>
void get(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags, T* value, int line,
         nQXMDBG100::tStatus2& status) noexcept {
  // On this path the engine is not called and *value keeps what it held, so a caller that reads it
  // without testing the status must initialise it first.
  if (status.isFatal()) return;
  setCode(status, tIviTypedCalls<T>::get(vi, channel, id, optionFlags, value), line);
}

// T is deduced from the value argument and selects the engine function, so the argument's exact
// type matters: a ViInt32 and a ViBoolean lead to different calls.
template <class T>
void set(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags, T value, int line,
         nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  setCode(status, tIviTypedCalls<T>::set(vi, channel, id, optionFlags, value), line);
}

}  // namespace

void tIVIStatusWrapper::getAttributeViInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                            ViInt32* value, tStatus2& status) noexcept {
  get(vi, channel, id, optionFlags, value, 38, status);
}

void tIVIStatusWrapper::getAttributeViReal64(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                             ViReal64* value, tStatus2& status) noexcept {
  get(vi, channel, id, optionFlags, value, 43, status);
}

// The pointer type selects the ViBoolean read, so the caller's variable must be a ViBoolean and
// not a wider integer.
void tIVIStatusWrapper::getAttributeViBoolean(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                              ViBoolean* value, tStatus2& status) noexcept {
  get(vi, channel, id, optionFlags, value, 48, status);
}

void tIVIStatusWrapper::getAttributeViAddr(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                           ViAddr* value, tStatus2& status) noexcept {
  get(vi, channel, id, optionFlags, value, 53, status);
}

// Reads through a local, so a failed read leaves the caller's pointer untouched. The status gets
// the same position as in getAttributeViAddr, so the position alone does not tell the two apart.
void tIVIStatusWrapper::getSessionObject(ViSession vi, qxdmm::tSessionObject object, ViAddr* value,
                                         tStatus2& status) noexcept {
  if (status.isFatal()) return;
  ViAddr read = nullptr;
  const ViStatus result = qxdmm::readSessionObject(vi, object, read);
  // Warnings are positive and still deliver the object; only negative results withhold it.
  if (result >= 0) *value = read;
  setCode(status, result, 53);
}

void tIVIStatusWrapper::getAttributeViSession(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                              ViSession* value, tStatus2& status) noexcept {
  get(vi, channel, id, optionFlags, value, 58, status);
}

// Reads into a fixed buffer first and assigns afterwards, so value keeps its old text when the
// status is fatal on entry or the read fails.
void tIVIStatusWrapper::getAttributeViString(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                             qxstd::string& value, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // Zero-filled, so text shorter than the buffer ends in a terminator whatever the engine writes
  // after it.
  ViChar buffer[kStringBufferSize] = {};
  setCode(status, tIviTypedCalls<ViConstString>::get(vi, channel, id, optionFlags, kStringBufferSize, buffer), 65);
  if (status.isFatal()) return;
  // The engine may fill the buffer without a terminator when the text is longer.
  value.assign(buffer, strnlen(buffer, sizeof buffer));
}

void tIVIStatusWrapper::setAttributeViInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                            ViInt32 value, tStatus2& status) noexcept {
  set(vi, channel, id, optionFlags, value, 73, status);
}

void tIVIStatusWrapper::setAttributeViReal64(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                             ViReal64 value, tStatus2& status) noexcept {
  set(vi, channel, id, optionFlags, value, 78, status);
}

// Takes a ViInt32 but must reach the ViBoolean call: the cast makes set deduce ViBoolean, where
// the bare expression would select an integer write. The mask keeps the low 16 bits, so 1 stays 1
// and -1 becomes 0xFFFF.
void tIVIStatusWrapper::setAttributeViBoolean(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                              ViInt32 value, tStatus2& status) noexcept {
  set(vi, channel, id, optionFlags, static_cast<ViBoolean>(value & 0xFFFF), 83, status);
}

void tIVIStatusWrapper::setAttributeViString(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                             ViConstString value, tStatus2& status) noexcept {
  set(vi, channel, id, optionFlags, value, 88, status);
}

// Needs no status test of its own, as the overload it forwards to makes it. The text goes as a C
// string, so it ends at the first zero character, and the pointer is borrowed from value for the
// length of the call.
void tIVIStatusWrapper::setAttributeViString(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                             const qxstd::string& value, tStatus2& status) noexcept {
  setAttributeViString(vi, channel, id, optionFlags, value.c_str(), status);
}

void tIVIStatusWrapper::setAttributeViAddr(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                           ViAddr value, tStatus2& status) noexcept {
  set(vi, channel, id, optionFlags, value, 98, status);
}

void tIVIStatusWrapper::setAttributeViSession(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                              ViSession value, tStatus2& status) noexcept {
  set(vi, channel, id, optionFlags, value, 103, status);
}

// Calls the engine directly, since a reset has no value type to select a typed call by and takes
// no option flags.
void tIVIStatusWrapper::resetAttribute(ViSession vi, ViConstString channel, ViAttr id, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  setCode(status, Ivi_ResetAttribute(vi, channel, id), 108);
}

}  // namespace nQXDMM220
