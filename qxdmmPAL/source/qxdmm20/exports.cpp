/*
 * Offers exports that control a guard module and read single results of the session. The guard
 * module path looks the device up by resource name, folds the lookup's outcome into a tStatus2,
 * and then writes one byte through a temporary driver client. The other exports only check their
 * pointers and read attributes from the session.
 */
#include "qxdmm20/exports.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxerr/Status.h"
#include "qxerr/detailText.h"
#include "qxivi/engine.h"
#include "qxjson/json.h"
#include "qxmrl/tDriverBroker.h"
#include "qxrt/unitStatus.h"
#include "qxsld/tG50ADriverClient.h"
#include "qxslid/DeviceInformation.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/qxdmm20"};

// Only these five values may reach the module; 1, for example, is refused before a driver client
// is created.
bool isGuardModuleControl(ViInt32 value) {
  switch (value) {
    case 0:
    case 2:
    case 3:
    case 7:
    case 8:
      return true;
    default:
      return false;
  }
}

// Longest component and file texts taken from a detail.
constexpr size_t kDetailTextLimit = 255;

}  // namespace

void foldRuntimeStatus(const qxerr::Status& from, nQXMDBG100::tStatus2& status) noexcept {
  if (from.code == 0) return;
  char component[kDetailTextLimit + 1] = {};
  char file[kDetailTextLimit + 1] = {};
  int32_t line = 0;
  if (from.detail != nullptr) {
    readDetailText(from.detail, "component", kDetailTextLimit, false, component, sizeof component);
    readDetailText(from.detail, "file", kDetailTextLimit, false, file, sizeof file);
    if (const char* value = jsonFindMember(from.detail, "line")) line = jsonGetInt32(value, 0, nullptr);
  }
  status.setCode(from.code, component, file, line);
}

void controlG50A(const nQXORB100::tGUID& device, int32_t productNumber, ViInt32 value,
                 nQXMDBG100::tStatus2& status) noexcept {
  // A failed device lookup arrives here as a fatal status, so the zeroed device data is never used
  // and the lookup's code is what the caller gets.
  if (status.isFatal()) return;
  if (!isGuardModuleControl(value)) {
    setCode(status, kInvalidValue, 56);
    return;
  }
  if (productNumber != kGuardModuleProduct) {
    setCode(status, kDeviceNotFound, 60);
    return;
  }
  nQXMRL120::iDriverClient* client = nQXMRL120::tDriverBroker::createDriverClient(device, status);
  auto* guard = client != nullptr ? static_cast<nQXSLD110::tG50ADriverClient*>(client->___CPPKRLDynamicCast(
                                        &nQXSLD110::tG50ADriverClient::___classID))
                                  : nullptr;
  // Covers two cases: no client was created, or the client is not of the guard module's type. In
  // the second case the client still exists and is destroyed below.
  if (guard == nullptr) {
    setCode(status, kNoConnection, 68);
  } else {
    guard->writeKVELByte(static_cast<uint8_t>(value), status);
  }
  if (client != nullptr) {
    // The destroy call gets a fresh status, so a failure already recorded does not reach it, and
    // its own outcome is merged in afterwards.
    nQXMDBG100::tStatus2 destroyed;
    nQXMRL120::tDriverBroker::destroyDriverClient(client, destroyed);
    status.merge(destroyed);
  }
}

}  // namespace nQXDMM220

ViStatus qxdmm20_G50AControl(ViConstString resourceName, ViInt32 value) {
  nQXMDBG100::tStatus2 status;
  qxslid::DeviceInformation device{};
  {
    qxerr::Status lookup;
    device = qxslid::driverDeviceRetriever().getDeviceInformation(resourceName, lookup);
    nQXDMM220::foldRuntimeStatus(lookup, status);
  }
  nQXDMM220::controlG50A(device.identity, device.productNumber, value, status);
  return status.code;
}

ViStatus qxDMM_GetErrorSLE(ViUInt32 vi, ViInt32* value) {
  if (value == nullptr) return nQXDMM220::kNullPointer;
  return Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_ERROR_SLE, 0, value);
}

ViStatus qxDMM_GetLCStuff(ViUInt32 vi, ViReal64* dissipationFactor, ViReal64* qualityFactor, ViReal64* resistance,
                          ViReal64* xOrB, ViReal64* voltage1, ViReal64* voltage3) {
  struct tRead {
    ViAttr id;
    ViReal64* value;
  };
  const tRead reads[] = {
      {QXDMM_ATTR_DISSIPATION_FACTOR, dissipationFactor}, {QXDMM_ATTR_QUALITY_FACTOR, qualityFactor},
      {QXDMM_ATTR_LC_RESISTANCE, resistance},             {QXDMM_ATTR_LC_X_OR_B, xOrB},
      {QXDMM_ATTR_LC_VOLTAGE1, voltage1},                 {QXDMM_ATTR_LC_VOLTAGE3, voltage3},
  };
  // All six pointers are tested before the first read, so a null one leaves every output
  // untouched.
  for (const tRead& r : reads) {
    if (r.value == nullptr) return nQXDMM220::kNullPointer;
  }
  for (const tRead& r : reads) {
    const ViStatus result = Ivi_GetAttributeViReal64(vi, "", r.id, 0, r.value);
    // Any nonzero result stops the loop, positive warnings included; outputs read before it keep
    // their new values.
    if (result != 0) return result;
  }
  return VI_SUCCESS;
}
