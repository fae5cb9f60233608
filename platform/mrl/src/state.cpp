#include "state.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "qxmhwcf/deviceStore.h"
#include "qxmrl/codes.h"
#include "qxmrl/driverProxy.h"
#include "qxpalu/fork.h"
#include "runtime.h"

namespace qxmrl {

namespace {

struct tDefaultClient {
  uint32_t productNumber;
  const char* className;
};

// The catalogue entries of the devices this system drives.
constexpr tDefaultClient kDefaultCatalogue[] = {
    {11712, "nQXSLD110::tV31ADriverClient"},  // PCI-V31A
    {11728, "nQXSLD110::tV31ADriverClient"},  // PXI-V31A
    {28938, "nQXSLD110::tV31ADriverClient"},  // PXI-V31B
    {28886, "nQXSLD110::tV31ADriverClient"},  // PXI-V31C
    {9376, "nQXSLD110::tV22ADriverClient"},   // PCI-V22A
    {29348, "nQXSLD110::tV22ADriverClient"},  // PCIe-V22A
    {29527, "nQXSLD110::tV22ADriverClient"},  // PXI-V22A
    {29492, "nQXSLD110::tV22ADriverClient"},  // USB-V22A
    {29180, "nQXSLD110::tG50ADriverClient"},  // G50A
};

// Blocks of cleared images, taken again by the next image that needs one: a
// test that resets the stand-in and opens a device over and over would
// otherwise have fresh 64 KB blocks made for every image and working copy.
// At most kSpareBlocks are kept, in the pool's own storage, so that giving a
// block back never allocates; the pool has a lock of its own, taken last.
constexpr size_t kSpareBlocks = 8;

struct tSpareBlocks {
  tPalForkMutex mutex{"spare image blocks"};
  uint8_t* blocks[kSpareBlocks] = {};
  size_t count = 0;
};

tSpareBlocks& spareBlocks() {
  static tSpareBlocks* spare = qxpalu_standin::createImmortal<tSpareBlocks>();
  return *spare;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (spareBlocks(), true);

uint8_t* takeBlock() {
  tSpareBlocks& spare = spareBlocks();
  {
    std::lock_guard<tPalForkMutex> lock(spare.mutex);
    if (spare.count > 0) return spare.blocks[--spare.count];
  }
  auto* block = static_cast<uint8_t*>(qxpalu_standin::bookkeepingAllocate(qxmrl_test::kEEPROMSize));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void giveBack(uint8_t* block) {
  tSpareBlocks& spare = spareBlocks();
  {
    std::lock_guard<tPalForkMutex> lock(spare.mutex);
    if (spare.count < kSpareBlocks) {
      spare.blocks[spare.count++] = block;
      return;
    }
  }
  std::free(block);
}

// Whether a live runtime has a primitive on the device.
bool deployedOn(const tState& s, const nQXORB100::tGUID& device) {
  for (const tSimulatedRuntime* runtime : s.runtimes) {
    for (const tPrimitive& p : runtime->primitives) {
      if (p.decoded.deviceGUID == device) return true;
    }
  }
  return false;
}

// Whether the device left the store and nothing reaches it any more. A
// device the store has again is no longer taken for gone.
bool unreached(tDevice& d, const tState& s) {
  if (!d.leftStore || d.proxies > 0 || deployedOn(s, d.guid)) return false;
  nQXMHWCF100::store::tDeviceInfo info{};
  if (nQXMHWCF100::store::findDevice(d.guid, info, nullptr) == 0) {
    d.leftStore = false;
    return false;
  }
  return true;
}

// A bound proxy's destructor takes no lock.
void forget(tDevice& d) { delete d.boundProxy; }

void deviceLeftStore(const nQXORB100::tGUID& device) noexcept {
  // A state that memory is too short to make knows no device.
  qxpalu_standin::ranShort([&] {
    tState& s = state();
    tLock lock(s);
    for (tDevice& d : s.devices) {
      if (d.guid != device) continue;
      d.leftStore = true;
      releaseUnreached(s);
      return;
    }
  });
}

// The store tells the framework which devices it removes, as long as this
// library is loaded.
struct tStoreListener {
  tStoreListener() noexcept { nQXMHWCF100::store::addRemovalListener(&deviceLeftStore); }
  ~tStoreListener() { nQXMHWCF100::store::removeRemovalListener(&deviceLeftStore); }
  tStoreListener(const tStoreListener&) = delete;
  tStoreListener& operator=(const tStoreListener&) = delete;
};

const tStoreListener gStoreListener;

}  // namespace

int& tLock::depth() noexcept {
  thread_local int held = 0;
  return held;
}

tState& state() {
  static tState* s = qxpalu_standin::createImmortal<tState>();
  return *s;
}

// Made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
[[maybe_unused]] const bool gStateBuiltAtLoad = (state(), true);

namespace {

tPalForkMutex gStateMutex{"driver framework"};

}  // namespace

tPalForkMutex& stateMutex() noexcept { return gStateMutex; }

void resetCatalogue(tState& s) {
  // Most resets find the default catalogue still in place: nothing to make.
  tVector<tCatalogueEntry>& c = s.clientClasses;
  if (c.size() == std::size(kDefaultCatalogue)) {
    size_t same = 0;
    while (same < c.size() && c[same].productNumber == kDefaultCatalogue[same].productNumber &&
           c[same].className == kDefaultCatalogue[same].className)
      ++same;
    if (same == c.size()) {
      s.catalogueMade = true;
      return;
    }
  }
  // A fill cut short by a refused allocation is made again at the next use.
  s.catalogueMade = false;
  c.clear();
  for (const auto& entry : kDefaultCatalogue) c.push_back(tCatalogueEntry{entry.productNumber, entry.className});
  s.catalogueMade = true;
}

tVector<tCatalogueEntry>& catalogue(tState& s) {
  if (!s.catalogueMade) resetCatalogue(s);
  return s.clientClasses;
}

tImage tImage::zeroed() {
  tImage image;
  image._bytes = takeBlock();
  std::memset(image._bytes, 0, qxmrl_test::kEEPROMSize);
  return image;
}

tImage& tImage::operator=(const tImage& other) {
  if (this == &other) return *this;
  if (other._bytes == nullptr) {
    clear();
    return *this;
  }
  if (_bytes == nullptr) _bytes = takeBlock();
  std::memcpy(_bytes, other._bytes, qxmrl_test::kEEPROMSize);
  return *this;
}

tImage& tImage::operator=(tImage&& other) noexcept {
  if (this != &other) {
    clear();
    _bytes = std::exchange(other._bytes, nullptr);
  }
  return *this;
}

void tImage::clear() noexcept {
  if (_bytes != nullptr) giveBack(_bytes);
  _bytes = nullptr;
}

tDevice& deviceEntry(tState& s, const nQXORB100::tGUID& device) {
  for (tDevice& d : s.devices) {
    if (d.guid == device) return d;
  }
  tDevice& made = s.devices.emplace_back();
  made.guid = device;
  return made;
}

tImage& deviceImage(tState& s, const nQXORB100::tGUID& device) {
  tDevice& d = deviceEntry(s, device);
  if (d.image.data() == nullptr) d.image = tImage::zeroed();
  return d.image;
}

void releaseUnreached(tState& s) {
  for (size_t i = 0; i < s.devices.size();) {
    if (unreached(s.devices[i], s)) {
      forget(s.devices[i]);
      s.devices.erase(s.devices.begin() + static_cast<ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void proxyMade(tState& s, const nQXORB100::tGUID& device) {
  tDevice& entry = deviceEntry(s, device);
  ++s.proxies;
  ++entry.proxies;
}

void proxyGone(tState& s, const nQXORB100::tGUID& device) {
  --s.proxies;
  for (tDevice& d : s.devices) {
    if (d.guid != device) continue;
    if (--d.proxies == 0) releaseUnreached(s);
    return;
  }
}

void forgetDevices(tState& s) {
  tVector<tDevice> kept;
  for (tDevice& d : s.devices) {
    forget(d);
    if (d.proxies == 0) continue;
    tDevice& counted = kept.emplace_back();
    counted.guid = d.guid;
    counted.proxies = d.proxies;
  }
  s.devices = std::move(kept);
}

bool takeScript(tState& s, const nQXORB100::tGUID& device, bool primitive, uint32_t key, const char* supervisor,
                int32_t& code, tVector<uint8_t>& output) {
  for (auto it = s.scripts.begin(); it != s.scripts.end(); ++it) {
    if (it->device != device || it->primitive != primitive || it->key != key) continue;
    if (primitive && it->supervisor != (supervisor != nullptr ? supervisor : "")) continue;
    code = it->code;
    output = it->output;
    if (it->times == 1) {
      s.scripts.erase(it);
    } else if (it->times > 1) {
      --it->times;
    }
    return true;
  }
  return false;
}

bool takeFailure(tState& s, qxmrl_test::tCall call, int32_t& code) {
  tFailure& f = s.failures[static_cast<size_t>(call)];
  if (f.times == 0) return false;
  --f.times;
  code = f.code;
  return true;
}

tEventRecord& record(tState& s, qxmrl_test::tEventKind kind) {
  tEventRecord& e = qxpalu_standin::recording() ? s.events.emplace_back() : (s.scratch = tEventRecord());
  e.sequence = qxpalu_standin::nextEventSequence();
  e.time = qxpalu_standin::clockNow();
  e.kind = kind;
  return e;
}

bool knownLocation(const char* location, nQXMDBG100::tStatus2& status, const char* file, int line) {
  if (location != nullptr && std::strcmp(location, nQXMRL120::kLocalLocation) == 0) return true;
  setError(status, nQXMRL100::kUnknownLocation, file, line);
  return false;
}

void setError(nQXMDBG100::tStatus2& status, int32_t code, const char* file, int line) {
  status.setCode(code, kComponent, file, line);
}

void applyReply(nQXMRL100::iControlParameterBlock* output, const tVector<uint8_t>& bytes, int32_t code,
                const char* file, int line, nQXMDBG100::tStatus2& status) {
  if (!bytes.empty()) {
    if (output == nullptr) {
      setError(status, nQXMRL100::kBlockOverflow, file, line);
      return;
    }
    output->writeBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), status);
  }
  if (code != 0) status.setCode(code, kComponent, file, line);
}

tVector<uint8_t> blockBytes(const nQXMRL100::iControlParameterBlock* block) {
  if (block == nullptr || block->getData() == nullptr) return {};
  return tVector<uint8_t>(block->getData(), block->getData() + block->getSize());
}

}  // namespace qxmrl
