// The trigger terminals of each board kind, held against every way a caller
// sets a trigger: a terminal the board has travels in a document and comes
// back under the driver's own name for it; one the board lacks is refused
// where it is set and changes nothing. What a board has is written here from
// its lines (a PXI board has the eight bus lines, the star line and the local
// bus lines, a PCI V31A the first three bus lines, the other V22A boards
// none), not read from the driver's tables.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "integrationSession.h"
#include "qxdmmPAL.h"
#include "qxpalu/testing.h"

namespace terminaltable {
namespace {

using namespace integration;

constexpr ViStatus kBoardLacks = static_cast<ViStatus>(0xBFFA0011u);
constexpr ViStatus kNoSuchValue = static_cast<ViStatus>(0xBFFA0010u);
// The words of the refusal of a terminal the board lacks, in English.
constexpr const char* kBoardLacksWords = "The board has no such terminal";

// The three carriers: the attribute that reads a trigger back, its type
// (none for the destination) and its terminal text.
enum tCarrierIndex { kStart, kSample, kComplete };

struct tCarrier {
  ViAttr carrier;
  ViAttr type;
  ViAttr text;
};

constexpr tCarrier kCarriers[] = {
    {QXDMM_ATTR_TRIGGER_SOURCE, QXDMM_ATTR_TRIGGER_TYPE, QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE},
    {QXDMM_ATTR_SAMPLE_TRIGGER, QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER},
    {QXDMM_ATTR_MEAS_COMPLETE_DEST, 0, QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST},
};

// A line of the family.
enum class tLine { kExternal, kAux, kBus, kStar, kLocalBus };

// A terminal of the family: its line, its trigger value, the carriers it is
// a terminal of, the names the driver gives it on a PXI and on another
// board, and what else names it.
struct tTerminal {
  tLine line;
  int busLine = 0;  // 0 to 7 for a bus line
  ViInt32 value;
  bool of[3];  // by tCarrierIndex
  std::string pxiName;
  std::string otherName;
  std::vector<std::string> aliases = {};
};

std::vector<tTerminal> familyTerminals() {
  // clang-format off
  std::vector<tTerminal> terminals = {
      {.line = tLine::kExternal, .value = 2, .of = {true, true, false}, .pxiName = "External", .otherName = "External"},
      {.line = tLine::kExternal, .value = 2, .of = {false, false, true}, .pxiName = "ExternalVMC", .otherName = "ExternalVMC",
       .aliases = {"External"}},
      {.line = tLine::kAux, .value = 1001, .of = {true, true, false}, .pxiName = "Aux_Trig1", .otherName = "Aux_Trig1"},
      {.line = tLine::kStar, .value = 131, .of = {true, true, true}, .pxiName = "PXI_Star", .otherName = "PXI_Star"},
      {.line = tLine::kLocalBus, .value = 1004, .of = {true, true, false}, .pxiName = "LBR_Trig1", .otherName = "LBR_Trig1"},
      {.line = tLine::kLocalBus, .value = 1003, .of = {false, false, true}, .pxiName = "LBR_Trig0", .otherName = "LBR_Trig0"},
  };
  // clang-format on
  for (int n = 0; n < 8; ++n) {
    const std::string digit = std::to_string(n);
    terminals.push_back({.line = tLine::kBus,
                         .busLine = n,
                         .value = 111 + n,
                         .of = {true, true, true},
                         .pxiName = "PXI_Trig" + digit,
                         .otherName = "SYNQ" + digit,
                         .aliases = {"SYNQ" + digit, "TTL" + digit}});
  }
  return terminals;
}

// A model and the lines its board has.
struct tBoard {
  tModel model;
  bool pxi;       // the star line and the driver's PXI names
  bool localBus;  // the local bus lines
  int busLines;   // the first this many bus lines
};

void PrintTo(const tBoard& board, std::ostream* out) { *out << board.model.name; }

const tBoard kBoards[] = {
    {.model = kModels[0], .pxi = false, .localBus = false, .busLines = 0},  // PCI V22A
    {.model = kModels[1], .pxi = false, .localBus = false, .busLines = 0},  // PCIe V22A
    {.model = kModels[2], .pxi = true, .localBus = false, .busLines = 8},   // PXI V22A
    {.model = kModels[3], .pxi = false, .localBus = false, .busLines = 0},  // USB V22A
    {.model = kModels[4], .pxi = false, .localBus = false, .busLines = 3},  // PCI V31A
    {.model = kModels[5], .pxi = true, .localBus = true, .busLines = 8},    // PXI V31A
    {.model = kModels[6], .pxi = true, .localBus = true, .busLines = 8},    // PXI V31B
    {.model = kModels[7], .pxi = true, .localBus = true, .busLines = 8},    // PXI V31C
};

bool boardHas(const tBoard& board, const tTerminal& terminal) {
  switch (terminal.line) {
    case tLine::kExternal:
    case tLine::kAux:
      return true;
    case tLine::kBus:
      return terminal.busLine < board.busLines;
    case tLine::kStar:
      return board.pxi;
    case tLine::kLocalBus:
      return board.localBus;
  }
  return false;
}

const std::string& driverName(const tBoard& board, const tTerminal& terminal) {
  return board.pxi ? terminal.pxiName : terminal.otherName;
}

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every text that names the terminal: the driver's names, the aliases, and
// the PXI name with a device path in small letters.
std::vector<std::string> namesOf(const tTerminal& terminal) {
  std::vector<std::string> names = {terminal.pxiName};
  if (terminal.otherName != terminal.pxiName) names.push_back(terminal.otherName);
  for (const std::string& alias : terminal.aliases) {
    if (alias != terminal.otherName) names.push_back(alias);
  }
  names.push_back("/Dev1/" + lowered(terminal.pxiName));
  return names;
}

// One way a caller sets a carrier's trigger, by the terminal's value or by a
// name of it; a set of the terminal text alone is made on a terminal type
// the caller set before (`prepare`).
enum class tGiven {
  kValue,  // the trigger value
  kName,   // a name, to a configure export
  kText,   // a name, as the terminal text set directly
};

struct tForm {
  const char* name;
  tCarrierIndex carrier;
  tGiven given;
  ViStatus (*set)(ViSession vi, ViInt32 value, const char* name);
  ViStatus (*prepare)(ViSession vi) = nullptr;
};

constexpr ViInt32 kTerminalType = QXDMM_VAL_TRIGGER_TYPE_TERMINAL;

const tForm kForms[] = {
    {"ConfigureDigitalEdgeStartTrigger", kStart, tGiven::kName,
     [](ViSession vi, ViInt32, const char* name) { return qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, name, 0.25); }},
    {"ConfigureTrigger", kStart, tGiven::kValue,
     [](ViSession vi, ViInt32 value, const char*) { return qxdmmPAL_ConfigureTrigger(vi, value, 0.25); }},
    {"QXDMM_ATTR_TRIGGER_SOURCE", kStart, tGiven::kValue,
     [](ViSession vi, ViInt32 value, const char*) {
       return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_SOURCE, value);
     }},
    {"QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE", kStart, tGiven::kText,
     [](ViSession vi, ViInt32, const char* name) {
       return qxdmmPAL_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, name);
     },
     [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_TYPE, kTerminalType); }},
    {"ConfigureDigitalEdgeSampleTrigger", kSample, tGiven::kName,
     [](ViSession vi, ViInt32, const char* name) { return qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, name); }},
    {"ConfigureMultiPoint", kSample, tGiven::kValue,
     [](ViSession vi, ViInt32 value, const char*) { return qxdmmPAL_ConfigureMultiPoint(vi, 1, 3, value, 0.0); }},
    {"QXDMM_ATTR_SAMPLE_TRIGGER", kSample, tGiven::kValue,
     [](ViSession vi, ViInt32 value, const char*) {
       return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_TRIGGER, value);
     }},
    {"QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER", kSample, tGiven::kText,
     [](ViSession vi, ViInt32, const char* name) {
       return qxdmmPAL_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, name);
     },
     [](ViSession vi) { return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, kTerminalType); }},
    {"ExportSignal", kComplete, tGiven::kName,
     [](ViSession vi, ViInt32, const char* name) { return qxdmmPAL_ExportSignal(vi, 1, name); }},
    {"ConfigureMeasCompleteDest", kComplete, tGiven::kValue,
     [](ViSession vi, ViInt32 value, const char*) { return qxdmmPAL_ConfigureMeasCompleteDest(vi, value); }},
    {"ConfigureMeasurementComplete", kComplete, tGiven::kValue,
     [](ViSession vi, ViInt32 value, const char*) { return qxdmmPAL_ConfigureMeasurementComplete(vi, value, 1); }},
    {"QXDMM_ATTR_MEAS_COMPLETE_DEST", kComplete, tGiven::kValue,
     [](ViSession vi, ViInt32 value, const char*) {
       return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_MEAS_COMPLETE_DEST, value);
     }},
    {"QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST", kComplete, tGiven::kText,
     [](ViSession vi, ViInt32, const char* name) {
       return qxdmmPAL_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, name);
     }},
};

