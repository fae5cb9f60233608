#pragma once
// The framework's process-wide state: simulated devices, scripts, injected
// failures, the catalogue and the recording (kept while the stand-ins record,
// qxpalu_standin::recording). Every use holds stateMutex() through a
// tLock; nothing calls out of the library (into client code:
// settings, registered supervisors, create and delete functions) while
// holding it, since that code may call the framework again on the same
// thread. Its records throw std::bad_alloc when memory is short; every
// operation of the framework's API reports that as kMemoryFull.

#include <cstdint>
#include <mutex>
#include <utility>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/testing.h"
#include "qxorb/tGUID.h"
#include "qxpalu/fork.h"
#include "qxpalu/standin.h"
#include "regi.h"

namespace nQXMRL120 {
class tDriverProxy;
}  // namespace nQXMRL120

namespace qxmrl {

using qxpalu_standin::tText;
using qxpalu_standin::tVector;

inline constexpr char kComponent[] = "qxmrlu";

struct tDecoded : qxmrl_test::tSettingsWords {
  nQXORB100::tGUID identifierDevice;
  tText identifierClass;
  uint32_t identifierInstance = 0;
  tVector<uint16_t> scanList;
  tText dispatcherName;
  tVector<std::pair<uint32_t, uint32_t>> dmaAttributes;
  tVector<uint32_t> dmaWords;
  tVector<uint8_t> bytes;
};

// An event as the stand-in keeps it: the test view's head, its texts and
// lists on the stand-in's own allocator.
struct tEventRecord : qxmrl_test::tEventHead {
  tText supervisor;
  tText environmentName;
  tVector<uint8_t> input;
  tVector<uint8_t> payload;
  bool hasSettings = false;
  tDecoded settings;
};

struct tScript {
  nQXORB100::tGUID device;
  bool primitive;
  uint32_t key;  // control code or primitive operation
  tText supervisor;
  int32_t code;
  tVector<uint8_t> output;
  uint32_t times;  // 0: every call
};

// An EEPROM image of qxmrl_test::kEEPROMSize bytes, made zero-filled and
// copied in one block; the blocks of cleared images are used again. A
// default, moved-from or cleared image holds none.
// Making or copying one throws std::bad_alloc when memory is short.
class tImage {
 public:
  tImage() noexcept = default;
  static tImage zeroed();
  tImage(const tImage& other) { *this = other; }
  tImage(tImage&& other) noexcept : _bytes(std::exchange(other._bytes, nullptr)) {}
  tImage& operator=(const tImage& other);
  tImage& operator=(tImage&& other) noexcept;
  ~tImage() { clear(); }

  uint8_t* data() noexcept { return _bytes; }
  const uint8_t* data() const noexcept { return _bytes; }
  void clear() noexcept;

 private:
  uint8_t* _bytes = nullptr;
};

// What the framework keeps of a device. It lives while something can reach
// the device: the configuration store has it, or a live proxy of it or a
// primitive of a live runtime on it is left (releaseUnreached). A device the
// store never had is kept until reset.
struct tDevice {
  tDevice() noexcept = default;
  tDevice(tDevice&&) noexcept = default;
  tDevice& operator=(tDevice&&) noexcept = default;
  tDevice(const tDevice&) = delete;  // the bound proxy has one owner
  tDevice& operator=(const tDevice&) = delete;

  nQXORB100::tGUID guid;
  tImage image;  // none until first used
  uint32_t marshalVersion = qxmrl_test::kRegiDefaultMarshalVersion;
  nQXMRL120::tDriverProxy* boundProxy = nullptr;  // made on first request
  int proxies = 0;                                // live proxies, the bound one aside
  bool leftStore = false;                         // the store removed it
};

struct tCatalogueEntry {
  uint32_t productNumber;
  tText className;
};

struct tFailure {
  int32_t code = 0;
  uint32_t times = 0;
};

inline constexpr size_t kCallCount = static_cast<size_t>(qxmrl_test::tCall::createDriverClient) + 1;

class tSimulatedRuntime;
class tChangeList;

struct tState {
  tVector<tDevice> devices;
  tVector<tScript> scripts;
  tVector<tEventRecord> events;
  // What record() hands out while nothing is recorded.
  tEventRecord scratch;
  // Through catalogue(): made at its first use.
  tVector<tCatalogueEntry> clientClasses;
  bool catalogueMade = false;
  tFailure failures[kCallCount];
  tVector<tSimulatedRuntime*> runtimes;
  tVector<tChangeList*> changeLists;
  uint64_t runtimeSerial = 0;
  uint64_t changeListSerial = 0;
  uint32_t lastPrimitiveID = 0;
  int proxies = 0;
  uint64_t illegalTransitions = 0;
  tRegiState regi;
};

tState& state();
// The lock of the state, which every fork holds: a child's session finds the
// framework free and whole. Made when the library loads.
tPalForkMutex& stateMutex() noexcept;

// Holds stateMutex() and counts, per thread, the locks the thread holds
// (qxmrl_test::lockHeldByThisThread).
class tLock {
 public:
  explicit tLock(tState&) : _lock(stateMutex()) { ++depth(); }
  ~tLock() { --depth(); }
  tLock(const tLock&) = delete;
  tLock& operator=(const tLock&) = delete;

  static int& depth() noexcept;

 private:
  std::lock_guard<tPalForkMutex> _lock;
};

// Puts the default catalogue in place; callers hold tLock.
void resetCatalogue(tState& s);
// The catalogue of client classes, the default put in place at its first
// use: the state is made while the library loads and holds nothing on the
// heap until then, so a load and an unload lose nothing. Callers hold tLock.
tVector<tCatalogueEntry>& catalogue(tState& s);
// The device's entry, made on first use.
tDevice& deviceEntry(tState& s, const nQXORB100::tGUID& device);
// The device's image, made zero-filled on first use.
tImage& deviceImage(tState& s, const nQXORB100::tGUID& device);
// Forgets every device that left the store and that nothing reaches any
// more; called when a holder goes.
void releaseUnreached(tState& s);
// A proxy of the device is made or goes.
void proxyMade(tState& s, const nQXORB100::tGUID& device);
void proxyGone(tState& s, const nQXORB100::tGUID& device);
// Forgets the devices and their bound proxies; the live proxies' counts stay.
void forgetDevices(tState& s);
// Uses up one answer of the first script of the key; false when none.
bool takeScript(tState& s, const nQXORB100::tGUID& device, bool primitive, uint32_t key, const char* supervisor,
                int32_t& code, tVector<uint8_t>& output);
// Uses up one injected failure of the call; false when none.
bool takeFailure(tState& s, qxmrl_test::tCall call, int32_t& code);
// The event to fill: a new one of the recording, or, while nothing is
// recorded, a scratch record that the next call overwrites.
tEventRecord& record(tState& s, qxmrl_test::tEventKind kind);

void setError(nQXMDBG100::tStatus2& status, int32_t code, const char* file, int line);
// Whether the location is the framework's one; kUnknownLocation otherwise.
bool knownLocation(const char* location, nQXMDBG100::tStatus2& status, const char* file, int line);
struct tBoundProxies {
  static nQXMRL120::tDriverProxy* of(const nQXORB100::tGUID& device, const char* name) noexcept;
};

// Writes a scripted reply: the bytes to the output block, then the code.
void applyReply(nQXMRL100::iControlParameterBlock* output, const tVector<uint8_t>& bytes, int32_t code,
                const char* file, int line, nQXMDBG100::tStatus2& status);
// The bytes a block holds.
tVector<uint8_t> blockBytes(const nQXMRL100::iControlParameterBlock* block);

}  // namespace qxmrl
