#pragma once
// The attribute classes of scan-list entries and scan lists. Classes that
// compute on read override only the getter of their own type; the other
// getter answers the stored value, which only setI32, setF64 and clear change.

#include <cstdint>

#include "ScanListEntry/tAttribute.h"

namespace nQXSLGEN300 {

// ---- values the generator sets (calculate does nothing)

class tAttributeI32MIGetSet : public tEntryI32Attribute {
 public:
  explicit tAttributeI32MIGetSet(iScanListEntry* owner) : tEntryI32Attribute(owner, kMII32InvalidAttr) {}
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessSetByGenerator; }
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

class tAttributeF64MIGetSet : public tEntryF64Attribute {
 public:
  tAttributeF64MIGetSet(iScanListEntry* owner, double start) : tEntryF64Attribute(owner, kMIF64InvalidAttribute) {
    _value = start;
  }
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessSetByGenerator; }
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

class tAttributeI32SAIGetSet : public tListI32Attribute {
 public:
  tAttributeI32SAIGetSet(iScanList* owner, int32_t start) : tListI32Attribute(owner, kSAII32InvalidAttr) {
    _value = start;
  }
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessSetByGenerator; }
  tListAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

class tAttributeF64SAIGetSet : public tListF64Attribute {
 public:
  tAttributeF64SAIGetSet(iScanList* owner, double start) : tListF64Attribute(owner, kSAIF64InvalidAttr) {
    _value = start;
  }
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessSetByGenerator; }
  tListAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// ---- entry values with their own rules

// A fixed value.
class tAttributeBoolean : public tEntryI32Attribute {
 public:
  tAttributeBoolean(iScanListEntry* owner, int32_t constant)
      : tEntryI32Attribute(owner, kMII32InvalidAttr), _constant(constant) {}
  void calculate(tStatus2& status) override;
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }

 protected:
  int32_t _constant;
};

// 1 when the measurement repeats (repeat count other than 1).
class tAttributeJump : public tAttributeBoolean {
 public:
  explicit tAttributeJump(iScanListEntry* owner) : tAttributeBoolean(owner, 0) {}
  void calculate(tStatus2& status) override;
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// The jump target relative to the entry: 0, -1 or -2.
class tAttributeJumpPtr : public tEntryI32Attribute {
 public:
  explicit tAttributeJumpPtr(iScanListEntry* owner) : tEntryI32Attribute(owner, kMII32InvalidAttr) {}
  void calculate(tStatus2& status) override;
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

class tAttributeEntryType : public tEntryI32Attribute {
 public:
  explicit tAttributeEntryType(iScanListEntry* owner) : tEntryI32Attribute(owner, kMII32InvalidAttr) {}
  void setI32(int32_t value, tStatus2& status) override;
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessSetByGenerator; }
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// Mode, range or input impedance; a calibration-configuration mode sets all three.
class tAttributeMRZ : public tEntryI32Attribute {
 public:
  tAttributeMRZ(iScanListEntry* owner, tMII32Attr source) : tEntryI32Attribute(owner, source) {}
  void calculate(tStatus2& status) override;
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// The entry's auto-zero code, renumbered from the measurement's type.
class tAttributeAutoZero : public tEntryI32Attribute {
 public:
  explicit tAttributeAutoZero(iScanListEntry* owner) : tEntryI32Attribute(owner, kMIAutoZero) {}
  void calculate(tStatus2& status) override;
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

class tAttributeOhmsOffset : public tEntryI32Attribute {
 public:
  explicit tAttributeOhmsOffset(iScanListEntry* owner) : tEntryI32Attribute(owner, kMIOhmsOffset) {}
  void calculate(tStatus2& status) override;
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// The repeat count minus one.
class tAttributeRepeat : public tEntryI32Attribute {
 public:
  explicit tAttributeRepeat(iScanListEntry* owner) : tEntryI32Attribute(owner, kMIRepeatCount) {}
  void calculate(tStatus2& status) override;
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// Scan-memory address of the gain constant.
class tAttributeGain : public tEntryI32Attribute {
 public:
  explicit tAttributeGain(iScanListEntry* owner) : tEntryI32Attribute(owner, kMII32InvalidAttr) {}
  void calculate(tStatus2& status) override;
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// Scan-memory address of the offset constant.
class tAttributeOffset : public tEntryI32Attribute {
 public:
  explicit tAttributeOffset(iScanListEntry* owner) : tEntryI32Attribute(owner, kMII32InvalidAttr) {}
  void calculate(tStatus2& status) override;
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// The row of the entry's triple; 0 for the auto-range codes.
class tAttributeCoeffOffset : public tEntryI32Attribute {
 public:
  explicit tAttributeCoeffOffset(iScanListEntry* owner) : tEntryI32Attribute(owner, kMII32InvalidAttr) {}
  int32_t getI32(tStatus2& status) override;
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessComputedOnRead; }
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// The row of the DC-voltage configuration used for ADC calibration.
class tAttributeADCCalOffset : public tEntryI32Attribute {
 public:
  explicit tAttributeADCCalOffset(iScanListEntry* owner) : tEntryI32Attribute(owner, kMII32InvalidAttr) {}
  int32_t getI32(tStatus2& status) override;
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessComputedOnRead; }
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }
};

// A time attribute in device-clock ticks, brought to a multiple of 16.
class tAttributeCalcFromAttr : public tEntryI32Attribute {
 public:
  tAttributeCalcFromAttr(iScanListEntry* owner, int32_t sourceAttribute)
      : tEntryI32Attribute(owner, kMII32InvalidAttr), _sourceAttribute(sourceAttribute) {}
  int32_t getI32(tStatus2& status) override;
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessComputedOnRead; }
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }

 private:
  int32_t _sourceAttribute;
};

// The record's time for a fixed timing kind.
class tAttributeAutoTime : public tEntryF64Attribute {
 public:
  tAttributeAutoTime(iScanListEntry* owner, int32_t kind, int32_t requestedAttribute)
      : tEntryF64Attribute(owner, kMIF64InvalidAttribute), _kind(kind), _requestedAttribute(requestedAttribute) {}
  double getF64(tStatus2& status) override;
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessComputedOnRead; }
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }

 private:
  int32_t _kind;
  int32_t _requestedAttribute;
};

// The record's time for the timing kind of the entry's type and a phase.
class tAttributeDefaultAutoTime : public tEntryF64Attribute {
 public:
  static constexpr int32_t kSettlePhase = 0;
  static constexpr int32_t kMeasurePhase = 1;

  tAttributeDefaultAutoTime(iScanListEntry* owner, int32_t phase, int32_t requestedAttribute)
      : tEntryF64Attribute(owner, kMIF64InvalidAttribute), _phase(phase), _requestedAttribute(requestedAttribute) {}
  double getF64(tStatus2& status) override;
  void calculate(tStatus2&) override {}
  int32_t getAccess(tStatus2&) override { return kAccessComputedOnRead; }
  tEntryAttribute* clone(tStatus2& status) override { return cloneAttribute(*this, status); }

 private:
  int32_t _phase;
  int32_t _requestedAttribute;
};

// The record's time of `kind` for the owner's triple, window, digits and
// frequencies, with the owner's `requestedAttribute` as requested time.
double apertureLimitOf(iScanListEntry& owner, int32_t kind, int32_t requestedAttribute, tStatus2& status);

}  // namespace nQXSLGEN300
