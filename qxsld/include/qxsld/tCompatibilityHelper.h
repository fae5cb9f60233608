#pragma once
// The regi marshal versions this library speaks, and the check that a device's
// kernel driver speaks one of them.

#include <cstdint>

#include "qxsld/export.h"
#include "qxmdbg/tStatus2.h"

namespace nQXSLD110 {

inline constexpr uint32_t kOldestMarshalVersion = 3;
inline constexpr uint32_t kNewestMarshalVersion = 4;

// Report items of the compatibility failure, in the order they are added.
enum tCompatibilityItem : int32_t {
  kItemCompatibilityText = 311,  // wide text: the driver is too old or too new
  kItemVersionName = 183,        // wide text "driverRegiMarshalVersion"
  kItemDriverVersion = 25,       // int32 list: the driver's version
  kItemOldestVersion = 196,      // int32 list: kOldestMarshalVersion
  kItemNewestVersion = 123,      // int32 list: kNewestMarshalVersion
};

// Nothing on an error status or for a version from kOldestMarshalVersion to
// kNewestMarshalVersion; otherwise kDriverIncompatible with a description of
// the five items. An item that cannot be made is left out.
QXSLD_API void checkDriverCompatibility(uint32_t version, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXSLD110
