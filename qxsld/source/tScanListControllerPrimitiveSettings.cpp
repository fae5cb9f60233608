/*
 * Holds the settings of a scan list controller: a list of 16-bit words of variable length and a
 * group of fixed fields. The list lives in a heap buffer that the object owns alone, so copying,
 * assignment, reading and setScanList first get room from reserveWords and then fill it.
 * copyFieldsFrom carries the fixed fields for both kinds of copy. The copy operations cannot
 * report an error, so they note a failed allocation in _copyFailed, which clone turns into a
 * status code.
 */
#include "qxsld/tScanListControllerPrimitiveSettings.h"

#include <cstring>

#include "codes.h"
#include "qxmrl/tStatus2DescriptionDeviceGUID.h"
#include "qxpalu/memory.h"
#include "qxrt/component.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "qxsld/source/tScanListControllerPrimitiveSettings";
// Goes into the status beside kSourceFile when setScanList runs out of memory. As a constant it
// stays the same when lines are added above the call.
constexpr int32_t kLineScanListMemory = 192;

}  // namespace

// reserveWords reads _capacity and frees _words, so both must already hold their initial values
// when this body runs.
tScanListControllerPrimitiveSettings::tScanListControllerPrimitiveSettings(
    const tScanListControllerPrimitiveSettings& other) noexcept
    : nQXORB100::tObject(other), nQXMRL100::tPrimitiveSettings(other) {
  if (reserveWords(other._count, nullptr)) {
    _count = other._count;
    // An empty source may have no buffer at all, and memcpy must not be given a null pointer even
    // for zero bytes.
    if (_count != 0) std::memcpy(_words, other._words, _count * sizeof(uint16_t));
  } else {
    _copyFailed = true;
  }
  copyFieldsFrom(other);
}

tScanListControllerPrimitiveSettings& tScanListControllerPrimitiveSettings::operator=(
    const tScanListControllerPrimitiveSettings& other) noexcept {
  // In a self-assignment the count already fits the capacity, so the buffer is not freed here. If
  // growth fails, the list ends up empty and the fixed fields keep their old values.
  if (!reserveWords(other._count, nullptr)) {
    _copyFailed = true;
    return *this;
  }
  _count = other._count;
  // Source and target would be the same memory in a self-assignment, which memcpy does not allow.
  if (this != &other && _count != 0) std::memcpy(_words, other._words, _count * sizeof(uint16_t));
  copyFieldsFrom(other);
  return *this;
}

tScanListControllerPrimitiveSettings::~tScanListControllerPrimitiveSettings() { _memDelete(_words); }

// Copies all that a copy needs besides the word list. A new fixed field must be added here as well
// as to readExternal and writeExternal, or copies and clones would lose it.
void tScanListControllerPrimitiveSettings::copyFieldsFrom(const tScanListControllerPrimitiveSettings& other) noexcept {
  _reservedWord = other._reservedWord;
  if (this != &other) _deviceGUID = other._deviceGUID;
  _identifier = other._identifier;
  _genFilesVersion = other._genFilesVersion;
  _optimizeSwitching = other._optimizeSwitching;
  for (int i = 0; i < 3; ++i) _mrz[i] = other._mrz[i];
  _firstOhmsOffset = other._firstOhmsOffset;
}

// Makes room for count words without keeping the old ones when the buffer has to grow. With a
// capacity of 8, a count of 5 returns at once and leaves the buffer alone; a count of 12 frees it
// and allocates 24 bytes. On success _count is left to the caller, and a smaller list keeps the
// larger buffer. A count of 0 always fits, so _words can stay null.
bool tScanListControllerPrimitiveSettings::reserveWords(uint32_t count, int32_t* status) noexcept {
  if (count <= _capacity) return true;
  _memDelete(_words);
  _words = static_cast<uint16_t*>(_memNewUsingCRT(size_t{count} * sizeof(uint16_t), 0, status));
  // Never a count without its words: a failed growth leaves the list empty.
  if (_words == nullptr) {
    _count = 0;
    _capacity = 0;
    return false;
  }
  _capacity = count;
  return true;
}

nQXORB100::iCloneable* tScanListControllerPrimitiveSettings::clone(int32_t& status) const {
  if (status < 0) return nullptr;
  auto* copy = new (status) tScanListControllerPrimitiveSettings(*this);
  if (copy == nullptr) return nullptr;
  // The object exists but its list could not be copied. It is deleted here so that the caller gets
  // either a complete clone or null with an error.
  if (copy->_copyFailed) {
    delete copy;
    status = qxrt::kStatus2MemoryFull;
    return nullptr;
  }
  return copy;
}

void tScanListControllerPrimitiveSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
  const uint32_t count = reader.readU32(status);
  // The count has to be known before the words can be stored. If the buffer cannot grow, reading
  // stops here: the list is empty and the fields below keep their previous values.
  if (!reserveWords(count, &status)) return;
  _count = count;
  for (uint32_t i = 0; i < count; ++i) _words[i] = reader.readU16(status);
  _reservedWord = reader.readU32(status);
  _deviceGUID.readExternal(reader, status);
  _identifier.readExternal(reader, status);
  _genFilesVersion = reader.readU32(status);
  _optimizeSwitching = reader.readU32(status);
  for (uint32_t& word : _mrz) word = reader.readU32(status);
  _firstOhmsOffset = reader.readU32(status);
}

void tScanListControllerPrimitiveSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  // The count precedes the words so that readExternal knows how many to take: a list of three goes
  // out as one U32 holding 3, then three U16 values.
  writer.writeU32(_count, status);
  for (uint32_t i = 0; i < _count; ++i) writer.writeU16(_words[i], status);
  writer.writeU32(_reservedWord, status);
  _deviceGUID.writeExternal(writer, status);
  _identifier.writeExternal(writer, status);
  writer.writeU32(_genFilesVersion, status);
  writer.writeU32(_optimizeSwitching, status);
  for (uint32_t word : _mrz) writer.writeU32(word, status);
  writer.writeU32(_firstOhmsOffset, status);
}

const char* tScanListControllerPrimitiveSettings::getSupervisorClassName(nQXMDBG100::tStatus2&) const {
  return kSupervisorClassName;
}

void tScanListControllerPrimitiveSettings::setScanList(const uint16_t* words, uint32_t count,
                                                       nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Setting the count before there is room works because reserveWords puts it back to 0 when
  // growth fails and does not change it otherwise.
  _count = count;
  // The allocator is not handed the status: the failure is reported below,
  // with the device it concerns.
  if (!reserveWords(count, nullptr)) {
    auto* description = nQXMRL110::tStatus2DescriptionDeviceGUID::create(_deviceGUID);
    status._allocateImplementationObject(qxrt::kStatus2MemoryFull, qxrt::kComponent, kSourceFile, kLineScanListMemory,
                                         description);
    return;
  }
  if (count != 0) std::memcpy(_words, words, size_t{count} * sizeof(uint16_t));
}

void tScanListControllerPrimitiveSettings::setGenFilesVersion(uint32_t version, nQXMDBG100::tStatus2&) {
  _genFilesVersion = version;
}
uint32_t tScanListControllerPrimitiveSettings::getGenFilesVersion(nQXMDBG100::tStatus2&) const {
  return _genFilesVersion;
}
void tScanListControllerPrimitiveSettings::setOptimizeSwitching(uint32_t optimize, nQXMDBG100::tStatus2&) {
  _optimizeSwitching = optimize;
}
uint32_t tScanListControllerPrimitiveSettings::getOptimizeSwitching(nQXMDBG100::tStatus2&) const {
  return _optimizeSwitching;
}
void tScanListControllerPrimitiveSettings::setMRZ(uint32_t mode, uint32_t range, uint32_t inputImpedance,
                                                  nQXMDBG100::tStatus2&) {
  // The slots are fixed as mode, range, input impedance. getMRZ unpacks them by the same indexes,
  // and the stream carries them in this order.
  _mrz[0] = mode;
  _mrz[1] = range;
  _mrz[2] = inputImpedance;
}
void tScanListControllerPrimitiveSettings::getMRZ(uint32_t& mode, uint32_t& range, uint32_t& inputImpedance,
                                                  nQXMDBG100::tStatus2&) const {
  mode = _mrz[0];
  range = _mrz[1];
  inputImpedance = _mrz[2];
}
void tScanListControllerPrimitiveSettings::setFirstOhmsOffset(uint32_t offset, nQXMDBG100::tStatus2&) {
  _firstOhmsOffset = offset;
}
uint32_t tScanListControllerPrimitiveSettings::getFirstOhmsOffset(nQXMDBG100::tStatus2&) const {
  return _firstOhmsOffset;
}
void tScanListControllerPrimitiveSettings::setDeviceGUID(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2&) {
  if (&device != &_deviceGUID) _deviceGUID = device;
}
const nQXORB100::tGUID& tScanListControllerPrimitiveSettings::getDeviceGUID(nQXMDBG100::tStatus2&) const {
  return _deviceGUID;
}
void tScanListControllerPrimitiveSettings::setIdentifier(const nQXMRL100::tGeneralIdentifier& identifier,
                                                         nQXMDBG100::tStatus2&) {
  _identifier = identifier;
}
// Returns a copy, so unlike the reference from getDeviceGUID the result does not change with later
// setter calls.
nQXMRL100::tGeneralIdentifier tScanListControllerPrimitiveSettings::getIdentifier(nQXMDBG100::tStatus2&) const {
  return _identifier;
}

}  // namespace nQXSLD110

QX_DEFINE_CLASS(nQXSLD110::tScanListControllerPrimitiveSettings, "nQXSLD110::tScanListControllerPrimitiveSettings",
                nQXMRL100::tPrimitiveSettings)
