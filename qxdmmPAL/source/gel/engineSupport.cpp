/*
 * Wraps IVI attribute reads and writes, and text conversions to wide form, so that callers can
 * chain them on one status. Each step does nothing once the status is fatal, and otherwise passes
 * the engine's result to the status with the caller's line. The numeric, flag and address reads
 * share one template, which answers with a preset when nothing was read.
 */
#include "gel/engineSupport.h"

#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxerr/tFixedStatus.h"
#include "qxmsg/withFixedStatus.h"
#include "qxrt/nString.h"

namespace nQXDMM220::gel {

namespace {

constexpr ViInt32 kStringBufferSize = 256;

// One typed read: the value, or the preset when the read fails.
template <class Value, class Getter>
Value readTyped(Getter getter, ViSession vi, ViConstString channel, ViAttr id, Value preset, tStatus2& status,
                int line) noexcept {
  Value value = preset;
  if (status.isFatal()) return value;
  ViStatus result = getter(vi, channel, id, 0, &value);
  setCode(status, result, line);
  // A negative result is a failure, and the preset is returned even if the getter wrote to `value`
  // before failing. A positive result is a warning and keeps the value read.
  return result < 0 ? preset : value;
}

}  // namespace

ViInt32 readInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 preset, tStatus2& status,
                  int line) noexcept {
  return readTyped(Ivi_GetAttributeViInt32, vi, channel, id, preset, status, line);
}

ViReal64 readReal64(ViSession vi, ViConstString channel, ViAttr id, ViReal64 preset, tStatus2& status,
                    int line) noexcept {
  return readTyped(Ivi_GetAttributeViReal64, vi, channel, id, preset, status, line);
}

ViBoolean readBoolean(ViSession vi, ViConstString channel, ViAttr id, ViBoolean preset, tStatus2& status,
                      int line) noexcept {
  return readTyped(Ivi_GetAttributeViBoolean, vi, channel, id, preset, status, line);
}

ViAddr readAddr(ViSession vi, ViConstString channel, ViAttr id, tStatus2& status, int line) noexcept {
  // The preset is spelled as a ViAddr because a bare nullptr would make the template deduce the
  // wrong value type. Null can mean a failed read or a stored null, so only the status tells them
  // apart.
  return readTyped(Ivi_GetAttributeViAddr, vi, channel, id, ViAddr{nullptr}, status, line);
}

void readString(ViSession vi, ViConstString channel, ViAttr id, qxstd::string& text, tStatus2& status,
                int line) noexcept {
  if (status.isFatal()) return;
  ViChar buffer[kStringBufferSize] = {};
  ViStatus result = Ivi_GetAttributeViString(vi, channel, id, 0, kStringBufferSize, buffer);
  setCode(status, result, line);
  if (result < 0) return;
  // The bounded length keeps the scan inside the buffer even if no terminator came back.
  if (!text.assign(buffer, strnlen(buffer, sizeof buffer))) setCode(status, kStatus2MemoryFull, line);
}

void writeInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 value, tStatus2& status, int line) noexcept {
  // An earlier error skips the setter itself, not just the recording of its result, so in a chain
  // of writes nothing after the first fatal failure reaches the session.
  if (status.isFatal()) return;
  setCode(status, Ivi_SetAttributeViInt32(vi, channel, id, kOptionDontMarkAsSetByUser, value), line);
}

void writeReal64(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value, tStatus2& status,
                 int line) noexcept {
  if (status.isFatal()) return;
  setCode(status, Ivi_SetAttributeViReal64(vi, channel, id, kOptionDontMarkAsSetByUser, value), line);
}

void writeBoolean(ViSession vi, ViConstString channel, ViAttr id, ViBoolean value, tStatus2& status,
                  int line) noexcept {
  if (status.isFatal()) return;
  setCode(status, Ivi_SetAttributeViBoolean(vi, channel, id, kOptionDontMarkAsSetByUser, value), line);
}

void toWide(const qxstd::string& text, qxstd::wstring& out, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // The conversion reports into a tFixedStatus, so withFixedStatus supplies one and links it to
  // the caller's status.
  withFixedStatus([&](tFixedStatus& fixed) { nString::localeToWide(text, out, fixed); }, status);
}

void terminalToWide(const qxstd::string& text, qxstd::wstring& out, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  withFixedStatus(
      [&](tFixedStatus& fixed) { nString::utf8ToWideString(text.data(), text.size(), out, fixed, nString::kCounted); },
      status);
}

}  // namespace nQXDMM220::gel
