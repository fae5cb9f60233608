/*
 * Fills a status with the error record and its translator block, ready for raise to throw.
 */
#include "atat/translateException/raise.h"

#include "qxrt/component.h"

namespace atat {

tElaborationWriter beginErrorRecord(qxerr::Status& status, int32_t code, const char* errorConstant,
                                    const tRaiseSite& site) noexcept {
  if (!status.setError(code, {site.file, site.line, qxrt::kComponent, errorConstant}, nullptr)) return {};
  tElaborationWriter items;
  attachTranslatorInfo(items, kTranslatorName, status);
  return items;
}

void raise(int32_t code, const char* errorConstant, const tRaiseSite& site) {
  // The empty callback adds no items of its own; the template overload builds the record and
  // throws.
  raise(code, errorConstant, site, [](tElaborationWriter&) {});
}

}  // namespace atat
