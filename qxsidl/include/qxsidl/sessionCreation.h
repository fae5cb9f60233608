#pragma once
// Creation of the IVI session of a specific driver with its message
// language: the language comes from the option string's driver setup
// ("Language:<two letters>", taken out before the engine sees the options),
// else from the session's driver-setup attribute, else from the caller; it
// is stored in SECM_ATTR_LANGUAGE.

#include <cstddef>
#include <cstdint>

#include "qxivi/types.h"

namespace qxsidl {

// Sizes of the resolved resource name and option string buffers.
inline constexpr size_t kResolvedBufferSize = 256;
// SECM_ATTR_LANGUAGE's flags: not user-readable or -writable.
inline constexpr ViInt32 kLanguageAttributeFlags = 24;

// The longest text the resolved buffers hold.
inline constexpr size_t kLongestResolvedText = kResolvedBufferSize - 1;

// 0 for a text the resolved buffers hold (null included); else 0xBFFA0010,
// recorded for no session as "The <what> is longer than 255 characters.",
// so that a name is refused rather than cut into another. The session
// creation checks the resource name and the option string so, as a last
// guard: the plug-in's exports refuse both before, at their positions.
ViStatus checkResolvedLength(const char* text, const char* what) noexcept;

// The length of the options a session is created with: `optionString`
// (null: none) trimmed and without its language item, what must fit the
// resolved buffer. 0, or the parser's status when the text cannot be split
// (memory); records nothing.
ViStatus optionsLength(const char* optionString, size_t& length) noexcept;

// Creates the session; every failure is recorded (on the session once it
// exists, else for no session) and returned. Always: `session` is the
// session created (0 if none), `language` the final language, and the
// resolved name and options (at most 255 characters) are in the buffers.
// A language outside `supported` fails with 0xBFFA004C and the usage
// "kSidlInvalidLanguage", the session then existing.
ViStatus createSpecificDriverSession(const char* driverPrefix, const char* resourceName, const char* optionString,
                                     char* resolvedName, char* resolvedOptions, ViSession* session,
                                     ViBoolean* logicalName, int32_t& language, const int32_t* supported,
                                     size_t supportedCount) noexcept;

}  // namespace qxsidl
