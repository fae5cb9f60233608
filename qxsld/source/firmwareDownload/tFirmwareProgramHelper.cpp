/*
 * Turns a firmware type into a file, and the file into a control request to the device. setup
 * builds the path, from a table row and the capability record or from the caller's own path, and
 * has the container parse the header; download then reads the payload and sends it with the row's
 * control code. setup must therefore come first, and the proxy it was given must still exist when
 * download runs. The free functions at the end find the capability record by way of the product
 * number in the device's storage session.
 */
#include "qxsld/tFirmwareProgramHelper.h"

#include <cstring>

#include "codes.h"
#include "framework/controlCodes.h"
#include "framework/deviceIdentity.h"
#include "qxdmmcaps/lookups.h"
#include "qxerr/Status.h"
#include "qxerr/statusBridge.h"
#include "qxhtl/BasicString.h"
#include "qxmhwcf/storageSession.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxrt/ByteBuffer.h"
#include "qxrt/component.h"
#include "qxrt/stdpath.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "source/firmwareDownload/tFirmwareProgramHelper";

enum tSourceLine : int32_t {
  kLineNotSent = 193,
  kLineUnknownType = 275,
  // Lines of the strings, a missing record or proxy and the device name's
  // copy: failures the unit reports of its own, numbered apart from the lines
  // above.
  kLineString = 250,
  kLineNoRecord = 280,
  kLineNoProxy = 200,
  kLineNameCopy = 320,
};

struct tFirmwareKind {
  const char* file;      // null: the caller's path
  const char* folder;    // null: the caller's path
  uint32_t controlCode;  // 0: never sent
};

// One row per firmware type, in type order.
constexpr tFirmwareKind kFirmwareKinds[] = {
    {"acq_code", "sharcFiles/qxV31A/", kControlDownloadProgram},
    {"selftest", "sharcFiles/qxV31A/", kControlDownloadProgram},
    {"cal_code", "sharcFiles/qxV31A/", kControlDownloadProgram},
    {nullptr, nullptr, kControlDownloadProgram},
    {"fw", "fpgaFiles/qxV22A/", 0},
    {"acq_code", "fpgaFiles/qxV22A/", kControlDownloadFPGAImage},
    {"acq_code", "fpgaFiles/qxV22A/", 0},
};
// Checks only the number of rows. Rows in the wrong order would still compile and pair a type with
// another type's file and control code.
static_assert(std::size(kFirmwareKinds) == kFirmwareNoType);

constexpr qxrt::tUnitStatus setCode{kSourceFile};

// The table has seven rows, so types 0 to 6 give a row, while -1 and 7 give null.
const tFirmwareKind* kindOf(int32_t type) noexcept {
  if (type < 0 || type >= static_cast<int32_t>(std::size(kFirmwareKinds))) return nullptr;
  return &kFirmwareKinds[type];
}

}  // namespace

tFirmwareProgramHelper::~tFirmwareProgramHelper() = default;

// Keeps the proxy and record as plain pointers and does not own them. A null proxy passes here and
// is reported by download; a null record is reported by buildPath, unless the caller gave the
// path.
void tFirmwareProgramHelper::setup(nQXMRL120::iDriverProxy* proxy, nQXDMMCAPS000::tDMMCaps* record, int32_t type,
                                   const char* path, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  _proxy = proxy;
  _record = record;
  _type = type;
  qxstd::string given;
  qxstd::string built;
  if (!given.assign(path != nullptr ? path : "")) return setCode(status, qxrt::kStatus2MemoryFull, kLineString);
  buildPath(given, built, status);
  if (status.isFatal()) return;
  // A file of the data root that cannot be opened says where the product's
  // files belong; a path of the caller's is the caller's to mend.
  const tFirmwareKind* kind = kindOf(type);
  qxstd::string remedy;
  if (kind != nullptr && kind->folder != nullptr) {
    // Cuts the path after its last slash to name the folder alone: for "/d/x.cfg" the slash is at
    // index 2, the length becomes 3 and "/d/" remains.
    const char* file = std::strrchr(built.c_str(), '/');
    const size_t folderLength = file != nullptr ? static_cast<size_t>(file - built.c_str()) + 1 : 0;
    remedy.assign("install the product's firmware files in ");
    // An installed library looked in its own installation first; the data
    // root fell back to the default because that folder was missing.
    qxerr::Status lookup;
    qxhtl::String installed;
    if (stdpathSkippedInstalledDataFolder(installed, lookup)) {
      remedy.append(installed.c_str());
      remedy.append("/");
      remedy.append(kind->folder);
      remedy.append(" (beside the libraries' lib folder, where they look first) or in ");
    }
    remedy.append(built.c_str(), folderLength);
    remedy.append(
        ", or have the relocation service point the data root (\"datarootdir\") at an installation that holds ");
    remedy.append(kProductDataFolder);
    remedy.append("/");
    remedy.append(kind->folder);
  }
  // If an append ran out of memory the advice is left out rather than shown in part; the file is
  // parsed either way.
  _container.parse(built.c_str(), status, remedy.empty() || remedy.failed() ? nullptr : remedy.c_str());
}

