/*
 * Compares a driver's attribute rows, callbacks and range tables with an expectation file and
 * reports differences as GoogleTest failures. Small naming functions turn constants and callback
 * addresses into words, so those comparisons are made on text. For stored tables, probesOf picks
 * values at and around the bounds, expectedFor predicts the outcome from the expectations alone,
 * and sweepTable puts the same values to the engine.
 */
#pragma once
// Checks of a family driver's attribute set against its expectation file
// (expectationFile.h): rows, callbacks, range tables, and the stored tables
// swept at their bounds through the engine. A family names its callbacks by
// address (callbackNames.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driverCommon/attributeFrame.h"
#include "expectationFile.h"
#include "qxivi/engine.h"

namespace attributesetchecks {

using tNamer = std::string (*)(ViAddr);

// A caller reaches an attribute whose flags let a direct user call read or
// write it; the public header must define exactly those, with their ids.
inline void checkPublicAttributes(const std::vector<expectation::tRow>& rows,
                                  const std::map<std::string, int32_t>& published) {
  for (const expectation::tRow& row : rows) {
    SCOPED_TRACE(row.name + " (expectation line " + std::to_string(row.line) + ")");
    // The flags are prohibitions, so only an attribute that carries both is out of reach. One that
    // is merely not writable can still be read and must be in the public header.
    const bool reached = (row.flags & IVI_VAL_NOT_USER_READABLE) == 0 || (row.flags & IVI_VAL_NOT_USER_WRITABLE) == 0;
    const auto found = published.find(row.name);
    const bool defined = found != published.end();
    EXPECT_EQ(defined, reached) << (reached ? "a caller reaches it, but the public header does not define it"
                                            : "no caller reaches it, but the public header defines it");
    if (defined) {
      EXPECT_EQ(found->second, row.id);
    }
  }
}

inline const char* typeName(ViInt32 type) {
  switch (type) {
    case IVI_VAL_INT32:
      return "Int32";
    case IVI_VAL_REAL64:
      return "Real64";
    case IVI_VAL_STRING:
      return "String";
    case IVI_VAL_BOOLEAN:
      return "Boolean";
    case IVI_VAL_ADDR:
      return "Addr";
  }
  return "?";
}

// Without a default label, a compiler that warns about switches can point out an enumerator added
// later.
inline const char* heldName(nQXDMM220::tHeld held) {
  switch (held) {
    case nQXDMM220::tHeld::kDirect:
      return "direct";
    case nQXDMM220::tHeld::kObject:
      return "object";
    case nQXDMM220::tHeld::kDependent:
      return "dependent";
  }
  return "?";
}

// The default as the expectation file writes it, compared by value.
inline void expectDefault(const nQXDMM220::tAttributeRow& row, const std::string& written) {
  // Every kind but kValue is written as a fixed word and is settled here; only kValue goes on to
  // the comparison by type.
  switch (row.defaultKind) {
    case nQXDMM220::tDefaultKind::kNaN:
      EXPECT_EQ(written, "NaN");
      return;
    case nQXDMM220::tDefaultKind::kNull:
      EXPECT_EQ(written, "null");
      return;
    case nQXDMM220::tDefaultKind::kCapsRecord:
      EXPECT_EQ(written, "record");
      return;
    case nQXDMM220::tDefaultKind::kStandardType:
      EXPECT_EQ(written, "standard");
      return;
    case nQXDMM220::tDefaultKind::kValue:
      break;
  }
  if (row.type == IVI_VAL_STRING) {
    // The file keeps the quotes around a string, so a text of abc must be written as "abc", and an
    // empty text as a pair of quotes.
    EXPECT_EQ(written, std::string("\"") + row.text + "\"");
  } else if (row.type == IVI_VAL_BOOLEAN) {
    EXPECT_EQ(written, row.value != 0 ? "true" : "false");
  } else {
    char* end = nullptr;
    const double v = std::strtod(written.c_str(), &end);
    // The whole text must be a number: "12x" stops at the x and fails, and so does an empty text.
    // Comparing the parsed values lets 1e3 match 1000.
    EXPECT_TRUE(end != written.c_str() && *end == '\0') << "default " << written;
    EXPECT_EQ(v, row.value);
  }
}

// The row's type tells which member of read holds the callback, so that member alone is looked at;
// types outside the four listed use addr.
inline std::string readCallbackName(const nQXDMM220::tAttributeRow& row, tNamer callbackName) {
  switch (row.type) {
    case IVI_VAL_INT32:
      return callbackName(reinterpret_cast<ViAddr>(row.read.int32));
    case IVI_VAL_REAL64:
      return callbackName(reinterpret_cast<ViAddr>(row.read.real64));
    case IVI_VAL_STRING:
      return callbackName(reinterpret_cast<ViAddr>(row.read.string));
    case IVI_VAL_BOOLEAN:
      return callbackName(reinterpret_cast<ViAddr>(row.read.boolean));
    default:
      return callbackName(reinterpret_cast<ViAddr>(row.read.addr));
  }
}

// Selects the member of write by the same rule as readCallbackName, so both must change together
// when a type is added.
inline std::string writeCallbackName(const nQXDMM220::tAttributeRow& row, tNamer callbackName) {
  switch (row.type) {
    case IVI_VAL_INT32:
      return callbackName(reinterpret_cast<ViAddr>(row.write.int32));
    case IVI_VAL_REAL64:
      return callbackName(reinterpret_cast<ViAddr>(row.write.real64));
    case IVI_VAL_STRING:
      return callbackName(reinterpret_cast<ViAddr>(row.write.string));
    case IVI_VAL_BOOLEAN:
      return callbackName(reinterpret_cast<ViAddr>(row.write.boolean));
    default:
      return callbackName(reinterpret_cast<ViAddr>(row.write.addr));
  }
}

inline const char* kindName(ViInt32 kind) {
  switch (kind) {
    case IVI_VAL_CHECK_CALLBACK:
      return "check";
    case IVI_VAL_COERCE_CALLBACK:
      return "coerce";
    case IVI_VAL_READ_CALLBACK:
      return "read";
    case IVI_VAL_RANGE_TABLE_CALLBACK:
      return "rangetable";
  }
  return "?";
}

inline const char* tableKindName(const IviRangeTable* table) {
  // A missing table has a name of its own, so an expectation can also demand that there is none.
  if (table == nullptr) return "none";
  switch (table->type) {
    case IVI_VAL_DISCRETE:
      return "discrete";
    case IVI_VAL_RANGED:
      return "ranged";
    case IVI_VAL_COERCED:
      return "coerced";
  }
  return "?";
}

inline bool isEndRow(const IviRangeTableEntry& e) {
  // A null cmdString marks an ordinary row and must be ruled out before strcmp reads it.
  return e.cmdString != nullptr && std::strcmp(e.cmdString, IVI_RANGE_TABLE_END_STRING) == 0;
}

inline void expectTable(const IviRangeTable* table, const expectation::tTable& want) {
  // A failed ASSERT leaves only this function, before entries are read under the wrong kind; the
  // caller carries on.
  ASSERT_EQ(tableKindName(table), want.kind);
  if (table == nullptr) return;
  // The table holds no length, so rows are counted up to the end row. A table passed here must
  // have one, or the count would run past its storage.
  size_t n = 0;
  while (!isEndRow(table->rangeValues[n])) ++n;
  ASSERT_EQ(n, want.entries.size());
  const char* form = table->type == IVI_VAL_DISCRETE ? "value" : table->type == IVI_VAL_RANGED ? "span" : "coerce";
  for (size_t i = 0; i < n; ++i) {
    const IviRangeTableEntry& e = table->rangeValues[i];
    const expectation::tEntry& w = want.entries[i];
    SCOPED_TRACE("entry " + std::to_string(i) + " (expectation line " + std::to_string(w.line) + ")");
    // A ranged table's row may carry a coerced value.
    EXPECT_TRUE(w.form == form || (table->type == IVI_VAL_RANGED && w.form == "coerce")) << w.form;
    EXPECT_EQ(e.discreteOrMinValue, w.first);
    // A plain value has no upper bound in the expectation, so maxValue is compared only for the
    // other forms.
    if (w.form != "value") {
      EXPECT_EQ(e.maxValue, w.second);
    }
    if (w.form == "coerce") {
      EXPECT_EQ(e.coercedValue, w.coerced);
    }
    // The command value and text are compared only where the expectation gives them.
    if (w.cmd) {
      EXPECT_EQ(e.cmdValue, *w.cmd);
    }
    if (w.text) {
      EXPECT_STREQ(e.cmdString, w.text->c_str());
    }
  }
}

struct tProbe {
  double value;
  bool accepted;
  double coerced;
};

// What the first entry that holds a value makes of it (an engine looks no
// further), or a refusal.
inline tProbe expectedFor(const expectation::tTable& table, double v) {
  // Order decides where entries overlap: with coerced spans 0 to 10 and 10 to 20, the value 10
  // gets the coerced value of the first.
  for (const expectation::tEntry& e : table.entries) {
    if (e.form == "value" && v == e.first) return {v, true, v};
    // Both bounds belong to the span. Only a coerced table changes the value; a ranged one gives
    // back v even if its entry carries a coerced value.
    if (e.form != "value" && e.first <= v && v <= e.second) return {v, true, table.kind == "coerced" ? e.coerced : v};
  }
  return {v, false, 0};
}

// Entry bounds, one inside value, one past each end of the table.
inline std::vector<tProbe> probesOf(const expectation::tTable& table) {
  // A single span from 0 to 10 yields the probes 0, 10 and 5, then -1 and 11 from beyond the ends.
  std::vector<double> values;
  double lowest = 0;
  double highest = 0;
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const expectation::tEntry& e = table.entries[i];
    const double low = e.first;
    const double high = e.form == "value" ? e.first : e.second;
    values.push_back(low);
    if (high != low) values.insert(values.end(), {high, low + (high - low) / 2});
    // The first entry seeds both extremes. Starting from 0 instead would leave the lowest at 0 for
    // a table that begins at 5, and the probe below it would miss the edge.
    lowest = i == 0 ? low : std::min(lowest, low);
    highest = i == 0 ? high : std::max(highest, high);
  }
  // The upper step grows with the bound, because adding 1 to a very large double changes nothing:
  // a highest of 5000 is passed by 5, a highest of 10 by 1.
  if (!table.entries.empty()) values.insert(values.end(), {lowest - 1, highest + std::max(1.0, std::fabs(highest) * 1e-3)});
  std::vector<tProbe> probes;
  // Probes beyond the ends are also judged by expectedFor, so no outcome is assumed from a probe's
  // position.
  for (double v : values) probes.push_back(expectedFor(table, v));
  return probes;
}

