#pragma once
// Reading explanation files. The stand-in keeps everything on malloc.

#include <cstdint>

#include "qxpalu/standin.h"

namespace qxmsai {

using qxpalu_standin::tText;
using qxpalu_standin::tWideText;
// The first explanation file of `directory` (in name order) that describes
// `code`; false when none does or the directory cannot be read.
bool findInDirectory(const tText& directory, int32_t code, tWideText& text);

// UTF-8 both ways; an invalid sequence becomes U+FFFD.
tWideText decodeUtf8(const tText& text);
tText encodeUtf8(const wchar_t* text);

}  // namespace qxmsai
