// LINK STUBS, not the import/export engine: they let the plug-in link and
// open sessions until the engine's exports replace this file. Initialize and
// Close succeed and do nothing; the other six record 0xBFFA0011 (function not
// supported) on the session and return it.
#include "qxdmmPAL_aux.h"
#include "qxivi/engine.h"

namespace {

constexpr ViStatus kFunctionNotSupported = static_cast<ViStatus>(0xBFFA0011);

ViStatus notSupported(ViSession vi) noexcept {
  Ivi_SetErrorInfo(vi, VI_FALSE, kFunctionNotSupported, 0, nullptr);
  return kFunctionNotSupported;
}

}  // namespace

extern "C" {

ViStatus qxdmmPAL_aux_Initialize(ViSession, ViInt32, const char*, const char*, ViInt32, const ViInt32*,
                                 size_t) noexcept {
  return VI_SUCCESS;
}

ViStatus qxdmmPAL_aux_Close(ViSession) noexcept { return VI_SUCCESS; }

ViStatus qxdmmPAL_aux_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32, void*) noexcept {
  return notSupported(vi);
}

ViStatus qxdmmPAL_aux_ExportAttributeConfigurationFile(ViSession vi, const char*) noexcept { return notSupported(vi); }

ViStatus qxdmmPAL_aux_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32, const char*) noexcept {
  return notSupported(vi);
}

ViStatus qxdmmPAL_aux_ImportAttributeConfigurationFile(ViSession vi, const char*) noexcept { return notSupported(vi); }

ViStatus qxdmmPAL_aux_SaveAttributes(ViSession vi) noexcept { return notSupported(vi); }

ViStatus qxdmmPAL_aux_RestoreAttributes(ViSession vi) noexcept { return notSupported(vi); }

}  // extern "C"
