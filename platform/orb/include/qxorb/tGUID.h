#pragma once
// tGUID: the 16-byte identity of a device.
//
// Text form: 36 characters, the bytes in order as lower-case hexadecimal
// pairs, grouped 4-2-2-2-6 by '-': "00112233-4455-6677-8899-aabbccddeeff".
// Serialized form: the 16 bytes in order, one writeU8 each.

#include <cstddef>
#include <cstdint>

#include "qxorb/codes.h"
#include "qxorb/export.h"
#include "qxorb/tString.h"

namespace nQXORB100 {

class iDataWriter;
class iDataReader;

class QXORB_API tGUID {
 public:
  static constexpr size_t kSize = 16;
  static constexpr size_t kTextLength = 36;

  constexpr tGUID() noexcept : _bytes{} {}
  explicit tGUID(const uint8_t (&bytes)[kSize]) noexcept;
  static tGUID fromBytes(const void* bytes) noexcept;

  // A new random identity (version 4 layout); never nil. `flags` is 0.
  static tGUID createNew(uint32_t flags) noexcept;

  bool isNil() const noexcept;
  const uint8_t* getBytes() const noexcept { return _bytes; }

  // Replaces the text; kMemoryFull when it cannot be stored. Nothing on an
  // error status.
  void toString(tString& text, int32_t& status) const noexcept;

  // Nothing on an error status. A read past the end of the data reads the
  // missing bytes as 0 with the reader's code.
  void writeExternal(iDataWriter& writer, int32_t& status) const;
  void readExternal(iDataReader& reader, int32_t& status);

  bool operator==(const tGUID& other) const noexcept = default;

 private:
  uint8_t _bytes[kSize];
};

}  // namespace nQXORB100
