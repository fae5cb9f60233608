#pragma once
// Descriptions of status codes for the plug-in's error-message exports.

#include <cstdint>

#include "qxivi/types.h"
#include "qxstd/String.h"

namespace nQXMDBG100 {
class tStatus2;
}

// The message whose text describes a code of the driver framework's rows;
// it may hold one integer conversion for the code.
inline constexpr int32_t kFrameworkCodeMessage = 0x3FFA9011;
// A text longer than a 32-bit size.
inline constexpr int32_t kMessageTooLong = -50175;

// Describes `code` in `language` (0..5; other values ask for English):
// - the driver-range re-basing is undone and the internal code classified;
// - IVI and VISA codes: the status-string lookup, then for -200235 the IVI
//   engine's text; when the engine knows no text either, the text of -200235
//   and the engine's 0x3FFF0085 as result;
// - framework codes: message 0x3FFA9011 printed with the internal code;
// - data-acquisition codes: "QXDAQ Error <code> occurred:\n" and the row of
//   the code's low 16 bits (signed) or of their negation, else
//   "No description available. ";
// - every other kind: the status-string lookup.
// A step that fails with an error other than -50204 is replaced by the
// description of that failure, whose code is then the result. The result is
// also merged into `status`; nothing is done when it already holds an error.
int32_t describeStatusCode(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text,
                           nQXMDBG100::tStatus2& status) noexcept;

// The description as narrow text in `buffer`. With a session, its language
// and driver prefix replace the given ones where they can be read. Copies at
// most size - 1 characters and a NUL when a buffer and a positive size are
// given; returns the description's status when the whole text fitted, else
// the size it needs (its length + 1).
int32_t formatErrorMessage(ViSession session, int32_t code, int32_t language, const char* prefix, int32_t size,
                           char* buffer) noexcept;

// A standard wide string holding the text; empty with its failure flag set
// when memory is short.
qxstd::wstring wideStringConstruct(const wchar_t* text) noexcept;
