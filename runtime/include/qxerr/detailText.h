#pragma once
// Reading a text member of a status detail.

#include <cstddef>

// Unescapes the raw JSON string value of `key` in `detail` into `out`, keeping
// at most the first (`fromEnd` false) or last (`fromEnd` true) `limit` raw
// characters. A cut never splits an escape sequence: it moves to the next
// whole unit. A missing member, a value that is no string or a bad escape
// gives "".
void readDetailText(const char* detail, const char* key, size_t limit, bool fromEnd, char* out,
                    size_t outSize) noexcept;
