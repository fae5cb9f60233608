/*
 * Passes a program file's path to the session's engine and answers the four filter and
 * compensation data calls with one fixed code. Those four ignore their arguments, so output
 * buffers stay as the caller left them. Only the loader needs a session with an engine.
 */
#include "qxdmm25/exports.h"

#include "driverCommon/qxdmmCodes.h"
#include "gel/tQXGEL.h"
#include "qxmdbg/tStatus2.h"

ViStatus qxDMM_CustomLoader(ViUInt32 vi, ViConstString path) {
  if (path == nullptr) return nQXDMM220::kNullPointer;
  nQXDMM220::tQXGEL* engine = nQXDMM220::getSessionQXGEL(vi);
  if (engine == nullptr) return nQXDMM220::kMissingObject;
  nQXMDBG100::tStatus2 status;
  // A failed load shows only in status, whose code becomes the result.
  engine->loadSharcProgram(path, status);
  return status.code;
}

namespace nQXDMM220 {

ViStatus qxDMM_ReadFilterData(ViUInt32, ViInt32, ViReal64, ViInt32, ViReal64*) {
  return kCompensationDataNotSupported;
}

ViStatus qxDMM_WriteFilterData(ViUInt32, ViInt32, ViReal64, ViInt32, const ViReal64*) {
  return kCompensationDataNotSupported;
}

ViStatus qxDMM_ReadCompData(ViUInt32, ViInt32, ViReal64*, ViInt32*, ViInt32*, ViInt32*) {
  return kCompensationDataNotSupported;
}

ViStatus qxDMM_WriteCompData(ViUInt32, ViInt32, const ViReal64*) { return kCompensationDataNotSupported; }

}  // namespace nQXDMM220
