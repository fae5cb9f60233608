#ifndef QXDMMPAL_AUX_H
#define QXDMMPAL_AUX_H
/* The exports of libqxdmmPAL_aux: one import/export session per IVI session
   of the plug-in. Each records its own error information on the session and
   returns a ViStatus. C11 and C++. */

#include <stddef.h>

#include "qxivi/types.h"

#if defined(__GNUC__)
#define QXDMMPAL_AUX_EXPORT __attribute__((visibility("default")))
#else
#define QXDMMPAL_AUX_EXPORT
#endif

#ifdef __cplusplus
#define QXDMMPAL_AUX_NOEXCEPT noexcept
extern "C" {
#else
#define QXDMMPAL_AUX_NOEXCEPT
#endif

/* Opens the import/export session of `vi`: the language index, the resource
   name (UTF-8) and option string of the open, the product number and the
   ordered identifiers of the attributes documents may carry. */
QXDMMPAL_AUX_EXPORT ViStatus qxdmmPAL_aux_Initialize(ViSession vi, ViInt32 language, const char* resourceName,
                                                     const char* optionString, ViInt32 modelNumber,
                                                     const ViInt32* orderedAttributeIDs,
                                                     size_t count) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_EXPORT ViStatus qxdmmPAL_aux_Close(ViSession vi) QXDMMPAL_AUX_NOEXCEPT;
/* Whether the user set an attribute, in the form of Ivi_AttributeWasSetByUser. */
typedef ViBoolean (*qxdmmPAL_aux_SetByUserFunction)(ViSession vi, ViConstString channelName, ViAttr attributeId);
/* The exports and saves of `vi` write the listed attributes `setByUser`
   answers VI_TRUE for, in place of those the engine marks as set by the
   user; null puts the engine's marks back. */
QXDMMPAL_AUX_EXPORT ViStatus qxdmmPAL_aux_SetDocumentMarks(ViSession vi, qxdmmPAL_aux_SetByUserFunction setByUser)
    QXDMMPAL_AUX_NOEXCEPT;
/* With size 0: the size the document needs. */
QXDMMPAL_AUX_EXPORT ViStatus qxdmmPAL_aux_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                             void* configuration) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_EXPORT ViStatus qxdmmPAL_aux_ExportAttributeConfigurationFile(ViSession vi,
                                                                           const char* path) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_EXPORT ViStatus qxdmmPAL_aux_ImportAttributeConfigurationBuffer(
    ViSession vi, ViInt32 size, const char* configuration) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_EXPORT ViStatus qxdmmPAL_aux_ImportAttributeConfigurationFile(ViSession vi,
                                                                           const char* path) QXDMMPAL_AUX_NOEXCEPT;
QXDMMPAL_AUX_EXPORT ViStatus qxdmmPAL_aux_SaveAttributes(ViSession vi) QXDMMPAL_AUX_NOEXCEPT;
/* Restores the snapshot of qxdmmPAL_aux_SaveAttributes. */
QXDMMPAL_AUX_EXPORT ViStatus qxdmmPAL_aux_RestoreAttributes(ViSession vi) QXDMMPAL_AUX_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QXDMMPAL_AUX_H */