inline void sweepTable(ViSession vi, ViAttr id, bool int32, const expectation::tTable& table) {
  for (const tProbe& p : probesOf(table)) {
    SCOPED_TRACE("value " + std::to_string(p.value));
    if (int32) {
      // Fractions and values beyond the Int32 range cannot be passed, and converting an
      // out-of-range double would be undefined. The midpoint 2.5 of a span from 0 to 5 is skipped
      // for this reason.
      if (p.value < INT32_MIN || p.value > INT32_MAX || p.value != std::floor(p.value)) continue;
      // The odd start value exposes an engine that reports success without writing its output.
      ViInt32 coerced = -12345;
      const ViStatus r = Ivi_GetCoercedValViInt32(vi, "", id, static_cast<ViInt32>(p.value), &coerced);
      // Only VI_SUCCESS itself counts as acceptance; a warning status is treated like a refusal.
      EXPECT_EQ(r == VI_SUCCESS, p.accepted) << r;
      // For a coerced table this branch checks acceptance only; the Real64 branch compares the
      // coerced value as well.
      if (p.accepted && table.kind != "coerced") {
        EXPECT_EQ(coerced, static_cast<ViInt32>(p.value));
      }
    } else {
      ViReal64 coerced = -12345;
      const ViStatus r = Ivi_GetCoercedValViReal64(vi, "", id, p.value, &coerced);
      EXPECT_EQ(r == VI_SUCCESS, p.accepted) << r;
      if (p.accepted) {
        // Allows the few units in the last place that GoogleTest grants doubles, so rounding does
        // not fail the check.
        EXPECT_DOUBLE_EQ(coerced, p.coerced);
      }
    }
  }
}

}  // namespace attributesetchecks
