#pragma once
// An expanded device topography: its terminals and its route graph.
//
// Expanded form (all numbers little-endian 32-bit words): 1, 0, terminal
// count T; T records {name length L, L name bytes without terminator,
// terminal id}; then the route graph, two or more words. The decompressor
// (tDecompressor) makes the information and frees it again at clean-up.

#include <cstdint>

#include "qxmru/export.h"

namespace nQXMRU210 {

struct tTerminal {
  const char* name;  // not terminated
  uint32_t nameLength;
  uint32_t id;
};

class QXMRU_API tTopographyInformation {
 public:
  uint32_t getTerminalCount() const noexcept { return _terminalCount; }
  // Null when the index is not below the count.
  const tTerminal* getTerminal(uint32_t index) const noexcept {
    return index < _terminalCount ? &_terminals[index] : nullptr;
  }
  uint32_t getGraphWordCount() const noexcept { return _graphWordCount; }
  const uint32_t* getGraphWords() const noexcept { return _graphWords; }

 private:
  friend struct tTopographyInformationAccess;
  tTopographyInformation() noexcept = default;

  uint32_t _terminalCount = 0;
  const tTerminal* _terminals = nullptr;
  uint32_t _graphWordCount = 0;
  const uint32_t* _graphWords = nullptr;
};

}  // namespace nQXMRU210
