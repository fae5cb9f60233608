// Probe library built like libqxsldu: component "qxsldu" and its runtime
// profile. It shows what that copy of the runtime reports.
#include "qxstreams/tByteStreamReader.h"
#include "qxerr/statusBridge.h"

namespace qxprobe {

// Where this copy's byte reader places a read past the end.
__attribute__((visibility("default"))) tApalSourceLocation readPastEndSource() {
  return qxdmmPAL::tByteStreamReader::readPastEndSource();
}

// A status with a code and no detail, merged into `out` by this copy's bridge.
__attribute__((visibility("default"))) bool statusWithoutDetail(int32_t code, nQXMDBG100::tStatus2& out) {
  qxerr::Status status;
  status.mergeCode(code);
  return qxerr::statusToMdbgStatus(status, out);
}

}  // namespace qxprobe
