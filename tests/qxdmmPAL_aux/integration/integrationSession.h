#pragma once
// Simulated sessions of the plug-in on the real import/export library, for
// the integration tests: the eight models, a session's attributes as a
// caller reads them, and documents made and changed as text.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "../../qxdmmPAL/front/modeReads.h"
#include "../../qxdmmPAL/front/sessionSnapshot.h"
#include "driverCommon/qxdmmAttributes.h"
#include "qxdmmPAL.h"
#include "qxivi/engine.h"
#include "qxpalu/testing.h"

namespace integration {

struct tModel {
  const char* name;
  const char* driverSetup;
  ViInt32 product;
  const char* library;
};

inline const tModel kModels[] = {
    {"PCI_V22A", "Model:V22A;BoardType:PCI", 9376, QX_V22A_LIBRARY_PATH},
    {"PCIe_V22A", "Model:V22A;BoardType:PCIe", 29348, QX_V22A_LIBRARY_PATH},
    {"PXI_V22A", "Model:V22A;BoardType:PXI", 29527, QX_V22A_LIBRARY_PATH},
    {"USB_V22A", "Model:V22A;BoardType:USB", 29492, QX_V22A_LIBRARY_PATH},
    {"PCI_V31A", "Model:V31A;BoardType:PCI", 11712, QX_V31X_LIBRARY_PATH},
    {"PXI_V31A", "Model:V31A;BoardType:PXI", 11728, QX_V31X_LIBRARY_PATH},
    {"PXI_V31B", "Model:V31B;BoardType:PXI", 28938, QX_V31X_LIBRARY_PATH},
    {"PXI_V31C", "Model:V31C;BoardType:PXI", 28886, QX_V31X_LIBRARY_PATH},
};

inline void PrintTo(const tModel& model, std::ostream* out) { *out << model.name; }

inline const tModel& modelNamed(const std::string& name) {
  for (const tModel& model : kModels) {
    if (name == model.name) return model;
  }
  ADD_FAILURE() << "no model " << name;
  return kModels[0];
}

// Codes of a refused import the tests expect: a value the session does not
// take, and a document of another model or board kind.
inline constexpr ViStatus kValueRefused = static_cast<ViStatus>(0xBFFA0010u);
inline constexpr ViStatus kAnotherModel = static_cast<ViStatus>(0xBFFA87B4u);

// Whether the family library reads in simulation: it exports its table.
inline bool familyHasItsTable(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  bool found = dlsym(library, "getFunctionPtrs") != nullptr;
  dlclose(library);
  return found;
}

inline ViSession openSimulated(const char* driverSetup) {
  std::string options = std::string("Simulate=1,DriverSetup=") + driverSetup;
  ViSession vi = 0;
  EXPECT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, options.c_str(), &vi), VI_SUCCESS) << options;
  return vi;
}

// The plug-in's export, the text without its NUL.
inline std::string exportText(ViSession vi) {
  ViStatus needed = qxdmmPAL_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
  EXPECT_GT(needed, 1);
  if (needed <= 1) return "";
  std::string text(static_cast<size_t>(needed), '\0');
  EXPECT_EQ(qxdmmPAL_ExportAttributeConfigurationBuffer(vi, needed, text.data()), VI_SUCCESS);
  text.resize(static_cast<size_t>(needed) - 1);
  return text;
}

// The document's layout is fixed: one member per line, three spaces per level.
inline bool hasLine(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos || text.find("\n" + line + ",\n") != std::string::npos;
}

inline size_t attributeCount(const std::string& text) {
  size_t count = 0;
  for (size_t at = text.find("\"id\": "); at != std::string::npos; at = text.find("\"id\": ", at + 1)) ++count;
  return count;
}

// The text with the time stamp's value blanked.
inline std::string withoutTimeStamp(const std::string& text) {
  const std::string key = "\"timeStamp\": \"";
  size_t start = text.find(key);
  if (start == std::string::npos) return text;
  start += key.size();
  size_t end = text.find('"', start);
  return text.substr(0, start) + text.substr(end);
}

inline std::string attributeName(ViSession vi, ViInt32 id) {
  char name[256] = "";
  Ivi_GetAttributeName(vi, id, sizeof name, name);
  return name;
}

