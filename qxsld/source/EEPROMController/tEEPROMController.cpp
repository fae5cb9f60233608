/*
 * Gives typed access to a device's EEPROM through runtime operations and works out where a field
 * lies in it. The typed calls narrow down to sendBytes, readBytes and sendOperation, which drive
 * the runtime primitive that initialize sets up. 32-bit values pass through convertByteOrder on
 * the way, while single bytes and maps travel unchanged. calculateAddress combines the capability
 * record and the major version with area bases and offsets that derived classes supply. initialize
 * has to run first, as it provides the runtime, the record and the version; a status that is fatal
 * on entry turns a transfer into a no-op.
 */
#include "qxsld/tEEPROMController.h"

#include <cmath>
#include <cstring>

#include "codes.h"
#include "framework/runtimeSteps.h"
#include "qxdmmcaps/positions.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/identifiers.h"
#include "qxpalu/memory.h"
#include "qxrt/component.h"

namespace nQXSLD110 {

namespace {

namespace layout = nQXDMMCAPS000::layoutPosition;

constexpr const char* kSourceFile = "source/EEPROMController/tEEPROMController";

// These numbers are recorded along with the status code and are visible to callers, so they stay
// as they are when code moves.
enum tSourceLine : int32_t {
  kLineNoRuntime = 702,
  kLineNoChangeList = 708,
  // Lines of the access checks (range, initialization, record): failures the
  // unit reports of its own, numbered apart from the lines above.
  kLineOutOfRange = 640,
  kLineNotInitialized = 645,
  kLineNoRecord = 650,
};

constexpr qxrt::tUnitStatus setCode{kSourceFile};

// The EEPROM version is stored as a float; anything that is no int32 reads as
// version 0, which no family supports.
int32_t truncatedVersion(double value) noexcept {
  // The range is tested before the cast because converting a double outside int32 is undefined.
  // The lower limit lies one below the smallest int32 since truncation goes toward zero:
  // -2147483648.5 still becomes -2147483648, just as 104.9 becomes 104.
  if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return 0;
  return static_cast<int32_t>(value);
}

// A zero-filled scratch buffer on the platform allocator.
class tScratch {
 public:
  tScratch(uint64_t size, nQXMDBG100::tStatus2& status) noexcept {
    // A size of zero allocates nothing and leaves bytes() null. That is a normal result, so users
    // of the buffer test the status and not the pointer.
    if (size == 0) return;
    _bytes = static_cast<uint8_t*>(_memNewUsingCRT(size, 0, &status.code));
    if (_bytes != nullptr) std::memset(_bytes, 0, size);
  }
  ~tScratch() { _memDelete(_bytes); }
  // A copy would make two owners free the same buffer.
  tScratch(const tScratch&) = delete;
  tScratch& operator=(const tScratch&) = delete;
  uint8_t* bytes() const noexcept { return _bytes; }

