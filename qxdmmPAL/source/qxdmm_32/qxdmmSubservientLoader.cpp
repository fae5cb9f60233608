/*
 * Decides which family driver library serves a session, loads it and hands its function table to
 * the caller. A real session looks its device up by resource name; a simulated one settles on a
 * model and board type from the driver setup text, the resource name or defaults, and writes the
 * pair back to the session. Both ways end in a library name that is appended to a fixed locator
 * prefix. One status object travels through all the steps, and nothing is loaded once it is fatal.
 */
#include "qxdmmSubservientLoader.h"

#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverCommon/qxdmmValues.h"
#include "driverSetupOptions.h"
#include "privateObjects.h"
#include "qxdmmcaps/lookups.h"
#include "qxerr/Status.h"
#include "qxerr/statusBridge.h"
#include "qxerr/tFixedStatus.h"
#include "qxerr/translatorBlock.h"
#include "qxivi/engine.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmsg/messageLookup.h"
#include "qxpalu/library.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"
#include "qxrt/shortage.h"
#include "qxrt/unitStatus.h"
#include "qxslid/DeviceInformation.h"
#include "setupElaboration.h"

namespace qxdmmPAL {

namespace {

constexpr qxrt::tUnitStatus setCode{"qxdmmSubservientLoader"};
constexpr char kLocatorPrefix[] = "palltp://localhost/";
constexpr char kEntryName[] = "getFunctionPtrs";
constexpr size_t kDriverSetupBufferSize = 256;
// Sizes the array on the stack in readKvelCommPath; chassis beyond the 64th are not examined.
constexpr size_t kMaximumChassis = 64;

// The defaults of a simulated session that names nothing.
constexpr char kDefaultModel[] = "V31A";
constexpr char kDefaultBoardType[] = "PXI";
// The orders in which a missing model or board type is tried.
constexpr const char* kModelsToTry[] = {"V31A", "V22A", "V31B", "V31C"};
constexpr const char* kBoardTypesToTry[] = {"PXI", "PXIE", "PCI", "PCIE", "USB"};

// Communication modes of a signal-conditioning chassis and their path bits.
constexpr int32_t kCommModeFirstPath = 0;
constexpr int32_t kCommModeSecondPath = 1;
constexpr uint32_t kFirstPathBit = 1u << 0;
constexpr uint32_t kSecondPathBit = 1u << 1;

// Markers stored as the line of an error, together with the component name above, to tell which
// step failed. They are not positions in the source, and one marker can serve several places.
enum tLine : int32_t {
  kLineLocator = 60,
  kLineEmptyName = 80,
  kLineUtf8 = 85,
  kLineNoCaps = 130,
  kLineDriverSetup = 150,
  kLineGrowth = 175,
  kLineUnknownModel = 210,
  kLineLoad = 250,
};

using getFunctionPtrsFunction = const qxdmmSublibFuncs* (*)();

// The family library that cannot serve the session, recorded on it with
// what was loaded, why it failed and what to do.
void recordUnusableLibrary(ViSession session, ViStatus code, const char* locator, const char* reason,
                           const char* remedy) {
  const char* name = std::strrchr(locator, '/');
  qxstd::string subject;
  subject.assign("lib");
  subject.append(name != nullptr ? name + 1 : locator);
  subject.append(".so (");
  subject.append(locator);
  subject.append(")");
  qxerr::Status status;
  // If the code cannot be set there is nothing to attach the details to; the caller still returns
  // the code itself.
  if (!status.setError(code, {"qxdmmSubservientLoader", kLineLoad, qxrt::kComponent, nullptr}, nullptr)) return;
  tElaborationWriter items = initElaborationWithTranslator(kDriverTranslator, status);
  addSetupItems(items, "Family driver library", subject.c_str(), reason, remedy);
  qxhtl::String text;
  translateItems(status, text);
  Ivi_SetErrorInfo(session, VI_FALSE, code, 0, text.empty() ? nullptr : text.c_str());
}

void memoryFull(nQXMDBG100::tStatus2& status, int32_t line) { setCode(status, kStatus2MemoryFull, line); }

// A failed device lookup, recorded on the session with what its items say
// (the open maps the code and keeps the text).
void recordLookupFailure(ViSession session, const nQXMDBG100::tStatus2& lookup) {
  qxerr::Status detailed;
  qxerr::mdbgStatusToStatus(lookup, detailed);
  qxhtl::String text;
  translateItems(detailed, text);
  if (!text.empty()) Ivi_SetErrorInfo(session, VI_FALSE, lookup.code, 0, text.c_str());
}

// The device's signal-conditioning paths: the saved chassis this device
// talks to, by its communication mode.
uint32_t readKvelCommPath(const uint8_t (&identity)[16], nQXMDBG100::tStatus2& status) {
  // Bits gather over all chassis whose communicator is this device: one in mode 0 and another in
  // mode 1 give 1 | 2 = 3. No match leaves 0.
  uint32_t path = 0;
  nQXMHWCF100::tMHWConfiguration* configuration = nQXMHWCF100::tMHWConfiguration::initialize(0, status);
  if (configuration == nullptr) return path;
  nQXMHWCF100::tKVELConfiguration& kvel = configuration->getKVELConfiguration();
  uint32_t chassis[kMaximumChassis] = {};
  uint32_t count = kvel.getSavedKVELChassis(chassis, kMaximumChassis, status);
  // The count returned may exceed what the array holds, so it is cut to the capacity before it
  // bounds the loop.
  if (count > kMaximumChassis) count = kMaximumChassis;
  nQXORB100::tGUID device = nQXORB100::tGUID::fromBytes(identity);
  for (uint32_t i = 0; i < count && status.isNotFatal(); ++i) {
    nQXORB100::tGUID communicator;
    kvel.getChassisCommunicator(chassis[i], communicator, status);
    // A fatal status also lands here; the loop condition then ends the walk, and the configuration
    // is still finalized below.
    if (status.isFatal() || !(communicator == device)) continue;
    int32_t mode = kvel.getKVELCommMode(chassis[i], status);
    if (mode == kCommModeFirstPath) {
      path |= kFirstPathBit;
    } else if (mode == kCommModeSecondPath) {
      path |= kSecondPathBit;
    } else {
      // Any other mode drops the bits gathered so far.
      path = 0;
    }
  }
  // Finalizing gets a status of its own, apart from any failure already met, and its result is
  // merged in afterwards.
  nQXMDBG100::tStatus2 finalizeStatus;
  nQXMHWCF100::tMHWConfiguration::finalize(configuration, finalizeStatus);
  status.merge(finalizeStatus);
  return path;
}

// Looks up the name "QX <board type>-<model>", for instance "QX PXI-V31A". False with an untouched
// status means there is no such product; a shortage of memory while building the name also gives
// false, but sets the status. True means the product was found, yet copying its library name may
// still have failed, so callers must look at the status as well.
bool tryProduct(const char* boardType, const char* model, uint32_t& productNumber, qxstd::string& libraryName,
                nQXMDBG100::tStatus2& status) {
  qxstd::string name;
  name.assign("QX ");
  name.append(boardType);
  name.append("-");
  name.append(model);
  // One check covers all the appends above, since the string remembers a failed growth.
  if (name.failed()) {
    memoryFull(status, kLineGrowth);
    return false;
  }
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCapsByName(name.c_str());
  if (caps == nullptr) return false;
  productNumber = caps->deviceInfo->deviceId;
  if (!libraryName.assign(caps->deviceInfo->driverLibrary)) memoryFull(status, kLineGrowth);
  return true;
}

}  // namespace

// Model and board type are both input and output: a missing one is filled in with the candidate
// that matched. With board type "PCIE" and no model, "QX PCIE-V31A" is tried first, then V22A,
// V31B and V31C, and the first known product wins. When both are given and the pair is unknown,
// nothing is substituted and the result is kUnknownModel.
void libraryForModel(qxstd::string& model, qxstd::string& boardType, uint32_t& productNumber,
                     qxstd::string& libraryName, nQXMDBG100::tStatus2& status) noexcept {
  libraryName.clear();
  if (status.isFatal()) return;
  // With neither given, the default pair is set before the first attempt, so the candidate lists
  // serve only when exactly one half is missing.
  if (model.empty() && boardType.empty()) {
    if (!model.assign(kDefaultModel) || !boardType.assign(kDefaultBoardType)) {
      memoryFull(status, kLineGrowth);
      return;
    }
  }
  if (tryProduct(boardType.c_str(), model.c_str(), productNumber, libraryName, status)) return;
  if (status.isNotFatal() && model.empty()) {
    for (const char* candidate : kModelsToTry) {
      if (!tryProduct(boardType.c_str(), candidate, productNumber, libraryName, status)) continue;
      if (!model.assign(candidate)) memoryFull(status, kLineGrowth);
      return;
    }
  } else if (status.isNotFatal() && boardType.empty()) {
    for (const char* candidate : kBoardTypesToTry) {
      if (!tryProduct(candidate, model.c_str(), productNumber, libraryName, status)) continue;
      if (!boardType.assign(candidate)) memoryFull(status, kLineGrowth);
      return;
    }
  }
  setCode(status, kUnknownModel, kLineUnknownModel);
}

void findSubservientDevice(qxdmmSubservientDevice& device, const char* resourceName,
                           nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  if (resourceName == nullptr || resourceName[0] == '\0') {
    setCode(status, kEmptyResourceName, kLineEmptyName);
    return;
  }
  qxstd::string name;
  qxstd::string utf8;
  tFixedStatus fixed = tFixedStatus::make();
  if (!name.assign(resourceName) || !nString::localeToUtf8(name, utf8, fixed)) {
    // A code in the fixed status means the conversion itself failed. Zero means a string could not
    // grow, as when the assign fails and the conversion never runs.
    if (fixed.code != 0) {
      status.setCode(static_cast<int32_t>(fixed.code), fixed.component, fixed.file, static_cast<int32_t>(fixed.line));
    } else {
      memoryFull(status, kLineUtf8);
    }
    return;
  }
  qxerr::Status lookup;
  qxslid::DeviceInformation information = qxslid::driverDeviceRetriever().getDeviceInformation(utf8.c_str(), lookup);
  qxerr::statusToMdbgStatus(lookup, status);
  // The fields are copied before the status is judged, so device carries the lookup's product
  // number even when this method fails; findSimulatedSubservientDevice reads it in that case.
  device.productNumber = static_cast<uint32_t>(information.productNumber);
  device.serialNumber = information.serialNumber;
  std::memcpy(device.deviceIdentity, information.identity.getBytes(), sizeof device.deviceIdentity);
  if (status.isFatal()) return;
  device.kvelCommPath = readKvelCommPath(device.deviceIdentity, status);
  device.caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(device.productNumber));
  if (device.caps == nullptr) {
    // The simulated path depends on this exact code: it tells a device without a configuration,
    // which may be replaced by the default product, from a lookup that really failed.
    setCode(status, kDeviceNotFound, kLineNoCaps);
    return;
  }
  if (!device.libraryName.assign(device.caps->deviceInfo->driverLibrary)) memoryFull(status, kLineGrowth);
}

