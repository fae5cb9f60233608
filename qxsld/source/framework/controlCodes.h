#pragma once
// Driver-proxy control codes the library sends, one per kernel-driver
// request. Blocks: code 0 takes a 1-byte input; code 24 answers a 4-byte
// output read as one int32; the downloads take the program length and bytes;
// every other code takes no block.

#include <cstdint>

namespace nQXSLD110 {

enum tControlCode : uint32_t {
  kControlWriteKVELByte = 0,
  kControlCode3 = 3,
  kControlCode4 = 4,
  kControlCode5 = 5,
  kControlCode6 = 6,
  kControlCode7 = 7,
  kControlEnableDriver = 9,
  kControlDisableDriver = 10,
  kControlV22ASoftReset = 14,
  kControlV22AAfterImage = 16,
  kControlCode17 = 17,
  kControlCode18 = 18,
  kControlInitBegin = 21,
  kControlDeviceReset = 22,
  kControlInitEnd = 23,
  kControlIsSimulated = 24,
  kControlDownloadProgram = 5000,
  kControlDownloadFPGAImage = 5004,
};

// Device attribute answered with the calibration-EEPROM digest.
inline constexpr uint32_t kAttrCalEEPROMDigest = 12587;

}  // namespace nQXSLD110
