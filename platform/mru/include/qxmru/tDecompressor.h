#pragma once
// Decompressor of device topographies.
//
// decompressTopography expands a zlib blob into a topography
// (qxmru/tTopographyInformation.h): nothing on an error status (null);
// kTopographyCorrupt when the blob is no complete zlib stream or bytes follow
// it, kTopographySizeMismatch when it expands to another length than
// `sizeWord`, kTopographyMalformed when the expanded bytes are no topography,
// kMemoryFull. On success it returns the information and sets the expansion
// handle that the clean-up takes back; on failure it returns null and leaves
// the handle as it was. The version and the terminal sets are recorded
// (qxmru/testing.h), not interpreted.
//
// cleanupTopographyDecompression frees an expansion and nulls both the
// information and the handle. It runs on any status, so an expansion is never
// leaked; an expansion it did not hand out (or already freed) gives
// kTopographyUnknownExpansion and frees nothing. Codes merge into the status
// by the first-error rule.
//
// Both are thread-safe.

#include <cstdint>

#include "qxmru/export.h"
#include "qxmru/tTopographyInformation.h"
#include "qxpalu/tSSVersion.h"

namespace nQXMRU230 {

class QXMRU_API tDecompressor {
 public:
  static const nQXMRU210::tTopographyInformation* decompressTopography(
      const tSSVersion& version, unsigned int sizeWord, const unsigned char* blob, unsigned int blobLength,
      const unsigned int* terminalSetIDs, unsigned int terminalSetCount, const char* const* terminalSetNames,
      void*& expansionHandle, int32_t& status) noexcept;
  static void cleanupTopographyDecompression(const nQXMRU210::tTopographyInformation*& information,
                                             void*& expansionHandle, int32_t& status) noexcept;
};

}  // namespace nQXMRU230
