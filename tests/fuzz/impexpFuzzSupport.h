#pragma once
// The import fuzz targets' session: the import/export fixture engine session
// with the library's session over it, built once per process, and the oracle
// every import answers to.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "atat/translateException/Exception.h"
#include "impexp/importexport/ImporterExporter.h"
#include "impexp/importexport/auxExports.h"
#include "impexpSession.h"
#include "mwivi/session/auxSessions.h"

namespace qxfuzz {

struct tImpexpTarget {
  tImpexpTarget() {
    engine.setAll();
    std::vector<ViInt32> ids = qxtest::impexp::tEngineSession::orderedIds();
    if (auxInitialize(engine.vi, 0, "PXI1Slot2", "", 28816, ids.data(), ids.size(), nullptr) != VI_SUCCESS) {
      std::abort();
    }
  }

  // What the session holds, to see that a refused import changed nothing.
  std::string state() const {
    return std::to_string(engine.getInt32(qxtest::impexp::kInt32Id)) + "|" + std::to_string(engine.getInt64()) +
           "|" + std::to_string(engine.getReal64()) + "|" + engine.getString() + "|" +
           std::to_string(engine.getSession()) + "|" + std::to_string(engine.getBoolean());
  }

  // Imports `size` bytes through the session's importer (the export around
  // it only adds the error report); traps on anything but a documented
  // import status, and on a refused import that changed the session (the
  // fixture refuses no write).
  void import(const char* bytes, int32_t size) {
    std::string before = state();
    engine.recorder.events.clear();
    ViStatus status = 0;
    try {
      auxLookupSession(engine.vi)->getImporterExporter().importFromBuffer(size, bytes);
    } catch (const qxerr::Exception& failure) {
      status = failure.status.code;
    } catch (...) {
      __builtin_trap();
    }
    switch (static_cast<uint32_t>(status)) {
      case 0:
        return;
      case 0xBFFA87B2u:  // invalid version text
      case 0xBFFA87B3u:  // library out of date
      case 0xBFFA87B4u:  // incompatible model
      case 0xBFFA87B6u:  // corrupted format
      case 0xBFFA87B7u:  // schema violation
      case 0xBFFA000Cu:  // attribute not listed
      case 0xBFFA000Du:  // attribute not listed, read-only
      case 0xBFFA0020u:  // attribute not listed for the channel
        if (state() != before) __builtin_trap();
        return;
      default:
        __builtin_trap();
    }
  }

  qxtest::impexp::tEngineSession engine;
};

inline tImpexpTarget& target() {
  static tImpexpTarget* instance = new tImpexpTarget;
  return *instance;
}

}  // namespace qxfuzz
