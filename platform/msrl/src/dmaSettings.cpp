/*
 * Holds a DMA configuration block and the settings of two DMA primitives, a tap and a transfer
 * coordinator, with their copying and streaming. The block keeps two separate tables, id and value
 * pairs and plain indexed words, both bounded by kCapacity. The tap carries such a block and
 * rebuilds it from a stream through the block's own setters, so streamed data meets the same
 * capacity checks as direct calls. The coordinator has only numbers and a device identity, which
 * it reads straight into its fields in the order writeExternal wrote them.
 */
#include "qxmsrl/dmaSettings.h"

#include "qxmsrl/codes.h"

namespace nQXMSDR100 {

namespace {

constexpr char kComponent[] = "qxmsrlu";
// One label is enough for the file, since both errors raised here come from the block's setters.
constexpr char kFile[] = "tDMAConfigParamBlock";

}  // namespace

// ---- configuration block

void tDMAConfigParamBlock::setAttribute(uint32_t id, uint32_t value, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // An id already present is overwritten in place, which keeps ids unique and works even when the
  // table is full. With ids 5 and 9 stored, setting 9 changes slot 1 and the count stays 2;
  // setting 7 fills slot 2 and the count becomes 3.
  for (uint32_t i = 0; i < _attributeCount; ++i) {
    if (_ids[i] == id) {
      _values[i] = value;
      return;
    }
  }
  // Tested only after the search, so that a full table refuses new ids but still accepts new
  // values for known ones.
  if (_attributeCount == kCapacity) {
    status.setCode(kConfigBlockFull, kComponent, kFile, __LINE__);
    return;
  }
  _ids[_attributeCount] = id;
  _values[_attributeCount] = value;
  ++_attributeCount;
}

// The index is the position itself, so valid values run from 0 to kCapacity - 1. Anything higher
// reports kConfigBlockFull and changes nothing.
void tDMAConfigParamBlock::set32BitAttribute(uint32_t index, uint32_t value, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (index >= kCapacity) {
    status.setCode(kConfigBlockFull, kComponent, kFile, __LINE__);
    return;
  }
  _words[index] = value;
  // The count is the highest index set plus one, not the number of calls. Setting index 3 in an
  // empty block gives a count of 4, so words 0 to 2 are counted and streamed as well; setting
  // index 1 afterwards leaves it at 4.
  if (index >= _wordCount) _wordCount = index + 1;
}

// A linear search over the used slots. When the id is absent, value is left as the caller had it,
// so the result must be tested first.
bool tDMAConfigParamBlock::getAttribute(uint32_t id, uint32_t& value) const noexcept {
  for (uint32_t i = 0; i < _attributeCount; ++i) {
    if (_ids[i] == id) {
      value = _values[i];
      return true;
    }
  }
  return false;
}

// ---- tap

QXORB_DEFINE_CASTS(tDMATapPrimitiveSettings, nQXMRL100::tPrimitiveSettings)

tDMATapPrimitiveSettings::tDMATapPrimitiveSettings(const tDMATapPrimitiveSettings& other) noexcept
    : nQXORB100::tObject(other),
      nQXMRL100::tPrimitiveSettings(other),
      _deviceGUID(other._deviceGUID),
      _configuration(other._configuration) {}

tDMATapPrimitiveSettings::~tDMATapPrimitiveSettings() = default;

nQXORB100::iCloneable* tDMATapPrimitiveSettings::clone(int32_t& status) const {
  if (status < 0) return nullptr;
  return new (status) tDMATapPrimitiveSettings(*this);
}

void tDMATapPrimitiveSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
  // Device and block are read into temporaries, so an error part way leaves both members as they
  // were. The base part above is read directly into this object and is not covered by that.
  nQXORB100::tGUID device;
  device.readExternal(reader, status);
  tDMAConfigParamBlock block;
  // The block's setters take a tStatus2 while the reader uses an int32, so block errors are
  // gathered here and merged after the loops.
  nQXMDBG100::tStatus2 blockStatus;
  uint32_t count = reader.readU32(status);
  for (uint32_t i = 0; i < count && status >= 0; ++i) {
    uint32_t id = reader.readU32(status);
    uint32_t value = reader.readU32(status);
    // Goes through the setter, so an id that occurs twice in the stream ends up once, with the
    // later value. After a fatal block error the setter does nothing, but the remaining pairs are
    // still read.
    block.setAttribute(id, value, blockStatus);
  }
  uint32_t words = reader.readU32(status);
  // The index is not in the stream; it follows from the position. If this read fails, a 0 still
  // goes into the temporary block, which is then dropped.
  for (uint32_t i = 0; i < words && status >= 0; ++i) block.set32BitAttribute(i, reader.readU32(status), blockStatus);
  // A stream error takes precedence; the block's code is passed on only when the reading itself
  // had none.
  if (status >= 0 && blockStatus.isFatal()) status = blockStatus.code;
  if (status < 0) return;
  _deviceGUID = device;
  _configuration = block;
}

void tDMATapPrimitiveSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  _deviceGUID.writeExternal(writer, status);
  // Each table is preceded by its count, which readExternal needs to know where it ends. One
  // attribute and two words give: 1, id, value, 2, word 0, word 1.
  writer.writeU32(_configuration.getAttributeCount(), status);
  for (uint32_t i = 0; i < _configuration.getAttributeCount(); ++i) {
    writer.writeU32(_configuration.getAttributeIDAt(i), status);
    writer.writeU32(_configuration.getAttributeValueAt(i), status);
  }
  writer.writeU32(_configuration.get32BitAttributeCount(), status);
  for (uint32_t i = 0; i < _configuration.get32BitAttributeCount(); ++i) {
    writer.writeU32(_configuration.get32BitAttribute(i), status);
  }
}

const char* tDMATapPrimitiveSettings::getSupervisorClassName(nQXMDBG100::tStatus2&) const {
  return kSupervisorClassName;
}

// ---- transfer coordinator

QXORB_DEFINE_CASTS(tDMATransferCoordinatorPrimitiveSettingsEx, nQXMRL100::tPrimitiveSettings)

tDMATransferCoordinatorPrimitiveSettingsEx::tDMATransferCoordinatorPrimitiveSettingsEx(
    const tDMATransferCoordinatorPrimitiveSettingsEx& other) noexcept
    : nQXORB100::tObject(other),
      nQXMRL100::tPrimitiveSettings(other),
      _tapID(other._tapID),
      _kernelStreamID(other._kernelStreamID),
      _deviceGUID(other._deviceGUID),
      _fifoRequestCondition(other._fifoRequestCondition),
      _observeTransferred(other._observeTransferred),
      _observeComplete(other._observeComplete),
      _observeError(other._observeError),
      _observePause(other._observePause),
      _coordinatorKind(other._coordinatorKind),
      _overTransferAllowed(other._overTransferAllowed),
      _sampleAggregateSize(other._sampleAggregateSize),
      _threshold(other._threshold),
      _pageLockedBufferSize(other._pageLockedBufferSize),
      _continuous(other._continuous),
      _totalAggregates(other._totalAggregates) {}

tDMATransferCoordinatorPrimitiveSettingsEx::~tDMATransferCoordinatorPrimitiveSettingsEx() = default;

nQXORB100::iCloneable* tDMATransferCoordinatorPrimitiveSettingsEx::clone(int32_t& status) const {
  if (status < 0) return nullptr;
  return new (status) tDMATransferCoordinatorPrimitiveSettingsEx(*this);
}

// Fields are filled directly, without the tap's temporaries. If reading _kernelStreamID fails, it
// and the numbers after it become 0, while _deviceGUID keeps its earlier value because it reads
// nothing on an error status.
void tDMATransferCoordinatorPrimitiveSettingsEx::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
  _tapID = reader.readU32(status);
  _kernelStreamID = reader.readU32(status);
  // The identity reads itself as 16 single bytes, so its place between the numbers is part of the
  // stream order too.
  _deviceGUID.readExternal(reader, status);
  _fifoRequestCondition = reader.readU32(status);
  _observeTransferred = reader.readU32(status);
  _observeComplete = reader.readU32(status);
  _observeError = reader.readU32(status);
  _observePause = reader.readU32(status);
  _coordinatorKind = reader.readU32(status);
  _overTransferAllowed = reader.readU32(status);
  _sampleAggregateSize = reader.readU32(status);
  _threshold = reader.readU32(status);
  _pageLockedBufferSize = reader.readU64(status);
  _continuous = reader.readU32(status);
  _totalAggregates = reader.readU64(status);
}

// Only _pageLockedBufferSize and _totalAggregates are written with 64 bits; the other numbers take
// 32. Changing a width or the order here requires the same change in readExternal.
void tDMATransferCoordinatorPrimitiveSettingsEx::writeExternal(nQXORB100::iObjectWriter& writer,
                                                               int32_t& status) const {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  writer.writeU32(_tapID, status);
  writer.writeU32(_kernelStreamID, status);
  _deviceGUID.writeExternal(writer, status);
  writer.writeU32(_fifoRequestCondition, status);
  writer.writeU32(_observeTransferred, status);
  writer.writeU32(_observeComplete, status);
  writer.writeU32(_observeError, status);
  writer.writeU32(_observePause, status);
  writer.writeU32(_coordinatorKind, status);
  writer.writeU32(_overTransferAllowed, status);
  writer.writeU32(_sampleAggregateSize, status);
  writer.writeU32(_threshold, status);
  writer.writeU64(_pageLockedBufferSize, status);
  writer.writeU32(_continuous, status);
  writer.writeU64(_totalAggregates, status);
}

const char* tDMATransferCoordinatorPrimitiveSettingsEx::getSupervisorClassName(nQXMDBG100::tStatus2&) const {
  return kSupervisorClassName;
}

}  // namespace nQXMSDR100
