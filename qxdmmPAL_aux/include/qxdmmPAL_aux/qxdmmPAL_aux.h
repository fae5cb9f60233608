#ifndef QXDMMPAL_AUX_QXDMMPAL_AUX_H
#define QXDMMPAL_AUX_QXDMMPAL_AUX_H
/* Attribute configuration import and export of libqxdmmPAL_aux: one
   import/export session per IVI session of the plug-in. Every function returns
   0 or a negative status recorded as the session's error information; the
   buffer export with size 0 returns the needed size instead. */

#include <stddef.h>

#include "qxivi/types.h"

#ifdef __cplusplus
extern "C" {
#define QXDMMPAL_AUX_NOEXCEPT noexcept
#else
#define QXDMMPAL_AUX_NOEXCEPT
#endif

#define QXDMMPAL_AUX_API __attribute__((visibility("default")))

QXDMMPAL_AUX_API ViStatus qxdmmPAL_aux_Initialize(ViSession vi, ViInt32 language, const char* resourceName,
                                                  const char* optionString, ViInt32 modelNumber,
                                                  const ViInt32* orderedAttributeIDs,
                                                  size_t count) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_API ViStatus qxdmmPAL_aux_SaveAttributes(ViSession vi) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_API ViStatus qxdmmPAL_aux_RestoreAttributes(ViSession vi) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_API ViStatus qxdmmPAL_aux_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                          void* buffer) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_API ViStatus qxdmmPAL_aux_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                          const char* buffer) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_API ViStatus qxdmmPAL_aux_ExportAttributeConfigurationFile(ViSession vi,
                                                                        const char* path) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_API ViStatus qxdmmPAL_aux_ImportAttributeConfigurationFile(ViSession vi,
                                                                        const char* path) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_API ViStatus qxdmmPAL_aux_Close(ViSession vi) QXDMMPAL_AUX_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
