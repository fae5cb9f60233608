/*
 * Keeps at most one block at a time: each make step leaves the held block alone on a fatal status,
 * and otherwise deletes it before allocating its successor, so pointers from get() go stale with
 * every successful make.
 */
#include "regi/tControlBlockHolder.h"

namespace nQXSLD110 {

tControlBlockHolder::~tControlBlockHolder() { delete _block; }

void tControlBlockHolder::makeGrowable(nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  delete _block;
  _block = new nQXMRL100::tGrowableControlParameterBlock(0, status);
}

void tControlBlockHolder::makeFixed(uint32_t size, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  delete _block;
  _block = new nQXMRL100::tFixedSizeControlParameterBlock(size, status);
}

void tControlBlockHolder::makeFixedOver(void* buffer, uint32_t size, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  delete _block;
  _block = new nQXMRL100::tFixedSizeControlParameterBlock(buffer, size);
}

}  // namespace nQXSLD110
