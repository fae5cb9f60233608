// The double of libqxdmmPAL_aux: see auxDouble.h.
#include "auxDouble.h"

#include <cstdio>
#include <cstring>

#include "qxdmmPAL_aux.h"
#include "qxpalu/standin.h"

// Keeps a symbol visible to dlsym even when the library is built with hidden visibility.
#define AUX_DOUBLE_EXPORT __attribute__((visibility("default")))

namespace {

using qxtest::tAuxDoubleControl;

// The block is made on first use, so a call that arrives during another unit's static
// initialization already finds it.
tAuxDoubleControl& control() {
  static tAuxDoubleControl* state = qxpalu_standin::createImmortal<tAuxDoubleControl>();
  return *state;
}

void resetControl() {
  tAuxDoubleControl& c = control();
  for (size_t i = 0; i < qxtest::kAuxExports; ++i) {
    c.results[i] = 0;
    c.calls[i] = 0;
    c.lastCall[i] = 0;
    c.lastSession[i] = 0;
  }
  // Starts at -1, so a recorded language of 0 can be told from no call at all. The ids array is
  // not wiped; the zero idCount marks its contents as void.
  c.language = -1;
  c.productNumber = 0;
  c.resourceName[0] = '\0';
  c.optionString[0] = '\0';
  c.idCount = 0;
}

// Runs the reset when the library is loaded; the comma expression only gives the variable a value.
const bool gReset = (resetControl(), true);

ViStatus record(qxtest::tAuxExport which, ViSession vi) {
  tAuxDoubleControl& c = control();
  c.calls[which].fetch_add(1);
  // Each call overwrites the sequence number, so only the latest position remains, while calls
  // keeps the total.
  c.lastCall[which] = qxpalu_standin::nextEventSequence();
  c.lastSession[which] = vi;
  return c.results[which].load();
}

}  // namespace

extern "C" {

AUX_DOUBLE_EXPORT tAuxDoubleControl* qxtestAuxDoubleControl() { return &control(); }

AUX_DOUBLE_EXPORT void qxtestAuxDoubleReset() { resetControl(); }

ViStatus qxdmmPAL_aux_Initialize(ViSession vi, ViInt32 language, const char* resourceName, const char* optionString,
                                 ViInt32 modelNumber, const ViInt32* orderedAttributeIDs, size_t count) noexcept {
  tAuxDoubleControl& c = control();
  c.language = language;
  c.productNumber = modelNumber;
  // A null argument is recorded as "(null)" to set it apart from an empty string. Longer text is
  // cut to fit and still terminated: a name of 300 characters keeps its first 255.
  std::snprintf(c.resourceName, sizeof c.resourceName, "%s", resourceName != nullptr ? resourceName : "(null)");
  std::snprintf(c.optionString, sizeof c.optionString, "%s", optionString != nullptr ? optionString : "(null)");
  // At most 256 IDs are copied, but idCount keeps the number passed. After a call with 300 IDs, a
  // reader must stop at 256 and not at idCount.
  size_t kept = count < qxtest::kAuxMaximumIds ? count : qxtest::kAuxMaximumIds;
  if (orderedAttributeIDs != nullptr) std::memcpy(c.ids, orderedAttributeIDs, kept * sizeof(ViInt32));
  c.idCount = count;
  // Recording comes last, so a thread that sees the call count rise finds the arguments of that
  // call already stored.
  return record(qxtest::kAuxInitialize, vi);
}

ViStatus qxdmmPAL_aux_Close(ViSession vi) noexcept { return record(qxtest::kAuxClose, vi); }

ViStatus qxdmmPAL_aux_SetDocumentMarks(ViSession vi, qxdmmPAL_aux_SetByUserFunction) noexcept {
  return record(qxtest::kAuxSetDocumentMarks, vi);
}

ViStatus qxdmmPAL_aux_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32, void*) noexcept {
  return record(qxtest::kAuxExportBuffer, vi);
}

ViStatus qxdmmPAL_aux_ExportAttributeConfigurationFile(ViSession vi, const char*) noexcept {
  return record(qxtest::kAuxExportFile, vi);
}

ViStatus qxdmmPAL_aux_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32, const char*) noexcept {
  return record(qxtest::kAuxImportBuffer, vi);
}

ViStatus qxdmmPAL_aux_ImportAttributeConfigurationFile(ViSession vi, const char*) noexcept {
  return record(qxtest::kAuxImportFile, vi);
}

ViStatus qxdmmPAL_aux_SaveAttributes(ViSession vi) noexcept { return record(qxtest::kAuxSave, vi); }

ViStatus qxdmmPAL_aux_RestoreAttributes(ViSession vi) noexcept { return record(qxtest::kAuxRestore, vi); }

}  // extern "C"
