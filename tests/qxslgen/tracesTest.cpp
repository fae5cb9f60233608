// The traces of the generator objects: their texts, prefixes and nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "goldenCases.h"
#include "qxmdbg/testing.h"
#include "qxslgen/iHWScanListEntry.h"
#include "qxslgen/valueTraces.h"

namespace {

using namespace slgenTest;
using nQXMDBG100::tTrace;
using nQXMDBG100::testing::tCapturedLine;
using nQXMDBG100::testing::tTraceCapture;

// Drops component, file, level and block type, so that whole traces can be compared as plain
// strings.
std::vector<std::string> textsOf(const std::vector<tCapturedLine>& lines) {
  std::vector<std::string> texts;
  for (const tCapturedLine& l : lines) texts.push_back(l.text);
  return texts;
}

// Traces the object as a caller does: its last line is ended by the caller.
std::vector<tCapturedLine> traced(nQXMDBG100::iTraceable& object) {
  // Stream and capture are made anew for each call, so the result holds the lines of this object
  // only. The capture is declared after the stream it is attached to and is therefore destroyed
  // first.
  tTrace stream;
  tTraceCapture capture(stream);
  stream.put(object).endl();
  return capture.lines();
}

// The position of a line matters, because other tests index into the same layout: 2 is the mode, 3
// the range, 21 the decimation type. Sync and AC Maximum Frequency are not set by fill(), so they
// show what a new info holds. The power line frequency is padded to six characters, hence the two
// spaces before 60.00.
const std::vector<std::string> kV31AInfoTexts = {
    "tMeasurementInfoV31A:",
    "{",
    "mode = kModeDCVoltage (0)",
    "range = kRange10 (4)",
    "inputImpedance = kImpedance10M (2)",
    "Switching Time = -1.0000000",
    "Switching Time From Switch = 0.0000000",
    "Settling Time = -1.0000000",
    "Settling Time From Switch = 0.0000000",
    "Measurement Time = -1.0000000",
    "VMC = kTrue",
    "SA = kFalse",
    "Sync = kFalse",
    "AC Minimum Frequency = 0.0000000",
    "AC Maximum Frequency = 0.0000000",
    "Repeat Count = 1",
    "Resolution = 5.5000000",
    "PowerLine Freq =  60.00",
    "Auto Zero Type = kAZOOTypeOncePerMeasurement",
    "OCO = kFalse",
    "ADC Cal = kFalse",
    "Decimation Type = kDecimationFull",
    "Interleave Time = 0.0000000",
    "Interleave Count = 1",
    "Number Of Host Averages = 1",
    "Window type = kWindowTypeNone",
    "Data Transfer Type = kDataTransferType16Bit",
    "Return AZ Measurement = kFalse",
    "Host mode = kFalse",
    "} End tMeasurementInfoV31A",
};

TEST(Traces, V31AMeasurementInfo) {
  tGenerator g(kPXIV31A);
  iMeasurementInfo* info = g.add(goldenV31AMeasurement());
  const std::vector<tCapturedLine> lines = traced(*info);
  EXPECT_EQ(textsOf(lines), kV31AInfoTexts);
  // Compared with ASSERT, so that the indexing below is not reached with a wrong number of lines.
  ASSERT_EQ(lines.size(), kV31AInfoTexts.size());
  // The title line carries no component, which is why the loop over the prefixes starts at 1.
  EXPECT_EQ(lines[0].component, "");
  for (size_t k = 1; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].component, "qxslgen22u");
    EXPECT_EQ(lines[k].level, 102);
    EXPECT_EQ(lines[k].version, 0u);
    // Block type 1 marks the opening brace, 2 the closing line and 0 what lies between. In the 30
    // lines expected here that is 1 at index 1 and 2 at index 29.
    EXPECT_EQ(lines[k].blockType, k == 1 ? 1 : k + 1 == lines.size() ? 2 : 0) << k;
  }
  // The lines of one object come from two sources: the V31A class writes the brace, the common
  // base class the fields that follow, starting with the mode.
  EXPECT_EQ(lines[1].file, "source/MeasurementInfo/tMeasurementInfoV31A");
  EXPECT_EQ(lines[2].file, "source/MeasurementInfo/tMeasurementInfo");
}

