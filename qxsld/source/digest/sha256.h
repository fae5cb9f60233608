#pragma once
// SHA-256 (FIPS 180-4) over a message given in pieces.

#include <cstddef>
#include <cstdint>

namespace nQXSLD110::digest {

class tSHA256 {
 public:
  static constexpr size_t kDigestSize = 32;

  tSHA256() noexcept;
  void update(const uint8_t* bytes, size_t length) noexcept;
  // Pads the message and writes the digest; the object is then spent.
  void finish(uint8_t (&digest)[kDigestSize]) noexcept;

 private:
  void compress(const uint8_t* block) noexcept;

  uint32_t _state[8];
  uint64_t _length = 0;  // bytes so far
  uint8_t _block[64];
  size_t _used = 0;
};

}  // namespace nQXSLD110::digest
