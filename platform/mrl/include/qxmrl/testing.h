#pragma once
// Test control of the driver framework: the simulated devices, scripted
// replies, injected failures, the client catalogue and the recording of every
// call (kept while the stand-ins record, qxpalu_test::setRecording). Never
// included by product code. Everything here is thread-safe.
//
// Simulated devices. There is one per identity, made on first use: a
// 65536-byte EEPROM image, zero-filled. Proxies reach it by identity; the
// non-volatile-storage primitive of a runtime reaches the device its settings
// name. The framework forgets a device (its image, marshal version and bound
// proxy) once the configuration store has removed it (qxmhwcf) and no live
// proxy of it or primitive of a live runtime on it is left; a device the
// store never had is kept until reset().
//
// Supervisors and the wire formats they decode (numbers big-endian, as the
// broker's object streams write them; "identity" = 16 bytes; "identifier" =
// identity, U32 name length, name bytes, U32 instance):
//   "nQXSLD110::tScanListControllerPrimitiveSupervisor"
//       U32 ID, U32 N, N x U16 words, U32 reserved word, identity,
//       identifier, U32 gen-files version, U32 optimize switching,
//       3 x U32 MRZ, U32 first-ohms offset
//   "nQXSLD110::tAIControlPrimitiveSupervisor"
//       U32 ID, U32 scan-list ID, U32 DMA-controller ID, U32 FIFO ID,
//       U32 trigger ID, identity
//   "nQXSLD110::tFIFOPrimitiveSupervisor"
//       U32 ID, U32 trip point, U32 transfer mode, identity, identifier
//   "nQXSLD110::tNonVolatileStoragePrimitiveSupervisor"
//       U32 ID, identity, identifier
//   "nQXSLD110::tTriggerPrimitiveSupervisor"
//       U32 ID, identity, identifier, U32 latch trigger
// and those of the DMA and buffer-stream services (qxmsrl/*.h; "text" = U32
// length, bytes) and of the route services' own primitives:
//   "nQXMSRL100::tBufferInputStreamKernelModeSupervisor"
//       U32 ID, U32 accessor deployment, text dispatcher name
//   "nQXMSRL100::tBufferInputStreamUserModeSupervisor"
//       U32 ID, U32 kernel primitive ID, U32 event messaging, U32 done
//       messages, U32 error messages, U64 pre-reference-trigger aggregates,
//       U64 mirror buffer size, U32 behavior, U32 sleep time, U32 overwrite
//       allowed, U32 sample aggregate size, F64 aggregates per second,
//       U64 main buffer size, U32 continuous, U64 total aggregates,
//       U32 accessor deployment, text dispatcher name
//   "nQXMSDR100::tDMATapPrimitiveSupervisor"
//       U32 ID, identity, U32 n, n x {U32 attribute id, U32 value}, U32 m,
//       m x U32 32-bit attributes by index
//   "nQXMSDR100::tDMATransferCoordinatorPrimitiveSupervisor"
//       U32 ID, U32 tap ID, U32 kernel-mode stream ID, identity, U32 FIFO
//       transfer request condition, U32 observe transferred aggregates,
//       U32 observe transfer complete, U32 observe error, U32 observe pause,
//       U32 coordinator kind, U32 over-transfer allowed, U32 sample aggregate
//       size, U32 threshold, U64 page-locked buffer size, U32 continuous,
//       U64 total aggregates
//   "nQXMRU220::tRoutePrimitiveSupervisor"
//       U32 ID, identity
// The ID is the base part of the settings and must equal the settings'
// getRuntimePrimitiveID; the bytes must end exactly after the last field.
// Any other supervisor name is looked up in the class registry: one that
// resolves to a nQXMRL100::iPrimitiveSupervisor is run as qxmrl/runtime.h
// says; any other fails the apply with kUnknownSupervisor.
//
// Primitive states. Each deployed primitive of a reserved runtime is
// reserved, committed or started; operations 1 (commit: reserved to
// committed), 2 (start: committed to started), 3 (stop: started to
// committed) and 4 (uncommit: committed to reserved) move it when they
// succeed. An operation from any other state still succeeds but counts as an
// illegal transition (illegalTransitions), leaving the state as it was.
// Reserving, releasing and recovering the runtime put every primitive back
// to reserved.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qxmrl/export.h"
#include "qxorb/tGUID.h"