// Lines special to a family stand between the common ones and the closing line, so they are looked
// up from the end of the trace. The common lines keep the positions they have in kV31AInfoTexts.
TEST(Traces, FamilyLinesOfTheOtherMeasurementInfos) {
  tGenerator v31c(kPXIV31C);
  tMeasurementSpec s;
  s.calcMode = 1;
  s.decimationType = kDecimationCustom;
  s.decimationRate = 25;
  std::vector<std::string> texts = textsOf(traced(*v31c.add(s)));
  EXPECT_EQ(texts.front(), "tMeasurementInfoV31C:");
  // The spelling belongs to the printed text, and the comparison is exact.
  EXPECT_EQ(texts[texts.size() - 2], "Calc Mode = kCalcModePallel");
  EXPECT_EQ(texts.back(), "} End tMeasurementInfoV31C");
  // The integer rate 25 is printed as a floating-point number, and only the custom type prints a
  // rate at all.
  EXPECT_EQ(texts[21], "Decimation Type = kDecimationCustom, Decimation Rate = 25.0000000");

  tGenerator v22a(kPXIV22A);
  // Assigning the whole specification also discards the calculation mode and the decimation set
  // for the V31C above.
  s = goldenV22AMeasurement();
  s.adcSamples = 12;
  texts = textsOf(traced(*v22a.add(s)));
  EXPECT_EQ(texts[2], "mode = kModeDCVoltage (0)");
  // The same impedance as in the V31A trace, but under code 3 instead of 2.
  EXPECT_EQ(texts[4], "inputImpedance = kImpedance10M (3)");
  EXPECT_EQ(texts[texts.size() - 3], "Num ADC Samples = 12");
  EXPECT_EQ(texts[texts.size() - 2], "ltcADC2440 Ratio = 5");
  EXPECT_EQ(texts.back(), "} End tMeasurementInfoV22A");
}

TEST(Traces, ACalibrationConfigurationNamesItsTriple) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.mode = 100000;  // (14, 8, 0)
  const std::vector<std::string> texts = textsOf(traced(*g.add(s)));
  EXPECT_EQ(texts[2], "mode = kModeCal10uA (100000)");
  // The range was left at its default 4, which reads kRange10 in DC volts. The name is thus chosen
  // by mode and range together, not by the range code alone.
  EXPECT_EQ(texts[3], "range = kRangeCal10k (4)");
}

// Each block value is followed by the fields it is made of. Times are in clock ticks, first whole
// and then as low word/high word: 0x1C200 is 0xC200 plus 1 times 65536, or 115200 ticks, which is
// 0.004 s at 28.8 MHz. Likewise 0x7080 is 28800 ticks or 0.001 s, and 0x3840 is 14400 ticks or
// 0.0005 s. The decimation rate 0x384 is 900.
const std::vector<std::string> kV31AHardwareTexts = {
    "tHWScanListEntryV31A:",
    "{",
    "Mode Block = 0x0",
    "  Data Transfer Type = kDataTransferType16Bit",
    "  CustomConfig = 0",
    "  DigitizerMode = kFalse",
    "  AZAddSub = kFalse",
    "  mode = kModeDCVoltage(0)",
    "Range Block = 0x44",
    "  autoRange = 0",
    "  directPath = kFalse",
    "  inputImpedance = kImpedance10M(2)",
    "  range = kRange10(4)",
    "Control Block = 0x888",
    "  setGain = kFalse",
    "  getGain = kFalse",
    "  ohmsOffset = kFalse",
    "  Window type = kWindowTypeLowOrder",
    "  quit = kFalse",
    "  resync = kFalse",
    "  setOffset = kTrue",
    "  getOffset = kFalse",
    "  AZAccum = kFalse",
    "  jump = kFalse",
    "  ghost = kTrue",
    "  vmc = kFalse",
    "  scanAdv = kFalse",
    "  retran = kFalse",
    "Switching time = 0x1C200 (0xC200/0x1)",
    "Settling time = 0x7080 (0x7080/0x0)",
    "Measure time = 0x3840 (0x3840/0x0)",
    "Coeff Offset = 0x1FE",
    "Coeff Gain = 0x5",
    "Repeat count = 0x0 (0x0/0x0)",
    "Destination = 0x0",
    "Decimation rate = 0x384 (0x384/0x0)",
    "} End tHWScanListEntryV31A",
};

