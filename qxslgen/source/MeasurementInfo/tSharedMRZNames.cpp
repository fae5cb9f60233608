/*
 * Turns a mode, range and impedance triple into name texts under a lock and hands each caller its
 * own copy.
 */
#include "MeasurementInfo/tSharedMRZNames.h"

#include <cstring>
#include <mutex>

#include "qxdmmcaps/tDMMCaps.h"

namespace nQXSLGEN300 {

namespace {

// Cuts to 63 characters and always ends with a null: a name of 70 characters keeps its first 63.
void copyText(char (&to)[tMRZNameCopy::kCapacity], const qxstd::string& from) {
  const size_t n = from.size() < tMRZNameCopy::kCapacity - 1 ? from.size() : tMRZNameCopy::kCapacity - 1;
  std::memcpy(to, from.c_str(), n);
  to[n] = '\0';
}

}  // namespace

tSharedMRZNames::tSharedMRZNames() {
  _mode.assign("kModeInvalid");
  _range.assign("kRangeInvalid");
  _third.assign("kImpedanceInvalid");
}

void tSharedMRZNames::lookUp(nQXDMMCAPS000::tDMMCaps* caps, int32_t mode, int32_t range, int32_t third,
                             tMRZNameCopy& out) {
  std::lock_guard<tPalForkMutex> lock(_mutex);
  bool known = caps != nullptr;
  // A negative mode becomes a large unsigned value and takes this branch too; when the settings
  // call fails, `known` turns false and the changed triple is not used.
  if (known && static_cast<uint32_t>(mode) >= caps->deviceInfo->firstCalConfigId) {
    int32_t m = 0, r = 0, z = 0;
    known = caps->getCalConfigSettings(static_cast<uint32_t>(mode), &m, &r, &z) == 0;
    mode = m;
    range = r;
    third = z;
  }
  if (known)
    caps->getMRZNames(static_cast<uint32_t>(mode), static_cast<uint32_t>(range), static_cast<uint32_t>(third), _mode,
                      _range, _third);
  copyText(out.mode, _mode);
  copyText(out.range, _range);
  copyText(out.third, _third);
}

}  // namespace nQXSLGEN300
