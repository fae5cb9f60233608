// The shape of the generated lists: which entries land in which list, with
// the loop fields that tie them together. Auto zero once per acquisition
// shares an entry in the acquisition list, once per scan one in the record
// list (tEntryAutoZero).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "slgenTest.h"

namespace {

using namespace slgenTest;

// Checks the shape of the four lists that generation builds, by running a table of configurations
// through a new generator each and comparing entry types list by list. A row gives the device, the
// measurements, the acquisition counts and the expected types for the acquisition, record, measure
// and end lists; its check then looks at single attributes and may be null. The total size is
// derived from the expected entry counts. The later tests pin how the auto-zero type places
// entries, a power and voltage loop that is appended on request, and attribute names. Entries are
// read after add and then generate, in that order.
struct tStructureCase {
  const char* name;
  int32_t deviceId;
  std::vector<tMeasurementSpec> measurements;
  tAcquisitionSpec acquisition;
  std::vector<int32_t> acq, record, measure, end;
  std::function<void(tGenerator&)> check;
};

// On PXI-V31A the unchanged spec has coefficient row 5, the base of the offsets 175 and 345
// checked below; the V22A row overrides range and inputZ.
tMeasurementSpec dcv() { return tMeasurementSpec{}; }
// Changes its by-value copy and returns it, so a row can alter a few fields inside the table's
// initializer without affecting other rows.
tMeasurementSpec with(tMeasurementSpec s, std::function<void(tMeasurementSpec&)> change) {
  change(s);
  return s;
}
// The two delays differ, so kSLECurrentDelay tells which one an entry received: 0.25 marks the
// first sample, 0.5 the later ones.
tAcquisitionSpec acquisition(int32_t triggers, int32_t samples, int32_t firstSampleSA = 0) {
  tAcquisitionSpec a;
  a.triggers = triggers;
  a.samples = samples;
  a.firstSampleSA = firstSampleSA;
  a.firstSampleDelay = 0.25;
  a.delay = 0.5;
  return a;
}

// The pointer counts from the entry after the jumping one, so -1 repeats the entry itself and -2
// takes in the one before it. The repeat value counts extra passes: with (1, -2, 1) at entry 4 of
// [CA, AZ, M, AZ, M, AZ, M], entries 3 and 4 run twice, so three M entries make four measurements.
void expectLoop(iScanListEntry* e, int32_t jump, int32_t jumpPtr, int32_t repeat) {
  EXPECT_EQ(i32(e, kSLEJump), jump);
  EXPECT_EQ(i32(e, kSLEJumpPtr), jumpPtr);
  EXPECT_EQ(i32(e, kSLERepeat), repeat);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// With one measurement the record list takes the first sample and the measure list the later ones,
// so a count above 2 gives repeat = samples - 2: 3 samples are one record pass and two measure
// passes, repeat 1. Count 2 needs a single measure pass and has no jump; count 0 also has repeat 0
// but keeps the jump.
const std::vector<tStructureCase>& cases() {
  static const std::vector<tStructureCase> table = {
      {"plain V31x measurement",
       kPXIV31A,
       {dcv()},
       acquisition(1, 1),
       {},
       {M},
       {},
       {Q},
       [](tGenerator& g) {
         iScanListEntry* m = g.entries(kRecord)[0];
         EXPECT_EQ(i32(m, kSLESA), 0);
         // The only sample is the first one, so it gets firstSampleDelay and not delay.
         EXPECT_EQ(f64(m, kSLECurrentDelay), 0.25);
         EXPECT_EQ(i32(g.entries(kEnd)[0], kSLEDecimationRate), 16);
         // M and Q at 16 words each make 32.
         EXPECT_EQ(g.list->getI32(kSLNumScanListElements, g.status), 2 * 16);
       }},
      {"plain V22A measurement",
       kPXIV22A,
       {with(dcv(), [](auto& s) { s.range = 3, s.inputZ = 3; })},
       acquisition(1, 1),
       {WFS},
       {M},
       {},
       {Q},
       [](tGenerator& g) {
         EXPECT_EQ(i32(g.entries(kAcq)[0], kSLEADCSamples), 1);
         EXPECT_EQ(i32(g.entries(kAcq)[0], kSLEWaitForStart), 1);
         // WFS, M and Q at 13 words each make 39.
         EXPECT_EQ(g.list->getI32(kSLNumScanListElements, g.status), 3 * 13);
       }},
      {"first sample waits for scan advance",
       kPXIV31A,
       {dcv()},
       acquisition(1, 1, 1),
       {},
       {M},
       {},
       {Q},
       [](tGenerator& g) { EXPECT_EQ(i32(g.entries(kRecord)[0], kSLESA), 1); }},
      {"auto zero once per measurement, 3 x 5",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.autoZero = kAZOOTypeOncePerMeasurement; })},
       acquisition(3, 5),
       {},
       {AZ, M},
       {AZ, M, RL},
       {Q},
       [](tGenerator& g) {
         // Sample 1 comes from the record list; repeat 3 gives this AZ and M pair four passes, for
         // samples 2 to 5.
         expectLoop(g.entries(kMeasure)[1], 1, -2, 3);
         // The 5 entries are RL itself, the two before it and the two of the record list, so the
         // jump lands on the record list's AZ. Repeat 2 adds the second and third trigger to the
         // first.
         expectLoop(g.entries(kMeasure)[2], 1, -5, 2);
         // The delay between samples sits on the AZ because that entry opens each pass.
         EXPECT_EQ(f64(g.entries(kMeasure)[0], kSLECurrentDelay), 0.5);
       }},
      {"sample count 0 loops without repeat",
       kPXIV31A,
       {dcv()},
       acquisition(1, 0),
       {},
       {M},
       {M},
       {Q},
       [](tGenerator& g) { expectLoop(g.entries(kMeasure)[0], 1, -1, 0); }},
      {"sample count 2 needs no loop",
       kPXIV31A,
       {dcv()},
       acquisition(1, 2),
       {},
       {M},
       {M},
       {Q},
       [](tGenerator& g) { expectLoop(g.entries(kMeasure)[0], 0, 0, 0); }},
      {"sample count 3 repeats once",
       kPXIV31A,
       {dcv()},
       acquisition(1, 3),
       {},
       {M},
       {M},
       {Q},
       [](tGenerator& g) { expectLoop(g.entries(kMeasure)[0], 1, -1, 1); }},
      {"trigger count 5 loops back over both lists",
       kPXIV31A,
       {dcv()},
       acquisition(5, 3),
       {},
       {M},
       {M, RL},
       {Q},
       [](tGenerator& g) { expectLoop(g.entries(kMeasure)[1], 1, -3, 4); }},
      {"once per acquisition shares one AZ with the smaller resolution",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.autoZero = kAZOOTypeOncePerScan, s.resolution = 6.5; }),
        with(dcv(), [](auto& s) { s.autoZero = kAZOOTypeOncePerScan, s.resolution = 5.5; })},
       acquisition(1, 1),
       {},
       {AZ, M},
       {M},
       {Q},
       [](tGenerator& g) {
         // kAZOOTypeOncePerScan puts a single AZ in the record list for both measurements, and it
         // takes the lower of 6.5 and 5.5 digits.
         EXPECT_EQ(f64(g.entries(kRecord)[0], kSLEResolution), 5.5);
         // Offset address of once per acquisition: coefficient 5 + n (170).
         EXPECT_EQ(i32(g.entries(kRecord)[0], kSLEOffset), 175);
       }},
      {"once per scan behind a wait for trigger, first sample copied",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.autoZero = kAZOOTypeOncePerAcq; })},
       acquisition(1, 1, 1),
       {WFT, AZ, M},
       {M},
       {},
       {Q},
       [](tGenerator& g) {
         // The wait entry takes over firstSampleSA, so the AZ and M behind it have 0 and do not
         // wait a second time.
         EXPECT_EQ(i32(g.entries(kAcq)[0], kSLESA), 1);
         EXPECT_EQ(i32(g.entries(kAcq)[1], kSLESA), 0);
         EXPECT_EQ(i32(g.entries(kAcq)[2], kSLESA), 0);
         // Forward past the per-record list to the first per-sample entry.
         EXPECT_EQ(i32(g.entries(kAcq)[2], kSLEJump), 1);
         // Counted from the entry after this one, 1 skips the single record entry, whose M would
         // otherwise measure the first sample again.
         EXPECT_EQ(i32(g.entries(kAcq)[2], kSLEJumpPtr), 1);
         EXPECT_EQ(i32(g.entries(kAcq)[1], kSLEOffset), 345);  // 5 + 2n
       }},
      {"host averages 2",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.hostAverages = 2; })},
       acquisition(1, 1),
       {},
       {M, M},
       {},
       {Q},
       [](tGenerator& g) {
         // kSLEVMC is 1 only on the last M of the averaging group.
         EXPECT_EQ(i32(g.entries(kRecord)[0], kSLEVMC), 0);
         EXPECT_EQ(i32(g.entries(kRecord)[1], kSLEVMC), 1);
       }},
      {"host averages 4",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.hostAverages = 4; })},
       acquisition(1, 1),
       {},
       {M, M, M},
       {},
       {Q},
       [](tGenerator& g) {
         // First entry, two passes over the middle one, last entry: 1 + 2 + 1 = 4 averages. The
         // looping entry keeps kSLEVMC at 0, and the entry that sets it stays outside the loop.
         expectLoop(g.entries(kRecord)[1], 1, -1, 1);
         EXPECT_EQ(i32(g.entries(kRecord)[1], kSLEVMC), 0);
         EXPECT_EQ(i32(g.entries(kRecord)[2], kSLEVMC), 1);
       }},
      {"auto range ahead of every measurement",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.range = 12; })},
       acquisition(1, 1),
       {},
       {AR, M},
       {},
       {Q},
       [](tGenerator& g) {
         // The AR entry carries the requested code 12 and is a ghost, so it adds no reading; the M
         // after it keeps the range that AR found.
         EXPECT_EQ(i32(g.entries(kRecord)[0], kSLEGhost), 1);
         EXPECT_EQ(i32(g.entries(kRecord)[0], kSLERange), 12);
         EXPECT_EQ(i32(g.entries(kRecord)[1], kSLERange), 13);  // kSLRangeNoChangeEnum
       }},
      {"auto range once placed once for all measurements",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.range = 14; }), with(dcv(), [](auto& s) { s.range = 14; })},
       acquisition(1, 1),
       {AR},
       {M},
       {M},
       {Q},
       [](tGenerator& g) {
         // The first measurement's M is in the record list and the second's in the measure list,
         // yet both rely on the one AR in the acquisition list.
         EXPECT_EQ(i32(g.entries(kRecord)[0], kSLERange), 13);
         EXPECT_EQ(i32(g.entries(kMeasure)[0], kSLERange), 13);
       }},
      {"frequency takes no auto-range entry",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.mode = 10, s.range = 12, s.inputZ = 3; })},
       acquisition(1, 1),
       {},
       {M},
       {},
       {Q},
       nullptr},
      {"offset-compensated ohms",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.mode = 4, s.range = 7, s.inputZ = 0, s.ohmsOffset = 1; })},
       acquisition(1, 1),
       {},
       {OCO, M},
       {},
       {Q},
       [](tGenerator& g) { EXPECT_EQ(i32(g.entries(kRecord)[0], kSLEOffset), 510); }},
      {"ADC calibration of DC volts 100 V adds the wait entry",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.range = 5, s.adcCal = 1; })},
       acquisition(1, 1),
       {},
       {ADCAZ, ADCM, ADCW, M},
       {},
       {Q},
       [](tGenerator& g) {
         // The ADC entries address the DC-voltage 10 V, 1 G row (4) and 3n.
         EXPECT_EQ(i32(g.entries(kRecord)[1], kSLEGain), 4);
         // With n = 170 the shared address is 3 * 170 = 510.
         EXPECT_EQ(i32(g.entries(kRecord)[0], kSLEOffset), 510);
       }},
      {"interleaving twice with auto zero",
       kPXIV31A,
       {with(
           dcv(),
           [](auto& s) { s.autoZero = kAZOOTypeOncePerMeasurement, s.interleaveCount = 2, s.interleaveTime = 0.02; })},
       acquisition(1, 1),
       {},
       {CA, AZ, M, AZ, M},
       {},
       {Q},
       [](tGenerator& g) {
         // Of the two interleaved M entries the last alone is not a ghost, so both pairs together
         // count as one reading.
         EXPECT_EQ(i32(g.entries(kRecord)[2], kSLEGhost), 1);
         EXPECT_EQ(i32(g.entries(kRecord)[4], kSLEGhost), 0);
         EXPECT_EQ(i32(g.entries(kRecord)[2], kSLEAZAddSub), 1);
         // interleaveTime arrives as the measuring time of the M entry.
         EXPECT_EQ(f64(g.entries(kRecord)[4], kSLEMeasureTime), 0.02);
       }},
      {"interleaving four times loops over the middle pair",
       kPXIV31A,
       {with(dcv(), [](auto& s) { s.autoZero = kAZOOTypeOncePerMeasurement, s.interleaveCount = 4; })},
       acquisition(1, 1),
       {},
       {CA, AZ, M, AZ, M, AZ, M},
       {},
       {Q},
       [](tGenerator& g) { expectLoop(g.entries(kRecord)[4], 1, -2, 1); }},
  };
  return table;
}

