/*
 * Implements the proxy through which a client controls one simulated device. Ordinary proxies are
 * counted in the shared state when made and uncounted when destroyed, while a bound proxy is kept
 * one per device and left out of the count. Constructors cannot report errors, so they set a
 * failure flag that later calls turn into a memory error. Control requests are checked, answered
 * from a script or a built-in reply, and recorded under the state lock.
 */
#include <cstring>
#include <new>

#include "qxmhwcf/deviceStore.h"
#include "qxmrl/codes.h"
#include "qxmrl/driverProxy.h"
#include "qxpalu/memory.h"
#include "state.h"

namespace nQXMRL120 {

namespace {

constexpr char kFile[] = "tDriverProxy";
constexpr uint32_t kIsSimulated = 24;
constexpr uint32_t kDownloadProgram = 5000;
constexpr uint32_t kDownloadFPGAImage = 5004;

// The control codes the simulated device's driver knows.
constexpr uint32_t kKnownCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                    15, 16, 17, 18, 19, 21, 22, 23, 24, kDownloadProgram, kDownloadFPGAImage};

// A code missing from the table, such as 20, is refused by control as unsupported.
bool isKnown(uint32_t code) {
  for (uint32_t known : kKnownCodes) {
    if (known == code) return true;
  }
  return false;
}

// The payload of a download block: U32 length (block encoding), then exactly
// that many bytes.
bool decodeDownload(const nQXMRL100::iControlParameterBlock* input, qxmrl::tVector<uint8_t>& payload) {
  // The size test must come before the four length bytes are read.
  if (input == nullptr || input->getData() == nullptr || input->getSize() < 4) return false;
  const uint8_t* bytes = input->getData();
  uint32_t length = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                    static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  // Bytes 03 00 00 00 AA BB CC give length 3, and 3 + 4 matches the size of 7. The sum is made in
  // 64 bits because a length of 0xFFFFFFFF would wrap to 3 in 32 bits and could match a small
  // block.
  if (static_cast<uint64_t>(length) + 4 != input->getSize()) return false;
  payload.assign(bytes + 4, bytes + 4 + length);
  return true;
}

}  // namespace

// Being noexcept, this may return null, and the new expression then yields null without running
// the constructor. The null checks after new in duplicate and tBoundProxies::of depend on that.
void* iDriverProxy::operator new(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void iDriverProxy::operator delete(void* p) noexcept { _memDelete(p); }
iDriverProxy::~iDriverProxy() = default;

tDriverProxy::tDriverProxy(const nQXORB100::tGUID& device, const char* name) noexcept : _device(device) {
  size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length != 0) _failed = !_name.assign(name, length);
  // _counted remembers whether the state took note of this proxy, so that the destructor takes
  // back just what was added.
  _counted = !qxpalu_standin::ranShort([&] {
    qxmrl::tState& s = qxmrl::state();
    qxmrl::tLock lock(s);
    qxmrl::proxyMade(s, _device);
  });
  if (!_counted) _failed = true;
}

// Built by tBoundProxies::of while it holds the state lock, so this constructor must not take the
// lock or count the proxy.
tDriverProxy::tDriverProxy(const nQXORB100::tGUID& device, const char* name, tBoundTag) noexcept
    : _device(device), _bound(true) {
  size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length != 0) _failed = !_name.assign(name, length);
}

tDriverProxy::~tDriverProxy() {
  if (_bound || !_counted) return;
  qxmrl::tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  if (_duplicate) {
    // Running short of memory here loses the event, but the count below is still taken back.
    qxpalu_standin::ranShort([&] { qxmrl::record(s, qxmrl_test::tEventKind::proxyDelete).device = _device; });
  }
  qxmrl::proxyGone(s, _device);
}

// Gate for the calls that need a complete proxy: a fatal status is left as it is, and a failed
// construction is reported as kMemoryFull.
bool tDriverProxy::usable(nQXMDBG100::tStatus2& status) const noexcept {
  if (status.isFatal()) return false;
  if (!_failed) return true;
  qxmrl::setError(status, nQXMRL100::kMemoryFull, kFile, __LINE__);
  return false;
}

iDriverProxy* tDriverProxy::duplicate(nQXMDBG100::tStatus2& status) const {
  if (!usable(status)) return nullptr;
  auto* copy = new tDriverProxy(_device, _name.data());
  if (copy == nullptr) {
    qxmrl::setError(status, nQXMRL100::kMemoryFull, kFile, __LINE__);
    return nullptr;
  }
  if (!copy->usable(status)) {
    delete copy;
    return nullptr;
  }
  // Set only once the copy is known to be usable, so that deleting a failed copy above records no
  // proxyDelete event.
  copy->_duplicate = true;
  return copy;
}

