#pragma once
// An object the device engine may own beside its device (the calibration
// report derives from it); the engine deletes it with the device.

namespace nQXDMM220 {

class iAuxiliaryStream {
 public:
  virtual ~iAuxiliaryStream() = default;
};

}  // namespace nQXDMM220
