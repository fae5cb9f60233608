/*
 * Encodes bytes as Base64 text by packing three bytes into a 24-bit group and cutting it into four
 * 6-bit indexes into the alphabet. One or two bytes left at the end are padded with zero bits and
 * "=" signs.
 */
#include "digest/base64.h"

namespace nQXSLD110::digest {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

size_t encodeBase64(const uint8_t* bytes, size_t length, char* text) noexcept {
  char* out = text;
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    // The bytes 4D 61 6E form 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu". The
    // top index needs no mask, as the group has only 24 bits.
    const uint32_t group =
        static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = kAlphabet[(group >> 6) & 63];
    *out++ = kAlphabet[group & 63];
  }
  // A lone 4D gives "TQ==".
  if (length - i == 1) {
    const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = '=';
    *out++ = '=';
  } else if (length - i == 2) {
    const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8;
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = kAlphabet[(group >> 6) & 63];
    *out++ = '=';
  }
  *out = '\0';
  // The count leaves out the NUL, so the buffer needs one character more than base64Length: 5
  // bytes take 8 + 1.
  return static_cast<size_t>(out - text);
}

}  // namespace nQXSLD110::digest
