// Which classes each product number's factory makes, and the factory's
// failure and status rules.
#include <gtest/gtest.h>

#include <typeinfo>

#include "Factory/tScanListGenFactory.h"
#include "HWScanListEntry/tHWScanListEntry.h"
#include "MeasurementInfo/tMeasurementInfo.h"
#include "ScanAcqInfo/tScanAcqInfo.h"
#include "ScanList/tScanListV22A.h"
#include "ScanList/tScanListV31A.h"
#include "ScanListEntry/tScanListEntry.h"
#include "qxpalu/testing.h"
#include "slgenTest.h"

namespace {

using namespace slgenTest;

// Builds a factory from a product number, has it make one object of each kind and compares their
// dynamic types with the family expected for that number. The rest pins down the tStatus2 protocol
// the calls share: a call given a status already in error does nothing and leaves that status as
// it is, creates and clones then return null, and destroys return the pointer they were given
// instead of null. Objects therefore have to be released with a status that is still good, and
// before the factory whose methods release them.
constexpr int32_t kUnknownDevice = static_cast<int32_t>(0xFFFC9514);

// Holds references because std::type_info cannot be copied. The objects that typeid names live
// until the program ends, so the references stay valid for the whole loop.
struct tSelection {
  int32_t deviceId;
  const std::type_info& info;
  const std::type_info& entry;
  const std::type_info& hardware;
  const std::type_info& list;
};

TEST(Factory, EachProductNumberMakesItsFamilysClasses) {
  // The rows differ in small ways that matter: 0x70D6 takes V31C information, entry and hardware
  // classes but the V31A list, and 0x7334 differs from the other V22A numbers in its hardware
  // entry alone, which is the USB class.
  const tSelection cases[] = {
      {0x2DD0, typeid(tMeasurementInfoV31A), typeid(tScanListEntryV31A), typeid(tHWScanListEntryV31A),
       typeid(tScanListV31A)},
      {0x2DD, typeid(tMeasurementInfoV31A), typeid(tScanListEntryV31A), typeid(tHWScanListEntryV31A),
       typeid(tScanListV31A)},
      {0x2DC0, typeid(tMeasurementInfoV31A), typeid(tScanListEntryV31A), typeid(tHWScanListEntryV31A),
       typeid(tScanListV31A)},
      {0x710A, typeid(tMeasurementInfoV31A), typeid(tScanListEntryV31A), typeid(tHWScanListEntryV31A),
       typeid(tScanListV31A)},
      {0x70D6, typeid(tMeasurementInfoV31C), typeid(tScanListEntryV31C), typeid(tHWScanListEntryV31C),
       typeid(tScanListV31A)},
      {0x7357, typeid(tMeasurementInfoV22A), typeid(tScanListEntryV22A), typeid(tHWScanListEntryV22A),
       typeid(tScanListV22A)},
      {0x24A0, typeid(tMeasurementInfoV22A), typeid(tScanListEntryV22A), typeid(tHWScanListEntryV22A),
       typeid(tScanListV22A)},
      {0x72A4, typeid(tMeasurementInfoV22A), typeid(tScanListEntryV22A), typeid(tHWScanListEntryV22A),
       typeid(tScanListV22A)},
      {0x7334, typeid(tMeasurementInfoV22A), typeid(tScanListEntryV22A), typeid(tHWScanListEntryUSBV22A),
       typeid(tScanListV22A)},
  };
  for (const tSelection& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.deviceId);
    tStatus2 status;
    iScanListGenFactory* factory = createScanListGenFactory(c.deviceId, status);
    ASSERT_NE(factory, nullptr);
    // The order follows the arguments: the entry is built from the information and the hardware
    // entry from the entry. One status runs through all five calls, and since an error status
    // makes later creates return null, the check below catches a failure at any step before a
    // pointer is dereferenced.
    iMeasurementInfo* info = factory->createMeasurementInfo(status);
    iScanAcqInfo* acquisition = factory->createScanAcqInfo(status);
    iScanList* list = factory->createScanList(status);
    iScanListEntry* entry = factory->createScanListEntry(info, status);
    iHWScanListEntry* hardware = factory->createHWScanListEntry(entry, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(typeid(*info), c.info);
    EXPECT_EQ(typeid(*acquisition), typeid(tScanAcqInfo));
    EXPECT_EQ(typeid(*list), c.list);
    EXPECT_EQ(typeid(*entry), c.entry);
    EXPECT_EQ(typeid(*hardware), c.hardware);
    EXPECT_EQ(info->getDMMCaps(), factory->getDMMCaps());
    EXPECT_EQ(entry->getDMMCaps(), factory->getDMMCaps());
    EXPECT_EQ(entry->getMeasurementInfo(), info);
    // The hardware entry and the entry go before what they were built from, and the factory goes
    // last because the other destroys are its methods.
    EXPECT_EQ(factory->destroyHWScanListEntry(hardware, status), nullptr);
    EXPECT_EQ(factory->destroyScanListEntry(entry, status), nullptr);
    EXPECT_EQ(factory->destroyScanList(list, status), nullptr);
    EXPECT_EQ(factory->destroyScanAcqInfo(acquisition, status), nullptr);
    EXPECT_EQ(factory->destroyMeasurementInfo(info, status), nullptr);
    EXPECT_EQ(destroyScanListGenFactory(factory, status), nullptr);
    EXPECT_EQ(status.code, 0);
  }
}

TEST(Factory, AnUnknownProductNumberRecordsTheFactorysSource) {
  tStatus2 status;
  EXPECT_EQ(createScanListGenFactory(0x2DE0, status), nullptr);
  // The constant does not fit a positive int32_t, so its cast turns 0xFFFC9514 into -223980.
  EXPECT_EQ(status.code, kUnknownDevice);
  EXPECT_STREQ(status.getComponent(), "qxslgen22u");
  EXPECT_STREQ(status.getFile(), "qxslgen/source/Factory/tScanListGenFactory");
  // The recorded line is part of the expectation: it separates this refusal, 51, from the null
  // record's, 64, which has the same code.
  EXPECT_EQ(status.getLine(), 51);
}

TEST(Factory, AnErrorStatusCreatesNothingAndDestroysNothing) {
  tStatus2 clean;
  iScanListGenFactory* factory = createScanListGenFactory(kPXIV31A, clean);
  iMeasurementInfo* info = factory->createMeasurementInfo(clean);
  iScanAcqInfo* acquisition = factory->createScanAcqInfo(clean);
  iScanList* list = factory->createScanList(clean);
  iScanListEntry* entry = factory->createScanListEntry(info, clean);
  ASSERT_EQ(clean.code, 0);

  tStatus2 error;
  // A recognisable code and file name, checked again at the end to show that none of the refused
  // calls overwrote the first error.
  error.setCode(-1, "test", "here", 1);
  const int64_t live = qxpalu_test::counters().liveBlocks;
  EXPECT_EQ(createScanListGenFactory(kPXIV31A, error), nullptr);
  EXPECT_EQ(factory->createMeasurementInfo(error), nullptr);
  EXPECT_EQ(factory->cloneMeasurementInfo(info, error), nullptr);
  EXPECT_EQ(factory->createScanAcqInfo(error), nullptr);
  EXPECT_EQ(factory->cloneScanAcqInfo(acquisition, error), nullptr);
  EXPECT_EQ(factory->createScanList(error), nullptr);
  EXPECT_EQ(factory->createScanListEntry(info, error), nullptr);
  EXPECT_EQ(factory->createHWScanListEntry(entry, error), nullptr);
  // Getting the same pointer back tells the caller that the object still exists and is still
  // theirs to release.
  EXPECT_EQ(factory->destroyMeasurementInfo(info, error), info);
  EXPECT_EQ(factory->destroyScanAcqInfo(acquisition, error), acquisition);
  EXPECT_EQ(factory->destroyScanList(list, error), list);
  EXPECT_EQ(factory->destroyScanListEntry(entry, error), entry);
  EXPECT_EQ(destroyScanListGenFactory(factory, error), factory);
  EXPECT_EQ(qxpalu_test::counters().liveBlocks, live);
  EXPECT_EQ(error.code, -1);
  EXPECT_STREQ(error.getFile(), "here");

  factory->destroyScanListEntry(entry, clean);
  factory->destroyScanList(list, clean);
  factory->destroyScanAcqInfo(acquisition, clean);
  factory->destroyMeasurementInfo(info, clean);
  destroyScanListGenFactory(factory, clean);
}

TEST(Factory, DestroyingNullRecordsNothing) {
  tStatus2 status;
  EXPECT_EQ(destroyScanListGenFactory(nullptr, status), nullptr);
  iScanListGenFactory* factory = createScanListGenFactory(kPXIV22A, status);
  EXPECT_EQ(factory->destroyMeasurementInfo(nullptr, status), nullptr);
  EXPECT_EQ(factory->destroyScanList(nullptr, status), nullptr);
  destroyScanListGenFactory(factory, status);
  EXPECT_EQ(status.code, 0);
}

TEST(Factory, ANullRecordGivesNoFactory) {
  tStatus2 status;
  EXPECT_EQ(createFactoryFor(nullptr, status), nullptr);
  EXPECT_EQ(status.code, kUnknownDevice);
  EXPECT_EQ(status.getLine(), 64);
}

TEST(Factory, TheFactorysClonesAreOfItsFamilyWithEveryValue) {
  tStatus2 status;
  iScanListGenFactory* v31a = createScanListGenFactory(kPXIV31A, status);
  iScanListGenFactory* v31c = createScanListGenFactory(kPXIV31C, status);
  iMeasurementInfo* source = v31a->createMeasurementInfo(status);
  source->setI32(kMIltcAD2440Ratio, 9, status);
  source->setF64(kMIInterleaveTime, 0.125, status);
  // The class comes from the factory that clones, not from the source: a V31A object cloned by the
  // V31C factory becomes a V31C one with the same values.
  iMeasurementInfo* copy = v31c->cloneMeasurementInfo(source, status);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(typeid(*copy), typeid(tMeasurementInfoV31C));
  EXPECT_EQ(copy->getI32(kMIltcAD2440Ratio, status), 9);
  EXPECT_EQ(copy->getF64(kMIInterleaveTime, status), 0.125);
  iScanAcqInfo* acquisition = v31a->createScanAcqInfo(status);
  acquisition->setF64(kSAIRate, 3.5, status);
  iScanAcqInfo* acquisitionCopy = v31a->cloneScanAcqInfo(acquisition, status);
  EXPECT_EQ(acquisitionCopy->getF64(kSAIRate, status), 3.5);
  EXPECT_EQ(status.code, 0);
  // A null source is refused.
  EXPECT_EQ(v31a->cloneMeasurementInfo(nullptr, status), nullptr);
  EXPECT_EQ(status.code, -50150);
  // status now holds -50150, and a destroy given an error status frees nothing, so the cleanup
  // needs a fresh one.
  tStatus2 clean;
  v31a->destroyScanAcqInfo(acquisitionCopy, clean);
  v31a->destroyScanAcqInfo(acquisition, clean);
  v31c->destroyMeasurementInfo(copy, clean);
  v31a->destroyMeasurementInfo(source, clean);
  destroyScanListGenFactory(v31c, clean);
  destroyScanListGenFactory(v31a, clean);
}

}  // namespace
