#pragma once
// The elaborations of a wrong set-up: what was looked for, what is wrong
// with it and what to do, as the items of a status translated into the
// words qxdmmPAL_GetError shows under the code's text.

#include <cstdint>

#include "qxhtl/BasicString.h"
#include "qxivi/types.h"

namespace qxerr {
class Status;
}

namespace qxdmmPAL {

// The items of `status` in the process's language, the words a user reads
// under the code's text: its translator's, else, when it cannot be had,
// each item in plain words ("<label>: <value>", or "Refused: <value>"
// where the label is the translator's key), one a line. "" for a status without
// items. This is how the front end turns a status into the words it
// records: none of the status's own record (its file, line, component or
// translator data) reaches them.
void translateItems(const qxerr::Status& status, qxhtl::String& text) noexcept;

// A message lookup whose message the caller cannot name (a family driver's).
inline constexpr int32_t kMessageNotKnown = 0;

// Whether the message catalogue's folder at `path` can be read: 0, or the
// errno of what fails (ENOTDIR for a path that names no folder).
using tFolderProbe = int (*)(const char* path) noexcept;
int probeMessageFolder(const char* path) noexcept;

// The text of message `id` (kMessageNotKnown: of a message the caller cannot
// name) cannot be had (`code` the lookup's status): the message catalogue
// looked in, why it gives no text (a folder that does not exist, is none or
// may not be read, told by `probe`; else no file there holds it) and what
// to do.
void describeMissingMessage(int32_t id, int32_t code, qxhtl::String& text,
                            tFolderProbe probe = probeMessageFolder) noexcept;

// The host driver's library could not be loaded or bound (`failure`, with
// the loader's detail): mapped and recorded on the session with the
// library, the loader's message and what to do (a library the loader could
// not open for lack of memory or descriptors is not missing, and the remedy
// says what ran short). Returns the mapped code.
ViStatus recordUnusableHost(ViSession session, const qxerr::Status& failure) noexcept;

// What to do about a library that exists but could not be loaded: what ran
// short, told by the loader's message (`loaderMessage`) or `loadStatus`
// (the platform loader's memory code), noted for the thread; `otherwise`
// when nothing ran short.
const char* loadRemedy(const char* loaderMessage, int32_t loadStatus, const char* otherwise,
                       char (&buffer)[256]) noexcept;

// The end of a failed open or call: when memory or descriptors ran short
// (the first shortage the thread noted since it began, memory when the
// error's codes say so, or descriptors when the process has none free now,
// which tells a shortage that another library's steps met), the error of
// `session` (0: the thread's) says so first, with what to do, unless its
// text says it already; a secondary code whose text would come before that
// and say something else is dropped. Made in fixed buffers.
void nameShortage(ViSession session = 0) noexcept;

}  // namespace qxdmmPAL