// The first AZ entry of the golden V31A list after writing.
struct tWrittenGolden {
  // The three steps build on each other: generate() needs the added measurement and write() the
  // generated list. A constructor cannot return a result to check, so the outcome stays in the
  // generator's status for the test to look at.
  tWrittenGolden() : g(kPXIV31A) {
    g.add(goldenV31AMeasurement());
    g.generate(goldenV31AAcquisition());
    g.write();
  }
  iScanListEntry* firstAZ() { return g.entries(kRecord)[0]; }
  tGenerator g;
};

TEST(Traces, V31AHardwareEntry) {
  tWrittenGolden golden;
  ASSERT_EQ(golden.g.status.code, 0);
  // A second hardware entry of the same entry traces what the entry's own does.
  tStatus2 status;
  // Created by the test and not known to tGenerator, whose destructor would not destroy it. It
  // therefore has to go back to the factory below, while `golden` still keeps that factory alive.
  iHWScanListEntry* hardware = golden.g.factory->createHWScanListEntry(golden.firstAZ(), status);
  const std::vector<tCapturedLine> lines = traced(*hardware);
  EXPECT_EQ(textsOf(lines), kV31AHardwareTexts);
  ASSERT_EQ(lines.size(), kV31AHardwareTexts.size());
  EXPECT_EQ(lines[1].file, "source/HWScanListEntry/tHWScanListEntryV31A");
  EXPECT_EQ(lines[1].blockType, 1);
  // A line in the middle of a block, such as DigitizerMode, neither opens nor closes one.
  EXPECT_EQ(lines[5].blockType, 0);
  EXPECT_EQ(lines.back().blockType, 2);
  golden.g.factory->destroyHWScanListEntry(hardware, status);
}

TEST(Traces, V31AEntryNestsItsInfoAndHardwareEntry) {
  tWrittenGolden golden;
  const std::vector<tCapturedLine> lines = traced(*golden.firstAZ());
  // The expected text is put together from the parts: three lines of the entry, the info traced on
  // its own, the hardware entry and the closing line. Nesting must therefore leave the text of the
  // inner objects unchanged.
  std::vector<std::string> expected = {"tScanListEntryV31A:", "{", "Entry Type = AZ"};
  const std::vector<std::string> info = textsOf(traced(*golden.firstAZ()->getMeasurementInfo()));
  expected.insert(expected.end(), info.begin(), info.end());
  expected.insert(expected.end(), kV31AHardwareTexts.begin(), kV31AHardwareTexts.end());
  expected.push_back("} End tScanListEntryV31A");
  EXPECT_EQ(textsOf(lines), expected);
  ASSERT_EQ(lines.size(), expected.size());

  const std::string file = "source/ScanListEntry/tScanListEntryV31A";
  EXPECT_EQ(lines[0].component, "");
  EXPECT_EQ(lines[1].file, file);
  EXPECT_EQ(lines[1].blockType, 1);
  EXPECT_EQ(lines[2].file, file);
  EXPECT_EQ(lines[2].blockType, 0);
  // The nested objects start on a line of the entry and close on their own.
  EXPECT_EQ(lines[3].file, file);
  EXPECT_EQ(lines[3].blockType, 0);
  // Three lines precede the info. With the 30 lines of a V31A info it ends at index 32, and index
  // 33 is the title of the hardware entry.
  const size_t infoEnd = 3 + info.size() - 1;
  EXPECT_EQ(lines[infoEnd].text, "} End tMeasurementInfoV31A");
  EXPECT_EQ(lines[infoEnd].blockType, 2);
  // The title of the hardware entry too is put on a line that the outer entry has begun, so it
  // carries the outer entry's file.
  EXPECT_EQ(lines[infoEnd + 1].file, file);
  EXPECT_EQ(lines.back().file, file);
  EXPECT_EQ(lines.back().blockType, 2);
  for (size_t k = 1; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].level, 102) << k;
    EXPECT_EQ(lines[k].component, "qxslgen22u") << k;
  }
}