 private:
  uint8_t* _bytes = nullptr;
};

}  // namespace

// Takes down what initialize built: the reservation, the primitive ID, the runtime, then the
// change list. Each step gets a fresh status, because a framework call does nothing on an error
// status and one failure would otherwise skip the remaining steps. The results are dropped, as a
// destructor has no caller status to report to.
tEEPROMController::~tEEPROMController() {
  // initialize sets _reserved only after a successful reserve, so the flag also implies that
  // _runtime may be dereferenced here.
  if (_reserved == 1) {
    nQXMDBG100::tStatus2 ignored;
    unreserveRuntime(*_runtime, ignored);
    _reserved = 0;
  }
  if (_runtime != nullptr) {
    nQXMDBG100::tStatus2 release;
    // The ID was allocated by this runtime and has to go back while the runtime still exists.
    _runtime->releaseRuntimePrimitiveID(_runtimePrimitiveID, release);
    nQXMDBG100::tStatus2 destroy;
    nQXMRL110::tRuntimeFactory::destroyRuntime(_runtime, destroy);
    _runtime = nullptr;
  }
  if (_changeList != nullptr) {
    nQXMDBG100::tStatus2 destroy;
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(_changeList, destroy);
    _changeList = nullptr;
  }
}

// ---- typed single items

void tEEPROMController::writeU32(uint16_t address, uint32_t value, nQXMDBG100::tStatus2& status) {
  // The write and set forms share one path and differ only in the operation code handed to the
  // runtime.
  write32(kEEPROMOpWrite, address, &value, status);
}
void tEEPROMController::writeI32(uint16_t address, int32_t value, nQXMDBG100::tStatus2& status) {
  write32(kEEPROMOpWrite, address, &value, status);
}
void tEEPROMController::writeF32(uint16_t address, float value, nQXMDBG100::tStatus2& status) {
  write32(kEEPROMOpWrite, address, &value, status);
}
// A single byte has no byte order, so the U8 forms skip write32 and go straight to the byte
// transfer with a length of 1.
void tEEPROMController::writeU8(uint16_t address, uint8_t value, nQXMDBG100::tStatus2& status) {
  writeBytes(address, 1, &value, status);
}

void tEEPROMController::setU32(uint16_t address, uint32_t value, nQXMDBG100::tStatus2& status) {
  write32(kEEPROMOpSet, address, &value, status);
}
void tEEPROMController::setI32(uint16_t address, int32_t value, nQXMDBG100::tStatus2& status) {
  write32(kEEPROMOpSet, address, &value, status);
}
void tEEPROMController::setF32(uint16_t address, float value, nQXMDBG100::tStatus2& status) {
  write32(kEEPROMOpSet, address, &value, status);
}
void tEEPROMController::setU8(uint16_t address, uint8_t value, nQXMDBG100::tStatus2& status) {
  setBytes(address, 1, &value, status);
}

void tEEPROMController::getU32(uint16_t address, uint32_t* value, nQXMDBG100::tStatus2& status) {
  read32(address, value, status);
}
void tEEPROMController::getI32(uint16_t address, int32_t* value, nQXMDBG100::tStatus2& status) {
  read32(address, value, status);
}
void tEEPROMController::getF32(uint16_t address, float* value, nQXMDBG100::tStatus2& status) {
  read32(address, value, status);
}
void tEEPROMController::getU8(uint16_t address, uint8_t* value, nQXMDBG100::tStatus2& status) {
  readBytes(address, 1, value, status);
}

// Takes any 4-byte value as raw bytes, so a float travels as its bit pattern and is not converted
// to an integer.
void tEEPROMController::write32(uint32_t operation, uint16_t address, const void* value, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  uint8_t device[4] = {};
  convertByteOrder(4, value, device);
  sendBytes(operation, address, 4, device, status);
}

void tEEPROMController::read32(uint16_t address, void* value, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  uint8_t device[4] = {};
  readBytes(address, 4, device, status);
  // The conversion also runs after a failed read. If the range check refused the access, the local
  // buffer still holds zeros and the caller's value becomes 0; a status that was fatal on entry
  // leaves the value untouched.
  convertByteOrder(4, device, value);
}

// ---- typed arrays

void tEEPROMController::writeU32(uint16_t address, uint32_t count, const uint32_t* values,
                                 nQXMDBG100::tStatus2& status) {
  write32Array(kEEPROMOpWrite, address, count, values, status);
}
void tEEPROMController::writeI32(uint16_t address, uint32_t count, const int32_t* values,
                                 nQXMDBG100::tStatus2& status) {
  write32Array(kEEPROMOpWrite, address, count, values, status);
}
void tEEPROMController::writeF32(uint16_t address, uint32_t count, const float* values, nQXMDBG100::tStatus2& status) {
  write32Array(kEEPROMOpWrite, address, count, values, status);
}
void tEEPROMController::writeU8(uint16_t address, uint32_t count, const uint8_t* bytes, nQXMDBG100::tStatus2& status) {
  writeBytes(address, count, bytes, status);
}

void tEEPROMController::setU32(uint16_t address, uint32_t count, const uint32_t* values, nQXMDBG100::tStatus2& status) {
  write32Array(kEEPROMOpSet, address, count, values, status);
}
void tEEPROMController::setI32(uint16_t address, uint32_t count, const int32_t* values, nQXMDBG100::tStatus2& status) {
  write32Array(kEEPROMOpSet, address, count, values, status);
}
void tEEPROMController::setF32(uint16_t address, uint32_t count, const float* values, nQXMDBG100::tStatus2& status) {
  write32Array(kEEPROMOpSet, address, count, values, status);
}
void tEEPROMController::setU8(uint16_t address, uint32_t count, const uint8_t* bytes, nQXMDBG100::tStatus2& status) {
  setBytes(address, count, bytes, status);
}

void tEEPROMController::getU32(uint16_t address, uint32_t count, uint32_t* values, nQXMDBG100::tStatus2& status) {
  read32Array(address, count, values, status);
}
void tEEPROMController::getI32(uint16_t address, uint32_t count, int32_t* values, nQXMDBG100::tStatus2& status) {
  read32Array(address, count, values, status);
}
void tEEPROMController::getF32(uint16_t address, uint32_t count, float* values, nQXMDBG100::tStatus2& status) {
  read32Array(address, count, values, status);
}
void tEEPROMController::getU8(uint16_t address, uint32_t count, uint8_t* bytes, nQXMDBG100::tStatus2& status) {
  readBytes(address, count, bytes, status);
}

void tEEPROMController::write32Array(uint32_t operation, uint16_t address, uint32_t count, const void* values,
                                     nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // The product is formed in 64 bits so that a huge count cannot wrap past the range check:
  // 0x40000000 values give 4294967296 bytes, which would be 0 in 32 bits.
  const uint64_t length = uint64_t{count} * 4;
  // Checking before the allocation bounds the scratch buffer by the EEPROM size and makes the
  // later casts of length to 32 bits lossless. sendBytes repeats the check for callers that come
  // to it directly.
  if (!accessible(address, length, status)) return;
  tScratch scratch(length, status);
  if (status.isFatal()) return;
  // The conversion goes into the scratch buffer because the caller's array is const and must keep
  // its host order.
  convertByteOrder(static_cast<uint32_t>(length), values, scratch.bytes());
  sendBytes(operation, address, static_cast<uint32_t>(length), scratch.bytes(), status);
}

void tEEPROMController::read32Array(uint16_t address, uint32_t count, void* values, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const uint64_t length = uint64_t{count} * 4;
  // A refused range returns here, so unlike read32 the caller's array is not overwritten in that
  // case.
  if (!accessible(address, length, status)) return;
  tScratch scratch(length, status);
  if (status.isFatal()) return;
  readBytes(address, static_cast<uint32_t>(length), scratch.bytes(), status);
  // Once the buffer exists, values is filled even if the transfer failed, with zeros wherever no
  // data arrived.
  convertByteOrder(static_cast<uint32_t>(length), scratch.bytes(), values);
}

// ---- maps

uint16_t tEEPROMController::mapAddress(uint32_t area) const noexcept {
  // Only the external calibration area has its own table entry; each other area value falls back
  // to entry 45 without an error. _caps must not be null, which the map methods check beforehand.
  const uint32_t entry = area == _caps->eepromLayout[layout::kExtCalArea] ? 12 : 45;
  return static_cast<uint16_t>(_caps->eepromAddressTable[entry]);
}

void tEEPROMController::writeMap(uint32_t area, uint32_t count, const uint8_t* bytes, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // This check has to come before mapAddress, which dereferences the record; the range check
  // further down looks only at the runtime.
  if (_caps == nullptr) return setCode(status, kMissingResource, kLineNotInitialized);
  writeU8(mapAddress(area), count, bytes, status);
}

void tEEPROMController::getMap(uint32_t area, uint32_t count, uint8_t* bytes, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (_caps == nullptr) return setCode(status, kMissingResource, kLineNotInitialized);
  getU8(mapAddress(area), count, bytes, status);
}

void tEEPROMController::setMap(uint32_t area, uint32_t count, const uint8_t* bytes, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (_caps == nullptr) return setCode(status, kMissingResource, kLineNotInitialized);
  setU8(mapAddress(area), count, bytes, status);
}

// ---- operations without data

void tEEPROMController::flush(nQXMDBG100::tStatus2& status) { sendOperation(kEEPROMOpFlush, status); }
void tEEPROMController::reload(nQXMDBG100::tStatus2& status) { sendOperation(kEEPROMOpReload, status); }
void tEEPROMController::reloadSharcCalCoeffs(nQXMDBG100::tStatus2& status) {
  sendOperation(kEEPROMOpReloadSharcCalCoeffs, status);
}

// ---- the control operations

bool tEEPROMController::accessible(uint16_t address, uint64_t length, nQXMDBG100::tStatus2& status) {
  // Callers rely on this test to dereference _runtime after a true result.
  if (_runtime == nullptr) {
    setCode(status, kMissingResource, kLineNotInitialized);
    return false;
  }
  // The sum is formed in 64 bits, so it cannot wrap at the end of the 16-bit address space. With
  // 65536 bytes, address 65535 and length 1 add up to 65536 and pass, while length 2 gives 65537
  // and is refused. A length of zero passes at any address.
  if (uint64_t{address} + length > kEEPROMSize) {
    setCode(status, kEEPROMRangeExceeded, kLineOutOfRange);
    return false;
  }
  return true;
}

void tEEPROMController::sendOperation(uint32_t operation, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // There is no address to check here, so only the runtime is tested, and the operation runs
  // without parameter blocks.
  if (_runtime == nullptr) return setCode(status, kMissingResource, kLineNotInitialized);
  runRuntimeOperation(*_runtime, _runtimePrimitiveID, operation, status);
}

void tEEPROMController::sendBytes(uint32_t operation, uint16_t address, uint32_t length, const uint8_t* bytes,
                                  nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!accessible(address, length, status)) return;
  // The block holds a 2-byte address, a 4-byte length and then the data, so 4 data bytes make a
  // 10-byte block. The range check above keeps length + 6 from overflowing.
  nQXMRL100::tGrowableControlParameterBlock input(length + 6, status);
  // The order of these writes is the layout the operation receives: address, length, data.
  // readBytes sends the same first two fields.
  input.writeU16(address, status);
  input.writeU32(length, status);
  // The loop ends at the first fatal status, so a block that cannot grow does not cost a call for
  // each remaining byte.
  for (uint32_t n = 0; n < length && status.isNotFatal(); ++n) input.writeU8(bytes[n], status);
  runRuntimeOperation(*_runtime, _runtimePrimitiveID, operation, &input, nullptr, status);
}

