#pragma once
// The status-string service: the text of a status or message code in a
// language.
//
// Texts are read from explanation files (extension "txt" or "err"):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <qxdocument>
//   <qxerror code="-200235">
//   One or more lines of UTF-8 text.
//   </qxerror>
//   </qxdocument>
//
// The tags are recognized at the start of a line, without regard to case;
// codes are decimal, 0x-hexadecimal or 0-octal, and hexadecimal codes above
// 0x7FFFFFFF give their 32-bit pattern. Files are read in name order; the
// first file that holds a code gives its text, without the final line break.
// A directory's files are read at its first lookup and kept: later changes
// to them are not seen. A directory that cannot be read is tried again.
//
// Each language has a directory below the searched one: 0 "English",
// 1 "French", 2 "German", 3 "Japanese", 4 "Korean", 5 "ChineseS"; any other
// language, and a text missing in its language, uses "English".
//
// Results are immutable texts that stay valid until the process ends, or
// null; they are kept on malloc, off the platform allocator, because they are
// never freed. Every call is thread-safe. A call does nothing and returns null
// when the status already holds an error.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmsai/export.h"

namespace nQXMSAI100 {

using tStatusStringLanguage = int32_t;

// The searched directory holds no text for the code.
inline constexpr int32_t kStatusStringNotFound = -200235;

// The driver's message files: `directory` (a path ending in "/") followed by
// the language directory. Null and kStatusStringNotFound when no file there
// holds the code (a missing directory included).
QXMSAI_API const wchar_t* MAPIGetStatusString(const wchar_t* directory, int32_t code, tStatusStringLanguage language,
                                              nQXMDBG100::tStatus2& status) noexcept;

// The general tables: "errors" in the shared directory, followed by the
// language directory. The shared directory is the environment variable
// QXDMM_SHARE_DIR when it holds an absolute path, else "<prefix>/share" for
// this library installed in <prefix>/lib/ when that folder holds "errors",
// else the first line of "/etc/quorvex/share/share.dir", else
// "/usr/local/quorvex/share"; read on every call, without surrounding white
// space and trailing "/". Null and
// kStatusStringNotFound for a code the tables lack.
QXMSAI_API const wchar_t* MAPIGetStatusString(int32_t code, tStatusStringLanguage language,
                                              nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXMSAI100
