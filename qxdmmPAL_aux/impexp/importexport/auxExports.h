#pragma once
// qxdmmPAL_aux_Initialize with the time stamps of `time` (null: the clock),
// for tests; the library does not export it.

#include "impexp/importexport/documentWriter.h"
#include "qxdmmPAL_aux.h"

ViStatus auxInitialize(ViSession vi, ViInt32 language, const char* resourceName, const char* optionString,
                       ViInt32 modelNumber, const ViInt32* orderedAttributeIDs, size_t count,
                       impexp::UTCTimeGetterInterface* time) noexcept;
