#pragma once
// The fake family library: a test double of libqxdmm20 and libqxdmm25, built
// under both names into a directory of its own, which tests put on the
// platform loader's search list. Its 42-slot table records every call and
// answers with scripted results; slot 10 adds the attributes the plug-in's
// measurement exports use and a private object that slot 12 frees; the
// calibration slots write scripted values through their outputs.
//
// A test reaches a fake's control block through tFakeFamily, which loads the
// same file the plug-in loads, so both share one state.

#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "qxivi/types.h"

namespace qxtest {

inline constexpr size_t kFakeSlots = 42;
inline constexpr size_t kFakeMaximumPoints = 64;

// The slots the fake leaves empty, as the V31x table does.
inline constexpr size_t kFakeEmptySlotLC = 26;
inline constexpr size_t kFakeEmptySlotSelfTestPrep = 34;

// The configuration attributes slot 10 adds besides the measurement ones:
// none, or those of a V31A, a V31C (with cable compensation) or a V22A (no
// waveform coupling, no latency). The V31x sets mark
// QXDMM_ATTR_TRIGGER_TYPE not user-writable and coerce
// QXDMM_ATTR_POWERLINE_FREQ to 50 or 60.
enum tFakeAttributeSet : int32_t { kFakeSetNone, kFakeSetV31A, kFakeSetV31C, kFakeSetV22A };
inline constexpr size_t kFakeWriteLogSize = 64;
// The channel the configuration sets build.
inline constexpr const char* kFakeChannelName = "chan0";

struct tFakeFamilyControl {
  // Per slot: the result it answers, its delay (a platform pause, which the
  // test clock turns into a jump of the clock), its calls and the order of
  // its last call (a process-wide sequence shared with the aux double).
  std::atomic<ViStatus> results[kFakeSlots];
  std::atomic<uint32_t> delayMilliseconds[kFakeSlots];
  std::atomic<uint32_t> calls[kFakeSlots];
  std::atomic<uint64_t> lastCall[kFakeSlots];

  // Slot 10. The texts and bytes below are written under the fake's lock;
  // tests read them when no call runs.
  std::atomic<bool> addAttributes;       // default true
  std::atomic<int32_t> productToSet;     // 0: leave QXDMM_ATTR_CONFIG_PRODUCT_NUMBER
  char resourceNameSeen[256];
  std::atomic<bool> resetSeen;  // the reset argument of the last call
  uint8_t identitySeen[16];
  std::atomic<bool> identityPresent;

  // Slots 3, 14 and 38: the values a fetch writes (repeated when it wants
  // more), how many at most, and what the last fetch was asked.
  double readings[kFakeMaximumPoints];
  std::atomic<uint32_t> readingCount;  // default 1
  std::atomic<int32_t> lastMaximumTime;
  std::atomic<int32_t> lastArraySize;
  // QXDMM_ATTR_LATENCY as slots 1 and 3 found it.
  std::atomic<int32_t> latencyAtInitiate;
  std::atomic<int32_t> latencyAtFetch;

  // Slot 2: the arguments of the last configure.
  std::atomic<int32_t> lastFunction;
  std::atomic<double> lastRange;
  std::atomic<double> lastResolution;

  // The guard-card entry point.
  std::atomic<ViStatus> guardResult;
  std::atomic<uint32_t> guardCalls;
  std::atomic<int32_t> guardValue;
  char guardResourceName[256];

  // getFunctionPtrs answers null.
  std::atomic<bool> nullTable;

  // The configuration attribute set of the sessions opened next.
  std::atomic<int32_t> attributeSet;  // default kFakeSetNone
  // The check callbacks of the configuration set answer `failStatus` for
  // `failAttribute` (0: for none).
  std::atomic<ViAttr> failAttribute;
  std::atomic<ViStatus> failStatus;
  // Slot 10 lists the configuration set's ViInt32 and ViReal64 attributes in
  // the session's attribute-state table, as a family driver does (the
  // plug-in builds the import/export session on the table's ids), and lists
  // `listedMissingId` there too (0: none), an id the session then has no
  // attribute for.
  std::atomic<bool> listThroughTable;
  std::atomic<ViAttr> listedMissingId;
  // Every write of a configuration attribute, in order.
  ViAttr writeLog[kFakeWriteLogSize];
  std::atomic<uint32_t> writeCount;

  // Slot 35: its last arguments; it writes `compResults` to its outputs.
  int32_t compCodes[3];
  std::atomic<int32_t> compKind;
  double compResults[2];
  // The arguments after the session of each recording slot's last call, by
  // kind in parameter order (calibration, status and control slots). Written
  // under the fake's lock; tests read them when no call runs.
  struct tArguments {
    int32_t ints[3];
    double reals[3];
    const void* pointers[5];
  };
  tArguments arguments[kFakeSlots];
  // What slot 13 writes through its pointers.
  std::atomic<int32_t> statusBacklog;
  std::atomic<int16_t> statusState;
  // What the calibration slots write through their outputs (tests set them
  // when no call runs): slot 8 the self-test result and message (default 0
  // and "Fake self test passed"), 16 month, day, year, hour and minute, 18
  // and 19 their temperature, 31 the size, 32 the text (cut to the buffer
  // size with its terminator; nothing for a null buffer or size 0 or less).
  std::atomic<int16_t> selfTestResult;
  char selfTestMessage[256];
  int32_t calibrationDate[5];
  std::atomic<double> deviceTemperature;
  std::atomic<double> lastCalibrationTemperature;
  std::atomic<int32_t> userInfoMaxSize;
  char userInfo[256];
};

using tFakeFamilyControlFunction = tFakeFamilyControl* (*)();
using tFakeFamilyNameFunction = const char* (*)();

// One fake library, loaded for the test's life.
class tFakeFamily {
 public:
  // `name`: "qxdmm20" or "qxdmm25".
  explicit tFakeFamily(const char* name) {
    _path = std::string(QX_FAKE_FAMILY_DIR) + "/lib" + name + ".so";
    _handle = dlopen(_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (_handle != nullptr) {
      auto control = reinterpret_cast<tFakeFamilyControlFunction>(dlsym(_handle, "qxtestFakeFamilyControl"));
      _control = control != nullptr ? control() : nullptr;
    }
  }
  ~tFakeFamily() {
    if (_handle != nullptr) dlclose(_handle);
  }
  tFakeFamily(const tFakeFamily&) = delete;
  tFakeFamily& operator=(const tFakeFamily&) = delete;

  bool loaded() const { return _control != nullptr; }
  tFakeFamilyControl& control() { return *_control; }
  const std::string& path() const { return _path; }
  // Back to the defaults: every result 0, no delays, counts cleared.
  void reset() {
    auto resetFunction = reinterpret_cast<void (*)()>(dlsym(_handle, "qxtestFakeFamilyReset"));
    if (resetFunction != nullptr) resetFunction();
  }
  uint32_t calls(size_t slot) const { return _control->calls[slot].load(); }
  uint64_t lastCall(size_t slot) const { return _control->lastCall[slot].load(); }

  static std::string directory() { return QX_FAKE_FAMILY_DIR; }

 private:
  std::string _path;
  void* _handle = nullptr;
  tFakeFamilyControl* _control = nullptr;
};

}  // namespace qxtest
