/*
 * Keeps the settings of a buffered input stream's kernel mode and user mode primitives, and copies
 * and streams them. Both classes extend nQXMRL100::tPrimitiveSettings and share the helpers below
 * for the dispatcher name, the one field whose copy can fail here. clone runs the copy constructor
 * and then asks whether the name arrived. writeExternal and readExternal walk the base part, the
 * numbers and the name in one fixed order that both sides must keep. The name setters report
 * through tStatus2, while cloning and streaming use an int32 status where negative means error.
 */
#include "qxmsrl/bufferInputStreamSettings.h"

#include <cstring>

#include "qxmsrl/codes.h"

namespace nQXMSRL100 {

namespace {

// Handed to setCode with kFile and __LINE__, so that a reported kMemoryFull tells where it arose.
constexpr char kComponent[] = "qxmsrlu";
constexpr char kFile[] = "tBufferInputStreamSettings";

// Behind both name setters. A fatal status wins and leaves the target untouched; a null name is
// stored as empty text, because strlen must not be given null.
void assignName(nQXORB100::tString& target, const char* name, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const char* text = name != nullptr ? name : "";
  if (!target.assign(text, std::strlen(text))) status.setCode(nQXMSDR100::kMemoryFull, kComponent, kFile, __LINE__);
}

// The size is narrowed to the 32-bit length that writeBlock takes. readName is the other end and
// reads this block back with readString.
void writeName(nQXORB100::iObjectWriter& writer, const nQXORB100::tString& name, int32_t& status) {
  writer.writeBlock(name.data(), static_cast<uint32_t>(name.size()), status);
}

// A name read into a temporary, kept only when the whole read succeeded.
void readName(nQXORB100::iObjectReader& reader, nQXORB100::tString& name, int32_t& status) {
  nQXORB100::tString text;
  reader.readString(text, status);
  // Warnings are positive, so a name read with kReadPastEnd is still taken over. Only a negative
  // status keeps the old name.
  if (status >= 0 && !name.assign(text.data(), text.size())) status = nQXMSDR100::kMemoryFull;
}

// A copy whose dispatcher name could not be copied is no copy: kMemoryFull.
template <class Settings>
nQXORB100::iCloneable* cloneWhole(const Settings& settings, int32_t& status) {
  if (status < 0) return nullptr;
  auto* copy = new (status) Settings(settings);
  // The copy constructor is noexcept and has no status parameter, so a name it could not store
  // shows only in copyFailed(). Deleting the incomplete object here means the caller gets a whole
  // copy or null.
  if (copy != nullptr && copy->copyFailed()) {
    delete copy;
    status = nQXMSDR100::kMemoryFull;
    return nullptr;
  }
  // Can still be null: when new (status) yields no object, the test above is skipped and the null
  // goes to the caller.
  return copy;
}

}  // namespace

// ---- kernel mode

QXORB_DEFINE_CASTS(tBufferInputStreamKernelModeSettings, nQXMRL100::tPrimitiveSettings)

tBufferInputStreamKernelModeSettings::tBufferInputStreamKernelModeSettings(
    const tBufferInputStreamKernelModeSettings& other) noexcept
    : nQXORB100::tObject(other), nQXMRL100::tPrimitiveSettings(other), _accessorDeployment(other._accessorDeployment) {
  // assign returns false when the text cannot be stored; the flag holds that result until
  // cloneWhole looks at it.
  _copyFailed = !_dispatcherName.assign(other._dispatcherName.data(), other._dispatcherName.size());
}

tBufferInputStreamKernelModeSettings::~tBufferInputStreamKernelModeSettings() = default;

nQXORB100::iCloneable* tBufferInputStreamKernelModeSettings::clone(int32_t& status) const {
  return cloneWhole(*this, status);
}

// A failed read is not rolled back. The reader returns 0 once the status holds an error, so
// _accessorDeployment can become 0 while the dispatcher name keeps its earlier value.
void tBufferInputStreamKernelModeSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
  _accessorDeployment = reader.readU32(status);
  readName(reader, _dispatcherName, status);
}

void tBufferInputStreamKernelModeSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  writer.writeU32(_accessorDeployment, status);
  writeName(writer, _dispatcherName, status);
}

// The status is neither read nor set; the name is returned even when it holds an error.
const char* tBufferInputStreamKernelModeSettings::getSupervisorClassName(nQXMDBG100::tStatus2&) const {
  return kSupervisorClassName;
}

