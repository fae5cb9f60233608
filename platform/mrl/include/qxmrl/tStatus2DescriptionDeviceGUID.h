#pragma once
// A status description naming the device a failure concerns. It holds the
// identity and, as report item kDeviceItem, its text form (wide), which is
// what survives when the status travels in serialized form.

#include <cstdint>

#include "qxmdbg/tStatus2Description.h"
#include "qxmrl/export.h"
#include "qxorb/tGUID.h"

namespace nQXMRL110 {

class QXMRL_API tStatus2DescriptionDeviceGUID final : public nQXMDBG100::tStatus2Description {
 public:
  static constexpr int32_t kKind = kFirstSubclassKind + 1;
  static constexpr int32_t kDeviceItem = 1;

  // Null when memory is short.
  static tStatus2DescriptionDeviceGUID* create(const nQXORB100::tGUID& device) noexcept;
  ~tStatus2DescriptionDeviceGUID() override;

  const nQXORB100::tGUID& getDeviceGUID() const noexcept { return _device; }

  int32_t kind() const noexcept override { return kKind; }
  nQXMDBG100::tStatus2Description* clone() const noexcept override;
  bool equals(const nQXMDBG100::tStatus2Description& other) const noexcept override;

 private:
  explicit tStatus2DescriptionDeviceGUID(const nQXORB100::tGUID& device) noexcept : _device(device) {}

  nQXORB100::tGUID _device;
};

}  // namespace nQXMRL110
