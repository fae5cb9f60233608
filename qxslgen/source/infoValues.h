#pragma once
// What the measurement and the acquisition information share.
//
// tInfoValues: the value arrays, one int32 value per id of
// [firstI32, lastI32] and one double per id of [firstF64, lastF64], each
// array as long as its name table. While an array is missing (not yet or
// not allocated), reads give 0 and writes do nothing.
//
// tInfoObject<Interface>: the value operations of either interface over
// those arrays and the capability record, under the generator's status rule.

#include <cstddef>
#include <cstdint>

#include "generator.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXSLGEN300 {

struct tInfoLayout {
  int32_t firstI32;
  int32_t lastI32;
  size_t i32Slots;
  int32_t firstF64;
  int32_t lastF64;
  size_t f64Slots;
  const char* const* i32Names;  // i32Slots rows, the last one the invalid id
  const char* const* f64Names;  // f64Slots rows, likewise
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

  void reset() noexcept;

  // The name of an id up to the table's last row (its "invalid" entry), ""
  // outside.
  const char* i32Name(int32_t id) const noexcept;
  const char* f64Name(int32_t id) const noexcept;

 private:
  const tInfoLayout& _layout;
  double* _f64 = nullptr;
  int32_t* _i32 = nullptr;
};

template <class Interface>
class tInfoObject : public Interface {
 public:
  tInfoObject& operator=(const tInfoObject&) = delete;

  void setI32(int32_t id, int32_t value, tStatus2& status) override {
    if (!failed(status)) _values.setI32(id, value);
  }
  void setF64(int32_t id, double value, tStatus2& status) override {
    if (!failed(status)) _values.setF64(id, value);
  }
  int32_t getI32(int32_t id, tStatus2& status) override { return failed(status) ? 0 : _values.getI32(id); }
  double getF64(int32_t id, tStatus2& status) override { return failed(status) ? 0.0 : _values.getF64(id); }
  void reset(tStatus2& status) override {
    if (!failed(status)) _values.reset();
  }
  const char* getI32AttributeName(int32_t id, tStatus2& status) override {
    return failed(status) ? "" : _values.i32Name(id);
  }
  const char* getF64AttributeName(int32_t id, tStatus2& status) override {
    return failed(status) ? "" : _values.f64Name(id);
  }
  nQXDMMCAPS000::tDMMCaps* getDMMCaps() override { return _caps; }

  // Every value of `other`, then its capability record.
  void copyFrom(Interface& other, tStatus2& status) {
    if (failed(status)) return;
    for (int32_t id = _layout.firstI32; id <= _layout.lastI32; ++id) setI32(id, other.getI32(id, status), status);
    for (int32_t id = _layout.firstF64; id <= _layout.lastF64; ++id) setF64(id, other.getF64(id, status), status);
    _caps = other.getDMMCaps();
  }
  // False when the value arrays could not be allocated.
  bool complete() const { return _values.complete(); }

 protected:
  // Allocates both value arrays (the allocator's code goes into the status),
  // all values 0.
  tInfoObject(const tInfoLayout& layout, nQXDMMCAPS000::tDMMCaps* caps, tStatus2& status)
      : _layout(layout), _values(layout), _caps(caps) {
    if (!failed(status)) _values.allocate(&status.code);
  }
  // Copies every value; an allocation failure leaves the copy incomplete.
  tInfoObject(const tInfoObject& source)
      : Interface(), _layout(source._layout), _values(source._layout), _caps(source._caps) {
    tStatus2 own;
    _values.allocate(&own.code);
    if (_values.complete()) copyFrom(const_cast<tInfoObject&>(source), own);
  }

  // The clone as class T, or null with -50352 at the unit's `line` when the
  // copy is incomplete.
  template <class T>
  Interface* cloneAs(const T& self, tStatus2& status, const qxrt::tUnitStatus& unit, int32_t line) {
    if (failed(status)) return nullptr;
    T* copy = make<T>(status, self);
    if (copy == nullptr) return nullptr;
    if (!copy->complete()) {
      delete copy;
      unit(status, qxrt::kStatus2MemoryFull, line);
      return nullptr;
    }
    return copy;
  }

 private:
  const tInfoLayout& _layout;
  tInfoValues _values;
  nQXDMMCAPS000::tDMMCaps* _caps;
};

}  // namespace nQXSLGEN300
