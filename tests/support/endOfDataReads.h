#pragma once
// Reads of every width of nQXORB100::iDataReader where the data ends, for the
// tests of each reader: the bytes left before the read, and the value's bits
// the reader must give (the bytes there high, the missing ones 0).

#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "qxorb/iDataReader.h"

namespace qxtest {

// The bits of what `Read` returns, as an unsigned number of its width.
template <auto Read>
uint64_t readBitsOf(nQXORB100::iDataReader& reader, int32_t& status) {
  auto value = (reader.*Read)(status);
  using tValue = decltype(value);
  using tBits = std::conditional_t<
      sizeof(tValue) == 1, uint8_t,
      std::conditional_t<sizeof(tValue) == 2, uint16_t, std::conditional_t<sizeof(tValue) == 4, uint32_t, uint64_t>>>;
  return std::bit_cast<tBits>(value);
}

struct tEndOfDataRead {
  const char* width;
  uint64_t (*read)(nQXORB100::iDataReader& reader, int32_t& status);
  std::vector<uint8_t> left;
  uint64_t expected;
};

inline std::vector<tEndOfDataRead> endOfDataReads() {
  using nQXORB100::iDataReader;
  return {
      {.width = "U8", .read = &readBitsOf<&iDataReader::readU8>, .left = {}, .expected = 0},
      {.width = "I8", .read = &readBitsOf<&iDataReader::readI8>, .left = {}, .expected = 0},
      {.width = "U16", .read = &readBitsOf<&iDataReader::readU16>, .left = {}, .expected = 0},
      {.width = "I16", .read = &readBitsOf<&iDataReader::readI16>, .left = {}, .expected = 0},
      {.width = "I16", .read = &readBitsOf<&iDataReader::readI16>, .left = {0x80}, .expected = 0x8000},
      {.width = "U32", .read = &readBitsOf<&iDataReader::readU32>, .left = {}, .expected = 0},
      {.width = "I32", .read = &readBitsOf<&iDataReader::readI32>, .left = {}, .expected = 0},
      {.width = "F32", .read = &readBitsOf<&iDataReader::readF32>, .left = {}, .expected = 0},
      {.width = "F32", .read = &readBitsOf<&iDataReader::readF32>, .left = {0x3F, 0x80, 0x01}, .expected = 0x3F800100},
      {.width = "U64", .read = &readBitsOf<&iDataReader::readU64>, .left = {}, .expected = 0},
      {.width = "I64", .read = &readBitsOf<&iDataReader::readI64>, .left = {}, .expected = 0},
      {.width = "F64", .read = &readBitsOf<&iDataReader::readF64>, .left = {}, .expected = 0},
      {.width = "U64", .read = &readBitsOf<&iDataReader::readU64>, .left = {0xAB}, .expected = 0xAB00000000000000u},
      {.width = "I64",
       .read = &readBitsOf<&iDataReader::readI64>,
       .left = {1, 2, 3, 4, 5, 6, 7},
       .expected = 0x0102030405060700u},
      {.width = "F64", .read = &readBitsOf<&iDataReader::readF64>, .left = {0xBF, 0xF0}, .expected = 0xBFF0000000000000u},
  };
}

}  // namespace qxtest