int32_t tDriverProxy::control(uint32_t code, nQXMRL100::iControlParameterBlock* input,
                              nQXMRL100::iControlParameterBlock* output, nQXMDBG100::tStatus2& status) try {
  if (!usable(status)) return status.code;
  bool simulated = false;
  // The device store is asked before the state lock is taken. A device it cannot find counts as
  // not simulated.
  if (code == kIsSimulated) {
    nQXMHWCF100::store::tDeviceInfo info{};
    simulated = nQXMHWCF100::store::findDevice(_device, info, nullptr) == 0 && info.simulated;
  }
  qxmrl::tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  int32_t replyCode = 0;
  qxmrl::tVector<uint8_t> reply;
  qxmrl::tVector<uint8_t> payload;
  // The order matters: an unknown code or a malformed download is refused before takeScript runs,
  // so it uses up no script. A script in turn overrides the built-in reply to kIsSimulated. Other
  // known codes without a script succeed and write no output.
  if (!isKnown(code)) {
    qxmrl::setError(status, nQXMRL100::kUnsupportedControl, kFile, __LINE__);
  } else if ((code == kDownloadProgram || code == kDownloadFPGAImage) && !decodeDownload(input, payload)) {
    qxmrl::setError(status, nQXMRL100::kMalformedOperation, kFile, __LINE__);
  } else if (qxmrl::takeScript(s, _device, false, code, nullptr, replyCode, reply)) {
    qxmrl::applyReply(output, reply, replyCode, kFile, __LINE__, status);
  } else if (code == kIsSimulated) {
    // An I32 in the block encoding (little-endian).
    const uint8_t mark[4] = {static_cast<uint8_t>(simulated ? 1 : 0), 0, 0, 0};
    if (output == nullptr) {
      qxmrl::setError(status, nQXMRL100::kBlockOverflow, kFile, __LINE__);
    } else {
      output->writeBytes(mark, sizeof mark, status);
    }
  }
  // Refused requests are recorded too, with the status they ended in.
  qxmrl::tEventRecord& e = qxmrl::record(s, qxmrl_test::tEventKind::proxyControl);
  e.device = _device;
  e.code = code;
  e.input = qxmrl::blockBytes(input);
  e.payload = std::move(payload);
  e.result = status.code;
  return status.code;
} catch (const std::bad_alloc&) {
  qxmrl::setError(status, nQXMRL100::kMemoryFull, kFile, __LINE__);
  return status.code;
}

nQXORB100::tGUID tDriverProxy::getDeviceGUID(nQXMDBG100::tStatus2& status) const {
  if (status.isFatal()) return nQXORB100::tGUID();
  return _device;
}

void tDriverProxy::getDeviceName(nQXORB100::tString& name, nQXMDBG100::tStatus2& status) const {
  if (!usable(status)) return;
  // Covers a proxy made with a null or empty name: the caller's string is emptied so that no old
  // text remains.
  if (_name.size() == 0) {
    name.clear();
    return;
  }
  if (!name.assign(_name.data(), _name.size())) qxmrl::setError(status, nQXMRL100::kMemoryFull, kFile, __LINE__);
}

iDriverProxy* tDriverProxy::getBoundDriverProxy(nQXMDBG100::tStatus2& status) const {
  if (!usable(status)) return nullptr;
  // A bound proxy is its own bound proxy; others go through the state's entry for the device, so
  // repeated calls share one object.
  if (_bound) return const_cast<tDriverProxy*>(this);
  tDriverProxy* bound = qxmrl::tBoundProxies::of(_device, _name.data());
  if (bound == nullptr) qxmrl::setError(status, nQXMRL100::kMemoryFull, kFile, __LINE__);
  return bound;
}

void tDriverProxy::getLocation(nQXORB100::tString& location, nQXMDBG100::tStatus2& status) const {
  if (!usable(status)) return;
  if (!location.assign(kLocalLocation, std::strlen(kLocalLocation))) {
    qxmrl::setError(status, nQXMRL100::kMemoryFull, kFile, __LINE__);
  }
}

}  // namespace nQXMRL120

namespace qxmrl {

// The bound proxy of a device, made under the lock on first request (a bound
// proxy takes no lock when made or deleted); null when memory is short.
nQXMRL120::tDriverProxy* tBoundProxies::of(const nQXORB100::tGUID& device, const char* name) noexcept {
  nQXMRL120::tDriverProxy* bound = nullptr;
  qxpalu_standin::ranShort([&] {
    tState& s = state();
    tLock lock(s);
    tDevice& entry = deviceEntry(s, device);
    // The name passed in counts only for the request that makes the proxy; later ones get the
    // existing object with its first name.
    if (entry.boundProxy != nullptr) {
      bound = entry.boundProxy;
      return;
    }
    auto* made = new nQXMRL120::tDriverProxy(device, name, nQXMRL120::tDriverProxy::tBoundTag{});
    // A half-made proxy is dropped and not stored, so the next request tries again.
    if (made == nullptr || made->_failed) {
      delete made;
      return;
    }
    entry.boundProxy = made;
    bound = made;
  });
  return bound;
}

}  // namespace qxmrl
