#pragma once
// A variable-length property.

#include <cstddef>
#include <cstdint>

#include "ozs/export.h"

class OZSDB_API ENeoBlob {
 public:
  ENeoBlob() noexcept = default;
  ENeoBlob(const ENeoBlob&) = delete;
  ENeoBlob& operator=(const ENeoBlob&) = delete;
  ~ENeoBlob();

  // Replaces the content with a copy of `length` bytes (a counted framework
  // operation; it may raise, leaving the content as it was). The flag is not
  // used by this stand-in.
  void createBlob(const void* bytes, long length, bool flag);
  // Replaces the content with `bytes` (from malloc, adopted); null empties.
  void setBlob(void* bytes, long length) noexcept;

  const uint8_t* data() const noexcept { return fBytes; }
  long size() const noexcept { return fLength; }

 private:
  uint8_t* fBytes = nullptr;
  long fLength = 0;
};
