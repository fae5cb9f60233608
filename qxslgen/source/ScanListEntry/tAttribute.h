#pragma once
// The attribute objects that hold every value of a scan-list entry and of a
// scan list. An attribute knows its owner and one value, and recomputes the
// value in `calculate`: by default a copy of the owner's measurement info
// (entries) or acquisition info (scan lists). Only clone and setOwner look at
// the status; the owner and info operations they call answer 0 on an error.

#include <cstdint>
#include <type_traits>

#include "generator.h"
#include "qxslgen/attributeIds.h"
#include "qxslgen/iMeasurementInfo.h"
#include "qxslgen/iScanAcqInfo.h"
#include "qxslgen/iScanList.h"
#include "qxslgen/iScanListEntry.h"

namespace nQXSLGEN300 {

// Access bits of getAccess.
inline constexpr int32_t kAccessRead = 1;
inline constexpr int32_t kAccessWrite = 2;
inline constexpr int32_t kAccessCalculate = 4;
inline constexpr int32_t kAccessComputedOnRead = kAccessRead;
inline constexpr int32_t kAccessSetByGenerator = kAccessRead | kAccessWrite;
inline constexpr int32_t kAccessAll = kAccessRead | kAccessWrite | kAccessCalculate;

class iAttribute : public nQXMDBG100::iTraceable {
 public:
  virtual void setI32(int32_t value, tStatus2& status) = 0;
  virtual void setF64(double value, tStatus2& status) = 0;
  virtual int32_t getI32(tStatus2& status) = 0;
  virtual double getF64(tStatus2& status) = 0;
  virtual void calculate(tStatus2& status) = 0;
  virtual void clear(tStatus2& status) = 0;
  virtual int32_t getAccess(tStatus2& status) = 0;
  virtual iAttribute* clone(tStatus2& status) = 0;
};

template <class Owner>
class tMemberAttribute : public virtual iAttribute {
 public:
  explicit tMemberAttribute(Owner* owner) : _owner(owner) {}
  tMemberAttribute* clone(tStatus2& status) override = 0;
  virtual void setOwner(Owner* owner, tStatus2& status) {
    if (!failed(status)) _owner = owner;
  }

 protected:
  Owner* _owner;
};

using tEntryAttribute = tMemberAttribute<iScanListEntry>;
using tListAttribute = tMemberAttribute<iScanList>;

// Access by id for the owners (entries and scan lists), through the attribute
// they hold for the id: nothing, or 0, on an error status or where the id has
// no attribute.
inline int32_t getI32Of(iAttribute* attribute, tStatus2& status) {
  return failed(status) || attribute == nullptr ? 0 : attribute->getI32(status);
}
inline double getF64Of(iAttribute* attribute, tStatus2& status) {
  return failed(status) || attribute == nullptr ? 0.0 : attribute->getF64(status);
}
inline void setI32Of(iAttribute* attribute, int32_t value, tStatus2& status) {
  if (!failed(status) && attribute != nullptr) attribute->setI32(value, status);
}
inline void setF64Of(iAttribute* attribute, double value, tStatus2& status) {
  if (!failed(status) && attribute != nullptr) attribute->setF64(value, status);
}
inline void calculateOf(iAttribute* attribute, tStatus2& status) {
  if (!failed(status) && attribute != nullptr) attribute->calculate(status);
}

// A copy of `source` of its own class, or null (allocator's code in the
// status) on failure or an error status.
template <class T>
T* cloneAttribute(const T& source, tStatus2& status) {
  if (failed(status)) return nullptr;
  return make<T>(status, source);
}

template <class Value, class SourceId, class Owner>
class tAttribute : public tMemberAttribute<Owner> {
  static_assert(std::is_same_v<Value, int> || std::is_same_v<Value, double>);

 public:
  tAttribute(Owner* owner, SourceId source) : tMemberAttribute<Owner>(owner), _source(source), _value(0) {}

  void trace(tTrace&) override {}
  void setI32(int32_t value, tStatus2&) override { _value = static_cast<Value>(value); }
  void setF64(double value, tStatus2&) override {
    if constexpr (std::is_same_v<Value, int>) {
      _value = saturateToInt32(value);
    } else {
      _value = value;
    }
  }
  int32_t getI32(tStatus2&) override {
    if constexpr (std::is_same_v<Value, int>) {
      return _value;
    } else {
      return saturateToInt32(_value);
    }
  }
  double getF64(tStatus2&) override { return static_cast<double>(_value); }
  void calculate(tStatus2& status) override { _value = sourceValue(status); }
  void clear(tStatus2&) override { _value = 0; }
  int32_t getAccess(tStatus2&) override { return kAccessAll; }
  tMemberAttribute<Owner>* clone(tStatus2& status) override { return cloneAttribute(*this, status); }

 protected:
  // The owner's info value of the source id; 0 without an info.
  Value sourceValue(tStatus2& status) {
    if (this->_owner == nullptr) return 0;
    auto* info = [&] {
      if constexpr (std::is_same_v<Owner, iScanList>) {
        return this->_owner->getScanAcqInfo(status);
      } else {
        return this->_owner->getMeasurementInfo();
      }
    }();
    if (info == nullptr) return 0;
    if constexpr (std::is_same_v<Value, int>) {
      return info->getI32(_source, status);
    } else {
      return info->getF64(_source, status);
    }
  }
  // Reads another value of the owner's measurement info.
  int32_t infoI32(int32_t id, tStatus2& status) {
    iMeasurementInfo* info = this->_owner != nullptr ? this->_owner->getMeasurementInfo() : nullptr;
    return info != nullptr ? info->getI32(id, status) : 0;
  }

  SourceId _source;
  Value _value;
};

using tEntryI32Attribute = tAttribute<int, tMII32Attr, iScanListEntry>;
using tEntryF64Attribute = tAttribute<double, tMIF64Attr, iScanListEntry>;
using tListI32Attribute = tAttribute<int, tSAII32Attr, iScanList>;
using tListF64Attribute = tAttribute<double, tSAIF64Attr, iScanList>;

}  // namespace nQXSLGEN300
