#pragma once
// Test control of the object broker. Never included by product code.

#include <cstdint>

#include "qxorb/export.h"
#include "qxorb/tClass.h"

namespace qxorb_test {

// Successful newInstance calls minus deleteInstance calls that ended without
// an error, for the earliest live registration of the name (0 when none).
QXORB_API int64_t liveInstanceCount(const char* name);
QXORB_API int64_t liveInstanceCount(const nQXORB100::tClass& cls);
// Live registrations of the name.
QXORB_API int registrationCount(const char* name);

// The range nQXORB100::compareVersion checks against; reset restores
// nQXORB100::kCurrentVersion and kOldestCompatibleVersion.
QXORB_API void setVersionRange(uint32_t current, uint32_t oldestCompatible);
QXORB_API void resetVersionRange();

}  // namespace qxorb_test