namespace qxmrl_test {

// Forgets the devices, scripts, injected failures, marshal versions and the
// recordings, and restores the default catalogue. Live runtimes, change lists, proxies and
// clients are not touched.
QXMRL_API void reset();

// ---- EEPROM images

inline constexpr uint32_t kEEPROMSize = 65536;

// False (nothing changed) when the bytes do not fit below kEEPROMSize.
QXMRL_API bool seedEEPROM(const nQXORB100::tGUID& device, uint32_t address, const std::vector<uint8_t>& bytes);
// Empty when the range does not fit below kEEPROMSize.
QXMRL_API std::vector<uint8_t> readEEPROM(const nQXORB100::tGUID& device, uint32_t address, uint32_t length);
// The working copy of a deployed non-volatile-storage primitive; empty when
// there is none (not deployed, or the runtime is not reserved).
QXMRL_API std::vector<uint8_t> readWorkingCopy(uint32_t runtimePrimitiveID, uint32_t address, uint32_t length);

// ---- Scripted replies

// A reply: output bytes written to the output block, then `code` set in the
// status (0: success). It answers `times` calls and is then used up; 0 keeps
// it for every later call. Replies of one key answer in the order scripted.
struct tReply {
  int32_t code = 0;
  std::vector<uint8_t> output;
  uint32_t times = 1;
};

QXMRL_API void scriptControl(const nQXORB100::tGUID& device, uint32_t code, const tReply& reply);
QXMRL_API void scriptPrimitive(const nQXORB100::tGUID& device, const std::string& supervisor, uint32_t operation,
                               const tReply& reply);

// Reply bytes in the control-block encoding (little-endian).
class tReplyBytes {
 public:
  tReplyBytes& u8(uint8_t v) { return put(v, 1); }
  tReplyBytes& u16(uint16_t v) { return put(v, 2); }
  tReplyBytes& i32(int32_t v) { return put(static_cast<uint32_t>(v), 4); }
  tReplyBytes& u32(uint32_t v) { return put(v, 4); }
  tReplyBytes& u64(uint64_t v) { return put(v, 8); }
  tReplyBytes& f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return put(bits, 8);
  }
  std::vector<uint8_t> bytes() const { return _bytes; }

