#pragma once
// Multibyte text of the current locale to UTF-8.

#include <cstdint>

#include "qxhtl/BasicString.h"

namespace qxerr {
class Status;
}

// The out string of mbsToUtf8 with the status its growth reports into.
struct tStringWithStatus {
  qxhtl::String& text;
  qxerr::Status& status;
};

// Appends the UTF-8 form of `text` (null or empty: nothing) to the out string.
// Returns 0, -52002 (not ASCII while `asciiOnly`), -52027 (invalid in the
// locale) or -52000 (memory; a failed growth of the out string is also
// reported on its status). On failure the out string is unchanged. Returns the
// held code, doing nothing, when the out status holds an error.
int32_t mbsToUtf8(const char* text, bool asciiOnly, tStringWithStatus out) noexcept;

// mbsToUtf8 with growth reported into `status`, on which a non-zero code is
// then set with the error constant "err" and the unit "mbsToUtf8".
void mbsToUtf8WithStatus(const char* text, bool asciiOnly, qxhtl::String& out, qxerr::Status& status) noexcept;
