// The EEPROM image of a device as the EEPROM controller reads it: the layout
// version it finds there and the items whose addresses that version gives.
// The image lives in the simulated device of the driver framework.
//
// Input: byte 0 picks the product (its value modulo 5) and, with bits 3-5,
// which eighth of the layout's fields is read (the positions p with p % 8
// equal to them; each read is a control call of its own), bytes 1-4 are the
// stored version word, bytes 5-6 (big-endian) the address where the rest of
// the input goes into the image, bytes 7-9 the selectors (mode, range index,
// third) of the items read, bytes 10-11 a byte count for the map and block
// reads (its low 12 bits: the reads go byte by byte, and 4095 bytes from an
// address near the end still reach past the EEPROM).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/testing.h"
#include "qxorb/tGUID.h"
#include "qxsld/tEEPROMController.h"
#include "qxsld/tEEPROMControllerFactory.h"

namespace {

[[noreturn]] void fail(int line, const char* condition) {
  std::fprintf(stderr, "eeprom image fuzz: line %d: %s\n", line, condition);
  std::abort();
}

#define CHECK(...) ((__VA_ARGS__) ? void() : fail(__LINE__, #__VA_ARGS__))

namespace layout = nQXDMMCAPS000::layoutPosition;
using nQXSLD110::tEEPROMController;
using nQXSLD110::tEEPROMControllerFactory;

constexpr uint32_t kProducts[] = {0x2DD0, 0x710A, 0x70D6, 0x7357, 0x7334};
constexpr int32_t kRangeExceeded = -50175;

// The 32-bit word at `address` of the image, in the device's byte order.
uint32_t deviceWord(const std::vector<uint8_t>& image, uint32_t address, bool bigEndian) {
  uint32_t word = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t byte = image[address + i];
    word |= bigEndian ? byte << (8 * (3 - i)) : byte << (8 * i);
  }
  return word;
}

int32_t truncated(float value) {
  if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return 0;
  return static_cast<int32_t>(value);
}

tEEPROMController* open(uint32_t product, const nQXORB100::tGUID& device, int32_t simulated,
                        nQXMDBG100::tStatus2& status) {
  tEEPROMController* controller = tEEPROMControllerFactory::createController(product, status);
  if (controller != nullptr) controller->initialize(device, nQXDMMCAPS000::findDMMCaps(product), simulated, status);
  return controller;
}

void close(tEEPROMController* controller) {
  nQXMDBG100::tStatus2 status;
  CHECK(tEEPROMControllerFactory::destroyController(controller, status) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  const uint32_t product = kProducts[data[0] % std::size(kProducts)];
  nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(product);
  CHECK(caps != nullptr);
  const bool bigEndian = caps->deviceInfo->deviceByteOrder == 1;
  const uint32_t seedAt = uint32_t{data[5]} << 8 | data[6];
  const uint32_t i = data[7], j = data[8], k = data[9];
  const uint32_t count = (uint32_t{data[10]} << 8 | data[11]) & 0x0FFFu;
  const uint8_t identity[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
  const nQXORB100::tGUID device(identity);

  qxmrl_test::reset();
  qxmhwcf_test::clearDevices();

  // Where this product keeps its layout version, learnt once per product.
  const uint32_t area = caps->eepromLayout[layout::kSelfCalArea];
  static int32_t versionAddresses[std::size(kProducts)] = {-1, -1, -1, -1, -1};
  int32_t& knownAddress = versionAddresses[data[0] % std::size(kProducts)];
  if (knownAddress < 0) {
    nQXMDBG100::tStatus2 setup;
    tEEPROMController* probe = open(product, device, 1, setup);
    CHECK(probe != nullptr && setup.code == 0);
    const uint32_t versionField = caps->eepromLayout[layout::kLayoutVersionField];
    knownAddress = probe->calculateAddress(area, versionField, 0, 0, 0, setup);
    CHECK(setup.code == 0);
    close(probe);
    qxmrl_test::reset();
    qxmhwcf_test::clearDevices();
  }
  const auto versionAddress = static_cast<uint16_t>(knownAddress);

  // The image the seeds give a fresh device (zeros elsewhere), kept here
  // rather than read back whole: a copy of the whole EEPROM per input was
  // most of this target's cost.
  static std::vector<uint8_t> image(qxmrl_test::kEEPROMSize);
  std::fill(image.begin(), image.end(), uint8_t{0});
  std::vector<uint8_t> rest(data + 12, data + size);
  if (seedAt + rest.size() > qxmrl_test::kEEPROMSize) rest.resize(qxmrl_test::kEEPROMSize - seedAt);
  CHECK(qxmrl_test::seedEEPROM(device, seedAt, rest));
  std::copy(rest.begin(), rest.end(), image.begin() + seedAt);
  if (versionAddress + 4u <= qxmrl_test::kEEPROMSize) {
    CHECK(qxmrl_test::seedEEPROM(device, versionAddress, std::vector<uint8_t>(data + 1, data + 5)));
    std::copy(data + 1, data + 5, image.begin() + versionAddress);
  }

  nQXMDBG100::tStatus2 status;
  tEEPROMController* controller = open(product, device, 0, status);
  CHECK(controller != nullptr && status.code == 0);
  // The version is the stored float, truncated; anything else reads as 0.
  if (versionAddress + 4u <= qxmrl_test::kEEPROMSize) {
    float stored;
    const uint32_t word = deviceWord(image, versionAddress, bigEndian);
    std::memcpy(&stored, &word, 4);
    CHECK(controller->getMajorVersion() == truncated(stored));
  }

  // Every field the layout names, at the selectors of the input: an address
  // the version knows reads the image's word there, or is refused as beyond
  // the EEPROM.
  for (uint32_t position = (data[0] >> 3) & 7u; position < 49; position += 8) {
    const uint32_t field = caps->eepromLayout[position];
    if (field == 0xFFFFFFFFu) continue;
    nQXMDBG100::tStatus2 itemStatus;
    const uint16_t address = controller->calculateAddress(area, field, i, j, k, itemStatus);
    if (itemStatus.code < 0) {
      CHECK(address == 0);
      continue;
    }
    uint32_t value = 0xA5A5A5A5u;
    controller->getU32(address, &value, itemStatus);
    if (address + 4u > qxmrl_test::kEEPROMSize) {
      CHECK(itemStatus.code == kRangeExceeded && value == 0xA5A5A5A5u);
    } else {
      CHECK(itemStatus.code == 0 && value == deviceWord(image, address, bigEndian));
    }
  }

  // Maps and blocks of the input's length: the image's bytes or a refusal.
  for (uint32_t mapArea : {caps->eepromLayout[layout::kExtCalArea], area}) {
    std::vector<uint8_t> map(count + 1, 0x5A);
    nQXMDBG100::tStatus2 mapStatus;
    controller->getMap(mapArea, count, map.data(), mapStatus);
    CHECK(map[count] == 0x5A);
  }
  std::vector<uint8_t> block(count + 1, 0x5A);
  nQXMDBG100::tStatus2 blockStatus;
  controller->readBytes(static_cast<uint16_t>(seedAt), count, block.data(), blockStatus);
  if (seedAt + count > qxmrl_test::kEEPROMSize) {
    CHECK(blockStatus.code == kRangeExceeded);
  } else {
    CHECK(blockStatus.code == 0 && std::memcmp(block.data(), image.data() + seedAt, count) == 0);
  }
  CHECK(block[count] == 0x5A);
  close(controller);
  return 0;
}
