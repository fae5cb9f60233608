#pragma once
// Firmware download: finds the container file of a firmware kind for the
// device model under the data root, reads its payload and sends it through
// the driver proxy. A user keeps a helper on its stack for one download:
//
//   tFirmwareProgramHelper helper;
//   helper.setup(proxy, record, kFirmwareSharcAcquisition, "", status);
//   helper.download(status);
//
// Files: <datarootdir>/qx-dmm/<folder><shortName><kind>.cfg, the folder
// "sharcFiles/qxV31A/" for the SHARC programs and "fpgaFiles/qxV22A/" for the
// FPGA images; kFirmwareFromPath takes the caller's path as it is. The
// download block is U32 payload length, then the payload bytes.
//
// Every operation returns at once on an error status.

#include <cstdint>

#include "qxsld/export.h"
#include "qxsld/tCFGHandler.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/driverProxy.h"
#include "qxorb/tGUID.h"
#include "qxorb/tString.h"
#include "qxstd/String.h"

namespace nQXSLD110 {

enum tFirmwareType : uint32_t {
  kFirmwareSharcAcquisition = 0,       // "acq_code", sent with 5000
  kFirmwareSharcSelfTest = 1,          // "selftest", 5000
  kFirmwareSharcCalibration = 2,       // "cal_code", 5000
  kFirmwareFromPath = 3,               // the caller's file, 5000
  kFirmwareFPGAImage = 4,              // "fw": found and parsed, never sent
  kFirmwareFPGAAcquisition = 5,        // "acq_code", sent with 5004
  kFirmwareFPGAAcquisitionUnsent = 6,  // "acq_code": found and parsed, never sent
  kFirmwareNoType = 7,                 // a helper before setup
};

class QXSLD_API tFirmwareProgramHelper {
 public:
  tFirmwareProgramHelper() noexcept = default;
  virtual ~tFirmwareProgramHelper();
  tFirmwareProgramHelper(const tFirmwareProgramHelper&) = delete;
  tFirmwareProgramHelper& operator=(const tFirmwareProgramHelper&) = delete;

  // Keeps the proxy and the record (not owned), builds the file's path and
  // reads its header. A file of the data root that cannot be opened is
  // described with what to do: install the product's files in its folder
  // (for an installed library whose data root fell back to the default, in
  // its installation's own folder, looked in first, or there), or point the
  // data root at an installation that holds them.
  void setup(nQXMRL120::iDriverProxy* proxy, nQXDMMCAPS000::tDMMCaps* record, int32_t type, const char* path,
             nQXMDBG100::tStatus2& status);
  // The file's path for the helper's type: `given` for kFirmwareFromPath.
  // kMissingResource for a type outside 0 to 6 and, for the types that name
  // a model's file, without a record; the data root's lookup failure as the
  // lookup reports it.
  void buildPath(const qxstd::string& given, qxstd::string& out, nQXMDBG100::tStatus2& status);
  // Reads the payload and sends it. kMissingResource for the types that are
  // never sent (after the header was read) and without a proxy; nothing is
  // sent then.
  void download(nQXMDBG100::tStatus2& status);

  int32_t getType() const noexcept { return _type; }
  // The reader of the file setup named.
  const tCFGHandler& getContainer() const noexcept { return _container; }

 private:
  nQXMRL120::iDriverProxy* _proxy = nullptr;
  nQXDMMCAPS000::tDMMCaps* _record = nullptr;
  tCFGHandler _container;
  int32_t _type = kFirmwareNoType;
};

// The device's product number from the configuration store (attribute
// 8989), read for its identity through a storage session on the URL of its
// name (an empty name is the local store). 0 when it cannot be read; no
// session is opened on an error status.
QXSLD_API uint32_t readProductNumber(const nQXORB100::tGUID& device, const nQXORB100::tString& name,
                                     nQXMDBG100::tStatus2& status);

// What an initializer or finalizer learns of its device: identity and name
// from the proxy, then the capability record of its configured product
// number (null when the product is unknown or on an error status).
nQXDMMCAPS000::tDMMCaps* readDeviceRecord(nQXMRL120::iDriverProxy& proxy, nQXORB100::tGUID& device,
                                          nQXORB100::tString& name, nQXMDBG100::tStatus2& status);

}  // namespace nQXSLD110
