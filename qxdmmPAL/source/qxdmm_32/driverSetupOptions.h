#pragma once
// The plug-in's driver-setup options: the value of an option string's
// "DriverSetup" item, parsed strictly with the plug-in's tags (Model,
// BoardType, Bus, DebugSession, AutoCloseBehavior, Priority, Token0 to
// Token3, Language), and the values the open hands to the session table and
// the loader. Every operation takes the caller's tStatus2 last and does
// nothing when it already holds an error; the first failure is the one
// reported, and the values read before it keep their new values.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxstd/String.h"

namespace qxdmmPAL {

// The longest Model, BoardType, Bus and DebugSession value.
inline constexpr size_t kMaximumTextValue = 255;

class qxdmmDriverSetupOptions {
 public:
  // `language`: the session's language index, which chooses the code page of
  // the driver-setup text.
  explicit qxdmmDriverSetupOptions(int32_t language) noexcept : _language(language) {}

  // Applies every "DriverSetup" item of a narrow IVI option string.
  void parseOptionString(const char* options, nQXMDBG100::tStatus2& status) noexcept;
  // Applies a driver-setup text directly.
  void parseDriverSetupText(const char* text, nQXMDBG100::tStatus2& status) noexcept;

  // 1 (SameProcess) on an error status.
  int32_t getAutoCloseBehavior(const nQXMDBG100::tStatus2& status) const noexcept;
  // 0 on an error status.
  int32_t getPriority(const nQXMDBG100::tStatus2& status) const noexcept;
  // All 0 on an error status.
  void getTokens(uint32_t (&tokens)[4], const nQXMDBG100::tStatus2& status) const noexcept;
  // A copy of the text; "" on an error status; -50352 when the stored text
  // had failed to grow or the copy cannot.
  void getModel(qxstd::string& out, nQXMDBG100::tStatus2& status) const noexcept;
  void getBoardType(qxstd::string& out, nQXMDBG100::tStatus2& status) const noexcept;

 private:
  void apply(const qxstd::wstring& value, nQXMDBG100::tStatus2& status) noexcept;

  int32_t _language;
  qxstd::string _model;
  qxstd::string _boardType;
  int32_t _autoCloseBehavior = 1;
  int32_t _priority = 0;
  uint32_t _tokens[4] = {0, 0, 0, 0};
};

}  // namespace qxdmmPAL