// There is no write() here: the calculation mode already shows in the hardware part after
// generate().
TEST(Traces, V31CHardwareEntryNamesTheCalculationMode) {
  tGenerator g(kPXIV31C);
  tMeasurementSpec s;
  s.calcMode = 1;
  g.add(s);
  g.generate(tAcquisitionSpec{});
  const std::vector<std::string> texts = textsOf(traced(*g.entries(kRecord)[0]));
  auto at = std::find(texts.begin(), texts.end(), "tHWScanListEntryV31C:");
  // Must stop the test when the title is missing, since the iterator is dereferenced next.
  ASSERT_NE(at, texts.end());
  // Counted from the hardware entry's title, not from the start of the trace. In the V31A texts
  // this place holds the quit line, so the two layouts part here.
  EXPECT_EQ(*(at + 18), "  Calc Mode = kCalcModePallel");
  EXPECT_EQ(texts.back(), "} End tScanListEntryV31A");  // a V31C entry prints the V31A texts
}

// Runs the same measurement on both devices, whose registers have the same layout but partly
// different bit names and values.
TEST(Traces, V22AHardwareEntriesNameTheirRegisterBits) {
  for (int32_t deviceId : {kPXIV22A, kUSBV22A}) {
    tGenerator g(deviceId);
    g.add(goldenV22AMeasurement());
    g.generate(tAcquisitionSpec{});
    g.write();
    // The first acquisition entry is the wait for start, so its control block has waitForStart
    // set.
    const std::vector<std::string> texts = textsOf(traced(*g.entries(kAcq)[0]));
    const bool usb = deviceId == kUSBV22A;
    auto at = std::find(texts.begin(), texts.end(), usb ? "tHWScanListEntryUSBV22A:" : "tHWScanListEntryV22A:");
    ASSERT_NE(at, texts.end());
    // The bits of a register are listed from the lowest up. 0x3C is binary 00111100, so the first
    // two lines are false, the next four true and the last two false. In the control block, 0x46
    // sets bits 1, 2 and 6: waitForStart, ghost and updateFrontEnd. The switching time 0x23280 is
    // 0x3280 plus 2 times 65536, or 144000.
    const std::vector<std::string> expected = {
        "{",
        "  FrontEndReg Block = 0x3C",
        usb ? "    RsvdFE01_A = kFalse" : "    CoilSetPlus_A = kFalse",
        usb ? "    RsvdFE01_B = kFalse" : "    CoilSetPlus_B = kFalse",
        usb ? "    FourWR_Clamp_En_Bit = kTrue" : "    CoilSetMinus_A = kTrue",
        usb ? "    TSwitchBit = kTrue" : "    CoilSetMinus_B = kTrue",
        "    LV2WireEn_n = kTrue",
        "    AttenEnBit = kTrue",
        "    LkgTestBit = kFalse",
        "    IexEn = kFalse",
        // Row 30 bytes: V22A 60, 56, 21; USB-V22A 60, 57, 85.
        usb ? "  ModeGainReg Block = 0x39" : "  ModeGainReg Block = 0x38",
        usb ? "    HiAmpsEn = kTrue" : "    HiAmpsEn = kFalse",
        "    LoAmpsEn = kFalse",
        "    ModeA0Bit = kFalse",
        "    ModeA1Bit = kTrue",
        "    ModeA2Bit = kTrue",
        "    GainDiv10Bit = kTrue",
        "    GainMult1 = kFalse",
        "    GainMult10 = kFalse",
        usb ? "  MinorConfigReg Block = 0x55" : "  MinorConfigReg Block = 0x15",
        "    AC_GainA_Filt = kTrue",
        "    AC_GainB_Filt = kFalse",
        "    AC_GainC_Filt = kTrue",
        "    IexProgVoltSet = kFalse",
        "    IexA0Bit = kTrue",
        "    IexA1Bit = kFalse",
        usb ? "    SigCom_USB_A0 = kTrue" : "    SigComA0 = kFalse",
        usb ? "    SigCom_USB_A1 = kFalse" : "    SigComA1 = kFalse",
        "  Control Block = 0x46",
        "    scanAdv = kFalse",
        "    waitForStart = kTrue",
        "    ghost = kTrue",
        "    jump = kFalse",
        "    vmc = kFalse",
        "    terminate = kFalse",
        "    updateFrontEnd = kTrue",
        "  ltcAD2440 Block = 0x5",
        "    ltcAD2440_OverSamplingRatioBitField = 0x5",
        "  Switching time = 0x23280 (0x3280/0x2)",
        "  Settling time = 0x10 (0x10/0x0)",
        "  Repeat counter = 0x0 (0x0/0x0)",
        "  Jump ptr = 0x0",
        "  numADCSamples = 0x1",
        usb ? "} End tHWScanListEntryUSBV22A" : "} End tHWScanListEntryV22A",
    };
    // Takes exactly as many lines after the title as are expected. Lines beyond them, such as the
    // end of the outer entry, are not compared.
    EXPECT_EQ(std::vector<std::string>(at + 1, at + 1 + static_cast<long>(expected.size())), expected) << deviceId;
    // Both devices share the title of the outer entry; only the hardware part is named differently
    // for USB.
    EXPECT_EQ(texts.front(), "tScanListEntryV22A:");
    EXPECT_EQ(texts[2], "Entry Type = Wait for Start (V22A)");
  }
}

