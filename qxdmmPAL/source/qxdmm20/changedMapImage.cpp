/*
 * Reads and writes bytes, words and float arrays in a memory image of an EEPROM area, with words
 * stored most significant byte first. Every access goes through imageBytes, which folds the device
 * address to an image offset and checks the whole span before a byte is touched. An error already
 * in the status makes each operation a no-op.
 */
#include "qxdmm20/changedMapImage.h"

#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/extcal"};

constexpr uint32_t kAddressBits = 0xFFFF;
constexpr uint32_t kFoldAbove = 0x3FFF;
constexpr uint32_t kFoldFirst = 0x4000;
constexpr int kLineNoImage = 40;
constexpr int kLineOutside = 41;

// The image bytes [folded address, + count), or null with the failure
// recorded.
uint8_t* imageBytes(uint8_t* image, uint32_t address, uint64_t count, nQXMDBG100::tStatus2& status) {
  if (image == nullptr) {
    setCode(status, kMissingObject, kLineNoImage);
    return nullptr;
  }
  const uint32_t at = foldChangedMapAddress(address);
  // count is 64 bits wide, so neither this sum nor the array writer's 4 * count can wrap round and
  // slip past the check.
  if (at + count > kChangedMapImageSize) {
    setCode(status, kInternalDriverError, kLineOutside);
    return nullptr;
  }
  return image + at;
}

void putBigEndian(uint8_t* at, uint32_t bits) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
}

}  // namespace

uint32_t foldChangedMapAddress(uint32_t address) noexcept {
  uint32_t at = address & kAddressBits;
  // Only the low 16 bits count, and addresses from 0x4000 move down by 0x4000: 0x14010 becomes
  // 0x4010, then 0x0010. The result can still lie outside the image, which imageBytes catches.
  if (at > kFoldAbove) at -= kFoldFirst;
  if (at >= kChangedMapImageSize) at -= kChangedMapImageSize;
  return at;
}

void imageWriteBlock(uint8_t* image, uint32_t address, uint32_t count, const uint8_t* bytes,
                     nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // An empty block still has its address checked, but memcpy is skipped, so bytes may be null
  // then.
  if (uint8_t* at = imageBytes(image, address, count, status); at != nullptr && count > 0) {
    std::memcpy(at, bytes, count);
  }
}

void imageWriteWord(uint8_t* image, uint32_t address, uint32_t bits, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (uint8_t* at = imageBytes(image, address, 4, status)) putBigEndian(at, bits);
}

void imageWriteF32Array(uint8_t* image, uint32_t address, uint32_t count, const float* values,
                        nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  uint8_t* at = imageBytes(image, address, uint64_t{4} * count, status);
  if (at == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &values[i], sizeof bits);
    putBigEndian(at + 4 * i, bits);
  }
}

bool imageReadWord(const uint8_t* image, uint32_t address, uint32_t& bits, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return false;
  const uint8_t* at = imageBytes(const_cast<uint8_t*>(image), address, 4, status);
  if (at == nullptr) return false;
  // Cleared only after the checks, so a failed read leaves the caller's value as it was.
  bits = 0;
  for (int i = 0; i < 4; ++i) bits = (bits << 8) | at[i];
  return true;
}

}  // namespace nQXDMM220
