#pragma once
// Reading explanation files. The stand-in keeps everything on malloc.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "qxpalu/standin.h"

namespace qxmsai {

using qxpalu_standin::tText;
using qxpalu_standin::tWideText;
// Every description of `directory`'s explanation files, by code; a code of
// several files or entries keeps its first. False when the directory cannot
// be read; std::bad_alloc when memory is short.
using tCatalogue = std::map<int32_t, tWideText, std::less<>,
                            qxpalu_standin::tMallocAllocator<std::pair<const int32_t, tWideText>>>;
bool readDirectory(const tText& directory, tCatalogue& catalogue);

// An open file, closed when it goes (memory that runs short on the way
// throws std::bad_alloc).
struct tFileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using tFile = std::unique_ptr<std::FILE, tFileCloser>;

// `path` opened for binary reading, close-on-exec; null when it cannot be or
// names no regular file (a FIFO or a device is never waited on).
std::FILE* openForReading(const tText& path);

// UTF-8 both ways; an invalid sequence becomes U+FFFD.
tWideText decodeUtf8(const tText& text);
tText encodeUtf8(const wchar_t* text);

}  // namespace qxmsai