// Values outside the enumeration are handled in two ways: an entry type such as 13 or -1 prints
// Unknown, while the other traces print nothing. The rate given to tDecimationTypeTrace appears
// only with type 2, so the 9 passed along with type 0 is dropped.
TEST(Traces, ValueTracesPrintTheirTextOrNothing) {
  const struct {
    nQXMDBG100::iTraceable* object;
    const char* text;
  } cases[] = {
      {new tEntryTypeTrace(0), "Entry Type = Measure"},
      {new tEntryTypeTrace(3), "Entry Type = Offset Compensated Ohms"},
      {new tEntryTypeTrace(8), "Entry Type = Clear Accumulator"},
      {new tEntryTypeTrace(12), "Entry Type = Wait for Start (V22A)"},
      {new tEntryTypeTrace(13), "Entry Type = Unknown"},
      {new tEntryTypeTrace(-1), "Entry Type = Unknown"},
      {new tAZTypeTrace(1), "Auto Zero Type = kAZOOTypeOncePerAcq"},
      {new tAZTypeTrace(4), "Auto Zero Type = kAZOOTypeOhmsOffset"},
      {new tAZTypeTrace(5), ""},
      {new tWindowTypeTrace(3), "Window type = kWindowTypeUndefined"},
      {new tWindowTypeTrace(-1), ""},
      {new tDecimationTypeTrace(0, 9), "Decimation Type = kDecimationNone"},
      {new tDecimationTypeTrace(2, 25), "Decimation Type = kDecimationCustom, Decimation Rate = 25.0000000"},
      {new tDecimationTypeTrace(3, 25), ""},
      {new tDataTransferWidthTrace(2), "Data Transfer Type = kDataTransferType64Bit"},
      {new tDataTransferWidthTrace(3), ""},
  };
  for (const auto& c : cases) {
    const std::vector<tCapturedLine> lines = traced(*c.object);
    // Even a trace without text gives one line, because traced() ends the line itself; its text is
    // then empty.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, c.text);
    // The table holds objects made with new, and each is deleted once its line has been checked.
    delete c.object;
  }
}

