// EEPROM access in counted reservation brackets, the mode word, the device's
// versions and firmware loading.
#include <cmath>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "gel/engineSupport.h"
#include "gel/tQXGEL.h"
#include "qxdmmcaps/positions.h"
#include "qxsld/tEEPROMControllerFactory.h"
#include "qxsld/tV31ADriverClient.h"

namespace nQXDMM220 {

using gel::runFresh;
using gel::setCode;
using nQXDMMCAPS000::layoutPosition::kCalModeWordField;
using nQXDMMCAPS000::layoutPosition::kLayoutVersionField;
using nQXDMMCAPS000::layoutPosition::kSelfCalArea;
using nQXSLD110::tEEPROMControllerFactory;

namespace {

// Driver controls that read the versions of the two FPGAs.
constexpr uint32_t kControlFirstFPGAVersion = 1;
constexpr uint32_t kControlSecondFPGAVersion = 2;

// The float the layout stores as its version, as an int32; 0 for what no
// int32 holds.
int32_t versionOf(float value) {
  // Converting a float outside the target range to an integer is undefined in C++, so NaN, the
  // infinities and large values are turned away before the cast. The upper limit is 2 to the 31st
  // exactly, one more than the largest int32; the next float below it, 2147483520, still passes.
  if (!std::isfinite(value) || value <= -2147483649.0f || value >= 2147483648.0f) return 0;
  // The cast drops the fraction towards zero, so a stored 3.9 gives 3.
  return static_cast<int32_t>(value);
}

}  // namespace

void tQXGEL::reserveEEPROM(tStatus2& status) {
  // Counted first: every reservation, successful or not, is balanced by one
  // release.
  ++_eepromReserveCount;
  // A nested reservation shares the controller that is already there and leaves status alone.
  // After a failed reservation the pointer is null while the count stays raised, so the next
  // reservation tries to create the controller again.
  if (_eepromController != nullptr) return;
  ViInt32 productNumber = 0;
  Ivi_GetAttributeViInt32(_session, "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, &productNumber);
  _eepromController = tEEPROMControllerFactory::createController(static_cast<uint32_t>(productNumber), status);
  if (_eepromController == nullptr) return setCode(status, kStatus2MemoryFull, 45);
  _eepromController->initialize(_deviceGUID, _caps, _isSimulated, status);
  // From here on the controller could not be initialized. It is given back so that later calls
  // find a null pointer and report kEEPROMNotReserved instead of using a half-prepared object.
  if (status.isNotFatal()) return;
  // The factory keeps a controller when asked under an error status.
  runFresh(status, [&](tStatus2& fresh) {
    _eepromController = tEEPROMControllerFactory::destroyController(_eepromController, fresh);
  });
}

// Ends one reservation; the controller goes only with the last. After two reservations the count
// is 2: the first release leaves 1 and keeps the controller, the second reaches 0 and destroys it.
// A surplus release leaves the count at 0.
void tQXGEL::releaseEEPROM(tStatus2& status) {
  if (_eepromReserveCount > 0) --_eepromReserveCount;
  if (_eepromController == nullptr || _eepromReserveCount != 0) return;
  // On a status of its own: the caller's may hold an error, under which the
  // factory would keep the controller.
  runFresh(status, [&](tStatus2& fresh) {
    _eepromController = tEEPROMControllerFactory::destroyController(_eepromController, fresh);
  });
}

namespace {

// The controller of a reservation, or null with the error recorded.
nQXSLD110::tEEPROMController* held(nQXSLD110::tEEPROMController* controller, nQXMDBG100::tStatus2& status,
                                   int line) {
  // An error already in status is kept, so the first cause is what the caller sees. A fatal status
  // does not make the result null: callers without a check of their own still reach the controller
  // and pass that status on.
  if (controller == nullptr && status.isNotFatal()) setCode(status, kEEPROMNotReserved, line);
  return controller;
}

}  // namespace

void tQXGEL::reloadEEPROM(tStatus2& status) {
  if (status.isFatal()) return;
  if (auto* c = held(_eepromController, status, 77)) c->reload(status);
}

void tQXGEL::flushEEPROM(tStatus2& status) {
  if (status.isFatal()) return;
  if (auto* c = held(_eepromController, status, 82)) c->flush(status);
}

void tQXGEL::reloadSharcCalCoeffs(tStatus2& status) {
  if (auto* c = held(_eepromController, status, 86)) c->reloadSharcCalCoeffs(status);
}

uint32_t tQXGEL::calculateEEPROMAddr(uint32_t area, uint32_t constant, uint32_t function, uint32_t range,
                                     uint32_t input, tStatus2& status) {
  auto* c = held(_eepromController, status, 91);
  // Without a reservation the address is 0. That is no usable address but a filler: the accessors
  // called next go through the same null check and do nothing with it.
  return c != nullptr ? c->calculateAddress(area, constant, function, range, input, status) : 0;
}

void tQXGEL::setEEPROMMajorVersion(uint32_t version, tStatus2& status) {
  if (auto* c = held(_eepromController, status, 96)) c->setMajorVersion(version, status);
}

// The signed forms pass their bits through the unsigned operations.
#define QXGEL_FORWARD(Name, Operation, Type, ControllerType)                                                  \
  void tQXGEL::Name(uint16_t address, Type value, tStatus2& status) {                                         \
    if (auto* c = held(_eepromController, status, 102)) c->Operation(address, (ControllerType)value, status); \
  }
// The array forms differ from the scalar ones only by the count, so the two overload each other
// under one name. The line number given to held is a literal, so an error from any of the array
// accessors reports the same line.
#define QXGEL_FORWARD_ARRAY(Name, Operation, Type, ControllerType)                     \
  void tQXGEL::Name(uint16_t address, uint32_t count, Type values, tStatus2& status) { \
    if (auto* c = held(_eepromController, status, 106))                                \
      c->Operation(address, count, reinterpret_cast<ControllerType>(values), status);  \
  }

// In the get forms the value is itself a pointer that receives the result. The I32 forms use the
// U32 operations because only the bits matter: setting -1 hands 4294967295 to setU32, and reading
// it back through getEEPROMI32 yields -1 again.
QXGEL_FORWARD(getEEPROMU32, getU32, uint32_t*, uint32_t*)
QXGEL_FORWARD(getEEPROMI32, getU32, int32_t*, uint32_t*)
QXGEL_FORWARD(getEEPROMF32, getF32, float*, float*)
QXGEL_FORWARD(getEEPROMU8, getU8, uint8_t*, uint8_t*)
QXGEL_FORWARD(setEEPROMU32, setU32, uint32_t, uint32_t)
QXGEL_FORWARD(setEEPROMI32, setU32, int32_t, uint32_t)
QXGEL_FORWARD(setEEPROMF32, setF32, float, float)
QXGEL_FORWARD(setEEPROMU8, setU8, uint8_t, uint8_t)
QXGEL_FORWARD(writeEEPROMU32, writeU32, uint32_t, uint32_t)
QXGEL_FORWARD(writeEEPROMI32, writeU32, int32_t, uint32_t)
QXGEL_FORWARD(writeEEPROMF32, writeF32, float, float)
QXGEL_FORWARD(writeEEPROMU8, writeU8, uint8_t, uint8_t)
QXGEL_FORWARD_ARRAY(getEEPROMU32, getU32, uint32_t*, uint32_t*)
QXGEL_FORWARD_ARRAY(getEEPROMI32, getU32, int32_t*, uint32_t*)
QXGEL_FORWARD_ARRAY(getEEPROMF32, getF32, float*, float*)
QXGEL_FORWARD_ARRAY(getEEPROMU8, getU8, uint8_t*, uint8_t*)
QXGEL_FORWARD_ARRAY(setEEPROMU32, setU32, const uint32_t*, const uint32_t*)
QXGEL_FORWARD_ARRAY(setEEPROMI32, setU32, const int32_t*, const uint32_t*)
QXGEL_FORWARD_ARRAY(setEEPROMF32, setF32, const float*, const float*)
QXGEL_FORWARD_ARRAY(setEEPROMU8, setU8, const uint8_t*, const uint8_t*)
QXGEL_FORWARD_ARRAY(writeEEPROMU32, writeU32, const uint32_t*, const uint32_t*)
QXGEL_FORWARD_ARRAY(writeEEPROMI32, writeU32, const int32_t*, const uint32_t*)
QXGEL_FORWARD_ARRAY(writeEEPROMF32, writeF32, const float*, const float*)
QXGEL_FORWARD_ARRAY(writeEEPROMU8, writeU8, const uint8_t*, const uint8_t*)

#undef QXGEL_FORWARD
#undef QXGEL_FORWARD_ARRAY

void tQXGEL::getEEPROMMap(uint32_t area, uint32_t count, uint8_t* bytes, tStatus2& status) {
  if (auto* c = held(_eepromController, status, 139)) c->getMap(area, count, bytes, status);
}

void tQXGEL::setEEPROMMap(uint32_t area, uint32_t count, const uint8_t* bytes, tStatus2& status) {
  if (auto* c = held(_eepromController, status, 143)) c->setMap(area, count, bytes, status);
}

void tQXGEL::writeEEPROMMap(uint32_t area, uint32_t count, const uint8_t* bytes, tStatus2& status) {
  if (auto* c = held(_eepromController, status, 147)) c->writeMap(area, count, bytes, status);
}

// ---- the mode word

uint32_t tQXGEL::getEEPROMModeWord(tStatus2& status) {
  if (status.isFatal()) return 0;
  // Tested before reserving, since the layout is needed for the address and an early return here
  // has no reservation to balance.
  if (_caps == nullptr) {
    setCode(status, kMissingObject, 155);
    return 0;
  }
  // No check follows the reservation. If it fails, the address and read calls find no controller
  // and do nothing, and the release below still balances the count.
  reserveEEPROM(status);
  uint32_t address = calculateEEPROMAddr(_caps->eepromLayout[kSelfCalArea], _caps->eepromLayout[kCalModeWordField],
                                         0, 0, 0, status);
  uint32_t value = 0;
  getEEPROMU32(static_cast<uint16_t>(address), &value, status);
  releaseEEPROM(status);
  // A result of 0 can be a stored word or a failure; only status tells them apart.
  return status.isFatal() ? 0 : value;
}

void tQXGEL::setEEPROMModeWord(uint32_t value, tStatus2& status) {
  if (status.isFatal()) return;
  if (_caps == nullptr) return setCode(status, kMissingObject, 169);
  reserveEEPROM(status);
  auto address = static_cast<uint16_t>(calculateEEPROMAddr(_caps->eepromLayout[kSelfCalArea],
                                                           _caps->eepromLayout[kCalModeWordField], 0, 0, 0, status));
  // The stored word is read first to decide whether to write. The status test matters as much as
  // the comparison: after a failed read, present may still be 0, which would look like a change
  // and cause a write.
  uint32_t present = 0;
  getEEPROMU32(address, &present, status);
  // Written, and the coefficients reloaded, only on a change.
  if (status.isNotFatal() && present != value) {
    writeEEPROMU32(address, value, status);
    reloadSharcCalCoeffs(status);
  }
  releaseEEPROM(status);
}

// ---- versions and firmware

void tQXGEL::getVersions(int32_t& eeprom, int32_t& firstFPGA, int32_t& secondFPGA, tStatus2& status) {
  if (status.isFatal()) return;
  if (_caps == nullptr) return setCode(status, kMissingObject, 187);
  // An external calibration holds its own reservation.
  const bool external = gel::readBoolean(_session, "", QXDMM_ATTR_EXTCAL_VALID, VI_FALSE, status, 189) != 0;
  // The release further down is skipped under the same condition, so the count is left as it was
  // found in both cases.
  if (!external) reserveEEPROM(status);
  auto address = static_cast<uint16_t>(calculateEEPROMAddr(
      _caps->eepromLayout[kSelfCalArea], _caps->eepromLayout[kLayoutVersionField], 0, 0, 0, status));
  float version = 0.0f;
  getEEPROMF32(address, &version, status);
  eeprom = versionOf(version);
  // The release has to happen even after a failed read, and comes before the firmware is switched.
  if (!external) runFresh(status, [&](tStatus2& fresh) { releaseEEPROM(fresh); });

  // The first FPGA's version is read while the self-test program is loaded, so this load must stay
  // ahead of the control call.
  loadSharcProgram(nQXSLD110::kFirmwareSharcSelfTest, status);
  nQXMRL100::tFixedSizeControlParameterBlock first(2, status);
  driverControl(kControlFirstFPGAVersion, nullptr, &first, status);
  firstFPGA = first.readU16(status);
  // Puts back the program that suits the current state, calibration or acquisition.
  // loadSharcProgram returns at once on a fatal status, so with the caller's status a failure
  // above would leave the self-test program in place.
  runFresh(status, [&](tStatus2& fresh) {
    loadSharcProgram(external ? nQXSLD110::kFirmwareSharcCalibration : nQXSLD110::kFirmwareSharcAcquisition, fresh);
  });
  // Each block is sized for the value read from it: 4 bytes for readU32 here, 2 for readU16 above.
  nQXMRL100::tFixedSizeControlParameterBlock second(4, status);
  driverControl(kControlSecondFPGAVersion, nullptr, &second, status);
  // The bits are kept but the sign is not: a version above 2147483647 comes out negative.
  secondFPGA = static_cast<int32_t>(second.readU32(status));
}

namespace {

// Narrows the general driver client to the kind that can load programs. The null test comes first
// because the cast is a call on the client itself. Both loaders report a null result as
// kNoConnection.
nQXSLD110::tV31ADriverClient* v31xClient(nQXSLD110::tDMMDriverClient* client) {
  if (client == nullptr) return nullptr;
  return static_cast<nQXSLD110::tV31ADriverClient*>(
      client->___CPPKRLDynamicCast(&nQXSLD110::tV31ADriverClient::___classID));
}

}  // namespace

void tQXGEL::loadSharcProgram(nQXSLD110::tFirmwareType type, tStatus2& status) {
  if (status.isFatal()) return;
  nQXSLD110::tV31ADriverClient* client = v31xClient(_driverClient);
  if (client == nullptr) return setCode(status, kNoConnection, 223);
  client->loadSharcProgram(type, status);
}

// Takes the program from a path instead of a firmware type; the path is handed to the client
// unchecked, so its validity is left to the caller and the client.
void tQXGEL::loadSharcProgram(const char* path, tStatus2& status) {
  if (status.isFatal()) return;
  nQXSLD110::tV31ADriverClient* client = v31xClient(_driverClient);
  if (client == nullptr) return setCode(status, kNoConnection, 230);
  client->loadSharcProgram(path, status);
}

}  // namespace nQXDMM220