void tEEPROMController::writeBytes(uint16_t address, uint32_t length, const uint8_t* bytes,
                                   nQXMDBG100::tStatus2& status) {
  sendBytes(kEEPROMOpWrite, address, length, bytes, status);
}

void tEEPROMController::setBytes(uint16_t address, uint32_t length, const uint8_t* bytes,
                                 nQXMDBG100::tStatus2& status) {
  sendBytes(kEEPROMOpSet, address, length, bytes, status);
}

void tEEPROMController::readBytes(uint16_t address, uint32_t length, uint8_t* buffer, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!accessible(address, length, status)) return;
  // A read sends only the 6-byte address and length; the data comes back in a separate block of
  // exactly the requested length.
  nQXMRL100::tGrowableControlParameterBlock input(6, status);
  input.writeU16(address, status);
  input.writeU32(length, status);
  nQXMRL100::tFixedSizeControlParameterBlock output(length, status);
  runRuntimeOperation(*_runtime, _runtimePrimitiveID, kEEPROMOpRead, &input, &output, status);
  // The data is copied out under the same status that the operation reported into, so the caller
  // must check it before using the buffer.
  output.readBytes(buffer, length, status);
}

// ---- byte order and addresses

void tEEPROMController::convertByteOrder(uint32_t length, const void* source, void* destination) {
  // Converts in either direction, since reversing four bytes is its own inverse; write32 and
  // read32 both use it. Lengths are expected to be multiples of 4, because the reversing branch
  // handles whole words only and would leave trailing bytes unwritten.
  if (_deviceByteOrder == _hostByteOrder) {
    // memmove allows overlapping buffers, and the length test keeps the null scratch buffer of an
    // empty array out of the call.
    if (length != 0 && source != destination) std::memmove(destination, source, length);
    return;
  }
  const auto* from = static_cast<const uint8_t*>(source);
  auto* to = static_cast<uint8_t*>(destination);
  for (uint32_t word = 0; word < length / 4; ++word) {
    // Each word is copied aside first, so source and destination may be the same buffer and
    // neither needs alignment. Bytes 04 03 02 01 become 01 02 03 04.
    uint8_t b[4];
    std::memcpy(b, from + 4 * word, 4);
    for (int n = 0; n < 4; ++n) to[4 * word + n] = b[3 - n];
  }
}

