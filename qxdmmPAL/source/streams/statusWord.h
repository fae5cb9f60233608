#pragma once
// The status word that ends every V31x measurement point and waveform record:
//
//   bits 0-4    range code: command value of the range that measured
//   bits 5-6    not used
//   bit 7       sign of the hardware status (1: negative, an error)
//   bits 8-15   magnitude of the hardware status
//   bits 16-31  index of the scan-list entry that reported an error; 0xFFFF none

#include <cstdint>

namespace nQXDMM220 {

struct tStatusWordFields {
  uint32_t rangeCode;
  int32_t hardwareStatus;
  int32_t scanListEntry;
};

constexpr uint32_t statusWordRangeCode(uint32_t word) noexcept { return word & 0x1Fu; }

constexpr bool statusWordSignBit(uint32_t word) noexcept { return (word & 0x80u) != 0; }

constexpr int32_t statusWordHardwareStatus(uint32_t word) noexcept {
  const auto magnitude = static_cast<int32_t>((word >> 8) & 0xFFu);
  return statusWordSignBit(word) ? -magnitude : magnitude;
}

constexpr int32_t statusWordScanListEntry(uint32_t word) noexcept {
  const uint32_t entry = word >> 16;
  return entry == 0xFFFFu ? -1 : static_cast<int32_t>(entry);
}

constexpr tStatusWordFields decodeStatusWordFields(uint32_t word) noexcept {
  return {statusWordRangeCode(word), statusWordHardwareStatus(word), statusWordScanListEntry(word)};
}

// Index of the status word of the last point in a read of `wordsRead` words,
// when that word is among them; -1 otherwise. Extractors read only words the
// read delivered.
constexpr int64_t lastStatusWordIndex(uint32_t wordsRead, uint32_t wordsPerPoint, uint32_t statusWordIndex) noexcept {
  const int64_t index = int64_t{wordsRead} - wordsPerPoint + statusWordIndex;
  return index >= 0 && index < wordsRead ? index : -1;
}

}  // namespace nQXDMM220
