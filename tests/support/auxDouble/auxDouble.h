#pragma once
// A test double of libqxdmmPAL_aux with the library's SONAME. A test program
// linked with the real library runs with the double's directory first on
// LD_LIBRARY_PATH, so the double is what the plug-in calls. It records the
// arguments of every export and answers with scripted results (0 until set).
// Its control block is found at run time: the real library has none.

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

#include "qxivi/types.h"

namespace qxtest {

enum tAuxExport : size_t {
  kAuxInitialize,
  kAuxClose,
  kAuxExportBuffer,
  kAuxExportFile,
  kAuxImportBuffer,
  kAuxImportFile,
  kAuxSave,
  kAuxRestore,
  kAuxSetDocumentMarks,
  kAuxExports
};

inline constexpr size_t kAuxMaximumIds = 256;

struct tAuxDoubleControl {
  std::atomic<ViStatus> results[kAuxExports];
  std::atomic<uint32_t> calls[kAuxExports];
  // The platform stand-ins' process-wide sequence at each export's last call.
  std::atomic<uint64_t> lastCall[kAuxExports];
  std::atomic<ViSession> lastSession[kAuxExports];
  // The last Initialize.
  std::atomic<ViInt32> language;
  std::atomic<ViInt32> productNumber;
  char resourceName[256];
  char optionString[512];
  ViInt32 ids[kAuxMaximumIds];
  std::atomic<size_t> idCount;
};

using tAuxDoubleControlFunction = tAuxDoubleControl* (*)();

// The double's control block; null when the real library is loaded.
inline tAuxDoubleControl* auxDouble() {
  auto control = reinterpret_cast<tAuxDoubleControlFunction>(dlsym(RTLD_DEFAULT, "qxtestAuxDoubleControl"));
  return control != nullptr ? control() : nullptr;
}

// Results back to 0, records cleared.
inline void resetAuxDouble() {
  auto reset = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "qxtestAuxDoubleReset"));
  if (reset != nullptr) reset();
}

}  // namespace qxtest
