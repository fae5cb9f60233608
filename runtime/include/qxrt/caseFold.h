#pragma once
// Unicode full case folding (the C and F entries of CaseFolding.txt), held for
// U+0041-0232, 1E00-1E9B, 2160-216F, 24B6-24CF, FB00-FB06 and FF21-FF3A. Every
// other code point, Greek and Cyrillic included, folds to itself.

#include <cstdint>

// Writes the folded form (1 to 3 code points) and returns its length.
int caseFoldCodePoint(uint32_t codePoint, uint32_t out[3]) noexcept;
int caseFoldUtf32(char32_t codePoint, char32_t out[3]) noexcept;
