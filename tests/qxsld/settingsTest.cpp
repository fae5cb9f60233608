// The five primitive-settings classes: wire formats, copies, status rules and
// allocation failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/changeList.h"
#include "qxmrl/runtime.h"
#include "qxmrl/tStatus2DescriptionDeviceGUID.h"
#include "qxorb/tClass.h"
#include "qxorb/tMemoryStreams.h"
#include "qxorb/testing.h"
#include "qxpalu/testing.h"
#include "qxsldTestSupport.h"
#include "qxsld/tAIControlPrimitiveSettings.h"
#include "qxsld/tFIFOPrimitiveSettings.h"
#include "qxsld/tNonVolatileStoragePrimitiveSettings.h"
#include "qxsld/tScanListControllerPrimitiveSettings.h"
#include "qxsld/tTriggerPrimitiveSettings.h"

namespace {

using namespace nQXSLD110;
using nQXMDBG100::tStatus2;
using nQXMRL100::tGeneralIdentifier;
using nQXORB100::tClass;
using nQXORB100::tObject;
using qxsldtest::castTo;
using qxsldtest::guidOf;
using qxsldtest::serialize;
using qxsldtest::tBytes;

// The default of the ID fields, the FIFO transfer mode and the scan list's reserved word, as the
// fresh byte strings below show.
constexpr uint32_t kNone = 0xFFFFFFFF;
const nQXORB100::tGUID kNil;
// Differs from the nil default, so a device GUID that was not stored or not written shows up in
// the comparisons.
const nQXORB100::tGUID kSettingsDevice = guidOf(0x40);

// The default identifier {nil, "", 0}.
tBytes& defaultIdentifier(tBytes& b) { return b.identifier(kNil, "", 0); }

// One row per settings class. The fill and filled members describe the same values twice, once as
// setter calls and once as bytes, so a changed value or a new field has to be entered in both.
struct tSettingsCase {
  const char* name;
  std::vector<uint8_t> fresh;                    // serialized default object
  std::function<void(tObject*)> fill;            // every field non-default
  std::function<std::vector<uint8_t>()> filled;  // what fill serializes as
};

// Shared by the four classes that carry an identifier; the AI control settings have none.
const tGeneralIdentifier kIdentifier(kSettingsDevice, "nQXSLD110::tV31AFIFOPrimitive", 1);

// Builds the table anew on each call. The byte order written here is the wire format itself, so
// reordering fields in a class's writer breaks these expectations.
std::vector<tSettingsCase> cases() {
  tBytes freshScanList, freshAI, freshFIFO, freshNV, freshTrigger;
  // Runtime ID, a word count of 0 with no words after it, the reserved word and the device GUID.
  // The six zeros after the identifier are the version, the switching flag, the three MRZ values
  // and the first ohms offset.
  freshScanList.u32(kNone).u32(0).u32(kNone).guid(kNil);
  defaultIdentifier(freshScanList).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  // Five IDs and then the device GUID, with no identifier after it.
  freshAI.u32(kNone).u32(kNone).u32(kNone).u32(kNone).u32(kNone).guid(kNil);
  // Runtime ID, trip point and transfer mode. The trip point starts at 0 while the mode starts at
  // kNone.
  freshFIFO.u32(kNone).u32(0).u32(kNone).guid(kNil);
  defaultIdentifier(freshFIFO);
  freshNV.u32(kNone).guid(kNil);
  defaultIdentifier(freshNV);
  freshTrigger.u32(kNone).guid(kNil);
  defaultIdentifier(freshTrigger).u32(0);

  return {
      {"nQXSLD110::tScanListControllerPrimitiveSettings", freshScanList.bytes(),
       [](tObject* o) {
         tStatus2 s;
         auto* p = castTo<tScanListControllerPrimitiveSettings>(o);
         // The length passed to setScanList counts 16-bit words, not bytes: 3 here, which goes on
         // the wire as a u32 followed by six bytes.
         const uint16_t words[] = {0x1234, 0xABCD, 7};
         p->setRuntimePrimitiveID(11, s);
         p->setScanList(words, 3, s);
         p->setDeviceGUID(kSettingsDevice, s);
         p->setIdentifier(kIdentifier, s);
         p->setGenFilesVersion(340836352, s);
         p->setOptimizeSwitching(1, s);
         // The three values differ from each other and from their neighbours, so swapped fields
         // would change the bytes.
         p->setMRZ(4, 6, 2, s);
         p->setFirstOhmsOffset(9, s);
       },
       [] {
         // The reserved word keeps its default: no setter changes it.
         return tBytes()
             .u32(11)
             .u32(3)
             .u16(0x1234)
             .u16(0xABCD)
             .u16(7)
             .u32(kNone)
             .guid(kSettingsDevice)
             .identifier(kSettingsDevice, "nQXSLD110::tV31AFIFOPrimitive", 1)
             .u32(340836352)
             .u32(1)
             .u32(4)
             .u32(6)
             .u32(2)
             .u32(9)
             .bytes();
       }},
      {"nQXSLD110::tAIControlPrimitiveSettings", freshAI.bytes(),
       [](tObject* o) {
         tStatus2 s;
         auto* p = castTo<tAIControlPrimitiveSettings>(o);
         // Every ID gets its own number, 12 and then 1 to 4, so two exchanged fields cannot cancel
         // out. The device GUID is not set here and is expected as nil.
         p->setRuntimePrimitiveID(12, s);
         p->setScanListID(1, s);
         p->setDMAControllerID(2, s);
         p->setFIFOID(3, s);
         p->setTriggerID(4, s);
       },
       [] { return tBytes().u32(12).u32(1).u32(2).u32(3).u32(4).guid(kNil).bytes(); }},
      {"nQXSLD110::tFIFOPrimitiveSettings", freshFIFO.bytes(),
       [](tObject* o) {
         tStatus2 s;
         auto* p = castTo<tFIFOPrimitiveSettings>(o);
         p->setRuntimePrimitiveID(13, s);
         p->setTripPoint(64, s);
         // Written as the number 2, in the third u32 of the stream.
         p->setTransferMode(tFIFOPrimitiveSettings::kTransferDMA, s);
         p->setDeviceGUID(kSettingsDevice, s);
         p->setIdentifier(kIdentifier, s);
       },
       [] {
         return tBytes()
             .u32(13)
             .u32(64)
             .u32(2)
             .guid(kSettingsDevice)
             .identifier(kSettingsDevice, "nQXSLD110::tV31AFIFOPrimitive", 1)
             .bytes();
       }},
      {"nQXSLD110::tNonVolatileStoragePrimitiveSettings", freshNV.bytes(),
       [](tObject* o) {
         tStatus2 s;
         auto* p = castTo<tNonVolatileStoragePrimitiveSettings>(o);
         p->setRuntimePrimitiveID(14, s);
         p->setDeviceGUID(kSettingsDevice, s);
         p->setIdentifier(kIdentifier, s);
       },
       [] { return tBytes().u32(14).guid(kSettingsDevice).identifier(kSettingsDevice, "nQXSLD110::tV31AFIFOPrimitive", 1).bytes(); }},
      {"nQXSLD110::tTriggerPrimitiveSettings", freshTrigger.bytes(),
       [](tObject* o) {
         tStatus2 s;
         auto* p = castTo<tTriggerPrimitiveSettings>(o);
         p->setRuntimePrimitiveID(15, s);
         p->setDeviceGUID(kSettingsDevice, s);
         p->setIdentifier(kIdentifier, s);
         // The latch word is the last field, after the identifier.
         p->setLatchTrigger(0xC0FFEE, s);
       },
       [] {
         return tBytes()
             .u32(15)
             .guid(kSettingsDevice)
             .identifier(kSettingsDevice, "nQXSLD110::tV31AFIFOPrimitive", 1)
             .u32(0xC0FFEE)
             .bytes();
       }},
  };
}

// Drops the status, so a failed lookup or creation shows only as a null pointer.
tObject* create(const char* name) {
  int32_t status = 0;
  return tClass::forName(name, status).newInstance(status);
}

// Counterpart of create: the object goes back through its own class, so the caller needs neither
// the concrete type nor the name.
void destroy(tObject* object) {
  int32_t status = 0;
  object->getClass(status).deleteInstance(object, status);
}

// Dereferences the cast result directly, so it may be used only on objects that implement the
// interface, as all five settings classes do.
nQXORB100::iExternalizable& externalizable(tObject* object) { return *castTo<nQXORB100::iExternalizable>(object); }

TEST(Settings, AFreshObjectSerializesItsDefaults) {
  for (const tSettingsCase& c : cases()) {
    SCOPED_TRACE(c.name);
    tObject* object = create(c.name);
    ASSERT_NE(object, nullptr);
    int32_t status = 0;
    EXPECT_EQ(serialize(externalizable(object), status), c.fresh);
    EXPECT_EQ(status, 0);
    destroy(object);
  }
}

// Writes a filled object, reads the bytes into a default one and writes that again. Comparing the
// two byte strings covers every serialized field without needing a getter for each.
TEST(Settings, EveryFieldRoundTripsThroughAnInstanceMadeByName) {
  for (const tSettingsCase& c : cases()) {
    SCOPED_TRACE(c.name);
    tObject* source = create(c.name);
    tObject* target = create(c.name);
    c.fill(source);
    int32_t status = 0;
    const std::vector<uint8_t> bytes = serialize(externalizable(source), status);
    EXPECT_EQ(bytes, c.filled());
    nQXORB100::tMemoryReader reader(bytes.data(), bytes.size());
    externalizable(target).readExternal(reader, status);
    // Nothing may be left over: a reader that skips a trailing field would otherwise go unnoticed
    // at this point.
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(serialize(externalizable(target), status), bytes);
    EXPECT_EQ(status, 0);

    // A clone carries every field as well.
    nQXORB100::iCloneable* copy = castTo<nQXORB100::iCloneable>(source)->clone(status);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(serialize(externalizable(copy->___ORBGetTObject()), status), bytes);
    // Clones are released with a plain delete, while objects made by name go back through their
    // class.
    delete copy;
    destroy(source);
    destroy(target);
  }
}

// Sends each filled object through a change list into a runtime, so the supervisor class named by
// the settings has to accept the bytes they write.
TEST(Settings, TheSupervisorsDecodeWhatTheSettingsWrite) {
  qxmrl_test::reset();
  tStatus2 status;
  nQXMRL110::iRuntime* runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
  auto* changes = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  nQXMRL100::tEnvironmentID environment(2, "", status);
  for (const tSettingsCase& c : cases()) {
    SCOPED_TRACE(c.name);
    tObject* object = create(c.name);
    c.fill(object);
    auto* settings = castTo<nQXMRL100::iPrimitiveSettings>(object);
    // Replaces the ID that fill stored with one the runtime allocated, because the deployed
    // settings are looked up by it below.
    settings->setRuntimePrimitiveID(runtime->allocateRuntimePrimitiveID(status), status);
    changes->addPrimitiveSettings(*settings, settings->getSupervisorClassName(status), environment, status);
    runtime->applyChangeList(*changes, status);
    // The change list is reused for all five classes; without the clear, the next round would
    // apply this entry again.
    changes->clear(status);
    ASSERT_EQ(status.code, 0);
    auto deployed = qxmrl_test::deployedSettings(settings->getRuntimePrimitiveID(status));
    // Checked before the arrow access below, which needs a value to be present.
    ASSERT_TRUE(deployed.has_value());
    EXPECT_EQ(deployed->supervisor, settings->getSupervisorClassName(status));
    destroy(object);
  }
  nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
  nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
}

// Walks one object through growing and shrinking counts, then checks that copies and assignments
// choose their capacity by the same rules.
TEST(Settings, TheScanListGrowsToExactlyTheNeededSizeAndNeverShrinks) {
  struct tStep {
    uint32_t count;
    uint32_t capacity;
  };
  // Going from 0 to 4 words allocates 4. Counts 2, 0 and 4 reuse that buffer, 9 grows it to
  // exactly 9 with no spare room, and 1 leaves it at 9.
  const tStep steps[] = {{0, 0}, {4, 4}, {2, 4}, {0, 4}, {4, 4}, {9, 9}, {1, 9}};
  std::vector<uint16_t> words(16);
  for (uint16_t n = 0; n < words.size(); ++n) words[n] = static_cast<uint16_t>(0x100 + n);
  tScanListControllerPrimitiveSettings settings;
  for (const tStep& step : steps) {
    tStatus2 status;
    settings.setScanList(words.data(), step.count, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(settings.getScanListCount(), step.count);
    EXPECT_EQ(settings.getScanListCapacity(), step.capacity);
  }
  // A copy holds exactly the count.
  tScanListControllerPrimitiveSettings copy(settings);
  // The last step left the source with 1 word in a buffer for 9; the copy allocates for the word
  // alone.
  EXPECT_EQ(copy.getScanListCount(), 1u);
  EXPECT_EQ(copy.getScanListCapacity(), 1u);
  EXPECT_EQ(copy.getScanListWords()[0], 0x100);
  tStatus2 status;
  settings.setScanList(words.data(), 0, status);
  tScanListControllerPrimitiveSettings emptyCopy(settings);
  // The source still has room for 9 words here, but with a count of 0 the copy ends up without a
  // buffer.
  EXPECT_EQ(emptyCopy.getScanListCapacity(), 0u);
  // Assignment grows only when the source holds more than the capacity.
  tScanListControllerPrimitiveSettings target;
  settings.setScanList(words.data(), 5, status);
  target = settings;
  EXPECT_EQ(target.getScanListCapacity(), 5u);
  settings.setScanList(words.data(), 2, status);
  target = settings;
  EXPECT_EQ(target.getScanListCount(), 2u);
  // The target keeps its room for 5 words when 2 are assigned; only the count drops.
  EXPECT_EQ(target.getScanListCapacity(), 5u);
  int32_t code = 0;
  // Unused capacity must not reach the wire: the target has room for 5 words and the source for 9,
  // yet both write the same two.
  EXPECT_EQ(serialize(target, code), serialize(settings, code));
}

// The classes do not agree on this. Setting the device GUID under an error works for the scan
// list, FIFO and storage settings but not for the trigger, and callers may depend on either
// behaviour.
TEST(Settings, AnErrorStatusBlocksOnlyTheSettersTheClassesTest) {
  // One row per setter: does an error status stop it?
  tStatus2 error;
  error.setCode(-1, "test", "test", 1);
  const uint16_t words[] = {5};
  struct tRow {
    const char* setter;
    bool blocked;
    std::function<bool()> changed;  // runs the setter under the error, says whether it stored
  };
  tScanListControllerPrimitiveSettings scanList;
  tAIControlPrimitiveSettings ai;
  tFIFOPrimitiveSettings fifo;
  tNonVolatileStoragePrimitiveSettings storage;
  tTriggerPrimitiveSettings trigger;
  // The getters get a clean status of their own, so the result depends only on what the setter
  // did.
  tStatus2 ok;
  // The lambdas capture the objects by reference and do nothing until the loop below runs them.
  const tRow rows[] = {
      {"scan list: setScanList", true,
       [&] {
         scanList.setScanList(words, 1, error);
         return scanList.getScanListCount() == 1;
       }},
      {"scan list: setGenFilesVersion", false,
       [&] {
         scanList.setGenFilesVersion(3, error);
         return scanList.getGenFilesVersion(ok) == 3;
       }},
      {"scan list: setMRZ", false,
       [&] {
         // Left uninitialized because getMRZ fills all three.
         uint32_t m, r, z;
         scanList.setMRZ(1, 2, 3, error);
         scanList.getMRZ(m, r, z, ok);
         return r == 2;
       }},
      {"scan list: setDeviceGUID", false,
       [&] {
         scanList.setDeviceGUID(kSettingsDevice, error);
         return scanList.getDeviceGUID(ok) == kSettingsDevice;
       }},
      {"AI control: setScanListID", true,
       [&] {
         ai.setScanListID(1, error);
         return ai.getScanListID(ok) == 1;
       }},
      {"AI control: setFIFOID", true,
       [&] {
         ai.setFIFOID(1, error);
         return ai.getFIFOID(ok) == 1;
       }},
      {"AI control: setTriggerID", true,
       [&] {
         ai.setTriggerID(1, error);
         return ai.getTriggerID(ok) == 1;
       }},
      {"AI control: setDMAControllerID", true,
       [&] {
         ai.setDMAControllerID(1, error);
         return ai.getDMAControllerID(ok) == 1;
       }},
      {"FIFO: setTripPoint", false,
       [&] {
         fifo.setTripPoint(8, error);
         int32_t s = 0;
         // Reads the trip point from the wire. The runtime ID takes bytes 0 to 3 and the trip
         // point bytes 4 to 7, high byte first, so a value of 8 ends up in byte 7.
         return serialize(fifo, s)[7] == 8;
       }},
      {"FIFO: setDeviceGUID", false,
       [&] {
         fifo.setDeviceGUID(kSettingsDevice, error);
         return fifo.getDeviceGUID(ok) == kSettingsDevice;
       }},
      {"storage: setDeviceGUID", false,
       [&] {
         storage.setDeviceGUID(kSettingsDevice, error);
         return storage.getDeviceGUID(ok) == kSettingsDevice;
       }},
      {"storage: setIdentifier", false,
       [&] {
         storage.setIdentifier(kIdentifier, error);
         return storage.getIdentifier(ok) == kIdentifier;
       }},
      {"trigger: setLatchTrigger", true,
       [&] {
         trigger.setLatchTrigger(5, error);
         // The latch word starts at 0, so a 5 could only have come from the blocked setter.
         return trigger.getLatchTrigger(ok) == 5;
       }},
      {"trigger: setDeviceGUID", true,
       [&] {
         trigger.setDeviceGUID(kSettingsDevice, error);
         return trigger.getDeviceGUID(ok) == kSettingsDevice;
       }},
  };
  for (const tRow& row : rows) EXPECT_EQ(row.changed(), !row.blocked) << row.setter;
  // No setter, blocked or not, may replace the error it was given.
  EXPECT_EQ(error.code, -1);
}

TEST(Settings, FIFOModeTwoGoesOnTheWire) {
  tFIFOPrimitiveSettings fifo;
  tStatus2 status;
  fifo.setTransferMode(tFIFOPrimitiveSettings::kTransferDMA, status);
  int32_t code = 0;
  const std::vector<uint8_t> bytes = serialize(fifo, code);
  // The mode follows the runtime ID and the trip point, so it occupies bytes 8 to 11, high byte
  // first.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12), (std::vector<uint8_t>{0, 0, 0, 2}));
}

TEST(Settings, TriggerCopiesAndClonesKeepTheLatchWordAndCloneWithoutLookingAtTheStatus) {
  tTriggerPrimitiveSettings trigger;
  tStatus2 status;
  EXPECT_EQ(trigger.getLatchTrigger(status), 0u);
  trigger.setLatchTrigger(77, status);
  tTriggerPrimitiveSettings copy(trigger);
  EXPECT_EQ(copy.getLatchTrigger(status), 77u);
  // Already an error before the clone call, which must still produce a complete copy.
  int32_t error = -3;
  nQXORB100::iCloneable* clone = trigger.clone(error);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(castTo<tTriggerPrimitiveSettings>(clone->___ORBGetTObject())->getLatchTrigger(status), 77u);
  delete clone;
  // Its serialization runs on an error status too: the reader's 0 lands.
  const std::vector<uint8_t> bytes = tBytes().u32(1).guid(kNil).identifier(kNil, "", 0).u32(9).bytes();
  nQXORB100::tMemoryReader reader(bytes.data(), bytes.size());
  // The stream holds 9 for the latch word and the copy holds 77. Under the error status the reader
  // yields 0, which is stored anyway, so a failed read does not leave the object as it was.
  copy.readExternal(reader, error);
  EXPECT_EQ(copy.getLatchTrigger(status), 0u);
}

// ---- allocation failures

TEST(SettingsMemory, AFailedScanListGrowthReportsTheDeviceAndLeavesNoCount) {
  tScanListControllerPrimitiveSettings settings;
  tStatus2 status;
  settings.setDeviceGUID(kSettingsDevice, status);
  const uint16_t words[] = {1, 2, 3};
  // Two words are stored first, so the refused growth to three happens on an object that already
  // has a buffer.
  settings.setScanList(words, 2, status);
  // Armed only now, so that the growth is refused and not the first allocation of the list.
  qxpalu_test::failAllocation(1);
  settings.setScanList(words, 3, status);
  qxpalu_test::disarm();
  // The setter reports -50352 with a fixed component, file and line plus the device's GUID, and
  // the checks below pin all of these.
  EXPECT_EQ(status.code, -50352);
  EXPECT_STREQ(status.getComponent(), "qxsldu");
  EXPECT_STREQ(status.getFile(), "qxsld/source/tScanListControllerPrimitiveSettings");
  EXPECT_EQ(status.getLine(), 192);
  ASSERT_NE(status.getDescription(), nullptr);
  // The kind has to be confirmed before the static_cast below, which does no check of its own.
  ASSERT_EQ(status.getDescription()->kind(), nQXMRL110::tStatus2DescriptionDeviceGUID::kKind);
  EXPECT_EQ(static_cast<const nQXMRL110::tStatus2DescriptionDeviceGUID*>(status.getDescription())->getDeviceGUID(),
            kSettingsDevice);
  // The earlier two words are gone as well: a failed growth leaves an empty list, not the old one.
  EXPECT_EQ(settings.getScanListCount(), 0u);
  EXPECT_EQ(settings.getScanListCapacity(), 0u);
  int32_t code = 0;
  const std::vector<uint8_t> bytes = serialize(settings, code);
  // Bytes 4 to 7 hold the word count. A count left at 3 would promise words that the object no
  // longer has.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// Takes the other four ways of filling a list through a refused allocation. Each reports it
// differently, but none may keep a count of 4 without a buffer for the words.
TEST(SettingsMemory, ReadAssignCopyAndCloneLeaveNoCountWithoutItsWords) {
  tScanListControllerPrimitiveSettings big;
  tStatus2 status;
  const uint16_t words[] = {1, 2, 3, 4};
  big.setScanList(words, 4, status);
  int32_t code = 0;
  const std::vector<uint8_t> bytes = serialize(big, code);

  tScanListControllerPrimitiveSettings read;
  nQXORB100::tMemoryReader reader(bytes.data(), bytes.size());
  qxpalu_test::failAllocation(1);
  read.readExternal(reader, code);
  qxpalu_test::disarm();
  // Reading reports -52000, unlike setScanList and clone, which give -50352 when the words cannot
  // be had.
  EXPECT_EQ(code, -52000);
  EXPECT_EQ(read.getScanListCount(), 0u);
  EXPECT_EQ(read.getScanListCapacity(), 0u);

  tScanListControllerPrimitiveSettings assigned;
  qxpalu_test::failAllocation(1);
  // An assignment has no status to report through, so the empty list is the visible sign of the
  // failure.
  assigned = big;
  qxpalu_test::disarm();
  EXPECT_EQ(assigned.getScanListCount(), 0u);
  EXPECT_EQ(assigned.getScanListCapacity(), 0u);

  qxpalu_test::failAllocation(1);
  tScanListControllerPrimitiveSettings copy(big);
  qxpalu_test::disarm();
  // A constructor cannot return a status either; copyFailed is how a caller tells this empty copy
  // from a copy of an empty list.
  EXPECT_TRUE(copy.copyFailed());
  EXPECT_EQ(copy.getScanListCount(), 0u);

  // The clone's object is had, its words are not: the copy is deleted.
  const int64_t live = qxpalu_test::counters().liveBlocks;
  code = 0;
  // The first allocation is the clone object and the second its word buffer, so 2 lets the object
  // through and refuses the words.
  qxpalu_test::failAllocation(2);
  EXPECT_EQ(big.clone(code), nullptr);
  qxpalu_test::disarm();
  EXPECT_EQ(code, -50352);
  EXPECT_EQ(qxpalu_test::counters().liveBlocks, live);
}

// Repeats cloning and creation for each class under the allocation sweep, so a failure is tried at
// points other than those picked by hand above.
TEST(SettingsMemory, ClonesAndCreationSurviveEveryRefusedAllocation) {
  for (const tSettingsCase& c : cases()) {
    SCOPED_TRACE(c.name);
    tObject* source = create(c.name);
    c.fill(source);
    const auto* cloneable = castTo<nQXORB100::iCloneable>(source);
    qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          int32_t status = 0;
          // Only the clone call runs while armed; the checks and the delete afterwards are not
          // disturbed.
          fail.arm();
          nQXORB100::iCloneable* copy = cloneable->clone(status);
          fail.disarm();
          // A null result and a negative status must come together: neither a copy with an error
          // nor a null without one is accepted.
          EXPECT_EQ(copy == nullptr, status < 0);
          // Also reached with a null copy, where delete does nothing.
          delete copy;
          return status;
        },
        {-52000, -50352});
    // Creation starts from default objects, which hold no scan list words, so -52000 is the only
    // code expected here.
    qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          int32_t status = 0;
          fail.arm();
          tObject* object = tClass::forName(c.name, status).newInstance(status);
          fail.disarm();
          // Runs after the disarm, so the cleanup cannot meet a refused allocation.
          if (object != nullptr) destroy(object);
          return status;
        },
        {-52000});
    destroy(source);
  }
}

}  // namespace
