#pragma once
// The texts the exports take from a caller and hand on as text: a resource
// name and an option string. Every export that takes one checks it here,
// the same way and with the same words, before it does anything else.

#include "exportParameters.h"
#include "qxivi/types.h"
#include "qxstd/String.h"

namespace qxdmmPAL {

// The longest resource name: what the engine's 256-byte buffers hold.
inline constexpr size_t kLongestResourceName = 255;

// 0, or the refusal of the resource name `name`, recorded for `parameter`
// on `session` (0: on the calling thread):
//   null: 0xBFFA000F, "Null address for Resource Name";
//   longer than 255 bytes: 0xBFFA0010, "The resource name is longer than
//   255 characters.";
//   bytes the locale cannot read: 0xBFFA0010 with what is wrong
//   (refuseUnreadableText).
ViStatus checkResourceName(ViSession session, ViConstString name, tParameter parameter) noexcept;

// The resource name in UTF-8, as the session table and the device lookup
// take it; a name the locale cannot read is refused as checkResourceName
// refuses it, a conversion that runs out of memory gives the memory code,
// mapped and recorded on `session`.
ViStatus resourceNameToUtf8(ViSession session, ViConstString name, tParameter parameter, qxstd::string& utf8) noexcept;

// 0, or the refusal of the option string `options`, recorded as
// checkResourceName records it: null (0xBFFA000F); longer than 255
// characters without its Language item, what the session is created with
// (0xBFFA0010, "The option string is longer than 255 characters, its
// Language item not counted."); bytes the locale cannot read (0xBFFA0010).
ViStatus checkOptionString(ViSession session, ViConstString options, tParameter parameter) noexcept;

// Whether `text` is well-formed UTF-8: no stray or missing continuation
// byte, no overlong form, no surrogate, nothing above U+10FFFF.
bool isWellFormedUtf8(const char* text) noexcept;

}  // namespace qxdmmPAL
