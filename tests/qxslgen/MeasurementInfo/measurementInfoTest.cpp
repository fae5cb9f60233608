// The measurement information: values, ids, names, clones and assignment.
#include <gtest/gtest.h>

#include <typeinfo>

#include "MeasurementInfo/tMeasurementInfo.h"
#include "allocationSweep.h"
#include "qxdmmcaps/lookups.h"
#include "qxpalu/testing.h"
#include "slgenTest.h"

namespace {

using namespace slgenTest;

// A fresh info of a factory, destroyed with it.
struct tInfoFixture {
  // Expects a device id that has a factory, because the returned pointer is used without a check.
  explicit tInfoFixture(int32_t deviceId) {
    factory = createScanListGenFactory(deviceId, status);
    info = factory->createMeasurementInfo(status);
  }
  ~tInfoFixture() {
    // A fresh status, since a test may leave its own in error and the factory would then free
    // nothing.
    tStatus2 clean;
    factory->destroyMeasurementInfo(info, clean);
    destroyScanListGenFactory(factory, clean);
  }
  tStatus2 status;
  iScanListGenFactory* factory;
  iMeasurementInfo* info;
};

TEST(MeasurementInfo, ANewInfoReadsZerosAndIdsOutsideTheirSpaceAreIgnored) {
  tInfoFixture f(kPXIV22A);
  for (int32_t id = kMIMode; id <= kMIltcAD2440Ratio; ++id) EXPECT_EQ(f.info->getI32(id, f.status), 0);
  for (int32_t id = kMISwitchTime; id <= kMIInterleaveTime; ++id) EXPECT_EQ(f.info->getF64(id, f.status), 0.0);
  // 23 ends the integer ids and is at the same time the first double id, so the integer calls must
  // refuse it; 22 is the reverse case below. Setting such an id is ignored without an error.
  for (int32_t id : {-5, 0, 23, 33, 1000}) {
    f.info->setI32(id, 7, f.status);
    EXPECT_EQ(f.info->getI32(id, f.status), 0) << id;
  }
  for (int32_t id : {-5, 0, 22, 33}) {
    f.info->setF64(id, 7, f.status);
    EXPECT_EQ(f.info->getF64(id, f.status), 0.0) << id;
  }
  EXPECT_EQ(f.status.code, 0);
}

TEST(MeasurementInfo, NamesIncludeTheEndMarkers) {
  tInfoFixture f(kPXIV31A);
  EXPECT_STREQ(f.info->getI32AttributeName(3, f.status), "kMIInputZ");
  EXPECT_STREQ(f.info->getI32AttributeName(22, f.status), "kMIltcAD2440Ratio");
  // The end markers have names although no value is stored for them, and past them the name is an
  // empty string rather than null.
  EXPECT_STREQ(f.info->getI32AttributeName(23, f.status), "kMII32InvalidAttr");
  EXPECT_STREQ(f.info->getI32AttributeName(24, f.status), "");
  EXPECT_STREQ(f.info->getF64AttributeName(23, f.status), "kMISwitchTime");
  EXPECT_STREQ(f.info->getF64AttributeName(33, f.status), "kMIF64InvalidAttribute");
  EXPECT_STREQ(f.info->getF64AttributeName(22, f.status), "");
  tStatus2 error;
  error.setCode(-1, "test", "here", 1);
  EXPECT_STREQ(f.info->getI32AttributeName(3, error), "");
}

TEST(MeasurementInfo, ClonesAreIndependentAndOfTheSourcesClass) {
  tInfoFixture f(kPXIV31C);
  f.info->setI32(kMICalcMode, 1, f.status);
  f.info->setF64(kMIResolution, 6.5, f.status);
  iMeasurementInfo* copy = f.info->clone(f.status);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(typeid(*copy), typeid(tMeasurementInfoV31C));
  EXPECT_EQ(copy->getI32(kMICalcMode, f.status), 1);
  EXPECT_EQ(copy->getF64(kMIResolution, f.status), 6.5);
  EXPECT_EQ(copy->getDMMCaps(), f.info->getDMMCaps());
  copy->setI32(kMICalcMode, 0, f.status);
  EXPECT_EQ(f.info->getI32(kMICalcMode, f.status), 1);
  // assign to itself changes nothing; assign of another copies every value.
  auto& self = static_cast<tMeasurementInfo&>(*f.info);
  // Self-assignment must not lose the values it is reading, so the mode has to stay 1. Assigning
  // the copy, whose mode was set to 0 above, then changes the mode and keeps the resolution of
  // 6.5, which both hold.
  self.assign(*f.info);
  EXPECT_EQ(f.info->getI32(kMICalcMode, f.status), 1);
  self.assign(*copy);
  EXPECT_EQ(f.info->getI32(kMICalcMode, f.status), 0);
  EXPECT_EQ(f.info->getF64(kMIResolution, f.status), 6.5);
  EXPECT_EQ(f.status.code, 0);
  f.factory->destroyMeasurementInfo(copy, f.status);
}

TEST(MeasurementInfo, ResetZeroesEveryValue) {
  tInfoFixture f(kPXIV31A);
  // Gives reset something to clear, as a new object reads zero already.
  fill(*f.info, tMeasurementSpec{}, f.status);
  f.info->reset(f.status);
  for (int32_t id = kMIMode; id <= kMIltcAD2440Ratio; ++id) EXPECT_EQ(f.info->getI32(id, f.status), 0);
  for (int32_t id = kMISwitchTime; id <= kMIInterleaveTime; ++id) EXPECT_EQ(f.info->getF64(id, f.status), 0.0);
}

TEST(MeasurementInfo, AMeasurementInfoCopyWithoutItsValuesIsNoClone) {
  tStatus2 setup;
  iScanListGenFactory* factory = createScanListGenFactory(kPXIV31A, setup);
  iMeasurementInfo* info = factory->createMeasurementInfo(setup);
  tFailureLog seen;
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        // Armed around the clone alone, so the refused allocation is one of its own and the checks
        // below can allocate freely.
        fail.arm();
        iMeasurementInfo* copy = info->clone(status);
        fail.disarm();
        if (status.code != 0) {
          EXPECT_EQ(copy, nullptr);
          seen.add(status);
        }
        // Frees the copy of a run that succeeded; after a failure the pointer is null and delete
        // does nothing.
        delete copy;
        return status.code;
      },
      {kAllocatorCode, kGeneratorMemoryFull});
  EXPECT_TRUE(seen.has(kGeneratorMemoryFull, 190)) << "an incomplete copy is reported";
  tStatus2 clean;
  factory->destroyMeasurementInfo(info, clean);
  destroyScanListGenFactory(factory, clean);
}

TEST(MeasurementInfo, AnInfoWithoutItsArraysReadsZero) {
  tStatus2 status;
  qxpalu_test::failAllocation(1);
  // The constructor reports the refused allocation through status and still leaves an object that
  // can be called, which complete() marks as lacking its arrays.
  tMeasurementInfoV31A info(nQXDMMCAPS000::findDMMCaps(kPXIV31A), status);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, kAllocatorCode);
  EXPECT_FALSE(info.complete());
  // With a good status the zeros below come from the missing arrays and not from an earlier error.
  tStatus2 clean;
  info.setI32(kMIMode, 3, clean);
  EXPECT_EQ(info.getI32(kMIMode, clean), 0);
  EXPECT_EQ(info.getF64(kMIResolution, clean), 0.0);
}

}  // namespace
