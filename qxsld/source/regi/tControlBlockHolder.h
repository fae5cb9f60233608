#pragma once
// tControlBlockHolder owns one control parameter block of a regi command and
// deletes it. It is made empty or in one of three forms; a block that cannot
// be allocated leaves the holder empty, and a block that reports a failure of
// its own (a fixed block whose bytes cannot be had) leaves it in the status.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/controlParameterBlock.h"

namespace nQXSLD110 {

class tControlBlockHolder {
 public:
  tControlBlockHolder() noexcept = default;
  ~tControlBlockHolder();
  tControlBlockHolder(const tControlBlockHolder&) = delete;
  tControlBlockHolder& operator=(const tControlBlockHolder&) = delete;

  // The three forms, each replacing a block held before; nothing is made on
  // an error status.
  void makeGrowable(nQXMDBG100::tStatus2& status) noexcept;
  // A block of `size` zero-filled bytes of its own.
  void makeFixed(uint32_t size, nQXMDBG100::tStatus2& status) noexcept;
  // A block over the caller's `size` bytes, which must outlive the holder.
  void makeFixedOver(void* buffer, uint32_t size, nQXMDBG100::tStatus2& status) noexcept;

  nQXMRL100::tDelegatingControlParameterBlock* get() const noexcept { return _block; }
  bool empty() const noexcept { return _block == nullptr; }

 private:
  nQXMRL100::tDelegatingControlParameterBlock* _block = nullptr;
};

}  // namespace nQXSLD110
