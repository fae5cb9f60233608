/*
 * Turns the serialized settings of a primitive into a tDecoded record. A supervisor's class name
 * is looked up in a constant table, and the kind found there selects which field layout
 * decodeSettings reads. The fields are taken in wire order through one cursor that holds the
 * position and a failure flag. Because that flag stays set, single reads go unchecked and the
 * verdict comes once, at the end.
 */
#include "supervisors.h"

#include <cstring>

#include "qxmrl/identifiers.h"

namespace qxmrl {

namespace {

using qxmrl_test::tSettingsKind;

// findSupervisor hands out pointers into this table, so they stay valid as long as the library is
// loaded. A kind listed here needs its own case in decodeSettings.
constexpr tSupervisor kSupervisors[] = {
    {"nQXSLD110::tScanListControllerPrimitiveSupervisor", tSettingsKind::scanListController},
    {"nQXSLD110::tAIControlPrimitiveSupervisor", tSettingsKind::aiControl},
    {"nQXSLD110::tFIFOPrimitiveSupervisor", tSettingsKind::fifo},
    {"nQXSLD110::tNonVolatileStoragePrimitiveSupervisor", tSettingsKind::nonVolatileStorage},
    {"nQXSLD110::tTriggerPrimitiveSupervisor", tSettingsKind::trigger},
    {"nQXMSRL100::tBufferInputStreamKernelModeSupervisor", tSettingsKind::kernelModeStream},
    {"nQXMSRL100::tBufferInputStreamUserModeSupervisor", tSettingsKind::userModeStream},
    {"nQXMSDR100::tDMATapPrimitiveSupervisor", tSettingsKind::dmaTap},
    {"nQXMSDR100::tDMATransferCoordinatorPrimitiveSupervisor", tSettingsKind::dmaCoordinator},
    {"nQXMRU220::tRoutePrimitiveSupervisor", tSettingsKind::route},
};

// Big-endian reads over the serialized bytes; any read past the end marks the
// whole decoding as failed.
class tCursor {
 public:
  explicit tCursor(const tVector<uint8_t>& bytes) : _bytes(bytes) {}