bool byName(const tForm& form) { return form.given != tGiven::kValue; }

ViStatus prepared(const tForm& form, ViSession vi) { return form.prepare != nullptr ? form.prepare(vi) : VI_SUCCESS; }

// The texts a form is tried with: every name of the terminal for the
// configure exports, the driver's own for a direct set, none for a value.
std::vector<std::string> textsFor(const tForm& form, const tBoard& board, const tTerminal& terminal) {
  switch (form.given) {
    case tGiven::kValue:
      return {""};
    case tGiven::kText:
      return {driverName(board, terminal)};
    case tGiven::kName:
      break;
  }
  return namesOf(terminal);
}

// The carrier as a caller reads it: its value, its type and its terminal text.
std::string triggerReading(ViSession vi, const tCarrier& c) {
  ViInt32 value = 0;
  ViInt32 type = 0;
  char text[256] = "";
  const ViStatus valueRead = qxdmmPAL_GetAttributeViInt32(vi, "", c.carrier, &value);
  const ViStatus typeRead = c.type != 0 ? qxdmmPAL_GetAttributeViInt32(vi, "", c.type, &type) : VI_SUCCESS;
  const ViStatus textRead = qxdmmPAL_GetAttributeViString(vi, "", c.text, sizeof text, text);
  char reading[400];
  std::snprintf(reading, sizeof reading, "value %d (0x%08X), type %d (0x%08X), terminal \"%s\" (0x%08X)", value,
                static_cast<unsigned>(valueRead), type, static_cast<unsigned>(typeRead), text,
                static_cast<unsigned>(textRead));
  return reading;
}

