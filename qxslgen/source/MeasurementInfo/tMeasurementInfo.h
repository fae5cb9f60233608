#pragma once
// The measurement information and its family classes. The families hold the
// same values and differ in their trace and in the class clone makes.

#include <cstdint>

#include "infoValues.h"
#include "qxslgen/iMeasurementInfo.h"

namespace nQXSLGEN300 {

class tMeasurementInfo : public tInfoObject<iMeasurementInfo> {
 public:
  // All values 0; see tInfoObject for allocation failures.
  tMeasurementInfo(nQXDMMCAPS000::tDMMCaps* caps, nQXMDBG100::tStatus2& status);
  tMeasurementInfo(const tMeasurementInfo& source) = default;
  ~tMeasurementInfo() override = default;

  void trace(nQXMDBG100::tTrace& stream) override { traceNested(stream, 0); }
  void traceNested(nQXMDBG100::tTrace& stream, int32_t nested) override;
  iMeasurementInfo* clone(nQXMDBG100::tStatus2& status) override;

  // Copies `other` unless it is this object; a failure is dropped.
  tMeasurementInfo& assign(iMeasurementInfo& other);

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
