#pragma once
// The plug-in's process-wide message language: a language index (0 English,
// 1 French, 2 German, 3 Japanese, 4 Korean, 5 Chinese simplified, 6 none),
// written by every open and every graphical-host wrapper; the last writer
// wins.

#include <cstdint>

namespace qxdmmPAL {

int32_t processLanguageIndex() noexcept;
void setProcessLanguageIndex(int32_t index) noexcept;

}  // namespace qxdmmPAL
