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
  ASSERT_NE(caps, nullptr);
  nQXMDBG100::tStatus2 status;
  nQXSLD110::tEEPROMController* controller = nQXSLD110::tEEPROMControllerFactory::createController(product, status);
  ASSERT_NE(controller, nullptr);
  controller->initialize(device, caps, 1, status);
  const uint16_t address =
      controller->calculateAddress(caps->eepromLayout[area], caps->eepromLayout[field], 0, 0, 0, status);
  write(*controller, *caps, address, status);
  EXPECT_EQ(status.code, 0);
  nQXMDBG100::tStatus2 fresh;
  nQXSLD110::tEEPROMControllerFactory::destroyController(controller, fresh);
  qxmrl_test::clearEvents();
}

}  // namespace

void seedEEPROMField(uint32_t product, const nQXORB100::tGUID& device, uint32_t area, uint32_t field,
                     const std::vector<uint8_t>& bytes) {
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
               controller.writeF32(address, static_cast<float>(caps.deviceInfo->defaultEepromMajorVersion), status);
             });
}

}  // namespace qxtest
