#pragma once
// Attribute values of the device-attribute interface.
//
// iValue is one typed value; tValue<T> holds a T. A type is told apart by the
// type code of tValueType<T>; a library adds a type by specializing
// tValueType (codes from 100 on) and, when copying a T can fail, tValue<T>
// with a clone that returns null then.
//
// tAttributeValue is what an attribute query fills: it keeps its own copy of
// the value it was given.
//
//   nQXAVL100::tAttributeValue value;
//   client->getDeviceAttribute(12587, 0, value, status);
//   const uint32_t* n = value.getAs<uint32_t>();   // null: absent or another type

#include <cstddef>
#include <cstdint>

#include "qxdcl/export.h"
#include "qxmdbg/tStatus2.h"

namespace nQXAVL100 {

class QXDCL_API iValue {
 public:
  // Values live on the platform allocator: null on failure, never a throw.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  virtual ~iValue();
  virtual uint32_t getTypeCode() const noexcept = 0;
  // A copy, or null when memory is short.
  virtual iValue* clone() const noexcept = 0;
};

template <class T>
struct tValueType;
template <>
struct tValueType<int32_t> {
  static constexpr uint32_t kTypeCode = 1;
};
template <>
struct tValueType<uint32_t> {
  static constexpr uint32_t kTypeCode = 2;
};
template <>
struct tValueType<int64_t> {
  static constexpr uint32_t kTypeCode = 3;
};
template <>
struct tValueType<uint64_t> {
  static constexpr uint32_t kTypeCode = 4;
};
template <>
struct tValueType<double> {
  static constexpr uint32_t kTypeCode = 5;
};

template <class T>
class tValue final : public iValue {
 public:
  explicit tValue(const T& value) noexcept : _value(value) {}
  const T& get() const noexcept { return _value; }
  void set(const T& value) noexcept { _value = value; }
  uint32_t getTypeCode() const noexcept override { return tValueType<T>::kTypeCode; }
  iValue* clone() const noexcept override { return new tValue(_value); }

 private:
  T _value;
};

class QXDCL_API tAttributeValue {
 public:
  tAttributeValue() noexcept = default;
  ~tAttributeValue();
  tAttributeValue(const tAttributeValue&) = delete;
  tAttributeValue& operator=(const tAttributeValue&) = delete;

  // Replaces the held value by a copy of `value`. Nothing on an error status;
  // -50352 and the old value kept when the copy cannot be made.
  void assign(const iValue& value, nQXMDBG100::tStatus2& status) noexcept;
  void clear() noexcept;

  // Null when empty.
  const iValue* get() const noexcept { return _value; }
  template <class T>
  const T* getAs() const noexcept {
    if (_value == nullptr || _value->getTypeCode() != tValueType<T>::kTypeCode) return nullptr;
    return &static_cast<const tValue<T>*>(_value)->get();
  }

 private:
  iValue* _value = nullptr;
};

}  // namespace nQXAVL100
