// The driver-side set-up of a session: the inherent attributes that describe
// the driver, the plug-in's private attributes, the family driver and its
// table, the simulated device of a simulated session, the fetch cache, the
// attribute-state table, and the family driver's own initialization.
#include <cstdio>
#include <cstring>
#include <new>

#include "autoIviSimulatedDevice.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionContext.h"
#include "exportFrame.h"
#include "exportParameters.h"
#include "privateObjects.h"
#include "qxcommon/libraryVersion.h"
#include "qxdmmPAL.h"
#include "qxdmmSubservientLoader.h"
#include "qxivi/engine.h"
#include "qxpalu/tSSVersion.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"
#include "sessionSteps.h"
#include "statusMapping.h"
#include "textArguments.h"

namespace qxdmmPAL {

namespace {

constexpr qxrt::tUnitStatus setCode{"qxdmm_32"};
constexpr size_t kResourceNameSize = 256;
constexpr size_t kIdentitySize = 16;

// The inherent attributes that describe the driver, in the order they are set.
constexpr ViInt32 kClassSpecMajorVersion = 4;
constexpr ViInt32 kClassSpecMinorVersion = 1;
constexpr char kSupportedModels[] =
    "QX PCI-V31A, QX PXI-V31A, QX PXI-V31B, QX PXI-V31C, QX PCI-V22A, QX PCIe-V22A, QX PXI-V22A, QX USB-V22A, "
    "PCI-V20A, PXI-V20A, PCMCIA-V10A";
constexpr char kDescription[] =
    "Quorvex Instrument Driver for support of its Digital Multi-Meter line of products. [Compiled for 64-bit.]";
constexpr char kVendor[] = "Quorvex";

// The private attributes, added in this order: the first five before the
// family driver is loaded, the rest after.
enum class tKind { kBoolean, kAddr, kInt32, kString };
struct tPrivateAttribute {
  ViAttr id;
  const char* name;
  tKind kind;
  ViInt32 defaultValue;
  ViInt32 flags;
};
// clang-format off
constexpr tPrivateAttribute kPrivateAttributes[] = {
  {QXDMM_ATTR_DO_INTERCHANGE_CHECK_IN_INITIATE, "QXDMM_ATTR_DO_INTERCHANGE_CHECK_IN_INITIATE", tKind::kBoolean, 1, 32920},
  {QXDMM_ATTR_EXTCAL_VALID,                     "QXDMM_ATTR_EXTCAL_VALID",                     tKind::kBoolean, 0, 32920},
  {QXDMM_ATTR_EXTCAL_STARTED,                   "QXDMM_ATTR_EXTCAL_STARTED",                   tKind::kBoolean, 0, 32920},
  {QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR,           "QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR",           tKind::kAddr,    0, 32920},
  {QXDMM_ATTR_IVISIM_DEVICE_PTR,                "QXDMM_ATTR_IVISIM_DEVICE_PTR",                tKind::kAddr,    0, 32920},
  {QXDMM_ATTR_SUBLIB_HANDLE,                    "QXDMM_ATTR_SUBLIB_HANDLE",                    tKind::kAddr,    0, 24},
  {QXDMM_ATTR_SUBLIB_FUNCS,                     "QXDMM_ATTR_SUBLIB_FUNCS",                     tKind::kAddr,    0, 32856},
  {QXDMM_ATTR_CONFIG_DEVICE_GUID,               "QXDMM_ATTR_CONFIG_DEVICE_GUID",               tKind::kAddr,    0, 32856},
  {QXDMM_ATTR_KVEL_COMM_PATH,                   "QXDMM_ATTR_KVEL_COMM_PATH",                   tKind::kInt32,   0, 24},
  {QXDMM_ATTR_CONFIG_PRODUCT_NUMBER,            "QXDMM_ATTR_CONFIG_PRODUCT_NUMBER",            tKind::kInt32,   0, 32912},
  {QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR,       "QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR",       tKind::kAddr,    0, 24},
  {QXDMM_ATTR_SERIAL_NUMBER,                    "QXDMM_ATTR_SERIAL_NUMBER",                    tKind::kString,  0, 16},
};
// clang-format on
constexpr size_t kAddedBeforeLoading = 5;

ViStatus addPrivateAttribute(ViSession vi, const tPrivateAttribute& a) {
  switch (a.kind) {
    case tKind::kBoolean:
      return Ivi_AddAttributeViBoolean(vi, a.id, a.name, static_cast<ViBoolean>(a.defaultValue), a.flags, nullptr,
                                       nullptr);
    case tKind::kAddr:
      return Ivi_AddAttributeViAddr(vi, a.id, a.name, nullptr, a.flags, nullptr, nullptr);
    case tKind::kInt32:
      return Ivi_AddAttributeViInt32(vi, a.id, a.name, a.defaultValue, a.flags, nullptr, nullptr, nullptr);
    case tKind::kString:
      return Ivi_AddAttributeViString(vi, a.id, a.name, "", a.flags, nullptr, nullptr);
  }
  return VI_SUCCESS;
}

// The driver revision: the project's version.
ViStatus readDriverRevision(ViSession vi, ViSession, ViConstString, ViAttr attribute, ViConstString) {
  int32_t current = 0;
  qxcommon::getCurrentVersion(current);
  tSSVersion::tText text = tSSVersion(static_cast<uint32_t>(current)).toString();
  return Ivi_SetValInStringCallback(vi, attribute, text.c_str());
}

// The set-up's steps up to the family driver's initialization; `status`
// holds the first failure, the objects made so far are left for the caller.
struct tSetUp {
  ViSession vi;
  ViChar* resourceName;
  ViBoolean idQuery;
  ViBoolean reset;
  qxdmmSublibInfo info{};
  tAutoIviSimulatedDevice* entry = nullptr;
  uint8_t* identityCopy = nullptr;
  bool cacheCreated = false;
  bool tableCreated = false;