// The session's error: its code and text.
inline std::string sessionError(ViSession vi, ViStatus& code) {
  std::string text(1024, '\0');
  if (qxdmmPAL_GetError(vi, &code, static_cast<ViInt32>(text.size()), text.data()) != VI_SUCCESS) return "";
  text.resize(text.find('\0'));
  return text;
}

// The document with the value of attribute `id` replaced by `value`.
inline std::string withValue(std::string document, ViAttr id, const std::string& value) {
  const size_t element = document.find("         \"id\": " + std::to_string(id) + ",");
  EXPECT_NE(element, std::string::npos) << document;
  if (element == std::string::npos) return document;
  const size_t at = document.find("\"value\": ", element);
  const size_t end = document.find('\n', at);
  if (at == std::string::npos || end == std::string::npos) return document;
  return document.replace(at, end - at, "\"value\": " + value);
}

// The document with `element` as the first of its attributes.
inline std::string withFirstElement(std::string document, const std::string& element) {
  const std::string key = "\"attributes\": [";
  const size_t at = document.find(key);
  EXPECT_NE(at, std::string::npos) << document;
  if (at == std::string::npos) return document;
  const bool empty = document.compare(at, key.size() + 1, key + "]") == 0;
  return document.insert(at + key.size(), element + (empty ? "" : ","));
}

inline std::string elementOf(ViAttr id, const std::string& name, const std::string& value,
                             const std::string& channel = "") {
  return "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name + "\", \"channel\": \"" + channel +
         "\", \"value\": " + value + "}";
}

// The platform's test clock for a scope: a simulated read does not wait
// for its measurement time.
struct tTestClockInstalled {
  tTestClockInstalled() { qxpalu_test::installTestClock(qxpalu_test::tTestClock{}); }
  ~tTestClockInstalled() { qxpalu_test::removeTestClock(); }
  tTestClockInstalled(const tTestClockInstalled&) = delete;
  tTestClockInstalled& operator=(const tTestClockInstalled&) = delete;
};

// The document with `element` as the last of its attributes, which are its
// last member.
inline std::string withLastElement(std::string document, const std::string& element) {
  const size_t end = document.rfind(']');
  EXPECT_NE(end, std::string::npos) << document;
  if (end == std::string::npos) return document;
  const size_t before = document.find_last_not_of(" \n", end - 1);
  const bool empty = before != std::string::npos && document[before] == '[';
  return document.insert(end, (empty ? "" : ",") + element);
}

inline ViStatus importBuffer(ViSession vi, const std::string& text) {
  return qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(text.size() + 1), text.c_str());
}

// An attribute a caller may read (and, where asked, set): no flag of the
// engine refuses a user's call, it is no pointer, and it is not the error
// information, which a failure records by design.
struct tCallerAttribute {
  ViAttr id;
  ViInt32 type;
  std::string name;
};

inline std::vector<tCallerAttribute> callerAttributes(ViSession vi, bool settable) {
  constexpr ViInt32 kRefusesARead = IVI_VAL_NOT_SUPPORTED | IVI_VAL_NOT_READABLE | IVI_VAL_NOT_USER_READABLE;
  constexpr ViInt32 kRefusesASet = IVI_VAL_NOT_WRITABLE | IVI_VAL_NOT_USER_WRITABLE;
  std::vector<tCallerAttribute> found;
  ViInt32 count = 0;
  EXPECT_EQ(Ivi_GetNumAttributes(vi, &count), VI_SUCCESS);
  for (ViInt32 index = 1; index <= count; ++index) {
    ViAttr id = 0;
    ViInt32 flags = 0;
    ViInt32 type = 0;
    if (Ivi_GetNthAttribute(vi, index, &id) < 0 || Ivi_GetAttributeFlags(vi, id, &flags) < 0 ||
        Ivi_GetAttributeType(vi, id, &type) < 0) {
      ADD_FAILURE() << "attribute " << index << " of " << count;
      continue;
    }
    if ((flags & kRefusesARead) != 0 || (settable && (flags & kRefusesASet) != 0) || type == IVI_VAL_ADDR ||
        id == IVI_ATTR_PRIMARY_ERROR || id == IVI_ATTR_SECONDARY_ERROR || id == IVI_ATTR_ERROR_ELABORATION) {
      continue;
    }
    found.push_back({id, type, attributeName(vi, id)});
  }
  return found;
}

