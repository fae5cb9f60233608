#pragma once
// Base64 (RFC 4648: "A"-"Z", "a"-"z", "0"-"9", "+", "/", "=" padding, no line
// breaks).

#include <cstddef>
#include <cstdint>

namespace nQXSLD110::digest {

// Characters the encoding of `length` bytes takes, without a terminator.
constexpr size_t base64Length(size_t length) { return (length + 2) / 3 * 4; }

// Writes base64Length(length) characters and a NUL into `text`; returns the
// characters written.
size_t encodeBase64(const uint8_t* bytes, size_t length, char* text) noexcept;

}  // namespace nQXSLD110::digest