  ViStatus run();
  void undo(bool driverInitialized);
  ViStatus handOverSimulatedEntry();
};

// The session takes the simulated entry and its identity block here and
// nowhere else: both attributes name them, and the set-up forgets them; or
// the entry's attribute stays empty, and they remain the set-up's to free
// (the removal frees nothing for a session without the entry).
ViStatus tSetUp::handOverSimulatedEntry() {
  if (entry == nullptr) return VI_SUCCESS;
  ViStatus status = Ivi_SetAttributeViAddr(vi, nullptr, QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR, kOptionNone, identityCopy);
  if (status >= 0) status = Ivi_SetAttributeViAddr(vi, nullptr, QXDMM_ATTR_IVISIM_DEVICE_PTR, kOptionNone, entry);
  if (status < 0) {
    Ivi_SetAttributeViAddr(vi, nullptr, QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR, kOptionNone, nullptr);
    return status;
  }
  entry = nullptr;
  identityCopy = nullptr;
  return VI_SUCCESS;
}

ViStatus tSetUp::run() {
  ViStatus status = VI_SUCCESS;
  auto step = [&status](ViStatus result) {
    if (status == VI_SUCCESS && result < 0) status = result;
    return status == VI_SUCCESS;
  };
  ViInt32 flags = 0;
  if (!step(Ivi_GetAttributeFlags(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR, &flags))) return status;
  // The resource descriptor loses its "not writable" flag while it is set.
  step(Ivi_SetAttributeFlags(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR, flags & ~IVI_VAL_NOT_WRITABLE));
  step(Ivi_SetAttributeViString(vi, "", IVI_ATTR_IO_RESOURCE_DESCRIPTOR, kOptionNone, resourceName));
  step(Ivi_SetAttributeFlags(vi, IVI_ATTR_IO_RESOURCE_DESCRIPTOR, flags));
  step(Ivi_SetAttributeViInt32(vi, "", IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, kOptionNone,
                               kClassSpecMajorVersion));
  step(Ivi_SetAttributeViInt32(vi, "", IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION, kOptionNone,
                               kClassSpecMinorVersion));
  step(Ivi_SetAttributeViString(vi, "", IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS, kOptionNone, kSupportedModels));
  step(Ivi_SetAttributeViString(vi, "", IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION, kOptionNone, kDescription));
  step(Ivi_SetAttributeViString(vi, "", IVI_ATTR_SPECIFIC_DRIVER_VENDOR, kOptionNone, kVendor));
  for (size_t i = 0; i < kAddedBeforeLoading; ++i) step(addPrivateAttribute(vi, kPrivateAttributes[i]));
  if (status != VI_SUCCESS) return status;

  if (!step(loadSubservientDriver(vi, resourceName, &info))) return status;

  if (Ivi_Simulating(vi) && isDmmProduct(static_cast<int32_t>(info.productNumber))) {
    qxstd::wstring wideName;
    for (const char* c = resourceName; *c != '\0'; ++c) wideName.push_back(static_cast<unsigned char>(*c));
    if (wideName.failed()) return kStatus2MemoryFull;
    nQXMDBG100::tStatus2 entryStatus;
    void* block = memAllocate(sizeof(tAutoIviSimulatedDevice));
    if (block == nullptr) return kStatus2MemoryFull;
    entry = new (block) tAutoIviSimulatedDevice(info.productNumber, true, tAutoIviSimulatedDevice::kDefaultProductNumber,
                                                kDeviceNotFound, wideName.c_str(), entryStatus);
    if (!step(entryStatus.code)) return status;
    identityCopy = static_cast<uint8_t*>(memAllocate(kIdentitySize));
    if (identityCopy == nullptr) return kStatus2MemoryFull;
    std::memcpy(identityCopy, entry->copyDeviceGuid(entryStatus).getBytes(), kIdentitySize);
    // The session's resource name becomes the simulated device's, each wide
    // character narrowed to one byte.
    const qxstd::wstring& generated = entry->name();
    size_t length = generated.size() < kResourceNameSize - 1 ? generated.size() : kResourceNameSize - 1;
    for (size_t i = 0; i < length; ++i) resourceName[i] = static_cast<char>(generated[i]);
    resourceName[length] = '\0';
  }

  for (size_t i = kAddedBeforeLoading; i < std::size(kPrivateAttributes); ++i) {
    step(addPrivateAttribute(vi, kPrivateAttributes[i]));
  }
  step(Ivi_SetAttrReadCallbackViString(vi, IVI_ATTR_SPECIFIC_DRIVER_REVISION, readDriverRevision));
  step(Ivi_SetAttributeViAddr(vi, nullptr, QXDMM_ATTR_SUBLIB_HANDLE, kOptionNone, info.library));
  step(qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kFamilyTable, kOptionNone,
                               const_cast<qxdmmSublibFuncs*>(info.funcs)));
  step(Ivi_SetAttributeViAddr(vi, nullptr, QXDMM_ATTR_CONFIG_DEVICE_GUID, kOptionNone, info.deviceIdentity));
  step(Ivi_SetAttributeViInt32(vi, nullptr, QXDMM_ATTR_KVEL_COMM_PATH, kOptionNone,
                               static_cast<ViInt32>(info.kvelCommPath)));
  step(Ivi_SetAttributeViInt32(vi, nullptr, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, kOptionNone,
                               static_cast<ViInt32>(info.productNumber)));
  char serial[16];
  std::snprintf(serial, sizeof serial, "%X", info.serialNumber);
  step(Ivi_SetAttributeViString(vi, nullptr, QXDMM_ATTR_SERIAL_NUMBER, kOptionNone, serial));
  if (status != VI_SUCCESS || !step(handOverSimulatedEntry())) return status;