// The attribute's value as a caller reads it, as text; a failed read gives
// its status.
inline std::string callerValue(ViSession vi, const tCallerAttribute& a) {
  char text[512] = "";
  ViStatus status = VI_SUCCESS;
  switch (a.type) {
    case IVI_VAL_INT32: {
      ViInt32 value = 0;
      status = qxdmmPAL_GetAttributeViInt32(vi, "", a.id, &value);
      std::snprintf(text, sizeof text, "%d", value);
      break;
    }
    case IVI_VAL_REAL64: {
      ViReal64 value = 0;
      status = qxdmmPAL_GetAttributeViReal64(vi, "", a.id, &value);
      std::snprintf(text, sizeof text, "%a", value);
      break;
    }
    case IVI_VAL_BOOLEAN: {
      ViBoolean value = 0;
      status = qxdmmPAL_GetAttributeViBoolean(vi, "", a.id, &value);
      std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
      break;
    }
    case IVI_VAL_SESSION: {
      ViSession value = 0;
      status = qxdmmPAL_GetAttributeViSession(vi, "", a.id, &value);
      std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
      break;
    }
    case IVI_VAL_STRING:
      status = qxdmmPAL_GetAttributeViString(vi, "", a.id, sizeof text, text);
      break;
    default:
      std::snprintf(text, sizeof text, "type %d", a.type);
  }
  if (status < 0) std::snprintf(text, sizeof text, "status 0x%08X", static_cast<unsigned>(status));
  return text;
}

// What a caller reads back of the attribute: its value, and whether it
// counts as set by the user.
inline std::string callerReading(ViSession vi, const tCallerAttribute& a) {
  return callerValue(vi, a) + (qxdmmPAL_AttributeWasSetByUser(vi, "", a.id) == VI_TRUE ? ", set by the user" : "");
}

// Every attribute a caller may read, by name, as it reads back.
using tCallerView = std::map<std::string, std::string>;

inline tCallerView callerView(ViSession vi) {
  tCallerView view;
  for (const tCallerAttribute& a : callerAttributes(vi, false)) view[a.name] = callerReading(vi, a);
  return view;
}

// The attributes that read otherwise, with both readings: "" when none does.
inline std::string viewDifferences(const tCallerView& before, const tCallerView& after) {
  std::string listed;
  for (const auto& [name, value] : before) {
    const auto now = after.find(name);
    const std::string read = now == after.end() ? "(gone)" : now->second;
    if (read != value) listed += "\n  " + name + ": " + value + " -> " + read;
  }
  return listed;
}

// A read in the session's operation mode: one point, or a few of a waveform.
inline ViStatus readInItsMode(ViSession vi) {
  ViInt32 mode = 0;
  ViStatus status = qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, &mode);
  if (status < 0) return status;
  ViReal64 readings[8] = {};
  ViInt32 points = 0;
  if (mode == QXDMM_VAL_OPERATION_WAVEFORM) return qxdmmPAL_ReadWaveform(vi, 5000, 8, readings, &points);
  return qxdmmPAL_Read(vi, 5000, readings);
}

// A read in the session's operation mode, as a report: its status, the
// measurement period and the values' leading digits, which tell the function
// and range. A waveform read asks for the points of the acquisition, at most
// 64.
inline std::string readReportInItsMode(ViSession vi) {
  ViInt32 mode = 0;
  ViInt32 points = 1;
  ViReal64 readings[64] = {};
  ViStatus read = qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, &mode);
  if (read >= 0 && mode == QXDMM_VAL_OPERATION_WAVEFORM) {
    ViInt32 asked = 0;
    read = qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_WAVEFORM_POINTS, &asked);
    if (read >= 0) read = qxdmmPAL_ReadWaveform(vi, 5000, asked < 64 ? asked : 64, readings, &points);
  } else if (read >= 0) {
    read = qxdmmPAL_Read(vi, 5000, readings);
  }
  ViReal64 period = 0;
  const ViStatus asked = qxdmmPAL_GetMeasurementPeriod(vi, &period);
  char text[160] = "";
  std::snprintf(text, sizeof text, "read 0x%08X, period %a (0x%08X):", static_cast<unsigned>(read), period,
                static_cast<unsigned>(asked));
  std::string report = text;
  for (ViInt32 i = 0; read >= 0 && i < points && i < 64; ++i) {
    report += " " + fronttest::leadingDigits(readings[i]);
  }
  return report;
}

