#pragma once
// IVI attribute calls folded into a status. Each operation does nothing when
// the status holds an error on entry; otherwise it calls the IVI engine and
// records its result by the setCode rule with the library's component and
// "source/tIVIStatusWrapper" (the first error wins, a warning replaces only
// success). Getters leave their output untouched when they do not call.
//
// The driver string is the runtime's qxstd::string: a growth that fails sets
// its sticky failure flag and keeps the old text.

#include "driverCommon/sessionContext.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxstd/String.h"

namespace nQXDMM220 {

class tIVIStatusWrapper {
 public:
  using tStatus2 = nQXMDBG100::tStatus2;

  static constexpr ViInt32 kStringBufferSize = 256;

  static void getAttributeViInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                  ViInt32* value, tStatus2& status) noexcept;
  static void getAttributeViReal64(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                   ViReal64* value, tStatus2& status) noexcept;
  static void getAttributeViBoolean(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                    ViBoolean* value, tStatus2& status) noexcept;
  static void getAttributeViAddr(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags, ViAddr* value,
                                 tStatus2& status) noexcept;
  // getAttributeViAddr of the object's attribute, as the session's context
  // holds it (sessionContext.h).
  static void getSessionObject(ViSession vi, qxdmm::tSessionObject object, ViAddr* value, tStatus2& status) noexcept;
  static void getAttributeViSession(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                    ViSession* value, tStatus2& status) noexcept;
  // Reads through a 256-byte buffer; the text reaches `value` only when no
  // error was recorded.
  static void getAttributeViString(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                   qxstd::string& value, tStatus2& status) noexcept;

  static void setAttributeViInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                  ViInt32 value, tStatus2& status) noexcept;
  static void setAttributeViReal64(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                   ViReal64 value, tStatus2& status) noexcept;
  // The low 16 bits of `value`.
  static void setAttributeViBoolean(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                    ViInt32 value, tStatus2& status) noexcept;
  static void setAttributeViString(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                   ViConstString value, tStatus2& status) noexcept;
  static void setAttributeViString(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                   const qxstd::string& value, tStatus2& status) noexcept;
  static void setAttributeViAddr(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags, ViAddr value,
                                 tStatus2& status) noexcept;
  static void setAttributeViSession(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                                    ViSession value, tStatus2& status) noexcept;
  static void resetAttribute(ViSession vi, ViConstString channel, ViAttr id, tStatus2& status) noexcept;

  static void setAttribute(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags, ViConstString value,
                           tStatus2& status) noexcept {
    setAttributeViString(vi, channel, id, optionFlags, value, status);
  }
  static void setAttribute(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags,
                           const qxstd::string& value, tStatus2& status) noexcept {
    setAttributeViString(vi, channel, id, optionFlags, value, status);
  }
  static void setAttribute(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags, ViReal64 value,
                           tStatus2& status) noexcept {
    setAttributeViReal64(vi, channel, id, optionFlags, value, status);
  }
  static void setAttribute(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags, ViInt32 value,
                           tStatus2& status) noexcept {
    setAttributeViInt32(vi, channel, id, optionFlags, value, status);
  }
  static void getAttribute(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags, ViReal64* value,
                           tStatus2& status) noexcept {
    getAttributeViReal64(vi, channel, id, optionFlags, value, status);
  }
  static void getAttribute(ViSession vi, ViConstString channel, ViAttr id, ViInt32 optionFlags, ViInt32* value,
                           tStatus2& status) noexcept {
    getAttributeViInt32(vi, channel, id, optionFlags, value, status);
  }
};

}  // namespace nQXDMM220
