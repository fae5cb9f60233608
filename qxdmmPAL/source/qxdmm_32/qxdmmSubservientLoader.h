#pragma once
// Loading of the session's family driver: which device the session is for
// (the system configuration for a real device, the driver setup's Model and
// BoardType for a simulated one), which family library serves it ("qxdmm20"
// for V31x, "qxdmm25" for V22A), the library loaded through the platform
// loader with the locator "palltp://localhost/<name>", and its table of
// entry points from "getFunctionPtrs". The library stays loaded: every later
// session of the family gets the same one back.

#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxstd/String.h"

class iLib;
struct qxdmmSublibFuncs;
namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace qxdmmPAL {

// What the loader gives the session's set-up; all zero on entry.
struct qxdmmSublibInfo {
  iLib* library;
  const qxdmmSublibFuncs* funcs;
  uint32_t productNumber;
  uint32_t serialNumber;
  // Bit 0 and bit 1: the signal-conditioning communication paths.
  uint32_t kvelCommPath;
  uint8_t deviceIdentity[16];
};

// The loader's record of a real device.
struct qxdmmSubservientDevice {
  qxstd::string libraryName;
  uint32_t kvelCommPath = 0;
  uint32_t productNumber = 0;
  uint32_t serialNumber = 0;
  uint8_t deviceIdentity[16] = {};
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
};

// 0 and the loaded library with its table and the device's facts, or the
// failing step's raw status for the caller to map: 0xBFFA000A when the
// library cannot be loaded, has no "getFunctionPtrs" or gives no table (it
// is then unloaded again), 0xBFFA4000/0xBFFA4001/0xBFFA4002 for an unknown
// device, an empty resource name or an unknown simulated model.
ViStatus loadSubservientDriver(ViSession session, const char* resourceName, qxdmmSublibInfo* out) noexcept;

// The real device of the resource name. Nothing on an error status.
void findSubservientDevice(qxdmmSubservientDevice& device, const char* resourceName,
                           nQXMDBG100::tStatus2& status) noexcept;

// The library of a simulated session, from its driver setup (or the device
// the resource name names, or a PXI-V31A); rewrites the session's driver
// setup to "Model:<model>;BoardType:<board type>".
void findSimulatedSubservientDevice(ViSession session, const char* resourceName, uint32_t& productNumber,
                                    qxstd::string& libraryName, nQXMDBG100::tStatus2& status) noexcept;

// The library of the product "QX <board type>-<model>"; a missing model or
// board type is tried with the known ones in a fixed order. 0xBFFA4002 when
// no product matches.
void libraryForModel(qxstd::string& model, qxstd::string& boardType, uint32_t& productNumber,
                     qxstd::string& libraryName, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace qxdmmPAL
