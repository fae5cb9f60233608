#pragma once
// GUIDs written in their usual text form, "ee726c41-34db-fcdb-9746-56291ed3f43f",
// turned at compile time into the 16 bytes in storage order: the first group
// is a little-endian 32-bit number, the next two are little-endian 16-bit
// numbers, the last two groups are bytes in the order written.

#include <cstddef>
#include <cstdint>

namespace qxneutral {

struct tGuidBytes {
  uint8_t bytes[16];
};

namespace guid_text_detail {

consteval uint8_t hexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  throw "not a hexadecimal digit in a GUID text";
}

consteval uint8_t hexByte(const char* text, std::size_t at) {
  return static_cast<uint8_t>(hexDigit(text[at]) << 4 | hexDigit(text[at + 1]));
}

}  // namespace guid_text_detail

// T is any type with a member `uint8_t bytes[16]`.
template <class T = tGuidBytes>
consteval T guidFromText(const char (&text)[37]) {
  using guid_text_detail::hexByte;
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') throw "malformed GUID text";
  // Text position of the high nibble of each storage byte.
  constexpr std::size_t kPositions[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
  T guid{};
  for (std::size_t i = 0; i < 16; ++i) guid.bytes[i] = hexByte(text, kPositions[i]);
  return guid;
}

}  // namespace qxneutral
