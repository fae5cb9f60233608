#include <array>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <new>

#include "qxmhwcf/deviceStore.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmhwcf/testing.h"
#include "qxpalu/standin.h"
#include "table.h"

namespace nQXMHWCF100 {

namespace {

constexpr int32_t kMemoryFull = -50352;
constexpr char kComponent[] = "qxmhwcfu";
constexpr char kFile[] = "tMHWConfiguration";

using detail::findByGUID;
using detail::table;
using detail::tEntry;

std::atomic<int> gOpen{0};

// The stored name widened in the current locale, as the driver clients widen
// the names their proxies report.
bool nameMatches(const qxpalu_standin::tText& stored, const wchar_t* wanted) {
  std::mbstate_t state{};
  const char* source = stored.c_str();
  size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
  if (length == static_cast<size_t>(-1)) return false;
  qxpalu_standin::tWideText wide(length, L'\0');
  source = stored.c_str();
  state = std::mbstate_t{};
  std::mbsrtowcs(wide.data(), &source, length, &state);
  return std::wcscmp(wide.c_str(), wanted) == 0;
}

// The removal listeners; a listener is called under this lock, so that one
// being removed is not running any more once removeRemovalListener returns.
// Every fork holds it: a close that removes a simulated device calls the
// listeners. Without heap storage: a library adds its listener from a static
// initializer (this library's are made by then, it loads first), and a
// process that unloads this library with it must not lose a block the
// unloaded code alone could reach.
struct tListeners {
  static constexpr size_t kCapacity = 8;  // one per library that listens
  tPalForkMutex mutex{"device removal listeners"};
  std::array<store::tRemovalListener, kCapacity> list{};
  size_t count = 0;
};

tListeners gListeners;

tListeners& listeners() { return gListeners; }

}  // namespace

namespace detail {

// Made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
[[maybe_unused]] const bool gTableBuiltAtLoad = (table(), true);

void tellRemoved(const nQXORB100::tGUID& guid) noexcept {
  tListeners& l = listeners();
  std::lock_guard<tPalForkMutex> lock(l.mutex);
  for (size_t i = 0; i < l.count; ++i) l.list[i](guid);
}

}  // namespace detail

tMHWConfiguration* tMHWConfiguration::initialize(const wchar_t* deviceName, uint32_t,
                                                 nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  bool known = false;
  if (deviceName != nullptr && qxpalu_standin::ranShort([&] {
        std::lock_guard<tPalForkMutex> lock(detail::tableMutex());
        for (const tEntry& e : table()) {
          if (nameMatches(e.name, deviceName)) {
            known = true;
            break;
          }
        }
      })) {
    status.setCode(kMemoryFull, kComponent, kFile, __LINE__);
    return nullptr;
  }
  if (!known) {
    status.setCode(kUnknownDeviceName, kComponent, kFile, __LINE__);
    return nullptr;
  }
  return initialize(0u, status);
}

tMHWConfiguration* tMHWConfiguration::initialize(uint32_t, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  void* block = _memNewUsingCRT(sizeof(tMHWConfiguration), 0, nullptr);
  if (block == nullptr) {
    status.setCode(kMemoryFull, kComponent, kFile, __LINE__);
    return nullptr;
  }
  gOpen.fetch_add(1);
  return new (block) tMHWConfiguration();
}

void tMHWConfiguration::finalize(tMHWConfiguration* configuration, nQXMDBG100::tStatus2&) noexcept {
  if (configuration == nullptr) return;
  configuration->~tMHWConfiguration();
  _memDelete(configuration);
  gOpen.fetch_sub(1);
}

void tDeviceConfiguration::getProductNumber(const nQXORB100::tGUID& device, uint32_t& productNumber,
                                            nQXMDBG100::tStatus2& status) const noexcept {
  if (status.isFatal()) return;
  std::lock_guard<tPalForkMutex> lock(detail::tableMutex());
  const tEntry* e = findByGUID(device);
  if (e == nullptr) {
    status.setCode(kUnknownDevice, kComponent, kFile, __LINE__);
    return;
  }
  productNumber = e->productNumber;
}

namespace store {

int32_t findDevice(const nQXORB100::tGUID& device, tDeviceInfo& info, nQXORB100::tString* name) noexcept {
  std::lock_guard<tPalForkMutex> lock(detail::tableMutex());
  const tEntry* e = findByGUID(device);
  if (e == nullptr) return kUnknownDevice;
  info = tDeviceInfo{e->productNumber, e->simulated};
  if (name != nullptr && !name->assign(e->name.data(), e->name.size())) return kMemoryFull;
  return 0;
}

void addRemovalListener(tRemovalListener listener) noexcept {
  tListeners& l = listeners();
  std::lock_guard<tPalForkMutex> lock(l.mutex);
  for (size_t i = 0; i < l.count; ++i) {
    if (l.list[i] == listener) return;
  }
  if (l.count == l.list.size()) std::abort();  // more listening libraries than the stand-in serves
  l.list[l.count++] = listener;
}

void removeRemovalListener(tRemovalListener listener) noexcept {
  tListeners& l = listeners();
  std::lock_guard<tPalForkMutex> lock(l.mutex);
  for (size_t i = 0; i < l.count; ++i) {
    if (l.list[i] == listener) {
      l.list[i] = l.list[--l.count];
      return;
    }
  }
}

}  // namespace store

}  // namespace nQXMHWCF100

namespace qxmhwcf_test {

using nQXMHWCF100::detail::table;

void addDevice(const tDevice& device) {
  std::lock_guard<tPalForkMutex> lock(nQXMHWCF100::detail::tableMutex());
  nQXMHWCF100::detail::tEntry entry{device.guid,      qxpalu_standin::tText(device.name.c_str()),
                                    device.productNumber, device.simulated, device.simulationFlag, false};
  for (auto& e : table()) {
    if (e.guid == device.guid) {
      e = entry;
      return;
    }
  }
  table().push_back(entry);
}

void removeDevice(const nQXORB100::tGUID& guid) {
  bool removed = false;
  {
    std::lock_guard<tPalForkMutex> lock(nQXMHWCF100::detail::tableMutex());
    auto& entries = table();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->guid == guid) {
        entries.erase(it);
        removed = true;
        break;
      }
    }
  }
  if (removed) nQXMHWCF100::detail::tellRemoved(guid);
}

void clearDevices() {
  qxpalu_standin::tVector<nQXMHWCF100::detail::tEntry> gone;
  {
    std::lock_guard<tPalForkMutex> lock(nQXMHWCF100::detail::tableMutex());
    gone.swap(table());
  }
  for (const auto& e : gone) nQXMHWCF100::detail::tellRemoved(e.guid);
}

std::vector<tDevice> devices() {
  std::lock_guard<tPalForkMutex> lock(nQXMHWCF100::detail::tableMutex());
  std::vector<tDevice> result;
  for (const auto& e : table())
    result.push_back(tDevice{e.guid, std::string(e.name.c_str()), e.productNumber, e.simulated, e.simulationFlag});
  return result;
}

int openConfigurations() { return nQXMHWCF100::gOpen.load(); }

}  // namespace qxmhwcf_test
