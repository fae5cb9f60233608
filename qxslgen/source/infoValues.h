#pragma once
// The value arrays of an information object: one int32 value per id of
// [firstI32, lastI32] and one double per id of [firstF64, lastF64], each
// array as long as its name table. While an array is missing (not yet or
// not allocated), reads give 0 and writes do nothing.

#include <cstddef>
#include <cstdint>

namespace nQXSLGEN300 {

struct tInfoLayout {
  int32_t firstI32;
  int32_t lastI32;
  size_t i32Slots;
  int32_t firstF64;
  int32_t lastF64;
  size_t f64Slots;
};

class tInfoValues {
 public:
  explicit tInfoValues(const tInfoLayout& layout) noexcept : _layout(layout) {}
  tInfoValues(const tInfoValues&) = delete;
  tInfoValues& operator=(const tInfoValues&) = delete;
  ~tInfoValues();

  // Allocates both arrays zero-filled; the allocator's code goes to `code`.
  void allocate(int32_t* code) noexcept;
  bool complete() const noexcept { return _f64 != nullptr && _i32 != nullptr; }

  bool isI32(int32_t id) const noexcept { return id >= _layout.firstI32 && id <= _layout.lastI32; }
  bool isF64(int32_t id) const noexcept { return id >= _layout.firstF64 && id <= _layout.lastF64; }
  void setI32(int32_t id, int32_t value) noexcept;
  void setF64(int32_t id, double value) noexcept;
  int32_t getI32(int32_t id) const noexcept;
  double getF64(int32_t id) const noexcept;

  // The name of an id up to the table's last row (its "invalid" entry), ""
  // outside.
  const char* i32Name(const char* const* names, int32_t id) const noexcept;
  const char* f64Name(const char* const* names, int32_t id) const noexcept;

 private:
  const tInfoLayout& _layout;
  double* _f64 = nullptr;
  int32_t* _i32 = nullptr;
};

}  // namespace nQXSLGEN300
