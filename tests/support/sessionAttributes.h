#pragma once
// Every attribute of an IVI session as it reads now, through the engine's
// own calls: what a test compares before and after an operation that must
// leave the session as it found it. The error information, which a failure
// sets by design, and pointers, which mean nothing outside the process, are
// left out; a read that fails gives its status.

#include <cstdio>
#include <map>
#include <string>

#include "qxivi/engine.h"

namespace qxtest {

using tAttributeValues = std::map<ViAttr, std::string>;

inline std::string attributeValueText(ViSession vi, ViAttr id, ViInt32 type) {
  char text[1024] = "";
  ViStatus status = VI_SUCCESS;
  switch (type) {
    case IVI_VAL_INT32: {
      ViInt32 value = 0;
      status = Ivi_GetAttributeViInt32(vi, "", id, 0, &value);
      std::snprintf(text, sizeof text, "%d", value);
      break;
    }
    case IVI_VAL_INT64: {
      ViInt64 value = 0;
      status = Ivi_GetAttributeViInt64(vi, "", id, 0, &value);
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
      break;
    }
    case IVI_VAL_REAL64: {
      ViReal64 value = 0;
      status = Ivi_GetAttributeViReal64(vi, "", id, 0, &value);
      std::snprintf(text, sizeof text, "%a", value);
      break;
    }
    case IVI_VAL_BOOLEAN: {
      ViBoolean value = 0;
      status = Ivi_GetAttributeViBoolean(vi, "", id, 0, &value);
      std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
      break;
    }
    case IVI_VAL_SESSION: {
      ViSession value = 0;
      status = Ivi_GetAttributeViSession(vi, "", id, 0, &value);
      std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
      break;
    }
    case IVI_VAL_STRING:
      status = Ivi_GetAttributeViString(vi, "", id, 0, sizeof text, text);
      break;
    default:
      return "";
  }
  return status < 0 ? "status " + std::to_string(status) : std::string(text);
}

// The session's attributes by id; empty when they cannot be counted.
inline tAttributeValues everyAttribute(ViSession vi) {
  tAttributeValues values;
  ViInt32 count = 0;
  if (Ivi_GetNumAttributes(vi, &count) < 0) return values;
  for (ViInt32 index = 1; index <= count; ++index) {
    ViAttr id = 0;
    ViInt32 type = 0;
    if (Ivi_GetNthAttribute(vi, index, &id) < 0 || Ivi_GetAttributeType(vi, id, &type) < 0) continue;
    if (id == IVI_ATTR_PRIMARY_ERROR || id == IVI_ATTR_SECONDARY_ERROR || id == IVI_ATTR_ERROR_ELABORATION ||
        type == IVI_VAL_ADDR) {
      continue;
    }
    values[id] = attributeValueText(vi, id, type);
  }
  return values;
}

// The ids whose values differ, each with both values: "" when none does.
inline std::string differences(const tAttributeValues& before, const tAttributeValues& after) {
  std::string listed;
  for (const auto& [id, value] : before) {
    const auto now = after.find(id);
    const std::string read = now == after.end() ? "(gone)" : now->second;
    if (read != value) listed += "\n  " + std::to_string(id) + ": " + value + " -> " + read;
  }
  for (const auto& [id, value] : after) {
    if (before.find(id) == before.end()) listed += "\n  " + std::to_string(id) + ": (new) " + value;
  }
  return listed;
}

}  // namespace qxtest
