/*
 * Keeps one piece of state beyond its base, a device name, and moves it between settings objects,
 * callers and the external form. Assignment, reading and the setter all go through copyName, which
 * records in a flag whether the copy worked. The clone depends on that flag, because assignment
 * has no status to report through. Reading and writing must keep the same order, the base first
 * and then the name.
 */
#include "tCalibrationSettings.h"

#include <cstring>

#include "calibrationProtocol.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/unitStatus.h"

QX_DEFINE_CLASS(nQXDMM220::tCalibrationSettings, nQXDMM220::kCalibrationSettingsClassName,
                nQXMRL100::tPrimitiveSettings)

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"tCalibrationSettings"};

}  // namespace

tCalibrationSettings::~tCalibrationSettings() = default;

// The flag describes only the latest copy, so a later success clears an earlier failure.
bool tCalibrationSettings::copyName(const char* name, size_t length) noexcept {
  _nameFailed = !_deviceName.assign(name, length);
  return !_nameFailed;
}

tCalibrationSettings& tCalibrationSettings::operator=(const tCalibrationSettings& other) noexcept {
  if (this == &other) return *this;
  nQXMRL100::tPrimitiveSettings::operator=(other);
  copyName(other._deviceName.data(), other._deviceName.size());
  return *this;
}

nQXORB100::iCloneable* tCalibrationSettings::clone(int32_t& status) const {
  if (status < 0) return nullptr;
  auto* copy = new (status) tCalibrationSettings();
  if (copy == nullptr) return nullptr;
  *copy = *this;
  // A name lost in the assignment shows only in failed(); the incomplete copy is deleted here, so
  // the caller gets either a whole object or null.
  if (copy->failed()) {
    delete copy;
    status = qxdmmPAL::kStatus2MemoryFull;
    return nullptr;
  }
  return copy;
}

// The reads run under a status of their own, so that a warning they add
// (a cut form) is seen whatever the caller's status held.
void tCalibrationSettings::readExternal(nQXORB100::iObjectReader& reader, int32_t& status) {
  if (status < 0) return;
  int32_t read = 0;
  nQXMRL100::tPrimitiveSettings::readExternal(reader, read);
  nQXORB100::tString name;
  reader.readString(name, read);
  if (read == 0 && !copyName(name.data(), name.size())) read = qxdmmPAL::kStatus2MemoryFull;
  // The caller's status changes only when takesCode accepts the new code over the one already
  // held.
  if (qxrt::takesCode(status, read)) status = read;
}

void tCalibrationSettings::writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const {
  if (status < 0) return;
  nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
  writer.writeBlock(_deviceName.data(), static_cast<uint32_t>(_deviceName.size()), status);
}

const char* tCalibrationSettings::getSupervisorClassName(nQXMDBG100::tStatus2&) const {
  return kCalibrationSupervisorClassName;
}

nQXORB100::tString tCalibrationSettings::getDeviceName(nQXMDBG100::tStatus2& status) const {
  nQXORB100::tString copy;
  if (status.isFatal()) return copy;
  if (!copy.assign(_deviceName.data(), _deviceName.size())) {
    setCode(status, qxdmmPAL::kStatus2MemoryFull, 74);
  }
  return copy;
}

void tCalibrationSettings::setDeviceName(const char* name, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // strlen needs a real string, so null becomes the empty text before it is measured.
  if (name == nullptr) name = "";
  if (!copyName(name, std::strlen(name))) {
    setCode(status, qxdmmPAL::kStatus2MemoryFull, 83);
  }
}

}  // namespace nQXDMM220
