#pragma once
// Test control of the route services' decompressor: recordings of every call
// with its arguments, injected failures, live expansions. Never included by
// product code. Thread-safe.

#include <cstdint>
#include <string>
#include <vector>

#include "qxmru/export.h"

namespace qxmru_test {

// Forgets the recordings and injected failures; live expansions stay.
QXMRU_API void reset();

// The next `times` decompressions fail with `code` and expand nothing.
QXMRU_API void failDecompress(int32_t code, uint32_t times = 1);

struct tDecompression {
  uint64_t sequence = 0;  // qxpalu_standin::nextEventSequence
  uint32_t version = 0;
  uint32_t sizeWord = 0;
  const void* blobAddress = nullptr;
  std::vector<uint8_t> blob;
  std::vector<uint32_t> terminalSetIDs;
  std::vector<std::string> terminalSetNames;  // "(null)" for a null name
  const void* information = nullptr;          // the result
  const void* handle = nullptr;
  int32_t result = 0;  // the status after the call
};

struct tCleanup {
  uint64_t sequence = 0;
  const void* information = nullptr;
  const void* handle = nullptr;
  int32_t result = 0;
};

// Decompressions made with an error status are not recorded; every clean-up
// is.
QXMRU_API std::vector<tDecompression> decompressions();
QXMRU_API std::vector<tCleanup> cleanups();
QXMRU_API int liveExpansions();

}  // namespace qxmru_test