void tBufferInputStreamKernelModeSettings::setBufferUpdaterDispatcherName(const char* name,
                                                                          nQXMDBG100::tStatus2& status) noexcept {
  assignName(_dispatcherName, name, status);
}

// ---- user mode

QXORB_DEFINE_CASTS(tBufferInputStreamUserModeSettings, nQXMRL100::tPrimitiveSettings)

tBufferInputStreamUserModeSettings::tBufferInputStreamUserModeSettings(
    const tBufferInputStreamUserModeSettings& other) noexcept
    : nQXORB100::tObject(other),
      nQXMRL100::tPrimitiveSettings(other),
      _kernelPrimitiveID(other._kernelPrimitiveID),
      _eventMessaging(other._eventMessaging),
      _doneMessages(other._doneMessages),
      _errorMessages(other._errorMessages),
      _preReferenceTriggerAggregates(other._preReferenceTriggerAggregates),
      _mirrorBufferSize(other._mirrorBufferSize),
      _behavior(other._behavior),
      _sleepTime(other._sleepTime),
      _overwriteAllowed(other._overwriteAllowed),
      _sampleAggregateSize(other._sampleAggregateSize),
      _aggregatesPerSecond(other._aggregatesPerSecond),
      _mainBufferSize(other._mainBufferSize),
      _continuous(other._continuous),
      _totalAggregates(other._totalAggregates),
      _accessorDeployment(other._accessorDeployment) {
  // The member list above is written by hand, so a field added to the class must be added there
  // too or clones will not carry its value.
  _copyFailed = !_dispatcherName.assign(other._dispatcherName.data(), other._dispatcherName.size());
}

tBufferInputStreamUserModeSettings::~tBufferInputStreamUserModeSettings() = default;

nQXORB100::iCloneable* tBufferInputStreamUserModeSettings::clone(int32_t& status) const {
  return cloneWhole(*this, status);
}

void tBufferInputStreamUserModeSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  // No tags or field names are written between the values, so order and width are all that tie
  // them to their fields. Reading a 32-bit value where 64 bits were written would shift everything
  // after it.
  nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
  _kernelPrimitiveID = reader.readU32(status);
  _eventMessaging = reader.readU32(status);
  _doneMessages = reader.readU32(status);
  _errorMessages = reader.readU32(status);
  _preReferenceTriggerAggregates = reader.readU64(status);
  _mirrorBufferSize = reader.readU64(status);
  _behavior = reader.readU32(status);
  _sleepTime = reader.readU32(status);
  _overwriteAllowed = reader.readU32(status);
  _sampleAggregateSize = reader.readU32(status);
  _aggregatesPerSecond = reader.readF64(status);
  _mainBufferSize = reader.readU64(status);
  _continuous = reader.readU32(status);
  _totalAggregates = reader.readU64(status);
  _accessorDeployment = reader.readU32(status);
  readName(reader, _dispatcherName, status);
}

// After the base part come ten 32-bit values, four 64-bit values and one double in mixed order,
// then the name. A new field needs the same position in readExternal, and streams written before
// the change will no longer match.
void tBufferInputStreamUserModeSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  writer.writeU32(_kernelPrimitiveID, status);
  writer.writeU32(_eventMessaging, status);
  writer.writeU32(_doneMessages, status);
  writer.writeU32(_errorMessages, status);
  writer.writeU64(_preReferenceTriggerAggregates, status);
  writer.writeU64(_mirrorBufferSize, status);
  writer.writeU32(_behavior, status);
  writer.writeU32(_sleepTime, status);
  writer.writeU32(_overwriteAllowed, status);
  writer.writeU32(_sampleAggregateSize, status);
  writer.writeF64(_aggregatesPerSecond, status);
  writer.writeU64(_mainBufferSize, status);
  writer.writeU32(_continuous, status);
  writer.writeU64(_totalAggregates, status);
  writer.writeU32(_accessorDeployment, status);
  writeName(writer, _dispatcherName, status);
}

const char* tBufferInputStreamUserModeSettings::getSupervisorClassName(nQXMDBG100::tStatus2&) const {
  return kSupervisorClassName;
}

void tBufferInputStreamUserModeSettings::setBufferUpdaterDispatcherName(const char* name,
                                                                        nQXMDBG100::tStatus2& status) noexcept {
  assignName(_dispatcherName, name, status);
}

}  // namespace nQXMSRL100