// A failed ASSERT leaves the whole test function, so a row that is not ready or does not generate
// also stops the rows after it; the trace names that row. A failed EXPECT lets the loop go on.
TEST(ListStructure, EachConfigurationBuildsItsLists) {
  for (const tStructureCase& c : cases()) {
    SCOPED_TRACE(c.name);
    tGenerator g(c.deviceId);
    ASSERT_TRUE(g.ready());
    for (const tMeasurementSpec& m : c.measurements) g.add(m);
    g.generate(c.acquisition);
    ASSERT_EQ(g.status.code, 0);
    EXPECT_EQ(typesOf(g.entries(kAcq)), c.acq);
    EXPECT_EQ(typesOf(g.entries(kRecord)), c.record);
    EXPECT_EQ(typesOf(g.entries(kMeasure)), c.measure);
    EXPECT_EQ(typesOf(g.entries(kEnd)), c.end);
    const size_t entries = c.acq.size() + c.record.size() + c.measure.size() + c.end.size();
    // This choice covers the devices in the table; a row for another device needs its entry size
    // considered here.
    const int32_t size = c.deviceId == kPXIV22A ? 13 : 16;
    EXPECT_EQ(g.list->getI32(kSLNumScanListElements, g.status), static_cast<int32_t>(entries) * size);
    // An empty std::function tests false, and calling it would throw std::bad_function_call.
    if (c.check) c.check(g);
    // Nothing has been written to a buffer yet, so generation and the reads above must leave the
    // state at kGenerated.
    EXPECT_EQ(g.scanList().generationState(), tGenerationState::kGenerated);
  }
}

