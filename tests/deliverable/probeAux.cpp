// Probe library built like libqxdmmPAL_aux: the runtime's auxiliary set and
// the library's foundation objects, with libivi as its only outside library.
#include <cstdint>
#include <cstring>

#include "atat/translateException/Exception.h"
#include "atat/translateException/translateException.h"
#include "mwivi/iviwrapper/IviWrapper.h"
#include "mwivi/session/auxSessions.h"

extern "C" {

// An export's frame around a lookup of `vi`, which has no session: the
// error path records it for session 0 and returns the code.
__attribute__((visibility("default"))) int32_t qxprobeaux_lookup(uint32_t vi) {
  qxerr::Status status;
  mwivi::IviWrapper noSession(0);
  try {
    auxLookupSession(vi);
    return 0;
  } catch (...) {
    return reportExportFailure(status, noSession);
  }
}

// The detail of the exception a lookup of `vi` throws.
__attribute__((visibility("default"))) int qxprobeaux_lookupDetail(uint32_t vi, char* out, size_t size) {
  try {
    auxLookupSession(vi);
  } catch (const qxerr::Exception& failure) {
    if (std::strlen(failure.what()) >= size) return 0;
    std::strcpy(out, failure.what());
    return 1;
  }
  return 0;
}
}
