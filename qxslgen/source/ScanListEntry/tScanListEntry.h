#pragma once
// Scan-list entries: 72 attribute objects addressed by id, made per family
// from one id table. The family classes decide which ids exist and carry the
// wait-for-trigger, default-range and auto-settle rules and the trace.

#include <cstdint>

#include "ScanListEntry/tAttribute.h"
#include "qxslgen/iScanListEntry.h"

namespace nQXSLGEN300 {

class iHWScanListEntry;
class iScanListGenFactory;

// The families an attribute of the id table belongs to.
enum tEntryFamily : uint8_t {
  kFamilyAll = 1,       // made by tScanListEntry for every family
  kFamilyV31x = 2,      // made by tScanListEntryV31A (V31A, V31B, V31C)
  kFamilyV31COnly = 4,  // made by tScanListEntryV31C
  kFamilyV22A = 8,      // made by tScanListEntryV22A
};

class tScanListEntry : public iScanListEntry {
 public:
  // Creates the hardware entry through the factory and the attributes every
  // family has; allocation failures leave null slots and the allocator's code
  // in the status.
  tScanListEntry(iMeasurementInfo* info, iScanListGenFactory* factory, tStatus2& status);
  tScanListEntry(const tScanListEntry&) = delete;
  tScanListEntry& operator=(const tScanListEntry&) = delete;
  ~tScanListEntry() override;

  void setI32(int32_t id, int32_t value, tStatus2& status) override;
  void setF64(int32_t id, double value, tStatus2& status) override;
  int32_t getI32(int32_t id, tStatus2& status) override;
  double getF64(int32_t id, tStatus2& status) override;
  void calculateI32(int32_t id, tStatus2& status) override;
  void calculateF64(int32_t id, tStatus2& status) override;
  void writeHW(uint16_t* output, tStatus2& status) override;
  iMeasurementInfo* getMeasurementInfo() override { return _info; }
  nQXDMMCAPS000::tDMMCaps* getDMMCaps() override { return _caps; }
  int32_t isAccessibleI32(int32_t id, int32_t mask, tStatus2& status) override;
  int32_t isAccessibleF64(int32_t id, int32_t mask, tStatus2& status) override;
  void clearAll(tStatus2& status) override;
  const char* getI32AttributeName(int32_t id, tStatus2& status) override;
  const char* getF64AttributeName(int32_t id, tStatus2& status) override;

  // Creates the attributes this class adds to its base.
  virtual void createAttributes(tStatus2& status);
  // Takes the source's measurement info and factory, nothing else.
  virtual void copyFrom(tScanListEntry& source, tStatus2& status);

  // The copy behind clone: every attribute of the source cloned with its
  // value, and a new hardware entry. Failures go into `copyStatus`.
  tScanListEntry(tScanListEntry& source, tStatus2& copyStatus);

 protected:
  // Creates the attributes of the id table marked with `family`.
  void createAttributesOf(tEntryFamily family, tStatus2& status);
  // The rules the V31x and V22A classes share.
  void setFunctionDefaultRangeCommon(tStatus2& status);
  void makeWaitForTriggerCommon(tStatus2& status);
  void applyAutoSettleCommon(int32_t scanning, int32_t* firstEntry, bool v22a, tStatus2& status);
  // The trace of the V31A (and V31C) or the V22A entry.
  void traceAs(tTrace& stream, const char* className, const char* file);
  iHWScanListEntry* hardwareEntry() { return _hardware; }

  template <class T>
  static iScanListEntry* cloneOf(T& source, tStatus2& status);

 private:
  tEntryAttribute* attributeOf(int32_t id);

  iMeasurementInfo* _info;
  iScanListGenFactory* _factory;
  iHWScanListEntry* _hardware;
  nQXDMMCAPS000::tDMMCaps* _caps;
  tEntryAttribute* _attributes[kSLEAttributeCount];
};

class tScanListEntryV31A : public tScanListEntry {
 public:
  tScanListEntryV31A(iMeasurementInfo* info, iScanListGenFactory* factory, tStatus2& status);
  void trace(tTrace& stream) override;
  void setFunctionDefaultRange(tStatus2& status) override { setFunctionDefaultRangeCommon(status); }
  void makeWaitForTrigger(tStatus2& status) override { makeWaitForTriggerCommon(status); }
  void applyAutoSettle(int32_t scanning, int32_t* firstEntry, tStatus2& status) override {
    applyAutoSettleCommon(scanning, firstEntry, false, status);
  }
  iScanListEntry* clone(tStatus2& status) override { return cloneOf(*this, status); }
  void createAttributes(tStatus2& status) override;
  // The copy behind clone.
  tScanListEntryV31A(tScanListEntryV31A& source, tStatus2& copyStatus) : tScanListEntry(source, copyStatus) {}
};

class tScanListEntryV31C : public tScanListEntryV31A {
 public:
  tScanListEntryV31C(iMeasurementInfo* info, iScanListGenFactory* factory, tStatus2& status);
  iScanListEntry* clone(tStatus2& status) override { return cloneOf(*this, status); }
  void createAttributes(tStatus2& status) override;
  // The copy behind clone.
  tScanListEntryV31C(tScanListEntryV31C& source, tStatus2& copyStatus) : tScanListEntryV31A(source, copyStatus) {}
};

class tScanListEntryV22A : public tScanListEntry {
 public:
  tScanListEntryV22A(iMeasurementInfo* info, iScanListGenFactory* factory, tStatus2& status);
  void trace(tTrace& stream) override;
  void setFunctionDefaultRange(tStatus2& status) override { setFunctionDefaultRangeCommon(status); }
  void makeWaitForTrigger(tStatus2& status) override { makeWaitForTriggerCommon(status); }
  void applyAutoSettle(int32_t scanning, int32_t* firstEntry, tStatus2& status) override {
    applyAutoSettleCommon(scanning, firstEntry, true, status);
  }
  iScanListEntry* clone(tStatus2& status) override { return cloneOf(*this, status); }
  void createAttributes(tStatus2& status) override;
  // The copy behind clone.
  tScanListEntryV22A(tScanListEntryV22A& source, tStatus2& copyStatus) : tScanListEntry(source, copyStatus) {}
};

// Clones `source` as its own class: the copy runs with a private status, and
// a copy that is not complete is deleted (null, no code: the caller records).
template <class T>
iScanListEntry* tScanListEntry::cloneOf(T& source, tStatus2& status) {
  if (failed(status)) return nullptr;
  tStatus2 copyStatus;
  T* copy = make<T>(status, source, copyStatus);
  if (copy == nullptr) return nullptr;
  if (failed(copyStatus)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

}  // namespace nQXSLGEN300