// Three sources are tried in order: a non-empty driver setup text wins even when a resource name
// is given, then the resource name, then the default pair. Whichever applies yields only a model
// and a board type; libraryForModel turns them into product number and library.
void findSimulatedSubservientDevice(ViSession session, const char* resourceName, uint32_t& productNumber,
                                    qxstd::string& libraryName, nQXMDBG100::tStatus2& status) noexcept {
  libraryName.clear();
  if (status.isFatal()) return;
  char driverSetup[kDriverSetupBufferSize] = {};
  ViStatus read = Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_DRIVER_SETUP, kOptionNone,
                                           sizeof driverSetup, driverSetup);
  if (read < 0) {
    setCode(status, read, kLineDriverSetup);
    return;
  }
  qxstd::string model;
  qxstd::string boardType;
  if (driverSetup[0] != '\0') {
    int32_t language = 0;
    ViStatus languageRead = getSessionLanguage(session, language);
    if (languageRead < 0) setCode(status, languageRead, kLineDriverSetup);
    qxdmmDriverSetupOptions options(mapLanguageIndex(language));
    options.parseDriverSetupText(driverSetup, status);
    options.getModel(model, status);
    options.getBoardType(boardType, status);
  } else if (resourceName == nullptr || resourceName[0] == '\0') {
    if (!model.assign(kDefaultModel) || !boardType.assign(kDefaultBoardType)) memoryFull(status, kLineGrowth);
  } else {
    qxdmmSubservientDevice device;
    findSubservientDevice(device, resourceName, status);
    productNumber = device.productNumber;
    // A lookup that failed for another reason than an unknown device says
    // nothing about the product: the open fails with it and its reason.
    if (status.isFatal() && status.code != kDeviceNotFound) {
      recordLookupFailure(session, status);
      return;
    }
    // Looked up again rather than taken from device, because a kDeviceNotFound status also reaches
    // this point and is settled by whether capabilities exist.
    const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(device.productNumber));
    if (caps != nullptr) {
      if (!boardType.assign(caps->deviceInfo->busName) || !model.assign(caps->deviceInfo->familyName)) {
        memoryFull(status, kLineGrowth);
      }
    } else {
      // A device the configuration does not know is simulated as a PXI-V31A.
      status.clear();
      if (!model.assign(kDefaultModel) || !boardType.assign(kDefaultBoardType)) memoryFull(status, kLineGrowth);
    }
  }
  // Returns at once on a fatal status, which is why the branch for an unknown device has to clear
  // its error first.
  libraryForModel(model, boardType, productNumber, libraryName, status);
  if (status.isFatal()) return;
  qxstd::string rewritten;
  // The settled pair goes back into the attribute, for instance "Model:V31A;BoardType:PXI", so the
  // session names the product being simulated even if its setup text gave one half or nothing.
  rewritten.assign("Model:");
  rewritten.append(model.c_str());
  rewritten.append(";BoardType:");
  rewritten.append(boardType.c_str());
  if (rewritten.failed()) {
    memoryFull(status, kLineGrowth);
    return;
  }
  ViStatus set = Ivi_SetAttributeViString(session, nullptr, IVI_ATTR_DRIVER_SETUP, kOptionNone, rewritten.c_str());
  if (set != 0) setCode(status, set, kLineDriverSetup);
}

