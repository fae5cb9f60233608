#pragma once
// The compressed topographies of the four topography classes, generated at
// build time from terminals.table (tools/topographyBlobs). Constant data,
// complete before any static initializer runs.

#include <cstdint>

namespace nQXSLD110 {

struct tTopographyBlob {
  const unsigned char* bytes;  // a zlib stream
  uint32_t length;
  // The expanded length, which the decompressor checks.
  uint32_t sizeWord;
};

extern const tTopographyBlob kV31xPXITopographyBlob;
extern const tTopographyBlob kV31xPCITopographyBlob;
extern const tTopographyBlob kV22APXITopographyBlob;
extern const tTopographyBlob kV22ANoSYNQTopographyBlob;

}  // namespace nQXSLD110
