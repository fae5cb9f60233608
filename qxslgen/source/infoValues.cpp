/*
 * Stores doubles and int32 values in two separately allocated arrays, indexed by the id minus the
 * layout's first id of that type. Reads and writes test the array pointer and the id range on each
 * call, whereas the name lookups need the layout alone and so work before allocation.
 */
#include "infoValues.h"

#include <cstring>

#include "qxrt/memory.h"

namespace nQXSLGEN300 {

tInfoValues::~tInfoValues() {
  _memDelete(_i32);
  _memDelete(_f64);
}

void tInfoValues::allocate(int32_t* code) noexcept {
  // If the second allocation fails, this array stays allocated but uncleared; complete() is then
  // false and the destructor frees it.
  _f64 = static_cast<double*>(_memNewUsingCRT(_layout.f64Slots * sizeof(double), 0, code));
  if (_f64 == nullptr) return;
  _i32 = static_cast<int32_t*>(_memNewUsingCRT(_layout.i32Slots * sizeof(int32_t), 0, code));
  if (_i32 == nullptr) return;
  reset();
}

void tInfoValues::setI32(int32_t id, int32_t value) noexcept {
  if (_i32 != nullptr && isI32(id)) _i32[id - _layout.firstI32] = value;
}

void tInfoValues::setF64(int32_t id, double value) noexcept {
  if (_f64 != nullptr && isF64(id)) _f64[id - _layout.firstF64] = value;
}

int32_t tInfoValues::getI32(int32_t id) const noexcept {
  return _i32 != nullptr && isI32(id) ? _i32[id - _layout.firstI32] : 0;
}

double tInfoValues::getF64(int32_t id) const noexcept {
  return _f64 != nullptr && isF64(id) ? _f64[id - _layout.firstF64] : 0.0;
}

void tInfoValues::reset() noexcept {
  if (_f64 != nullptr) std::memset(_f64, 0, _layout.f64Slots * sizeof(double));
  if (_i32 != nullptr) std::memset(_i32, 0, _layout.i32Slots * sizeof(int32_t));
}

const char* tInfoValues::i32Name(int32_t id) const noexcept {
  // The subtraction is done in 64 bits so that an extreme id cannot overflow: INT32_MIN minus 1
  // stays a negative row and gives "".
  const int64_t row = static_cast<int64_t>(id) - _layout.firstI32;
  return row >= 0 && row < static_cast<int64_t>(_layout.i32Slots) ? _layout.i32Names[row] : "";
}

const char* tInfoValues::f64Name(int32_t id) const noexcept {
  const int64_t row = static_cast<int64_t>(id) - _layout.firstF64;
  return row >= 0 && row < static_cast<int64_t>(_layout.f64Slots) ? _layout.f64Names[row] : "";
}

}  // namespace nQXSLGEN300