// Needs a non-null out. Its device fields are written before the status is judged and so are
// filled even on failure, while library and funcs are set only on success. On success the library
// stays loaded and passes to the caller with the table.
ViStatus loadSubservientDriver(ViSession session, const char* resourceName, qxdmmSublibInfo* out) noexcept {
  nQXMDBG100::tStatus2 status;
  qxstd::string locator;
  if (!locator.assign(kLocatorPrefix)) return kStatus2MemoryFull;
  if (Ivi_Simulating(session)) {
    qxstd::string libraryName;
    uint32_t productNumber = 0;
    findSimulatedSubservientDevice(session, resourceName, productNumber, libraryName, status);
    // After a failed search the name may be empty and the locator just the prefix; the fatal check
    // below keeps it from being loaded.
    if (!locator.append(libraryName.c_str(), libraryName.size())) memoryFull(status, kLineLocator);
    out->productNumber = productNumber;
    // No hardware stands behind a simulated session, so serial number, paths and identity are
    // zeroed explicitly instead of keeping what out held before.
    out->serialNumber = 0;
    out->kvelCommPath = 0;
    std::memset(out->deviceIdentity, 0, sizeof out->deviceIdentity);
  } else {
    qxdmmSubservientDevice device;
    findSubservientDevice(device, resourceName, status);
    if (!locator.append(device.libraryName.c_str(), device.libraryName.size())) memoryFull(status, kLineLocator);
    out->kvelCommPath = device.kvelCommPath;
    out->productNumber = device.productNumber;
    out->serialNumber = device.serialNumber;
    std::memcpy(out->deviceIdentity, device.deviceIdentity, sizeof out->deviceIdentity);
  }
  // Warnings do not stop the load, and on success they are dropped, as VI_SUCCESS is returned.
  if (status.isFatal()) return status.code;
  int32_t loadStatus = 0;
  iLib* library = libLoad(iLib::tParamLoad{kLibLoadByLocator, locator.c_str(), 0}, &loadStatus);
  if (library == nullptr) {
    char remedy[256];
    const char* reason = libLoadFailureText();
    // A library that could not be loaded for lack of memory fails the open
    // as memory that ran short does, not as a broken installation.
    const bool memory =
        loadStatus == kLibMemoryFull || qxrt::shortageInLoaderMessage(reason) == qxrt::tShortage::kMemory;
    const ViStatus code = memory ? qxrt::kMemoryFull : kDriverLoadFailed;
    // loadRemedy is given the local buffer, which has to outlive this call because the returned
    // text may lie in it.
    recordUnusableLibrary(session, code, locator.c_str(), reason,
                          loadStatus == kLibNotFound
                              ? "install it, with the libraries it needs, in one of the directories searched"
                              : loadRemedy(reason, loadStatus,
                                           "make the libraries it needs loadable (their directory on "
                                           "LD_LIBRARY_PATH), or install it again",
                                           remedy));
    return code;
  }
  // The cast fixes the contract with every family library: the export takes no arguments and
  // returns a pointer to a table laid out as qxdmmSublibFuncs.
  auto entry = reinterpret_cast<getFunctionPtrsFunction>(library->getFunctionPointer(kEntryName, &loadStatus));
  const qxdmmSublibFuncs* funcs = entry != nullptr ? entry() : nullptr;
  if (funcs == nullptr) {
    // Unloading before recording is possible because no table was obtained and the texts below are
    // literals of this library, not of the one being released.
    libUnload(library, nullptr);
    recordUnusableLibrary(session, kDriverLoadFailed, locator.c_str(),
                          entry == nullptr ? "it exports no getFunctionPtrs" : "its getFunctionPtrs gave no table",
                          "install the family driver library of this product in its place");
    return kDriverLoadFailed;
  }
  // The table came from the loaded library, so both are handed over together and funcs must not be
  // used after library is unloaded.
  out->library = library;
  out->funcs = funcs;
  return VI_SUCCESS;
}

}  // namespace qxdmmPAL