// Follows one list through its four states: empty, inputs set, generated and written. The title
// line names the state, and each state needs the call before it.
TEST(Traces, TheScanListTracesWhatItHas) {
  tGenerator g(kPXIV31A);
  std::vector<std::string> texts = textsOf(traced(*g.list));
  EXPECT_EQ(texts,
            (std::vector<std::string>{"tScanList: scan list has not been generated or initialized", "{", "} End"}));

  g.add(goldenV31AMeasurement());
  // These are the first two steps of tGenerator::generate(), written out so that the trace can be
  // taken before the list is generated.
  fill(*g.acquisition, goldenV31AAcquisition(), g.status);
  g.list->setInputs(g.infos, g.acquisition, g.status);
  texts = textsOf(traced(*g.list));
  EXPECT_EQ(texts[0], "tScanList: scan list has NOT been generated (Measurement Info only):");
  EXPECT_EQ(texts[2], "tScanAcqInfo:");
  EXPECT_EQ(texts[4], "Trigger count = 3");
  EXPECT_EQ(texts[5], "Sample count = 5");
  EXPECT_EQ(texts[7], "Delay = -1.0000000");
  EXPECT_EQ(texts[10], "First sample SA = kFalse");
  EXPECT_EQ(texts[12], "} End tScanAcqInfo");
  EXPECT_EQ(texts[13], "Measurement Info: 0");
  EXPECT_EQ(texts[14], "tMeasurementInfoV31A:");
  EXPECT_EQ(texts.back(), "} End tScanList");

  // Called on the list directly, because the inputs are already set.
  g.list->generate(g.status);
  texts = textsOf(traced(*g.list));
  EXPECT_EQ(texts[0], "tScanList: scan list has been generated:");
  std::vector<std::string> markers;
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  for (const std::string& t : texts)
    if (t.rfind("Scan List Entry", 0) == 0) markers.push_back(t);
  // The numbers run on from list to list instead of starting again: two record entries are 0 and
  // 1, three measure entries 2 to 4, the end entry 5. The acquisition list is empty here and
  // leaves no marker.
  EXPECT_EQ(markers, (std::vector<std::string>{
                         "Scan List Entry (_oncePerRecordData): 0",
                         "Scan List Entry (_oncePerRecordData): 1",
                         "Scan List Entry (_oncePerMeasureData): 2",
                         "Scan List Entry (_oncePerMeasureData): 3",
                         "Scan List Entry (_oncePerMeasureData): 4",
                         "Scan List Entry (_endData): 5",
                     }));
  g.write();
  EXPECT_EQ(textsOf(traced(*g.list))[0], "tScanList: scan list has been generated and processed:");
}

// The names of mode and range depend on the object being traced. If they passed through state
// shared between threads, one thread could print the other's name, and the many rounds give that a
// chance to happen.
TEST(Traces, ThreadsTracingInfosOfDifferentModesEachNameTheirOwn) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec voltage;  // DC volts 10 V
  tMeasurementSpec resistance;
  resistance.mode = 4, resistance.range = 7, resistance.inputZ = 0;
  // Both infos are created before the threads start, so the generator is not changed while they
  // run.
  iMeasurementInfo* infos[2] = {g.add(voltage), g.add(resistance)};
  const char* modeLines[2] = {"mode = kModeDCVoltage (0)", "mode = kMode2WireResistance (4)"};
  const char* rangeLines[2] = {"range = kRange10 (4)", "range = kRange10k (7)"};
  // Each thread counts in its own element, and the counts are read only after both joins, so no
  // lock is needed.
  int mismatches[2] = {0, 0};
  auto work = [&](int k) {
    tTrace stream;
    tTraceCapture capture(stream);
    for (int round = 0; round < 300; ++round) {
      // Without this the lines of earlier rounds would stay in front, and indexes 2 and 3 would
      // keep showing the first round.
      capture.clear();
      stream.put(*infos[k]).endl();
      const std::vector<tCapturedLine> lines = capture.lines();
      // The size is tested first, so a trace that is too short counts as a mismatch instead of
      // being read past its end.
      if (lines.size() < 4 || lines[2].text != modeLines[k] || lines[3].text != rangeLines[k]) ++mismatches[k];
    }
  };
  std::thread a(work, 0);
  std::thread b(work, 1);
  // Both threads have to be joined before the function returns: they use its local variables, and
  // destroying a thread that is still joinable ends the program.
  a.join();
  b.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
}

}  // namespace