std::string expectedReading(const tCarrier& c, ViInt32 value, const std::string& terminal) {
  char reading[400];
  std::snprintf(reading, sizeof reading, "value %d (0x%08X), type %d (0x%08X), terminal \"%s\" (0x%08X)", value, 0u,
                c.type != 0 ? kTerminalType : 0, 0u, terminal.c_str(), 0u);
  return reading;
}

bool documentCarries(const std::string& document, const tCarrier& c) {
  return hasLine(document, "         \"id\": " + std::to_string(c.carrier));
}

// A trigger of another kind on the same carrier, which a revert undoes.
ViStatus setOtherTrigger(ViSession vi, tCarrierIndex carrier) {
  switch (carrier) {
    case kStart:
      return qxdmmPAL_ConfigureSoftwareStartTrigger(vi, 0.0);
    case kSample:
      return qxdmmPAL_ConfigureSoftwareSampleTrigger(vi);
    case kComplete:
      return qxdmmPAL_ExportSignal(vi, -1, "");
  }
  return VI_SUCCESS;
}

class TerminalTable : public ::testing::TestWithParam<tBoard> {
 protected:
  void SetUp() override {
    qxpalu_test::resetLibrarySearchPath();
    ASSERT_TRUE(familyHasItsTable(GetParam().model.library));
  }
  tTestClockInstalled _clock;
};