// The document with `element` before the middle one of its attributes
// (the document's own layout: each element opens on a line of its own).
inline std::string withMiddleElement(std::string document, const std::string& element) {
  const std::string opening = "\n      {\n";
  std::vector<size_t> starts;
  for (size_t at = document.find(opening); at != std::string::npos; at = document.find(opening, at + 1)) {
    starts.push_back(at);
  }
  EXPECT_GE(starts.size(), 2u) << document;
  if (starts.size() < 2) return document;
  return document.insert(starts[starts.size() / 2] + 1, element + ",");
}

// A trigger line the board has, named as the driver names it: a PXI
// board's PXI_Trig<n>, one of the three SYNQ lines of a PCI V31A, and the
// auxiliary line of a board without bus lines.
inline std::string triggerLine(const tModel& model, int line) {
  if (std::strstr(model.driverSetup, "BoardType:PXI") != nullptr) return "PXI_Trig" + std::to_string(line);
  if (std::strstr(model.driverSetup, "Model:V31A") != nullptr) return "SYNQ" + std::to_string(line % 3);
  return "Aux_Trig1";
}

// A line the measurement-complete signal goes to beside the triggers of
// triggerLine(model, 1): a bus line of the board's own, or the external
// line of a board without them.
inline std::string destinationLine(const tModel& model) {
  if (std::strstr(model.driverSetup, "BoardType:PXI") != nullptr) return "PXI_Trig3";
  if (std::strstr(model.driverSetup, "Model:V31A") != nullptr) return "SYNQ0";
  return "ExternalVMC";
}

// Another board kind of the model's own (PCI and PXI of the V31A, the four
// of the V22A), or null where the model has one board kind only.
inline const tModel* otherBoardKind(const tModel& model) {
  const char* boardType = std::strstr(model.driverSetup, ";BoardType:");
  const std::string own(model.driverSetup, boardType != nullptr ? boardType : model.driverSetup);
  for (const tModel& other : kModels) {
    if (std::strcmp(other.name, model.name) != 0 && std::string(other.driverSetup).rfind(own + ";", 0) == 0) {
      return &other;
    }
  }
  return nullptr;
}

// Settings of every kind a caller makes, on a session as it opened: the
// measurement (DC volts on the 100 V range with 6.5 digits), a start
// trigger on a trigger line with a delay, and either two triggers of three
// samples on the same line (more than one sample per trigger takes its
// samples on the trigger's line) or a waveform of 64 points, through the
// exports;
// an integer, a real, a text and, on a V31x, a boolean set directly; and
// the values the driver wrote without the user's mark (the operation mode,
// the input resistance).
inline ViStatus configureEveryKind(ViSession vi, const tModel& model, bool waveform) {
  ViStatus status = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 100.0, 6.5);
  if (status >= 0) status = qxdmmPAL_ConfigureDigitalEdgeStartTrigger(vi, triggerLine(model, 1).c_str(), 0.25);
  if (status >= 0 && !waveform)
    status = qxdmmPAL_ConfigureMultiPoint(vi, 2, 3, QXDMM_VAL_TRIGGER_SOURCE_IMMEDIATE, 0.0);
  if (status >= 0 && !waveform) status = qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, triggerLine(model, 1).c_str());
  if (status >= 0 && waveform) {
    status = qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 10.0, 1e5, 64);
  }
  if (status >= 0) status = qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_AUTO_ZERO, 1);
  if (status >= 0) status = qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_POWERLINE_FREQ, 50.0);
  if (status >= 0) status = qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TC_TYPE, 10);
  if (status >= 0) {
    status =
        qxdmmPAL_SetAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, destinationLine(model).c_str());
  }
  if (status >= 0 && std::strcmp(model.library, QX_V31X_LIBRARY_PATH) == 0) {
    status = qxdmmPAL_SetAttributeViBoolean(vi, "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, VI_FALSE);
  }
  return status;
}

