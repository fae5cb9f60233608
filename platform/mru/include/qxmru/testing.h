#pragma once
// Test control of the route services: the decompressor's recordings of every
// call with its arguments, injected failures and live expansions; the
// specifiers' recordings, scripted control operations, injected failures and
// manager mode; the facade's recordings and injected connect failures. Never included by product code.
// Thread-safe. Recordings are kept while the stand-ins record
// (qxpalu_test::setRecording).

#include <cstdint>
#include <string>
#include <vector>

#include "qxmru/export.h"
#include "qxorb/tGUID.h"

namespace qxmru_test {

// Forgets the recordings, scripts and injected failures and leaves manager
// mode; live expansions and specifiers stay.
QXMRU_API void reset();

// The next `times` decompressions fail with `code` and expand nothing.
QXMRU_API void failDecompress(int32_t code, uint32_t times = 1);

// What a decompression records besides its lists; the stand-in's own record
// shares this head.
struct tDecompressionHead {
  uint64_t sequence = 0;  // qxpalu_standin::nextEventSequence
  uint32_t version = 0;
  uint32_t sizeWord = 0;
  const void* blobAddress = nullptr;
  const void* information = nullptr;  // the result
  const void* handle = nullptr;
  int32_t result = 0;  // the status after the call
};

struct tDecompression : tDecompressionHead {
  std::vector<uint8_t> blob;
  std::vector<uint32_t> terminalSetIDs;
  std::vector<std::string> terminalSetNames;  // "(null)" for a null name
};

struct tCleanup {
  uint64_t sequence = 0;
  const void* information = nullptr;
  const void* handle = nullptr;
  int32_t result = 0;
};

// Decompressions made with an error status are not recorded; every clean-up
// is.
QXMRU_API std::vector<tDecompression> decompressions();
QXMRU_API std::vector<tCleanup> cleanups();
QXMRU_API int liveExpansions();

// ---- Route and terminal-operation specifiers (qxmru/routing.h)

enum class tSpecifierKind { route, terminalOperation };
enum class tPhase { commit, uncommit };

// Stands for the ID a specifier got in manager mode.
inline constexpr uint32_t kOwnPrimitiveID = 0xFFFFFFFF;

// From now on every specifier of the kind expects the operation at the
// phase, on the primitive ID.
QXMRU_API void scriptControlOperation(tSpecifierKind kind, tPhase phase, uint32_t primitiveID, uint32_t operation);
// The next `times` initialize (compile) calls of the kind's specifiers fail
// with `code` and do nothing else.
QXMRU_API void failInitialize(tSpecifierKind kind, int32_t code, uint32_t times = 1);
QXMRU_API void failCompile(tSpecifierKind kind, int32_t code, uint32_t times = 1);
// Manager mode: compile and release deploy through the manager.
QXMRU_API void setManagerMode(bool on);

// What a specifier records besides its texts; the stand-in's own record shares
// this head.
struct tSpecifierHead {
  uint64_t serial = 0;
  tSpecifierKind kind = tSpecifierKind::route;
  bool live = true;
  bool initialized = false;
  nQXORB100::tGUID device;
  uint32_t modifiers = 0;
  uint32_t whatToDo = 0;
  uint32_t compiles = 0;
  bool released = false;
  uint32_t primitiveID = 0xFFFFFFFF;  // manager mode
};

struct tSpecifierRecord : tSpecifierHead {
  std::wstring source;
  std::wstring destination;
  std::wstring terminal;
};

// Every specifier made since the last reset, in order of construction, as it
// is now or (while recording) was when destroyed.
QXMRU_API std::vector<tSpecifierRecord> specifiers();
QXMRU_API int liveSpecifiers();

// ---- Facade (qxmru/iMRUFacade.h)

struct tFacadeCall {
  uint64_t sequence = 0;
  bool connect = false;
  std::wstring source;
  std::wstring destination;
  uint32_t modifiers = 0;  // connect only
};

// Every call is recorded; a connection fails only when injected: the next
// `times` connections record `code` in their status (after the recording).
QXMRU_API std::vector<tFacadeCall> facadeCalls();
QXMRU_API void failConnect(int32_t code, uint32_t times = 1);

}  // namespace qxmru_test
