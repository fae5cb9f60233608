// Raw bytes into the buffer import of a session.
#include <cstddef>
#include <cstdint>

#include "impexpFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // An empty input may come without storage; the import refuses null texts.
  const char* bytes = size > 0 ? reinterpret_cast<const char*>(data) : "";
  qxfuzz::target().import(bytes, static_cast<int32_t>(size));
  return 0;
}
