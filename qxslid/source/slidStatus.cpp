/*
 * Records an error in a status and returns the writer for its translator items. If the status does
 * not take the error, the caller gets a default-constructed writer and no detail is added.
 */
#include "slidStatus.h"

#include "qxerr/Status.h"
#include "qxrt/component.h"
#include "qxrt/errnoRecord.h"

namespace qxslid {

tElaborationWriter recordError(qxerr::Status& status, const tErrorSite& site) noexcept {
  tApalSourceLocation where{site.source, site.line, qxrt::kComponent, site.constant};
  bool taken = site.constant != nullptr ? status.setError(site.code, where, nullptr)
                                        : status.setCodeAt(site.code, where, nullptr);
  if (!taken) return tElaborationWriter();
  return initElaborationWithTranslator(kTranslator, status);
}

tElaborationWriter recordErrnoError(qxerr::Status& status, const tErrorSite& site, const tErrnoRecord& error) noexcept {
  tApalSourceLocation where{site.source, site.line, qxrt::kComponent, site.constant};
  if (!status.setError(site.code, where, nullptr)) return tElaborationWriter();
  // The errno detail is written first; the returned writer belongs to the translator block, where
  // the caller's items go.
  tElaborationWriter detail(status);
  writeErrnoElaboration(detail, error);
  return initElaborationWithTranslator(kTranslator, status);
}

}  // namespace qxslid
