#pragma once
// Language indexes and their names: 0 English, 1 French, 2 German,
// 3 Japanese, 4 Korean, 5 ChineseS; 6 stands for an invalid language.

#include <cstdint>

namespace qxerr {
class Status;
}

inline constexpr uint32_t kLanguageInvalid = 6;

// Name kinds of languageName and languageFromName.
inline constexpr int32_t kLanguageNameTwoLetters = 0;    // "en"
inline constexpr int32_t kLanguageNameThreeLetters = 1;  // "eng"
inline constexpr int32_t kLanguageNameLong = 2;          // "English"

// The index when below 6, else 6.
uint32_t clampLanguageIndex(uint32_t index) noexcept;
// The index when below 6, else 0.
uint32_t languageIndexOrEnglish(uint32_t index) noexcept;

// Kind 0 two letters, kind 2 the long name, any other kind three letters;
// the index is clamped first ("zz", "zzz", "Invalid").
const char* languageName(uint32_t index, int32_t kind) noexcept;
// The first index 0..5 whose name of that kind (0, 1 or 2) equals the text
// without regard to ASCII case; 6 for no match, a null text or another kind.
uint32_t languageFromName(const char* text, int32_t kind) noexcept;

// The translator's language number: 0..5 give 1..6. Any other index sets
// -52005 with {"qxxlator_debug":{"jwerrorsparser":"invalid language",
// "lang":index}} and gives 1.
int32_t languageToXlatorLanguage(int32_t index, qxerr::Status& status) noexcept;

// The IVI engine's language id: 0 → 1, 1 → 2, 2 → 3, 3 → 4; Korean,
// ChineseS and every other index → 1 (English).
int32_t ivilanguageOfIndex(int32_t index) noexcept;
