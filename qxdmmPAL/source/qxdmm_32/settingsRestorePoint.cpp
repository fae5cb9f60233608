#include "settingsRestorePoint.h"

#include <iterator>

#include "driverCommon/qxdmmAttributes.h"
#include "qxivi/changeRecord.h"

namespace qxdmmPAL {

namespace {

// What the session's measurement keeps for itself. A failed configure's
// writes set the dirty flags; they stay set, so the engine programs the
// put-back configuration again rather than trusting what it programmed.
constexpr ViAttr kMeasurementBookkeeping[] = {
    QXDMM_ATTR_SESSION_STATE,
    QXDMM_ATTR_PREVIOUS_SESSION_STATE,
    QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY,
    QXDMM_ATTR_DEVICE_CONFIG_DIRTY,
    QXDMM_ATTR_TRIGGER_CONFIG_DIRTY,
    QXDMM_ATTR_SCANLIST_DIRTY,
    QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY,
    QXDMM_ATTR_CHANGE_SIM_DATA,
    QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ,
    QXDMM_ATTR_VALUES_PER_POINT,
};

}  // namespace

ViStatus tSettingsRestorePoint::take(ViSession vi) noexcept {
  release();
  _vi = vi;
  ViInt32 level = 0;
  const ViStatus status = qxivi_OpenChangeRecord(vi, &level);
  if (status < 0) return status;
  _level = level;
  return VI_SUCCESS;
}

ViStatus tSettingsRestorePoint::putBack() noexcept {
  if (_level == 0) return VI_SUCCESS;
  const ViStatus status =
      qxivi_UndoChanges(_vi, _level, kMeasurementBookkeeping, static_cast<ViInt32>(std::size(kMeasurementBookkeeping)));
  _level = 0;
  return status < 0 ? status : VI_SUCCESS;
}

void tSettingsRestorePoint::release() noexcept {
  if (_level != 0) qxivi_KeepChanges(_vi, _level);
  _level = 0;
}

}  // namespace qxdmmPAL
