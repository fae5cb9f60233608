/*
 * Gives the calibration manager interface its destructor and its abstract class definition, with
 * one base.
 */
#include "qxsld/iDMMCalibrationManager.h"

namespace nQXSLD110 {

iDMMCalibrationManager::~iDMMCalibrationManager() = default;

}  // namespace nQXSLD110

QX_DEFINE_ABSTRACT_CLASS(nQXSLD110::iDMMCalibrationManager, "nQXSLD110::iDMMCalibrationManager",
                         nQXCAL100::iCalibrationManager)
