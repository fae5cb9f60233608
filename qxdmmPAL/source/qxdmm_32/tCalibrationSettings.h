#pragma once
// The settings of the calibration primitive: the device name the calibration
// supervisor opens its plug-in sessions on. Created by name through the
// class registry ("nQXDMM220::tCalibrationSettings"), which also deletes
// them; they name "nQXDMM220::tCalibrationSupervisor" as their supervisor.
//
// External form: the base's (the runtime primitive ID), then the device name
// as a block (U32 length, the bytes), which the object reader's text
// operation reads back. The name is taken only from a read that added no
// code: a cut form leaves the name as it was and the reader's warning in the
// status. Nothing happens on an error status.
//
// The device name is narrow text on the platform allocator; a copy that
// cannot grow is reported as -50352.

#include <cstdint>

#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/primitiveSettings.h"
#include "qxorb/tString.h"

namespace nQXDMM220 {

class tCalibrationSettings final : public nQXMRL100::tPrimitiveSettings {
  QX_REGISTERED_CLASS(tCalibrationSettings)
 public:
  tCalibrationSettings() noexcept = default;
  ~tCalibrationSettings() override;
  // The base's state, then the device name; a name that cannot be copied
  // leaves the target's name as it was (failed()).
  tCalibrationSettings& operator=(const tCalibrationSettings& other) noexcept;
  tCalibrationSettings(const tCalibrationSettings&) = delete;

  // A new object through the registry's allocation rules with the base's
  // state and the device name; null on an error status, when the object
  // cannot be allocated (the allocator's code) or the name cannot be copied
  // (-50352).
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  // A copy of the device name; -50352 (and an empty text) when it cannot
  // grow. Nothing on an error status.
  nQXORB100::tString getDeviceName(nQXMDBG100::tStatus2& status) const;
  // Copies the name (null: empty); -50352 when the copy cannot grow, the
  // name then stays as it was. Nothing on an error status.
  void setDeviceName(const char* name, nQXMDBG100::tStatus2& status);

  // Whether the last copy into the name failed.
  bool failed() const noexcept { return _nameFailed; }

 private:
  bool copyName(const char* name, size_t length) noexcept;

  nQXORB100::tString _deviceName;
  bool _nameFailed = false;
};

}  // namespace nQXDMM220
