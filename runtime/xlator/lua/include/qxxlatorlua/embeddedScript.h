#pragma once
// A script compiled into the library: its file name and its exact bytes.

#include <cstddef>

struct tEmbeddedScript {
  const char* fileName;
  const unsigned char* bytes;
  size_t length;
};

// The scripts a translator state preloads, in order.
struct tEmbeddedScriptList {
  const tEmbeddedScript* const* scripts;
  size_t count;
};
