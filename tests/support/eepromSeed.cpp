/*
 * Writes and reads a device's EEPROM through a controller made for its product number, at
 * addresses calculated from the layout in the capability record. The seed functions go through
 * writeField, which creates a controller, makes one write and destroys the controller again.
 * tEEPROMImage instead keeps one controller from construction to destruction for any number of
 * accesses. Both check the status after their accesses, so an error fails the running test.
 */
#include "eepromSeed.h"

#include <gtest/gtest.h>

#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/positions.h"
#include "qxmrl/testing.h"
#include "qxsld/tEEPROMControllerFactory.h"

namespace qxtest {

namespace {

// Runs `write` on a controller of the device, placed at the field's address.
template <class tWrite>
void writeField(uint32_t product, const nQXORB100::tGUID& device, uint32_t area, uint32_t field, tWrite write) {
  nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(product));
  // A failed assertion leaves this helper only, so the calling test continues and is reported as
  // failed.
  ASSERT_NE(caps, nullptr);
  nQXMDBG100::tStatus2 status;
  nQXSLD110::tEEPROMController* controller = nQXSLD110::tEEPROMControllerFactory::createController(product, status);
  ASSERT_NE(controller, nullptr);
  controller->initialize(device, caps, 1, status);
  // The three zeros select the first element of the field; the seed functions cannot reach another
  // one, while tEEPROMImage::address can.
  const uint16_t address =
      controller->calculateAddress(caps->eepromLayout[area], caps->eepromLayout[field], 0, 0, 0, status);
  write(*controller, *caps, address, status);
  // One status runs through initialization, address calculation and the write, so this single
  // check covers all three.
  EXPECT_EQ(status.code, 0);
  // Destruction gets a status of its own, so it is not handed an error left by the steps above.
  nQXMDBG100::tStatus2 fresh;
  nQXSLD110::tEEPROMControllerFactory::destroyController(controller, fresh);
  qxmrl_test::clearEvents();
}

}  // namespace

void seedEEPROMField(uint32_t product, const nQXORB100::tGUID& device, uint32_t area, uint32_t field,
                     const std::vector<uint8_t>& bytes) {
  // The lambda may capture the bytes by reference because writeField calls it before returning.
  writeField(product, device, area, field,
             [&](nQXSLD110::tEEPROMController& controller, const nQXDMMCAPS000::tDMMCaps&, uint16_t address,
                 nQXMDBG100::tStatus2& status) {
               controller.writeU8(address, static_cast<uint32_t>(bytes.size()), bytes.data(), status);
             });
}

void seedLayoutVersion(uint32_t product, const nQXORB100::tGUID& device) {
  using nQXDMMCAPS000::layoutPosition::kLayoutVersionField;
  using nQXDMMCAPS000::layoutPosition::kSelfCalArea;
  writeField(product, device, kSelfCalArea, kLayoutVersionField,
             [](nQXSLD110::tEEPROMController& controller, const nQXDMMCAPS000::tDMMCaps& caps, uint16_t address,
                nQXMDBG100::tStatus2& status) {
               // The version is stored as a float, so a major version of 3 is written as 3.0. It
               // comes from the product's own capability record, which keeps it in step with the
               // model.
               controller.writeF32(address, static_cast<float>(caps.deviceInfo->defaultEepromMajorVersion), status);
             });
}

tEEPROMImage::tEEPROMImage(uint32_t product, const nQXORB100::tGUID& device)
    : _caps(nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(product))) {
  EXPECT_NE(_caps, nullptr);
  // Without a capability record no controller is made. The accessors use both pointers untested,
  // so they need a construction that succeeded.
  if (_caps == nullptr) return;
  nQXMDBG100::tStatus2 status;
  _controller = nQXSLD110::tEEPROMControllerFactory::createController(product, status);
  EXPECT_NE(_controller, nullptr);
  if (_controller != nullptr) _controller->initialize(device, _caps, 1, status);
  EXPECT_EQ(status.code, 0);
}

tEEPROMImage::~tEEPROMImage() {
  nQXMDBG100::tStatus2 fresh;
  if (_controller != nullptr) nQXSLD110::tEEPROMControllerFactory::destroyController(_controller, fresh);
}

uint16_t tEEPROMImage::address(uint32_t area, uint32_t field, int32_t i, int32_t j, int32_t k) {
  nQXMDBG100::tStatus2 status;
  // The selectors are cast to unsigned, so they must not be negative: -1 would become 4294967295.
  const uint16_t a =
      _controller->calculateAddress(_caps->eepromLayout[area], _caps->eepromLayout[field], static_cast<uint32_t>(i),
                                    static_cast<uint32_t>(j), static_cast<uint32_t>(k), status);
  EXPECT_EQ(status.code, 0) << area << " " << field;
  return a;
}

void tEEPROMImage::writeF32(uint16_t address, float value) {
  // Each access starts with a new status, so a failure in one call is not carried into the next.
  nQXMDBG100::tStatus2 status;
  _controller->writeF32(address, value, status);
  EXPECT_EQ(status.code, 0);
}

void tEEPROMImage::writeU32(uint16_t address, uint32_t value) {
  nQXMDBG100::tStatus2 status;
  _controller->writeU32(address, value, status);
  EXPECT_EQ(status.code, 0);
}

void tEEPROMImage::writeBytes(uint16_t address, const std::vector<uint8_t>& bytes) {
  nQXMDBG100::tStatus2 status;
  _controller->writeU8(address, static_cast<uint32_t>(bytes.size()), bytes.data(), status);
  EXPECT_EQ(status.code, 0);
}

float tEEPROMImage::readF32(uint16_t address) {
  nQXMDBG100::tStatus2 status;
  // The value starts at zero, so a read that fails without storing anything returns 0 and not an
  // undefined number.
  float value = 0.0f;
  _controller->getF32(address, &value, status);
  EXPECT_EQ(status.code, 0);
  return value;
}

uint32_t tEEPROMImage::readU32(uint16_t address) {
  nQXMDBG100::tStatus2 status;
  uint32_t value = 0;
  _controller->getU32(address, &value, status);
  EXPECT_EQ(status.code, 0);
  return value;
}

std::vector<uint8_t> tEEPROMImage::readBytes(uint16_t address, uint32_t count) {
  nQXMDBG100::tStatus2 status;
  // The vector gets its full size first, because the controller writes straight into its storage.
  std::vector<uint8_t> bytes(count);
  _controller->getU8(address, count, bytes.data(), status);
  EXPECT_EQ(status.code, 0);
  return bytes;
}

}  // namespace qxtest
