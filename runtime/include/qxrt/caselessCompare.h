#pragma once
// Ordering of texts under full case folding (qxrt/caseFold.h): folded code
// points compare as unsigned numbers, and a text that is a prefix of the other
// sorts first. Neither compare allocates.

#include <cstdint>

// -1, 0 or 1. Reads only [begin, end) of each text. A lead byte takes as many
// following bytes as it announces, without checking them; any other byte is a
// code point of its own value, and so is each remaining byte of a sequence cut
// short by the end of its text.
int32_t utf8CaseInsensitiveCompare(const char* first, const char* firstEnd, const char* second,
                                   const char* secondEnd) noexcept;

// -1, 0 or 1 as a sorts before, equal to or after b.
int32_t unicodeCaselessCompareUtf32(const char32_t* a, const char32_t* aEnd, const char32_t* b,
                                    const char32_t* bEnd) noexcept;
