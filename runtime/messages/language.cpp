/*
 * Maps language indexes to names and to the numbers other libraries use, all from one table whose
 * row position is the index. The last row, "Invalid", doubles as the answer for unknown input. The
 * functions differ in how they treat an index out of range: some give the invalid row, others fall
 * back to the value for English.
 */
#include "qxmsg/language.h"

#include <iterator>

#include "qxerr/Status.h"
#include "qxerr/tElaborationWriter.h"
#include "qxneutral/asciiCase.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"

namespace {

struct tLanguageNames {
  const char* twoLetters;
  const char* threeLetters;
  const char* longName;
  int32_t iviLanguage;
};

// clang-format off
constexpr tLanguageNames kLanguages[] = {
    {"en", "eng", "English",  1},
    {"fr", "fra", "French",   2},
    {"de", "deu", "German",   3},
    {"jp", "jpn", "Japanese", 4},
    {"ko", "kor", "Korean",   1},
    {"ch", "chs", "ChineseS", 1},
    {"zz", "zzz", "Invalid",  1},
};
// clang-format on
static_assert(std::size(kLanguages) == kLanguageInvalid + 1);

// An unknown kind gets the three-letter name.
const char* nameOfKind(const tLanguageNames& row, int32_t kind) {
  if (kind == kLanguageNameTwoLetters) return row.twoLetters;
  if (kind == kLanguageNameLong) return row.longName;
  return row.threeLetters;
}

const tApalSourceLocation kInvalidLanguage = {"jwerrorsparser", 77, qxrt::kComponent, qxrt::kInvalidParameterConstant};

}  // namespace

// Being unsigned, a negative index converted by the caller arrives as a huge value and also ends
// at the invalid row, 6.
uint32_t clampLanguageIndex(uint32_t index) noexcept { return index < kLanguageInvalid ? index : kLanguageInvalid; }

// Index 6, the invalid row itself, becomes 0 too.
uint32_t languageIndexOrEnglish(uint32_t index) noexcept { return index < kLanguageInvalid ? index : 0; }

const char* languageName(uint32_t index, int32_t kind) noexcept {
  return nameOfKind(kLanguages[clampLanguageIndex(index)], kind);
}

uint32_t languageFromName(const char* text, int32_t kind) noexcept {
  // The kind is checked here because nameOfKind would quietly match unknown kinds against
  // three-letter names.
  if (text == nullptr || kind < kLanguageNameTwoLetters || kind > kLanguageNameLong) return kLanguageInvalid;
  // Leaving out the last row loses nothing: "zz" gives kLanguageInvalid either way.
  for (uint32_t index = 0; index < kLanguageInvalid; ++index) {
    if (qxneutral::equalsAsciiCaseless(text, nameOfKind(kLanguages[index], kind))) return index;
  }
  return kLanguageInvalid;
}

// The result is the index plus one, so Japanese, 3, gives 4. A bad index sets an error and still
// returns 1, the number for English.
int32_t languageToXlatorLanguage(int32_t index, qxerr::Status& status) noexcept {
  if (index >= 0 && index < static_cast<int32_t>(kLanguageInvalid)) return index + 1;
  if (status.setError(qxrt::kInvalidParameter, kInvalidLanguage, nullptr)) {
    tElaborationWriter(status)
        .beginObject("qxxlator_debug")
        .addString("jwerrorsparser", "invalid language")
        .addInt32("lang", index)
        .endObject();
  }
  return 1;
}

int32_t ivilanguageOfIndex(int32_t index) noexcept {
  return index >= 0 && index < static_cast<int32_t>(kLanguageInvalid) ? kLanguages[index].iviLanguage : 1;
}