uint16_t tEEPROMController::calculateAddress(uint32_t section, uint32_t field, uint32_t i, uint32_t j, uint32_t k,
                                             nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (_caps == nullptr) {
    setCode(status, kMissingResource, kLineNotInitialized);
    return 0;
  }
  // The version field is located without using _majorVersion. initialize depends on this: it reads
  // the version from this address before it knows which layout applies.
  if (field == _caps->eepromLayout[layout::kLayoutVersionField]) {
    return static_cast<uint16_t>(getAreaBaseAddress(section, field, i, j, k) + _caps->eepromAddressTable[51]);
  }
  // Other fields depend on the layout version, so the derived class decides. A negative version
  // turns into a large unsigned number here, which the V22A and V31A range checks refuse.
  return computeConstantOffset(static_cast<uint32_t>(_majorVersion), section, field, i, j, k, status);
}

void tEEPROMController::setMajorVersion(uint32_t version, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Replaces the version that initialize found, so later calculateAddress calls follow the layout
  // of the given version.
  _majorVersion = static_cast<int32_t>(version);
}

// ---- set-up

void tEEPROMController::initialize(const nQXORB100::tGUID& device, nQXDMMCAPS000::tDMMCaps* caps, int32_t simulated,
                                   nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (caps == nullptr) return setCode(status, kMissingResource, kLineNoRecord);
  _simulated = simulated;
  _caps = caps;
  // Device order is compared with host order 0 in convertByteOrder, so a device value other than 0
  // makes 32-bit values get reversed.
  _deviceByteOrder = caps->deviceInfo->deviceByteOrder;
  _hostByteOrder = 0;

  _runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
  _changeList = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  // These two failures return at once because the steps below dereference both pointers. Whatever
  // was created by then stays in the members for the destructor.
  if (_runtime == nullptr) return setCode(status, qxrt::kStatus2MemoryFull, kLineNoRuntime);
  if (_changeList == nullptr) return setCode(status, qxrt::kStatus2MemoryFull, kLineNoChangeList);

  // From here on every framework call does nothing on an error status, so the
  // steps run through: a simulated device still gets its default version.
  nQXMRL100::tEnvironmentID environment(kPrivateEnvironmentKind, "", status);

  _runtimePrimitiveID = _runtime->allocateRuntimePrimitiveID(status);
  // The settings need the primitive ID, so it is allocated first. They then reach the runtime by
  // way of the change list, which is cleared after being applied so that it holds no settings that
  // have already taken effect.
  identifyPrimitive(_storageSettings, _runtimePrimitiveID, device, caps->primitiveClassNames->eepromPrimitive, status);

  _changeList->addPrimitiveSettings(_storageSettings, _storageSettings.getSupervisorClassName(status), environment,
                                    status);
  _runtime->applyChangeList(*_changeList, status);
  _changeList->clear(status);

  _runtime->prepareReserve(status);
  if (status.isNotFatal()) {
    _runtime->reserve(status);
    if (status.isFatal()) {
      // The undo runs under its own status, so the error from reserve stays the one the caller
      // sees.
      nQXMDBG100::tStatus2 undo;
      _runtime->unreserve(undo);
    } else {
      _reserved = 1;
    }
  }

  // This reaches getAreaBaseAddress of the derived class, so initialize can only work on a fully
  // constructed object and not from a base constructor.
  const uint16_t versionAddress = calculateAddress(caps->eepromLayout[layout::kSelfCalArea],
                                                   caps->eepromLayout[layout::kLayoutVersionField], 0, 0, 0, status);
  // Starting at zero matters: with a fatal status getF32 returns without writing, and the major
  // version then becomes 0.
  float version = 0.0f;
  getF32(versionAddress, &version, status);
  _majorVersion = truncatedVersion(version);
  // For a simulated device the default from the record replaces whatever the read gave, even after
  // an error above.
  if (simulated != 0) _majorVersion = truncatedVersion(caps->deviceInfo->defaultEepromMajorVersion);
}

}  // namespace nQXSLD110

// Registered as abstract because the area bases and version-dependent offsets come from derived
// classes.
QX_DEFINE_ABSTRACT_CLASS(nQXSLD110::tEEPROMController, "nQXSLD110::tEEPROMController", nQXORB100::tObject)