// Every terminal the board has, set by every form that sets its carrier,
// reads back with its value and type, travels in the document, and comes
// back from an import into a fresh session and from a revert after another
// trigger, under the driver's own name for it; the imported session reads as
// the one the document came from.
TEST_P(TerminalTable, EveryTerminalTheBoardHasTravelsUnderTheDriversName) {
  const tBoard& board = GetParam();
  size_t tried = 0;
  for (const tTerminal& terminal : familyTerminals()) {
    if (!boardHas(board, terminal)) continue;
    for (const tForm& form : kForms) {
      const tCarrier& c = kCarriers[form.carrier];
      if (!terminal.of[form.carrier]) continue;
      for (const std::string& text : textsFor(form, board, terminal)) {
        SCOPED_TRACE(std::string(form.name) + " with " + std::to_string(terminal.value) + " \"" + text + "\"");
        ++tried;
        const ViSession vi = openSimulated(board.model.driverSetup);
        ASSERT_NE(vi, 0u);
        ASSERT_EQ(prepared(form, vi), VI_SUCCESS);
        ASSERT_EQ(form.set(vi, terminal.value, text.c_str()), VI_SUCCESS);
        const std::string asSet = byName(form) ? text : driverName(board, terminal);
        EXPECT_EQ(triggerReading(vi, c), expectedReading(c, terminal.value, asSet));

        const std::string document = exportText(vi);
        EXPECT_TRUE(documentCarries(document, c)) << document;
        const std::string expected = expectedReading(c, terminal.value, driverName(board, terminal));
        const ViSession imported = openSimulated(board.model.driverSetup);
        ASSERT_NE(imported, 0u);
        EXPECT_EQ(importBuffer(imported, document), VI_SUCCESS);
        EXPECT_EQ(triggerReading(imported, c), expected);
        EXPECT_EQ(readReport(imported), readReport(vi));
        EXPECT_EQ(qxdmmPAL_close(imported), VI_SUCCESS);

        ASSERT_EQ(qxdmmPAL_SaveAttributes(vi), VI_SUCCESS);
        ASSERT_EQ(setOtherTrigger(vi, form.carrier), VI_SUCCESS);
        EXPECT_NE(triggerReading(vi, c), expected);
        ASSERT_EQ(qxdmmPAL_RevertAttributes(vi), VI_SUCCESS);
        EXPECT_EQ(triggerReading(vi, c), expected);
        EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
      }
    }
  }
  // Even a board without bus lines has the external and auxiliary lines.
  EXPECT_GE(tried, 20u);
}

// A session in English whose triggers are set, on lines every board has,
// before a refused call. Both triggers are on a terminal already, so that a
// form's terminal type set before its text changes nothing a read sees.
ViSession configuredSession(const tBoard& board) {
  const ViSession vi = openSimulated((std::string(board.model.driverSetup) + ";Language:en").c_str());
  if (vi == 0) return vi;
  EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, 3), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_ConfigureTrigger(vi, QXDMM_VAL_TRIGGER_SOURCE_EXTERNAL, 0.25), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "External"), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_ExportSignal(vi, 1, "ExternalVMC"), VI_SUCCESS);
  return vi;
}

// What the next read of a configured session reports when nothing was
// called on it.
std::string untouchedRead(const tBoard& board) {
  const ViSession vi = configuredSession(board);
  EXPECT_NE(vi, 0u);
  const std::string report = readReport(vi);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  return report;
}