 private:
  tReplyBytes& put(uint64_t v, int width) {
    for (int i = 0; i < width; ++i) _bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> _bytes;
};

// FIFO read (operation 256): U32 n, then n x U32 words.
inline tReply fifoReadReply(const std::vector<uint32_t>& words, uint32_t times = 1) {
  tReplyBytes b;
  b.u32(static_cast<uint32_t>(words.size()));
  for (uint32_t w : words) b.u32(w);
  return tReply{0, b.bytes(), times};
}
// A FIFO reply whose count word claims `count` words while it carries
// `words`, to script a device that answers more or less than it says. A
// reply longer than the caller's output block fails with kBlockOverflow and
// writes nothing.
inline tReply fifoReadReplyClaiming(uint32_t count, const std::vector<uint32_t>& words, uint32_t times = 1) {
  tReplyBytes b;
  b.u32(count);
  for (uint32_t w : words) b.u32(w);
  return tReply{0, b.bytes(), times};
}
// Acquisition status of the scan-list controller (operation 256): U32 state
// word, U32 available.
inline tReply acquisitionStatusReply(uint32_t state, uint32_t available, uint32_t times = 1) {
  return tReply{0, tReplyBytes().u32(state).u32(available).bytes(), times};
}
// A failure with no output, e.g. -50400 or -223908.
inline tReply failureReply(int32_t code, uint32_t times = 1) { return tReply{code, {}, times}; }

// ---- Injected failures

enum class tCall {
  createRuntime,
  createChangeList,
  allocateID,
  releaseID,
  applyChangeList,
  prepareReserve,
  reserve,
  prepareUnreserve,
  unreserve,
  changeListAdd,
  changeListUpdate,
  changeListRemove,
  changeListClear,
  postDeployment,
  createDriverClient,  // the broker's
};

// The next `times` calls fail. createRuntime and createChangeList return null
// and set `code` only when it is not 0 (so a caller's own report shows); the
// broker's createDriverClient returns null with `code`; the other calls set
// `code` and do nothing else. Failed calls are recorded.
QXMRL_API void failCall(tCall call, int32_t code, uint32_t times = 1);

// ---- Client catalogue of the broker

// The default catalogue: 11712, 11728, 28938, 28886 (V31x) ->
// "nQXSLD110::tV31ADriverClient"; 9376, 29348, 29527, 29492 (V22A) ->
// "nQXSLD110::tV22ADriverClient"; 29180 -> "nQXSLD110::tG50ADriverClient".
QXMRL_API void setClientClass(uint32_t productNumber, const std::string& className);
QXMRL_API void removeClientClass(uint32_t productNumber);
QXMRL_API void resetCatalogue();
// "" when none.
QXMRL_API std::string clientClass(uint32_t productNumber);

// ---- Recording
//
// Events and regi commands are recorded while the stand-ins record
// (qxpalu_test::setRecording); otherwise the calls answer the same and
// nothing is kept.

enum class tSettingsKind {
  scanListController,
  aiControl,
  fifo,
  nonVolatileStorage,
  trigger,
  kernelModeStream,
  userModeStream,
  dmaTap,
  dmaCoordinator,
  route,
  // a supervisor registered by name (qxmrl/runtime.h): only the ID and the
  // serialized bytes are known
  registered,
};

struct tIdentifier {
  nQXORB100::tGUID device;
  std::string className;
  uint32_t instance = 0;
};

// The fixed-size fields of settings as their supervisor decoded them;
// fields of other kinds stay 0. The framework decodes into them as they are.
struct tSettingsWords {
  tSettingsKind kind = tSettingsKind::scanListController;
  uint32_t runtimePrimitiveID = 0;
  nQXORB100::tGUID deviceGUID;
  // scan-list controller
  uint32_t reservedWord = 0;
  uint32_t genFilesVersion = 0;
  uint32_t optimizeSwitching = 0;
  uint32_t mrz[3] = {0, 0, 0};
  uint32_t firstOhmsOffset = 0;
  // AI control
  uint32_t scanListID = 0;
  uint32_t dmaControllerID = 0;
  uint32_t fifoID = 0;
  uint32_t triggerID = 0;
  // FIFO
  uint32_t tripPoint = 0;
  uint32_t transferMode = 0;
  // trigger
  uint32_t latchTrigger = 0;
  // buffer streams (the kernel-mode one has only accessorDeployment and the
  // dispatcher name)
  uint32_t kernelPrimitiveID = 0;
  uint32_t eventMessaging = 0;
  uint32_t doneMessages = 0;
  uint32_t errorMessages = 0;
  uint64_t preReferenceTriggerAggregates = 0;
  uint64_t mirrorBufferSize = 0;
  uint32_t behavior = 0;
  uint32_t sleepTime = 0;
  uint32_t overwriteAllowed = 0;
  uint32_t sampleAggregateSize = 0;  // also the coordinator's
  double aggregatesPerSecond = 0.0;
  uint64_t mainBufferSize = 0;
  uint32_t continuous = 0;       // also the coordinator's
  uint64_t totalAggregates = 0;  // also the coordinator's
  uint32_t accessorDeployment = 0;
  // DMA transfer coordinator
  uint32_t tapID = 0;
  uint32_t kernelStreamID = 0;
  uint32_t fifoRequestCondition = 0;
  uint32_t observeTransferred = 0;
  uint32_t observeComplete = 0;
  uint32_t observeError = 0;
  uint32_t observePause = 0;
  uint32_t coordinatorKind = 0;
  uint32_t overTransferAllowed = 0;
  uint32_t threshold = 0;
  uint64_t pageLockedBufferSize = 0;
};

// Settings as their supervisor decoded them, with the deployment they came in.
struct tDeployedSettings : tSettingsWords {
  std::string supervisor;
  uint32_t environmentKind = 0;
  std::string environmentName;
  tIdentifier identifier;          // not for AI control
  std::vector<uint16_t> scanList;  // scan-list controller
  std::string dispatcherName;      // buffer streams
  // DMA tap: the configuration block's attributes {id, value} and its
  // 32-bit attributes by index
  std::vector<std::pair<uint32_t, uint32_t>> dmaAttributes;
  std::vector<uint32_t> dmaWords;
  // the serialized bytes the supervisor read
  std::vector<uint8_t> bytes;
};

enum class tEventKind {
  proxyControl,
  proxyDelete,  // a proxy made by duplicate() was deleted
  brokerCreate,
  brokerDestroy,
  runtimeCreate,
  runtimeDestroy,
  allocateID,
  releaseID,
  changeListCreate,
  changeListDestroy,
  changeListAdd,
  changeListUpdate,
  changeListRemove,
  changeListClear,
  postDeployment,
  applyChangeList,
  deploy,  // one per entry that applyChangeList ran: add
  update,  // update
  remove,  // remove
  prepareReserve,
  reserve,
  prepareUnreserve,
  unreserve,
  recover,
  primitiveControl,
};

// What an event records besides its texts and lists; the stand-in's own
// record shares this head.
struct tEventHead {
  uint64_t sequence = 0;  // qxpalu_standin::nextEventSequence
  uint64_t time = 0;      // nanoseconds, qxpalu_standin::clockNow (the test clock when installed)
  tEventKind kind = tEventKind::proxyControl;
  uint64_t runtime = 0;     // serial of the runtime, from 1; 0 none
  uint64_t changeList = 0;  // serial of the change list, from 1; 0 none
  nQXORB100::tGUID device;  // proxy and primitive controls, broker, deployments
  uint32_t code = 0;        // proxy control code or primitive operation
  uint32_t primitiveID = 0xFFFFFFFF;
  int32_t result = 0;  // the status code after the call
  uint32_t environmentKind = 0;
  uint32_t flag = 0;        // update flag
  bool hasOutput = false;   // primitive controls: an output block was given
  uint32_t outputSize = 0;  // and the bytes it held
};

struct tEvent : tEventHead {
  std::string supervisor;
  std::string environmentName;
  std::vector<uint8_t> input;                 // control input bytes; serialized settings of change-list entries
  std::vector<uint8_t> payload;               // the program of a download (5000, 5004)
  std::optional<tDeployedSettings> settings;  // deploy and update
};

QXMRL_API std::vector<tEvent> events();
QXMRL_API void clearEvents();

// The proxy control codes sent to a device, in order.
inline std::vector<uint32_t> proxyCodes(const nQXORB100::tGUID& device) {
  std::vector<uint32_t> codes;
  for (const tEvent& e : events()) {
    if (e.kind == tEventKind::proxyControl && e.device == device) codes.push_back(e.code);
  }
  return codes;
}

// The downloads (5000, 5004) sent to a device, in order.
struct tDownload {
  uint32_t code;
  std::vector<uint8_t> payload;
};
inline std::vector<tDownload> downloads(const nQXORB100::tGUID& device) {
  std::vector<tDownload> result;
  for (const tEvent& e : events()) {
    if (e.kind == tEventKind::proxyControl && e.device == device && (e.code == 5000 || e.code == 5004))
      result.push_back(tDownload{e.code, e.payload});
  }
  return result;
}

// A primitive deployed in a live runtime, as its supervisor decoded it.
QXMRL_API std::optional<tDeployedSettings> deployedSettings(uint32_t runtimePrimitiveID);

// ---- Primitive states (see the top of this file)

enum class tPrimitiveState { reserved, committed, started };

// The state of a primitive deployed in a live runtime.
QXMRL_API std::optional<tPrimitiveState> primitiveState(uint32_t runtimePrimitiveID);
// Operations 1 to 4 that a primitive's state did not allow, since reset().
QXMRL_API uint64_t illegalTransitions();

// A short name of a primitive's role, from its supervisor's name: "SLC",
// "AI", "FIFO", "NVS", "TRIG", "KMS" and "UMS" (the kernel-mode and user-mode
// buffer streams), "TAP", "COORD" (the DMA transfer coordinator), "ROUTE";
// the name itself for any other.
inline std::string supervisorRole(const std::string& supervisor) {
  static const std::pair<const char*, const char*> kRoles[] = {
      {"nQXSLD110::tScanListControllerPrimitiveSupervisor", "SLC"},
      {"nQXSLD110::tAIControlPrimitiveSupervisor", "AI"},
      {"nQXSLD110::tFIFOPrimitiveSupervisor", "FIFO"},
      {"nQXSLD110::tNonVolatileStoragePrimitiveSupervisor", "NVS"},
      {"nQXSLD110::tTriggerPrimitiveSupervisor", "TRIG"},
      {"nQXMSRL100::tBufferInputStreamKernelModeSupervisor", "KMS"},
      {"nQXMSRL100::tBufferInputStreamUserModeSupervisor", "UMS"},
      {"nQXMSDR100::tDMATapPrimitiveSupervisor", "TAP"},
      {"nQXMSDR100::tDMATransferCoordinatorPrimitiveSupervisor", "COORD"},
      {"nQXMRU220::tRoutePrimitiveSupervisor", "ROUTE"},
  };
  for (const auto& [name, role] : kRoles) {
    if (supervisor == name) return role;
  }
  return supervisor;
}

// The primitive operations since the last clearEvents, as "op<operation>
// <role>" ("op1 AI"), in order; with a runtime serial only that runtime's.
// Failed operations end in " !<code>".
inline std::vector<std::string> controlEntries(uint64_t runtime = 0) {
  std::vector<std::string> entries;
  for (const tEvent& e : events()) {
    if (e.kind != tEventKind::primitiveControl || (runtime != 0 && e.runtime != runtime)) continue;
    std::string entry = "op" + std::to_string(e.code) + " " + supervisorRole(e.supervisor);
    if (e.result < 0) entry += " !" + std::to_string(e.result);
    entries.push_back(entry);
  }
  return entries;
}

// Whether the calling thread holds the framework's lock. The framework
// calls client code (registered supervisors and settings, the create and
// delete functions of the class registry) only without it; a test's
// supervisor asks from inside such a call.
QXMRL_API bool lockHeldByThisThread();

struct tLiveObjects {
  int runtimes;
  int changeLists;
  int proxies;
  int allocatedIDs;  // in live runtimes
};
QXMRL_API tLiveObjects liveObjects();

// What the framework keeps besides live objects: the devices it has an entry
// of, the EEPROM images and bound proxies among them, and the recorded events
// and regi commands.
struct tHeld {
  int devices;
  int images;
  int boundProxies;
  size_t events;
  size_t regiCommands;
};
QXMRL_API tHeld held();

// ---- Regi service (nQXMRL120::tDriverBroker::controlDriver)
//
// The kernel driver of each simulated device answers the regi commands
// 0x122BD204 to 0x122BD215 and 0x122BD21A to 0x122BD21E (other codes:
// nQXMRL100::kRegiUnknownCommand). It decodes each input block by the
// command's layout (T text, U32, U64, B as many bytes as the U32 before,
// M the U32 access mode):
//   204 none     205 T U32          206 T U32 U32 M    207 T U32 M
//   208 T U32 U32 B M               209 T U32 U32 M    20A-20D none
//   20E T        20F T U32 M        210 T U32 M        211 T U32
//   212 T U32 U32 U32               213 T U32          214 215 none
//   21A T U32 U64 U64 M             21B T U32 U64 M    21C T U32 U64 M
//   21D T U32 U64 M                 21E T U32
// Bytes after the last field are ignored (a fixed block is read whole). An
// input that is missing, ends early or is given to a command that takes none
// gives nQXMRL100::kRegiMalformedInput.
//
// The answer is a scripted reply of the device and code (scriptRegi), when
// there is one; otherwise:
//   204 writes the device's marshal version as U32 (kRegiDefaultMarshalVersion
//       unless setRegiMarshalVersion changed it);
//   208 writes B into the device's EEPROM image (the one the non-volatile
//       storage primitive works on) from the offset (the first U32), and 209
//       writes the length (second U32) bytes of the image from the offset into
//       the output block; both serve the resource "CalEEPROM" only
//       (kRegiUnknownResource otherwise), and an offset plus length past
//       kEEPROMSize gives kEEPROMOutOfRange;
//   every other command succeeds and writes nothing.
// An output block too small for the answer fails with kBlockOverflow.

inline constexpr uint32_t kRegiDefaultMarshalVersion = 4;

QXMRL_API void setRegiMarshalVersion(const nQXORB100::tGUID& device, uint32_t version);
QXMRL_API void scriptRegi(const nQXORB100::tGUID& device, uint32_t code, const tReply& reply);

// Text reply bytes: U32 length, then the bytes.
inline tReply regiTextReply(const std::string& text, uint32_t times = 1) {
  tReplyBytes b;
  b.u32(static_cast<uint32_t>(text.size()));
  for (char c : text) b.u8(static_cast<uint8_t>(c));
  return tReply{0, b.bytes(), times};
}
// Entry-list reply of 0x122BD21E: U32 count, the kinds, then the values.
// `count` may differ from the lists' sizes, to script a driver that lies.
inline tReply regiEntriesReply(uint32_t count, const std::vector<uint8_t>& kinds, const std::vector<uint64_t>& values,
                               uint32_t times = 1) {
  tReplyBytes b;
  b.u32(count);
  for (uint8_t k : kinds) b.u8(k);
  for (uint64_t v : values) b.u64(v);
  return tReply{0, b.bytes(), times};
}

// What a regi command records besides its texts and lists; the stand-in's
// own record shares this head.
struct tRegiCommandHead {
  uint64_t sequence = 0;  // qxpalu_standin::nextEventSequence
  nQXORB100::tGUID device;
  uint32_t code = 0;
  bool hasInput = false;
  uint32_t inputSize = 0;  // bytes the input block held
  bool hasMode = false;
  uint32_t mode = 0;  // M
  bool hasOutput = false;
  uint32_t outputSize = 0;  // bytes the output block held
  int32_t result = 0;       // the status code after the call
};

// One regi command as the kernel driver received it. Calls made with an error
// status are not recorded.
struct tRegiCommand : tRegiCommandHead {
  std::string name;              // T
  std::vector<uint64_t> values;  // the U32 and U64 fields in order, the mode excluded
  std::vector<uint8_t> bytes;    // B
};

QXMRL_API std::vector<tRegiCommand> regiCommands();

// The regi command codes sent to a device, in order.
inline std::vector<uint32_t> regiCodes(const nQXORB100::tGUID& device) {
  std::vector<uint32_t> codes;
  for (const tRegiCommand& c : regiCommands()) {
    if (c.device == device) codes.push_back(c.code);
  }
  return codes;
}

}  // namespace qxmrl_test
