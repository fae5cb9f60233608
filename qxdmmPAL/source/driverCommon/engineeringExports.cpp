/*
 * Answers engineering calls on a session: four refuse at once without touching it, and the version
 * query reads through values cached in session attributes. Only when the wanted attribute is still
 * unread does the query go to the session's engine; it then stores what the engine reports and
 * reads the attribute again.
 */
#include "driverCommon/engineeringExports.h"

#include <iterator>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "gel/tQXGEL.h"
#include "qxivi/engine.h"
#include "qxrt/unitStatus.h"

namespace {

using nQXMDBG100::tStatus2;

constexpr qxrt::tUnitStatus setCode{"source/driverCommon/engineeringExports"};

// The attributes of version kinds 0 to 2; kind 3 has none.
constexpr ViAttr kVersionAttributes[] = {QXDMM_ATTR_EEPROM_VERSION, QXDMM_ATTR_ISO_FPGA_VERSION,
                                         QXDMM_ATTR_NISO_FPGA_VERSION};
constexpr ViInt32 kUnsupportedVersionKind = 3;
// A version attribute not yet read from the device.
constexpr ViInt32 kVersionUnknown = -1;

}  // namespace

ViStatus qxDMM_SetIncompleteExtCalAllowed(ViUInt32, ViUInt16) { return qxdmm::kFunctionNotSupported; }

ViStatus qxDMM_SetDigiPot(ViUInt32, ViInt32*) { return qxdmm::kFunctionNotSupported; }

ViStatus qxDMM_MeasureCMCancel(ViUInt32, ViReal64*) { return qxdmm::kFunctionNotSupported; }

ViStatus qxDMM_CalCMCancel(ViUInt32, ViReal64*) { return qxdmm::kFunctionNotSupported; }

ViStatus qxDMM_GetVersion(ViUInt32 vi, ViInt32 kind, ViInt32* version) {
  // Tested before the range check, which would otherwise catch kind 3 as well and answer
  // kNullPointer.
  if (kind == kUnsupportedVersionKind) return qxdmm::kFunctionNotSupported;
  // An unknown kind takes the code of an invalid pointer argument.
  if (kind < 0 || kind >= static_cast<ViInt32>(std::size(kVersionAttributes))) return qxdmm::kNullPointer;
  if (version == nullptr) return qxdmm::kNullPointer;
  const ViAttr attribute = kVersionAttributes[kind];
  tStatus2 status;
  ViInt32 value = kVersionUnknown;
  setCode(status, Ivi_GetAttributeViInt32(vi, "", attribute, 0, &value), 40);
  if (status.isNotFatal() && value == kVersionUnknown) {
    nQXDMM220::tQXGEL* engine = nQXDMM220::getSessionQXGEL(vi);
    if (engine == nullptr) setCode(status, qxdmm::kMissingObject, 44);
    ViInt32 versions[std::size(kVersionAttributes)] = {};
    // The order of the three outputs must match kVersionAttributes, because the loop below stores
    // versions[i] under kVersionAttributes[i].
    if (engine != nullptr) engine->getVersions(versions[0], versions[1], versions[2], status);
    // Stops at the first fatal status, so without an engine the zeros in versions are never stored
    // as if they had been read.
    for (size_t i = 0; status.isNotFatal() && i < std::size(kVersionAttributes); ++i) {
      setCode(status, Ivi_SetAttributeViInt32(vi, "", kVersionAttributes[i], 0, versions[i]), 48);
    }
    setCode(status, Ivi_GetAttributeViInt32(vi, "", attribute, 0, &value), 50);
  }
  // A warning still delivers the value; after a fatal status the caller's variable keeps what it
  // held.
  if (status.isNotFatal()) *version = value;
  return status.code;
}
