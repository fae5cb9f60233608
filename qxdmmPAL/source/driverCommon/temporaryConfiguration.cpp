/*
 * Puts a set of temporary attribute values into a session after recording the old ones in `saved`.
 * It works in two passes, first all saves and then all sets, and the sets begin only if the status
 * is free of errors.
 */
#include "driverCommon/temporaryConfiguration.h"

#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIStatusWrapper.h"

namespace nQXDMM220 {

void applyTemporaryConfiguration(ViSession vi, const tTemporaryConfiguration& configuration, tIVIRestoreState& saved,
                                 nQXMDBG100::tStatus2& status) noexcept {
  // Every save precedes the first set, because a set may run callbacks that change other listed
  // attributes. Followers are saved but not set here.
  for (ViAttr id : configuration.texts) saved.saveAttribute(vi, "", id, status);
  for (const tInt32Setting& s : configuration.int32s) saved.saveAttribute(vi, "", s.id, status);
  for (const tReal64Setting& s : configuration.real64s) saved.saveAttribute(vi, "", s.id, status);
  for (ViAttr id : configuration.followers) saved.saveAttribute(vi, "", id, status);
  if (status.isFatal()) {
    // Nothing was set, so nothing is to be written back: a write of an
    // unchanged value still runs its callbacks, which may change attributes
    // that were never saved.
    nQXMDBG100::tStatus2 ignored;
    // The separate status keeps the discards from altering the error that `status` reports.
    for (ViAttr id : configuration.texts) saved.discardAttribute(vi, "", id, ignored);
    for (const tInt32Setting& s : configuration.int32s) saved.discardAttribute(vi, "", s.id, ignored);
    for (const tReal64Setting& s : configuration.real64s) saved.discardAttribute(vi, "", s.id, ignored);
    for (ViAttr id : configuration.followers) saved.discardAttribute(vi, "", id, ignored);
    return;
  }
  // After a failed set the later ones do nothing, while the entries in `saved` are kept.
  for (ViAttr id : configuration.texts) {
    tIVIStatusWrapper::setAttributeViString(vi, "", id, kOptionDontMarkAsSetByUser, "", status);
  }
  for (const tInt32Setting& s : configuration.int32s) {
    tIVIStatusWrapper::setAttributeViInt32(vi, "", s.id, kOptionDontMarkAsSetByUser, s.value, status);
  }
  for (const tReal64Setting& s : configuration.real64s) {
    tIVIStatusWrapper::setAttributeViReal64(vi, "", s.id, kOptionDontMarkAsSetByUser, s.value, status);
  }
}

}  // namespace nQXDMM220
