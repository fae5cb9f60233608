#pragma once
// The description of a session's error information, as qxdmmPAL_GetError
// returns it.

#include <cstddef>
#include <cstdint>

#include "qxivi/types.h"

namespace qxsidl {

// The longest description; a longer one is cut.
inline constexpr size_t kMaximumErrorText = 1023;

// The error information of `session` (0: the calling thread's): with
// `bufferSize` 0 it is read and kept, otherwise taken and cleared. The text
// is the primary error's description, then, each after an empty line, the
// secondary error's (unless it is the primary's text again) and the
// elaboration. A description is the translator's in the language, else
// (the translator or its catalogue cannot be had, or it has no text) the
// English one of the catalogues compiled in, else "No text is known for
// status code 0x...." with the code; the text is made without a heap from
// there. With size 0 the size the text
// needs is returned; a negative size copies the whole text; a positive one
// copies at most size - 1 characters and the NUL and returns 0 when
// everything fitted, else the size needed. `code` (may be null) receives the
// primary error. Records nothing: 0xBFFA000F for a null buffer with a
// non-zero size, the lock's status when the session cannot be locked.
ViStatus getError(ViSession session, ViStatus* code, ViInt32 bufferSize, ViChar* buffer,
                  int32_t processLanguage) noexcept;

}  // namespace qxsidl