  uint32_t u32() { return static_cast<uint32_t>(number(4)); }
  uint64_t u64() { return number(8); }
  double f64() {
    // number() has already put the bytes in host order, so copying the bit pattern gives the
    // double without an aliasing cast.
    uint64_t bits = number(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // U32 length, then the bytes.
  void text(tText& out) {
    // take() moves past the text before it is copied, hence the start at _position - length. If
    // the length exceeds what is left, out keeps its old value.
    uint32_t length = u32();
    if (!take(length)) return;
    out.assign(reinterpret_cast<const char*>(_bytes.data() + _position - length), length);
  }
  uint16_t u16() { return static_cast<uint16_t>(number(2)); }
  nQXORB100::tGUID guid() {
    if (!take(nQXORB100::tGUID::kSize)) return nQXORB100::tGUID();
    return nQXORB100::tGUID::fromBytes(_bytes.data() + _position - nQXORB100::tGUID::kSize);
  }
  void identifier(tDecoded& d) {
    d.identifierDevice = guid();
    uint32_t length = u32();
    // A name over the limit must set the flag here: its bytes may all be present, and then take()
    // would not have failed.
    if (length > nQXMRL100::tGeneralIdentifier::kMaxClassNameLength || !take(length)) {
      _failed = true;
      return;
    }
    d.identifierClass.assign(reinterpret_cast<const char*>(_bytes.data() + _position - length), length);
    d.identifierInstance = u32();
  }
  // Leftover bytes fail the decoding just as missing ones do, so a layout has to account for the
  // whole input.
  bool complete() const { return !_failed && _position == _bytes.size(); }

 private:
  bool take(size_t n) {
    // Comparing with the remainder avoids an overflow in _position + n, and _position never passes
    // the size, so the subtraction cannot wrap. With 10 bytes and the position at 8, a request for
    // 4 fails since 4 > 2, and the position stays at 8.
    if (_failed || n > _bytes.size() - _position) {
      _failed = true;
      return false;
    }
    _position += n;
    return true;
  }
  uint64_t number(size_t width) {
    // A failed read yields 0, so a count that could not be read starts no loop.
    if (!take(width)) return 0;
    uint64_t value = 0;
    // The bytes 00 00 01 02 read with width 4 give 0x0102, which is 258.
    for (size_t i = _position - width; i < _position; ++i) value = (value << 8) | _bytes[i];
    return value;
  }

  const tVector<uint8_t>& _bytes;
  size_t _position = 0;
  bool _failed = false;
};

}  // namespace

const tSupervisor* findSupervisor(const char* name) {
  if (name == nullptr) return nullptr;
  for (const tSupervisor& s : kSupervisors) {
    if (std::strcmp(s.name, name) == 0) return &s;
  }
  return nullptr;
}

bool decodeSettings(const tSupervisor& supervisor, const tVector<uint8_t>& bytes, tDecoded& d) {
  // Clears what an earlier decoding left, so the input must not be d's own bytes. After a false
  // return d may be partly filled.
  d = tDecoded();
  d.kind = supervisor.kind;
  d.bytes = bytes;
  tCursor c(bytes);
  d.runtimePrimitiveID = c.u32();
  switch (supervisor.kind) {
    case tSettingsKind::scanListController: {
      uint32_t count = c.u32();
      // Bounded by the bytes present, not by the count the data claims.
      if (count > bytes.size() / 2) return false;
      // Each entry takes 2 bytes, so 40 bytes of input admit a count of at most 20. The bound is
      // loose, as it includes the other fields; a count that passes it but overruns the rest fails
      // in the cursor.
      for (uint32_t i = 0; i < count; ++i) d.scanList.push_back(c.u16());
      d.reservedWord = c.u32();
      d.deviceGUID = c.guid();
      c.identifier(d);
      d.genFilesVersion = c.u32();
      d.optimizeSwitching = c.u32();
      // The length of mrz decides how many words are consumed; changing it shifts the fields after
      // it.
      for (uint32_t& word : d.mrz) word = c.u32();
      d.firstOhmsOffset = c.u32();
      break;
    }
    case tSettingsKind::aiControl:
      d.scanListID = c.u32();
      d.dmaControllerID = c.u32();
      d.fifoID = c.u32();
      d.triggerID = c.u32();
      d.deviceGUID = c.guid();
      break;
    case tSettingsKind::fifo:
      d.tripPoint = c.u32();
      d.transferMode = c.u32();
      d.deviceGUID = c.guid();
      c.identifier(d);
      break;
    case tSettingsKind::nonVolatileStorage:
      d.deviceGUID = c.guid();
      c.identifier(d);
      break;
    case tSettingsKind::trigger:
      d.deviceGUID = c.guid();
      c.identifier(d);
      d.latchTrigger = c.u32();
      break;
    case tSettingsKind::kernelModeStream:
      d.accessorDeployment = c.u32();
      c.text(d.dispatcherName);
      break;
    case tSettingsKind::userModeStream:
      d.kernelPrimitiveID = c.u32();
      d.eventMessaging = c.u32();
      d.doneMessages = c.u32();
      d.errorMessages = c.u32();
      d.preReferenceTriggerAggregates = c.u64();
      d.mirrorBufferSize = c.u64();
      d.behavior = c.u32();
      d.sleepTime = c.u32();
      d.overwriteAllowed = c.u32();
      d.sampleAggregateSize = c.u32();
      d.aggregatesPerSecond = c.f64();
      d.mainBufferSize = c.u64();
      d.continuous = c.u32();
      d.totalAggregates = c.u64();
      d.accessorDeployment = c.u32();
      c.text(d.dispatcherName);
      break;
    case tSettingsKind::dmaTap: {
      d.deviceGUID = c.guid();
      uint32_t count = c.u32();
      // Bounded by the bytes present, not by the count the data claims.
      if (count > bytes.size() / 8) return false;
      for (uint32_t i = 0; i < count; ++i) {
        // An attribute is two words, 8 bytes, which is where the divisor above comes from.
        uint32_t id = c.u32();
        d.dmaAttributes.push_back({id, c.u32()});
      }
      uint32_t words = c.u32();
      if (words > bytes.size() / 4) return false;
      for (uint32_t i = 0; i < words; ++i) d.dmaWords.push_back(c.u32());
      break;
    }
    case tSettingsKind::dmaCoordinator:
      d.tapID = c.u32();
      d.kernelStreamID = c.u32();
      d.deviceGUID = c.guid();
      d.fifoRequestCondition = c.u32();
      d.observeTransferred = c.u32();
      d.observeComplete = c.u32();
      d.observeError = c.u32();
      d.observePause = c.u32();
      d.coordinatorKind = c.u32();
      d.overTransferAllowed = c.u32();
      d.sampleAggregateSize = c.u32();
      d.threshold = c.u32();
      d.pageLockedBufferSize = c.u64();
      d.continuous = c.u32();
      d.totalAggregates = c.u64();
      break;
    case tSettingsKind::route:
      d.deviceGUID = c.guid();
      break;
    // Settings of this kind have no layout here, so they are refused.
    case tSettingsKind::registered:
      return false;
  }
  return c.complete();
}

}  // namespace qxmrl
