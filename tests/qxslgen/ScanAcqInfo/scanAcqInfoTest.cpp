// The scan-acquisition information: values, ids, names and clones.
#include <gtest/gtest.h>

#include <typeinfo>

#include "ScanAcqInfo/tScanAcqInfo.h"
#include "slgenTest.h"

namespace {

using namespace slgenTest;

// Exercises the acquisition values through their interface: what a new object reads, which ids
// each value type accepts, how ids are named and whether a clone keeps values of its own. The
// fixture makes the factory first and the information from it, then releases them in reverse. It
// does so with a fresh status, because one left in error by a test would make the destroys keep
// both objects. Integer ids stay below 6 and double ids run from 6 to 8, with 6 and 9 as their end
// markers.
struct tAcquisitionFixture {
  tAcquisitionFixture() {
    factory = createScanListGenFactory(kPXIV31A, status);
    acquisition = factory->createScanAcqInfo(status);
  }
  ~tAcquisitionFixture() {
    tStatus2 clean;
    factory->destroyScanAcqInfo(acquisition, clean);
    destroyScanListGenFactory(factory, clean);
  }
  tStatus2 status;
  iScanListGenFactory* factory;
  iScanAcqInfo* acquisition;
};

TEST(ScanAcqInfo, ANewInfoReadsZerosAndIdsOutsideTheirSpaceAreIgnored) {
  tAcquisitionFixture f;
  for (int32_t id = kSAISampleCount; id <= kSAIScanning; ++id) EXPECT_EQ(f.acquisition->getI32(id, f.status), 0);
  for (int32_t id = kSAIDelay; id <= kSAIRate; ++id) EXPECT_EQ(f.acquisition->getF64(id, f.status), 0.0);
  // 6 ends the integer ids and is also the first double id, so the integer calls must ignore it.
  for (int32_t id : {0, 6, 9}) {
    f.acquisition->setI32(id, 7, f.status);
    EXPECT_EQ(f.acquisition->getI32(id, f.status), 0) << id;
  }
  for (int32_t id : {5, 9}) {
    f.acquisition->setF64(id, 7, f.status);
    EXPECT_EQ(f.acquisition->getF64(id, f.status), 0.0) << id;
  }
  EXPECT_EQ(f.status.code, 0);
}

TEST(ScanAcqInfo, NamesIncludeTheEndMarkers) {
  tAcquisitionFixture f;
  EXPECT_STREQ(f.acquisition->getI32AttributeName(2, f.status), "kSAITriggerCount");
  EXPECT_STREQ(f.acquisition->getI32AttributeName(6, f.status), "kSAII32InvalidAttr");
  EXPECT_STREQ(f.acquisition->getF64AttributeName(6, f.status), "kSAIDelay");
  EXPECT_STREQ(f.acquisition->getF64AttributeName(9, f.status), "kSAIF64InvalidAttr");
  EXPECT_STREQ(f.acquisition->getF64AttributeName(10, f.status), "");
  tStatus2 error;
  error.setCode(-1, "test", "here", 1);
  EXPECT_STREQ(f.acquisition->getF64AttributeName(6, error), "");
}

TEST(ScanAcqInfo, AClonedInfoIsIndependent) {
  tAcquisitionFixture f;
  f.acquisition->setI32(kSAITriggerCount, 4, f.status);
  f.acquisition->setF64(kSAIRate, 2.5, f.status);
  iScanAcqInfo* copy = f.acquisition->clone(f.status);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(typeid(*copy), typeid(tScanAcqInfo));
  EXPECT_EQ(copy->getF64(kSAIRate, f.status), 2.5);
  copy->setI32(kSAITriggerCount, 9, f.status);
  // Still 4 after the copy took 9, so the two share no value storage.
  EXPECT_EQ(f.acquisition->getI32(kSAITriggerCount, f.status), 4);
  f.factory->destroyScanAcqInfo(copy, f.status);
  EXPECT_EQ(f.status.code, 0);
}

}  // namespace