void tFirmwareProgramHelper::buildPath(const qxstd::string& given, qxstd::string& out, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (given.failed() || out.failed()) return setCode(status, qxrt::kStatus2MemoryFull, kLineString);
  // The table row for a caller's path has null folder and file names, so this type must return
  // before the parts are joined.
  if (_type == kFirmwareFromPath) {
    if (!out.assign(given.c_str(), given.size())) setCode(status, qxrt::kStatus2MemoryFull, kLineString);
    return;
  }
  out.clear();
  qxerr::Status lookup;
  qxhtl::String root;
  stdpathDatarootDir(root, lookup);
  qxerr::statusToMdbgStatus(lookup, status);
  if (status.isFatal()) return;
  const tFirmwareKind* kind = kindOf(_type);
  if (kind == nullptr) return setCode(status, kMissingResource, kLineUnknownType);
  if (_record == nullptr) return setCode(status, kMissingResource, kLineNoRecord);
  // The separators go in whatever the root ends with.
  const char* parts[] = {root.c_str(), "/",   kProductDataFolder, "/", kind->folder, _record->deviceInfo->shortName,
                         kind->file,   ".cfg"};
  // The short name and the file name join without a separator: type 0 with short name "N" ends in
  // "/sharcFiles/qxV31A/Nacq_code.cfg". A failed append leaves a partial path in out, along with
  // the error.
  for (const char* part : parts) {
    if (!out.append(part)) return setCode(status, qxrt::kStatus2MemoryFull, kLineString);
  }
}

// The payload is read from disk only now, by opening the file again, so the file must still be in
// place after setup.
void tFirmwareProgramHelper::download(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  qxrt::ByteBuffer payload;
  _container.readPayload(payload, status);
  if (status.isFatal()) return;
  const tFirmwareKind* kind = kindOf(_type);
  // Types with control code 0 can be set up and read but not sent; they end here with an error.
  if (kind == nullptr || kind->controlCode == 0) return setCode(status, kMissingResource, kLineNotSent);
  if (_proxy == nullptr) return setCode(status, kMissingResource, kLineNoProxy);
  // The block holds the length word as well, so its size must fit 32 bits.
  if (payload.size() > UINT32_MAX - 4) {
    setCode(status, kLengthTooLarge, kLineNotSent);
    return;
  }
  // The check above keeps this cast exact. A payload of 10 bytes makes a block of 14: the length
  // word 10, then the bytes.
  const auto length = static_cast<uint32_t>(payload.size());
  nQXMRL100::tFixedSizeControlParameterBlock block(length + 4, status);
  block.writeU32(length, status);
  block.writeBytes(payload.begin, length, status);
  _proxy->control(kind->controlCode, &block, nullptr, status);
}

// Gives 0 on an error, so a caller must look at the status to tell a failure from a stored 0.
uint32_t readProductNumber(const nQXORB100::tGUID& device, const nQXORB100::tString& name,
                           nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  qxstd::wstring wideName;
  widenDeviceName(name, wideName, setCode, kLineNameCopy, status);
  nQXMS100::tURL url(wideName.c_str(), status);
  if (status.isFatal()) return 0;
  nQXMS100::tStorageSession* session = nQXMS100::tStorageSessionBuilderAndBroker::getSession(url, status);
  uint32_t productNumber = 0;
  {
    // The inner block ends the reader before the session it reads from is released.
    nQXMS100::tStorageSessionReaderWithLock reader(session, status);
    productNumber = reader.getAttributeU32(tSSGUID::fromBytes(device.getBytes()), nQXMS100::kAttrProductNumber, status);
  }
  // The release runs after a failed read too, and its own errors are dropped so that they cannot
  // spoil a number already read.
  nQXMDBG100::tStatus2 discarded;
  nQXMS100::tStorageSessionBuilderAndBroker::releaseSession(session, discarded);
  return status.isFatal() ? 0 : productNumber;
}

// Also fills device and name for the caller. After an error the lookup still runs, with product
// number 0, so the returned pointer alone does not show success.
nQXDMMCAPS000::tDMMCaps* readDeviceRecord(nQXMRL120::iDriverProxy& proxy, nQXORB100::tGUID& device,
                                          nQXORB100::tString& name, nQXMDBG100::tStatus2& status) {
  device = proxy.getDeviceGUID(status);
  proxy.getDeviceName(name, status);
  const uint32_t productNumber = readProductNumber(device, name, status);
  return nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(productNumber));
}

}  // namespace nQXSLD110