  if (!step(createFetchCache(vi))) return status;
  cacheCreated = true;
  if (!step(createAttributeStateTable(vi))) return status;
  tableCreated = true;
  return info.funcs->iviInit(resourceName, idQuery, reset, vi);
}

// What a failed set-up made goes again: the session itself is the caller's.
void tSetUp::undo(bool driverInitialized) {
  if (driverInitialized) {
    // The driver's close takes down what its failed initialization left.
    qxdmmPAL_IviClose(vi);
  } else {
    if (tableCreated) destroyAttributeStateTable(vi);
    if (cacheCreated) deleteFetchCache(vi);
  }
  nQXMDBG100::tStatus2 ignored;
  removeSimulatedEntry(vi, ignored);
  if (entry != nullptr) {
    entry->remove(ignored);
    entry->~tAutoIviSimulatedDevice();
    memFree(entry);
  }
  memFree(identityCopy);
}

}  // namespace

void removeSimulatedEntry(ViSession session, nQXMDBG100::tStatus2& status) noexcept {
  if (!Ivi_Simulating(session)) return;
  ViAddr entryAddress = nullptr;
  ViAddr identityAddress = nullptr;
  setCode(status, Ivi_GetAttributeViAddr(session, nullptr, QXDMM_ATTR_IVISIM_DEVICE_PTR, kOptionNone, &entryAddress),
          212);
  setCode(status,
          Ivi_GetAttributeViAddr(session, nullptr, QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR, kOptionNone, &identityAddress),
          215);
  if (entryAddress == nullptr) return;
  setCode(status, Ivi_SetAttributeViAddr(session, nullptr, QXDMM_ATTR_IVISIM_DEVICE_PTR, kOptionNone, nullptr), 218);
  setCode(status, Ivi_SetAttributeViAddr(session, nullptr, QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR, kOptionNone, nullptr),
          220);
  auto* entry = static_cast<tAutoIviSimulatedDevice*>(entryAddress);
  entry->remove(status);
  entry->~tAutoIviSimulatedDevice();
  memFree(entry);
  memFree(identityAddress);
}

}  // namespace qxdmmPAL

ViStatus qxdmmPAL_IviInit(ViChar* resourceName, ViBoolean idQuery, ViBoolean reset, ViSession vi) noexcept {
  using namespace qxdmmPAL;
  constexpr auto& kNamed = parameters::qxdmmPAL_IviInit;
  ViStatus status = checkResourceName(vi, resourceName, kNamed["resourceName"]);
  if (status != VI_SUCCESS) return status;
  status = checkBoolean(vi, idQuery, kNamed["idQuery"], "ID Query");
  if (status == VI_SUCCESS) status = checkBoolean(vi, reset, kNamed["reset"], "Reset");
  if (status != VI_SUCCESS) return status;
  status = Ivi_LockSession(vi, nullptr);
  if (status < 0) return withSessionRecorded(vi, status);

  tSetUp setUp{vi, resourceName, idQuery, reset};
  status = setUp.run();
  // The device identity lives in this set-up only: nobody may read it later.
  Ivi_SetAttributeViAddr(vi, nullptr, QXDMM_ATTR_CONFIG_DEVICE_GUID, kOptionNone, nullptr);
  if (status < 0) {
    // Recorded before the undo, whose own failures must not take its place.
    setIviErrorFromStatus(vi, status);
    setUp.undo(setUp.tableCreated);
  }
  Ivi_UnlockSession(vi, nullptr);
  return status;
}
