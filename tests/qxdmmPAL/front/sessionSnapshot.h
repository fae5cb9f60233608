#pragma once
// A session's attributes as they read, for tests that a call left the
// session as it found it: every attribute but what a measurement keeps for
// itself, with its value (reals by their bits, a failed read by its status)
// and whether the user set it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>

#include "driverCommon/qxdmmAttributes.h"
#include "qxivi/engine.h"

namespace fronttest {

// What a measurement changes of its own and reports: the dirty flags, the
// session state, the pipeline and the sizes and counts of the acquisition
// it built, the range the device used last (the auto-range value reads it),
// and the error information (each call's result is checked on its own).
inline constexpr ViAttr kMeasurementBookkeeping[] = {
    QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY,
    QXDMM_ATTR_DEVICE_CONFIG_DIRTY,
    QXDMM_ATTR_TRIGGER_CONFIG_DIRTY,
    QXDMM_ATTR_SCANLIST_DIRTY,
    QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY,
    QXDMM_ATTR_SESSION_STATE,
    QXDMM_ATTR_PREVIOUS_SESSION_STATE,
    QXDMM_ATTR_DATA_TRANSFER_STREAM,
    QXDMM_ATTR_VALUES_PER_POINT,
    QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ,
    QXDMM_ATTR_CHANGE_SIM_DATA,
    QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL,
    QXDMM_ATTR_AUTO_RANGE_VALUE,
    IVI_ATTR_PRIMARY_ERROR,
    IVI_ATTR_SECONDARY_ERROR,
    IVI_ATTR_ERROR_ELABORATION,
};

// Every other attribute of a session, as the engine enumerates them: its
// value as it reads (reals by their bits, a failed read by its status) and
// whether the user set it.
using tSnapshot = std::map<ViAttr, std::string>;

inline std::string valueText(ViSession vi, ViAttr id) {
  ViInt32 type = 0;
  ViStatus read = Ivi_GetAttributeType(vi, id, &type);
  std::string text;
  char buffer[512] = "";
  switch (type) {
    case IVI_VAL_INT32: {
      ViInt32 value = 0;
      read = Ivi_GetAttributeViInt32(vi, "", id, 0, &value);
      text = std::to_string(value);
      break;
    }
    case IVI_VAL_REAL64: {
      ViReal64 value = 0;
      read = Ivi_GetAttributeViReal64(vi, "", id, 0, &value);
      std::snprintf(buffer, sizeof buffer, "%a", value);
      text = buffer;
      break;
    }
    case IVI_VAL_STRING:
      read = Ivi_GetAttributeViString(vi, "", id, 0, sizeof buffer, buffer);
      text = std::string("\"") + buffer + "\"";
      break;
    case IVI_VAL_BOOLEAN: {
      ViBoolean value = 0;
      read = Ivi_GetAttributeViBoolean(vi, "", id, 0, &value);
      text = value ? "true" : "false";
      break;
    }
    case IVI_VAL_SESSION: {
      ViSession value = 0;
      read = Ivi_GetAttributeViSession(vi, "", id, 0, &value);
      text = std::to_string(value);
      break;
    }
    case IVI_VAL_ADDR: {
      ViAddr value = nullptr;
      read = Ivi_GetAttributeViAddr(vi, "", id, 0, &value);
      std::snprintf(buffer, sizeof buffer, "%p", value);
      text = buffer;
      break;
    }
    default:
      text = "type " + std::to_string(type);
  }
  if (read < 0) text = "read fails with " + std::to_string(read);
  return text + (Ivi_AttributeWasSetByUser(vi, "", id) ? ", set by the user" : "");
}

inline tSnapshot snapshot(ViSession vi) {
  tSnapshot values;
  ViInt32 count = 0;
  EXPECT_EQ(Ivi_GetNumAttributes(vi, &count), VI_SUCCESS);
  for (ViInt32 i = 1; i <= count; ++i) {
    ViAttr id = 0;
    EXPECT_EQ(Ivi_GetNthAttribute(vi, i, &id), VI_SUCCESS);
    if (std::find(std::begin(kMeasurementBookkeeping), std::end(kMeasurementBookkeeping), id) ==
        std::end(kMeasurementBookkeeping)) {
      values[id] = valueText(vi, id);
    }
  }
  Ivi_ClearErrorInfo(vi);
  return values;
}

// The range table stored for the attribute, by its rows ("" when it has
// none): an operation mode keeps the function's table of its own there.
inline std::string storedTableText(ViSession vi, ViAttr id) {
  IviRangeTablePtr table = nullptr;
  ViInt32 rows = 0;
  if (Ivi_GetStoredRangeTablePtr(vi, id, &table) < 0 || table == nullptr ||
      Ivi_GetRangeTableNumEntries(table, &rows) < 0) {
    return "";
  }
  std::string text = "; table of kind " + std::to_string(table->type) + ":";
  char row[128];
  for (ViInt32 i = 0; i < rows; ++i) {
    const IviRangeTableEntry& entry = table->rangeValues[i];
    std::snprintf(row, sizeof row, " %a/%a/%a/%d", entry.discreteOrMinValue, entry.maxValue, entry.coercedValue,
                  static_cast<int>(entry.cmdValue));
    text += row;
  }
  return text;
}

// Every attribute as `snapshot` gives it, with its stored range table.
inline tSnapshot snapshotWithTables(ViSession vi) {
  tSnapshot values = snapshot(vi);
  for (auto& [id, value] : values) value += storedTableText(vi, id);
  return values;
}

// The attributes that read otherwise in `now` than in `before` (or came or
// went), one line each with both readings: "" when none does.
inline std::string snapshotDifferences(ViSession vi, const tSnapshot& before, const tSnapshot& now) {
  std::string listed;
  char name[256] = "";
  for (const auto& [id, value] : before) {
    const auto found = now.find(id);
    const std::string reading = found != now.end() ? found->second : "gone";
    if (reading == value) continue;
    name[0] = '\0';
    Ivi_GetAttributeName(vi, id, sizeof name, name);
    listed += "\n  " + std::string(name) + " (" + std::to_string(id) + "): " + value + " -> " + reading;
  }
  for (const auto& [id, value] : now) {
    if (before.count(id) == 0) listed += "\n  attribute " + std::to_string(id) + " came: " + value;
  }
  return listed;
}

// Every attribute of `before` reads as it did, and none came or went.
inline void expectSameSnapshot(ViSession vi, const tSnapshot& before, const std::string& run) {
  const tSnapshot now = snapshot(vi);
  for (const auto& [id, value] : before) {
    const auto found = now.find(id);
    char name[256] = "";
    Ivi_GetAttributeName(vi, id, sizeof name, name);
    EXPECT_EQ(found != now.end() ? found->second : "gone", value) << run << ": " << name << " (" << id << ")";
  }
  EXPECT_EQ(now.size(), before.size()) << run;
}

}  // namespace fronttest
