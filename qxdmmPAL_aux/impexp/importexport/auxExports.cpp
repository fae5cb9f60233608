/*
 * Gives C callers status-returning entry points over the C++ import/export sessions.
 * Initialisation builds a session object and registers it, the operations between find it again
 * from the ViSession handle, and closing removes it, so a handle must be initialised before it is
 * used. Those operations share one frame that holds the session lock around lookup and work.
 * Exceptions are caught inside each entry point and turned into a ViStatus, since one leaving a
 * noexcept function would end the process.
 */
#include "impexp/importexport/auxExports.h"

#include <memory>
#include <optional>
#include <vector>

#include "atat/translateException/translateException.h"
#include "impexp/importexport/ImporterExporter.h"
#include "impexp/importexport/errors.h"
#include "mwivi/iviwrapper/IviWrapper.h"
#include "mwivi/session/IviSessionLock.h"
#include "mwivi/session/auxSessions.h"

namespace {

using impexp_auxTemplate::ImportExportSessionBase;

constexpr char kExportsUnit[] = "impexp/importexport/ImportExportSession";

// Does not return, so code after a null check may use the pointer without an else branch. The
// parameter's name travels with the error as a usage item.
[[noreturn]] void nullArgument(const char* name, uint32_t line) {
  impexp::raise(impexp::kErrNullPtrForCApi, {kExportsUnit, line},
                [&](tElaborationWriter& items) { addUsageItem(items, impexp::kUsageParameterName, name); });
}

// Failures outside a session's lock are recorded without a session.
ViStatus reportWithoutSession(qxerr::Status& status) noexcept {
  mwivi::IviWrapper noSession(VI_NULL);
  return reportExportFailure(status, noSession);
}

// The frame of the session operations: the session lock, the lookup, the
// operation, then the reference dropped before the lock is released.
template <class Operation>
ViStatus sessionOperation(ViSession vi, Operation&& operation) noexcept {
  qxerr::Status status;
  mwivi::IviWrapper wrapper(vi);
  // Optional so that the lock can be taken inside the first try yet outlive it. It is still held
  // while the second handler reports a failure against this session.
  std::optional<mwivi::IviSessionLock> lock;
  try {
    lock.emplace(&wrapper);
  } catch (...) {
    // The lock stayed empty here, so neither the lookup nor the operation runs.
    return reportWithoutSession(status);
  }
  try {
    // Scoped to the try block: the reference goes when the block is left, normally or by
    // exception, while the lock declared outside is still held.
    tAuxSession session = auxLookupSession(vi);
    return operation(*session);
  } catch (...) {
    return reportExportFailure(status, wrapper);
  }
}

}  // namespace

ViStatus auxInitialize(ViSession vi, ViInt32 language, const char* resourceName, const char* optionString,
                       ViInt32 modelNumber, const ViInt32* orderedAttributeIDs, size_t count,
                       impexp::UTCTimeGetterInterface* time) noexcept {
  qxerr::Status status;
  try {
    // Both strings are checked before they are copied, because building a std::string from a null
    // pointer is undefined.
    if (resourceName == nullptr) nullArgument("resourceName", 58);
    if (optionString == nullptr) nullArgument("optionString", 59);
    std::unique_ptr<mwivi::IviWrapperInterface> wrapper(mwivi::IviWrapperFactory().create(vi));
    std::vector<impexp::AttributeKey> ordered;
    // A null array is accepted when count is zero and gives an empty list. Otherwise the caller's
    // order is kept and the channel is empty: ids 7, 9 become the keys {7, ""}, {9, ""}.
    if (count > 0) {
      if (orderedAttributeIDs == nullptr) nullArgument("orderedAttributeIDs", 63);
      ordered.reserve(count);
      for (size_t i = 0; i < count; ++i) ordered.push_back(impexp::AttributeKey{orderedAttributeIDs[i], ""});
    }
    impexp::SessionInformation information;
    information.resourceName = resourceName;
    information.optionString = optionString;
    information.devices.push_back(impexp::DeviceInformation{resourceName, modelNumber});

    std::unique_ptr<impexp_auxTemplate::ImportExportSession> session(
        new impexp_auxTemplate::ImportExportSession(std::move(wrapper), language, information, ordered, time));
    // The unique_ptr still owns the object while the handle is tested, so the raise below deletes
    // it. Once the handle is good, release() leaves it as sole owner; without that call the object
    // would be deleted twice.
    tAuxSession shared(session.get());
    if (!shared) impexp::raise(impexp::kErrMemoryFull, {kExportsUnit, 75});
    session.release();
    // A handle that has a session keeps it; this one then dies here.
    auxRegisterSession(shared);
    // Also returned when the handle already had a session, in which case the arguments of this
    // call have no effect on it.
    return VI_SUCCESS;
  } catch (...) {
    return reportWithoutSession(status);
  }
}

extern "C" {

ViStatus qxdmmPAL_aux_Initialize(ViSession vi, ViInt32 language, const char* resourceName, const char* optionString,
                                 ViInt32 modelNumber, const ViInt32* orderedAttributeIDs, size_t count) noexcept {
  return auxInitialize(vi, language, resourceName, optionString, modelNumber, orderedAttributeIDs, count, nullptr);
}

ViStatus qxdmmPAL_aux_SetDocumentMarks(ViSession vi, qxdmmPAL_aux_SetByUserFunction setByUser) noexcept {
  return sessionOperation(vi, [&](ImportExportSessionBase& session) {
    session.setDocumentMarks(setByUser);
    return VI_SUCCESS;
  });
}

ViStatus qxdmmPAL_aux_SaveAttributes(ViSession vi) noexcept {
  return sessionOperation(vi, [](ImportExportSessionBase& session) {
    session.getSaverRestorer().save();
    return VI_SUCCESS;
  });
}

ViStatus qxdmmPAL_aux_RestoreAttributes(ViSession vi) noexcept {
  return sessionOperation(vi, [](ImportExportSessionBase& session) {
    session.getSaverRestorer().restore();
    return VI_SUCCESS;
  });
}

ViStatus qxdmmPAL_aux_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 size, void* configuration) noexcept {
  return sessionOperation(vi, [&](ImportExportSessionBase& session) {
    // The result of exportToBuffer itself becomes the status, where the other operations return a
    // fixed VI_SUCCESS, so it must be passed on unchanged.
    return static_cast<ViStatus>(session.getImporterExporter().exportToBuffer(size, configuration));
  });
}

ViStatus qxdmmPAL_aux_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                         const char* configuration) noexcept {
  return sessionOperation(vi, [&](ImportExportSessionBase& session) {
    session.getImporterExporter().importFromBuffer(size, configuration);
    return VI_SUCCESS;
  });
}

ViStatus qxdmmPAL_aux_ExportAttributeConfigurationFile(ViSession vi, const char* path) noexcept {
  return sessionOperation(vi, [&](ImportExportSessionBase& session) {
    session.getImporterExporter().exportToFile(path);
    return VI_SUCCESS;
  });
}

ViStatus qxdmmPAL_aux_ImportAttributeConfigurationFile(ViSession vi, const char* path) noexcept {
  return sessionOperation(vi, [&](ImportExportSessionBase& session) {
    session.getImporterExporter().importFromFile(path);
    return VI_SUCCESS;
  });
}

ViStatus qxdmmPAL_aux_Close(ViSession vi) noexcept {
  qxerr::Status status;
  try {
    // Works from the handle alone, outside the shared frame, so a failure here is reported without
    // a session.
    auxRemoveSession(vi);
    return VI_SUCCESS;
  } catch (...) {
    return reportWithoutSession(status);
  }
}

}  // extern "C"