// A value of one of the types a caller sets.
using tCallerValue = std::variant<ViInt32, ViReal64, ViBoolean, std::string>;

inline ViStatus setAsCaller(ViSession vi, ViAttr id, const tCallerValue& value) {
  switch (value.index()) {
    case 0:
      return qxdmmPAL_SetAttributeViInt32(vi, "", id, std::get<ViInt32>(value));
    case 1:
      return qxdmmPAL_SetAttributeViReal64(vi, "", id, std::get<ViReal64>(value));
    case 2:
      return qxdmmPAL_SetAttributeViBoolean(vi, "", id, std::get<ViBoolean>(value));
    default:
      return qxdmmPAL_SetAttributeViString(vi, "", id, std::get<std::string>(value).c_str());
  }
}

// The value the attribute has, as a caller reads it.
inline tCallerValue currentValue(ViSession vi, const tCallerAttribute& a) {
  const std::string text = callerValue(vi, a);
  switch (a.type) {
    case IVI_VAL_INT32:
      return static_cast<ViInt32>(std::strtol(text.c_str(), nullptr, 10));
    case IVI_VAL_REAL64:
      return std::strtod(text.c_str(), nullptr);
    case IVI_VAL_BOOLEAN:
      return static_cast<ViBoolean>(text == "1" ? VI_TRUE : VI_FALSE);
    default:
      return text;
  }
}

// Values to try for the attribute: those of its range table, then half and
// twice the value it has and a few of its type.
inline std::vector<tCallerValue> valuesToTry(ViSession vi, const tCallerAttribute& a) {
  std::vector<double> numbers;
  IviRangeTablePtr table = nullptr;
  if (Ivi_GetAttrRangeTable(vi, "", a.id, &table) >= 0 && table != nullptr) {
    for (const IviRangeTableEntry* row = table->rangeValues;
         row->cmdString == nullptr || std::strcmp(row->cmdString, IVI_RANGE_TABLE_END_STRING) != 0; ++row) {
      numbers.push_back(table->type == IVI_VAL_COERCED ? row->coercedValue : row->discreteOrMinValue);
      if (table->type == IVI_VAL_RANGED) numbers.push_back(row->maxValue);
    }
  }
  const double current = std::strtod(callerValue(vi, a).c_str(), nullptr);
  for (double n : {current / 2, current * 2, 1.0, 2.0, 0.5, 0.0, 10.0, 0.01, 100.0}) numbers.push_back(n);
  std::vector<tCallerValue> values;
  switch (a.type) {
    case IVI_VAL_INT32:
      for (double n : numbers) values.emplace_back(static_cast<ViInt32>(n));
      break;
    case IVI_VAL_REAL64:
      for (double n : numbers) values.emplace_back(n);
      break;
    case IVI_VAL_BOOLEAN:
      values = {tCallerValue(ViBoolean{VI_FALSE}), tCallerValue(ViBoolean{VI_TRUE})};
      break;
    case IVI_VAL_STRING:
      values = {tCallerValue(std::string("PXI_Trig1")), tCallerValue(std::string("PXI_Trig2"))};
      break;
    default:
      break;
  }
  return values;
}

// Every attribute of the session as it reads (fronttest::snapshot), by name,
// but the pointers, which name the session's own objects.
inline tCallerView attributeView(ViSession vi) {
  tCallerView view;
  for (const auto& [id, reading] : fronttest::snapshot(vi)) {
    ViInt32 type = 0;
    if (Ivi_GetAttributeType(vi, id, &type) >= 0 && type != IVI_VAL_ADDR) view[attributeName(vi, id)] = reading;
  }
  return view;
}

// What a read of the session reports but the value it read: its status,
// and the measurement period.
inline std::string readReport(ViSession vi) {
  ViReal64 reading = 0;
  const ViStatus read = qxdmmPAL_Read(vi, 5000, &reading);
  ViReal64 period = 0;
  const ViStatus asked = qxdmmPAL_GetMeasurementPeriod(vi, &period);
  char text[160] = "";
  std::snprintf(text, sizeof text, "read 0x%08X, period %a (0x%08X)", static_cast<unsigned>(read), period,
                static_cast<unsigned>(asked));
  return text;
}

}  // namespace integration