// A call the session refuses with `code`: every attribute and user mark
// reads as before, and the next read reports `untouched`. The error
// information names `named` and says the board has no such terminal for
// 0xBFFA0011, and says no such thing otherwise.
void expectRefusedWithNothingChanged(const tBoard& board, const tForm& form, ViInt32 value, const std::string& text,
                                     ViStatus code, const std::string& named, const std::string& untouched) {
  const ViSession vi = configuredSession(board);
  ASSERT_NE(vi, 0u);
  ASSERT_EQ(prepared(form, vi), VI_SUCCESS);
  const tCallerView before = callerView(vi);
  EXPECT_EQ(form.set(vi, value, text.c_str()), code);
  ViStatus recorded = VI_SUCCESS;
  const std::string said = sessionError(vi, recorded);
  EXPECT_EQ(recorded, code);
  EXPECT_NE(said.find(named), std::string::npos) << said;
  EXPECT_EQ(said.find(kBoardLacksWords) != std::string::npos, code == kBoardLacks) << said;
  EXPECT_EQ(viewDifferences(before, callerView(vi)), "");
  EXPECT_EQ(readReport(vi), untouched);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

// Every terminal of the family that the board lacks is refused with
// 0xBFFA0011 by every form that sets its carrier, by value and by any of its
// names, naming it and saying the board has no such terminal, and the
// session stays as it was. A PXI V31x board lacks none; a PXI V22A lacks
// the local bus lines.
TEST_P(TerminalTable, ATerminalTheBoardLacksIsRefusedWhereItIsSetAndChangesNothing) {
  const tBoard& board = GetParam();
  const std::string untouched = untouchedRead(board);
  size_t refused = 0;
  for (const tTerminal& terminal : familyTerminals()) {
    if (boardHas(board, terminal)) continue;
    for (const tForm& form : kForms) {
      if (!terminal.of[form.carrier]) continue;
      for (const std::string& text : byName(form) ? namesOf(terminal) : std::vector<std::string>{""}) {
        SCOPED_TRACE(std::string(form.name) + " with " + std::to_string(terminal.value) + " \"" + text + "\"");
        ++refused;
        const std::string named = byName(form) ? text : driverName(board, terminal);
        expectRefusedWithNothingChanged(board, form, terminal.value, text, kBoardLacks, named, untouched);
      }
    }
  }
  EXPECT_EQ(refused == 0, board.pxi && board.localBus);
}

// A name of a line that is no terminal of the carrier on any board (a local
// bus line of the other direction, the auxiliary input as a destination, the
// interval, which is a trigger of its own) is refused with 0xBFFA0010, and
// so is its value, alike on every board; a name the driver does not know
// stays a line of the device's own: it is kept, its carrier reads no
// terminal, and the document leaves the carrier out.
TEST_P(TerminalTable, ANameOfNoTerminalOfTheCarrierIsRefusedAndAnUnknownNameKept) {
  const tBoard& board = GetParam();
  const std::string untouched = untouchedRead(board);
  const struct {
    tCarrierIndex carrier;
    ViInt32 value;
    const char* name;
  } notOfTheCarrier[] = {
      {.carrier = kStart, .value = 1003, .name = "LBR_Trig0"},
      {.carrier = kSample, .value = 1003, .name = "LBR_Trig0"},
      {.carrier = kComplete, .value = 1004, .name = "LBR_Trig1"},
      {.carrier = kComplete, .value = 1001, .name = "Aux_Trig1"},
      {.carrier = kStart, .value = 10, .name = "Interval"},
      {.carrier = kSample, .value = 10, .name = "Interval"},
      {.carrier = kComplete, .value = 10, .name = "/Dev1/interval"},
  };
  for (const auto& row : notOfTheCarrier) {
    for (const tForm& form : kForms) {
      if (form.carrier != row.carrier) continue;
      // The sample trigger's value 10 is the interval trigger, which it takes.
      if (!byName(form) && row.carrier == kSample && row.value == QXDMM_VAL_TRIGGER_SOURCE_INTERVAL) continue;
      SCOPED_TRACE(std::string(form.name) + " with " + std::to_string(row.value) + " \"" + row.name + "\"");
      expectRefusedWithNothingChanged(board, form, row.value, row.name, kNoSuchValue, "", untouched);
    }
  }
  for (const tForm& form : kForms) {
    if (!byName(form)) continue;
    SCOPED_TRACE(form.name);
    const tCarrier& c = kCarriers[form.carrier];
    const ViSession vi = configuredSession(board);
    ASSERT_NE(vi, 0u);
    ASSERT_EQ(prepared(form, vi), VI_SUCCESS);
    ASSERT_EQ(form.set(vi, 0, "/Dev1/NoSuchLine"), VI_SUCCESS);
    EXPECT_EQ(triggerReading(vi, c), expectedReading(c, -1, "/Dev1/NoSuchLine"));
    EXPECT_FALSE(documentCarries(exportText(vi), c));
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBoardKind, TerminalTable, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<tBoard>& info) {
                           return std::string(info.param.model.name);
                         });

}  // namespace
}  // namespace terminaltable
