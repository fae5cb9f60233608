#pragma once
// The user-interface language of the hosting process.

#include <cstdint>

// Looks up "GetLangStr" and "PStrCmp" in the process's own symbol table.
// With both present, the host's length-prefixed language name is compared
// with "French", "German", "Japanese", "Korean" and "ChineseS" in this
// order, giving 1 to 5 for the first equal one; anything else, a missing
// function included, gives 0 (English). Never fails.
int32_t jwLanguageFromHost() noexcept;
