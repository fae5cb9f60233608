#pragma once
// The measurement information and its family classes. The families hold the
// same values and differ in their trace and in the class clone makes.

#include <cstdint>

#include "infoValues.h"
#include "qxslgen/iMeasurementInfo.h"

namespace nQXSLGEN300 {

class tMeasurementInfo : public iMeasurementInfo {
 public:
  // Allocates both value arrays (the allocator's code goes into the status),
  // then resets every value to 0.
  tMeasurementInfo(nQXDMMCAPS000::tDMMCaps* caps, nQXMDBG100::tStatus2& status);
  // Copies every value; an allocation failure leaves the copy incomplete.
  tMeasurementInfo(const tMeasurementInfo& source);
  tMeasurementInfo& operator=(const tMeasurementInfo&) = delete;
  ~tMeasurementInfo() override;

  void trace(nQXMDBG100::tTrace& stream) override { traceNested(stream, 0); }
  void setI32(int32_t id, int32_t value, nQXMDBG100::tStatus2& status) override;
  void setF64(int32_t id, double value, nQXMDBG100::tStatus2& status) override;
  int32_t getI32(int32_t id, nQXMDBG100::tStatus2& status) override;
  double getF64(int32_t id, nQXMDBG100::tStatus2& status) override;
  void reset(nQXMDBG100::tStatus2& status) override;
  void traceNested(nQXMDBG100::tTrace& stream, int32_t nested) override;
  const char* getI32AttributeName(int32_t id, nQXMDBG100::tStatus2& status) override;
  const char* getF64AttributeName(int32_t id, nQXMDBG100::tStatus2& status) override;
  iMeasurementInfo* clone(nQXMDBG100::tStatus2& status) override;
  nQXDMMCAPS000::tDMMCaps* getDMMCaps() override { return _caps; }

  // Copies `other` unless it is this object; a failure is dropped.
  tMeasurementInfo& assign(iMeasurementInfo& other);
  // Every value of `other`, then its capability record.
  void copyFrom(iMeasurementInfo& other, nQXMDBG100::tStatus2& status);
  // False when the value arrays could not be allocated.
  bool complete() const { return _values.complete(); }

 protected:
  // The clone as class T, or null with -50352 when the copy is incomplete.
  template <class T>
  iMeasurementInfo* cloneAs(const T& self, nQXMDBG100::tStatus2& status);
  // Header, lines and closing of the block (header and closing only when
  // `nested` is 0); `lines` writes the class's own lines after the base lines.
  template <class Lines>
  void traceBlock(nQXMDBG100::tTrace& stream, int32_t nested, const char* className, const char* file, Lines lines);
  void traceBaseLines(nQXMDBG100::tTrace& stream);
  // The V31x lines, which the V22A info writes as well.
  void traceV31xLines(nQXMDBG100::tTrace& stream, const char* file);

 private:
  tInfoValues _values;
  nQXDMMCAPS000::tDMMCaps* _caps;
};

class tMeasurementInfoV31A : public tMeasurementInfo {
 public:
  using tMeasurementInfo::tMeasurementInfo;
  void traceNested(nQXMDBG100::tTrace& stream, int32_t nested) override;
  iMeasurementInfo* clone(nQXMDBG100::tStatus2& status) override;
};

class tMeasurementInfoV31C : public tMeasurementInfoV31A {
 public:
  using tMeasurementInfoV31A::tMeasurementInfoV31A;
  void traceNested(nQXMDBG100::tTrace& stream, int32_t nested) override;
  iMeasurementInfo* clone(nQXMDBG100::tStatus2& status) override;
};

class tMeasurementInfoV22A : public tMeasurementInfo {
 public:
  using tMeasurementInfo::tMeasurementInfo;
  void traceNested(nQXMDBG100::tTrace& stream, int32_t nested) override;
  iMeasurementInfo* clone(nQXMDBG100::tStatus2& status) override;
};

}  // namespace nQXSLGEN300
