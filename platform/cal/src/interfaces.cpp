/*
 * Gives the three abstract calibration interfaces their out-of-line destructors and registers each
 * under its qualified name, with nQXORB100::tObject as its base.
 */
#include "qxcal/iCalibrationManager.h"
#include "qxcal/iCalibrationManagerBroker.h"
#include "qxcal/iCalibrationTemperature.h"

namespace nQXCAL100 {

iCalibrationManager::~iCalibrationManager() = default;
iCalibrationManagerBroker::~iCalibrationManagerBroker() = default;
iCalibrationTemperature::~iCalibrationTemperature() = default;

}  // namespace nQXCAL100

// Used outside the namespace, so the class and its base are spelled in full.
QXORB_DEFINE_INTERFACE(nQXCAL100::iCalibrationManager, "nQXCAL100::iCalibrationManager", nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXCAL100::iCalibrationManagerBroker, "nQXCAL100::iCalibrationManagerBroker", nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXCAL100::iCalibrationTemperature, "nQXCAL100::iCalibrationTemperature", nQXORB100::tObject)