// A measurement's auto-zero type decides its entries' kSLEAutoZero code and
// the list in which its auto-zero entry runs (two triggers of three samples).
TEST(ListStructure, TheAutoZeroTypeDecidesWhereTheAutoZeroEntryRuns) {
  // Once per acquisition moves the AZ to the acquisition list, once per scan to the record list,
  // and once per measurement puts one in the record list and one in the measure list so that each
  // sample has its own. The ohms-offset type gives the same lists and entry code as no auto zero.
  const struct {
    int32_t type;
    int32_t entryCode;
    std::vector<int32_t> acq, record, measure;
  } cases[] = {
      {kAZOOTypeNone, kEntryAutoZeroNone, {}, {M}, {M, RL}},
      {kAZOOTypeOncePerAcq, kEntryAutoZeroOncePerAcq, {AZ}, {M}, {M, RL}},
      {kAZOOTypeOncePerScan, kEntryAutoZeroOncePerRecord, {}, {AZ, M}, {M, RL}},
      {kAZOOTypeOncePerMeasurement, kEntryAutoZeroOncePerMeasurement, {}, {AZ, M}, {AZ, M, RL}},
      {kAZOOTypeOhmsOffset, kEntryAutoZeroNone, {}, {M}, {M, RL}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    tGenerator g(kPXIV31A);
    // Capturing c by reference holds because with runs the lambda before it returns.
    g.add(with(dcv(), [&](auto& s) { s.autoZero = c.type; }));
    // Two triggers bring in RL and three samples fill the measure list, so a misplaced AZ shows up
    // in each list.
    g.generate(acquisition(2, 3));
    ASSERT_EQ(g.status.code, 0);
    EXPECT_EQ(typesOf(g.entries(kAcq)), c.acq);
    EXPECT_EQ(typesOf(g.entries(kRecord)), c.record);
    EXPECT_EQ(typesOf(g.entries(kMeasure)), c.measure);
    for (int32_t l : {kAcq, kRecord, kMeasure}) {
      const tEntryList& entries = g.entries(l);
      for (size_t k = 0; k < entries.size(); ++k) {
        // RL entries are not held to the code, and the end list is left out of the loop
        // altogether.
        if (i32(entries[k], kSLEEntryType) != RL) {
          EXPECT_EQ(i32(entries[k], kSLEAutoZero), c.entryCode);
        }
      }
    }
  }
}

TEST(ListStructure, ThePowerVoltageLoopMeasuresVoltageThenPowerThenClears) {
  // Generation never builds this loop; the family operation appends it.
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  g.add(s);
  // Returns below as kSLERange of the loop's second entry.
  g.infos[0]->setI32(kMIPowerVoltageRange, 5, g.status);
  g.generate(tAcquisitionSpec{});
  // Starts empty, so indexes 0 to 2 below are the appended entries.
  tEntryList loop;
  g.scanList().appendPowerVoltageLoop(loop, g.status);
  ASSERT_EQ(g.status.code, 0);
  EXPECT_EQ(typesOf(loop), (std::vector<int32_t>{M, M, CA}));
  EXPECT_EQ(i32(loop[0], kSLEMode), 0);
  EXPECT_EQ(i32(loop[0], kSLEDecimationType), 0);  // constantsI[2]
  EXPECT_EQ(i32(loop[0], kSLEDecimationRate), 1);
  EXPECT_EQ(i32(loop[1], kSLERange), 5);
  // The pointer covers both M entries, and repeat 1000 means a thousand passes after the first; CA
  // stands outside the loop.
  expectLoop(loop[1], 1, -2, 1000);
  EXPECT_EQ(i32(loop[2], kSLESetOffset), 0);
  EXPECT_EQ(i32(loop[2], kSLEGetGain), 1);
  EXPECT_EQ(f64(loop[2], kSLEMeasureTime), 0.0);
  EXPECT_EQ(g.scanList().resolveAutoTime(loop[0], nullptr, static_cast<tAutoTime>(3), g.status), 0.0);  // no such time
}

// No measurement is added and nothing is generated: the names need just the list. EXPECT_STREQ
// tells a null pointer from an empty string, so an id without a name must give "" and not null.
TEST(ListStructure, AttributeNamesIncludeTheEndMarkers) {
  tGenerator g(kPXIV31A);
  EXPECT_STREQ(g.list->getI32AttributeName(3, g.status), "kSLRecordCount");
  EXPECT_STREQ(g.list->getI32AttributeName(11, g.status), "kSLVersion");
  EXPECT_STREQ(g.list->getI32AttributeName(13, g.status), "kSLI32InvalidAttribute");
  EXPECT_STREQ(g.list->getI32AttributeName(0, g.status), "");
  EXPECT_STREQ(g.list->getF64AttributeName(21, g.status), "kSLTimeDefault");
  EXPECT_STREQ(g.list->getF64AttributeName(22, g.status), "kSLF64InvalidAttribute");
  EXPECT_STREQ(g.list->getF64AttributeName(12, g.status), "");
  // Id 11 has a name, as shown above, so the empty result comes from the error status alone.
  tStatus2 error;
  error.setCode(-1, "test", "here", 1);
  EXPECT_STREQ(g.list->getI32AttributeName(11, error), "");
}

}  // namespace
