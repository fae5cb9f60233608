// Range tables: the pure lookups, the tables a session owns, and the
// attribute's stored table.
#include <cmath>
#include <cstring>

#include "attributes.h"
#include "changeRecord.h"
#include "frame.h"
#include "kinds.h"
#include "rangeTable.h"

namespace qxivi {

// A row ends the table only if all four numbers are zero and its string matches the marker. The
// text is compared, not the pointer, so a marker held at another address counts too. A zero row
// with a null string is an ordinary row.
bool isEndRow(const IviRangeTableEntry& row) {
  if (row.discreteOrMinValue != 0.0 || row.maxValue != 0.0 || row.coercedValue != 0.0 || row.cmdValue != 0) {
    return false;
  }
  return row.cmdString != nullptr && std::strcmp(row.cmdString, IVI_RANGE_TABLE_END_STRING) == 0;
}

ViStatus checkTable(const IviRangeTable* table) {
  if (table == nullptr) return IVI_ERROR_NULL_POINTER;
  // Unknown kinds have to be refused here, because findRowByValue treats everything that is not
  // discrete as a min to max range.
  if (table->type != IVI_VAL_DISCRETE && table->type != IVI_VAL_RANGED && table->type != IVI_VAL_COERCED) {
    return IVI_ERROR_INVALID_VALUE;
  }
  if (table->rangeValues == nullptr) return IVI_ERROR_INVALID_VALUE;
  return 0;
}

ViStatus countRows(const IviRangeTable* table, int32_t& count) {
  ViStatus status = checkTable(table);
  if (status != 0) return status;
  // The bound stops the walk on a table that lacks its end row. The array must therefore hold an
  // end row or at least IVI_RANGE_TABLE_MAX_ENTRIES readable rows. On failure count is left as it
  // was.
  for (int32_t i = 0; i < IVI_RANGE_TABLE_MAX_ENTRIES; ++i) {
    if (isEndRow(table->rangeValues[i])) {
      count = i;
      return 0;
    }
  }
  return IVI_ERROR_INVALID_VALUE;
}

bool sameReal(double a, double b, int digits) {
  // Settles equal infinities and two zeros before the logarithm below. Past this line at least one
  // value is not zero, so larger is positive.
  if (a == b) return true;
  // An infinity is close to nothing but itself and NaN matches nothing, whatever the digits.
  if (digits == 0 || !std::isfinite(a) || !std::isfinite(b)) return false;
  double larger = std::fmax(std::fabs(a), std::fabs(b));
  // Half a unit of the last significant digit, scaled by the larger magnitude. For 100 and 100.4
  // at three digits the logarithm floors to 2, the unit is 10^(2-3+1) = 1 and the half unit 0.5.
  // The difference 0.4 is below it, so they match; 100 and 100.6 do not.
  double halfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(larger)) - digits + 1);
  return std::fabs(a - b) < halfUnit;
}

ViStatus findRowByValue(const IviRangeTable* table, double value, int digits, int32_t& index) {
  int32_t rows = 0;
  ViStatus status = countRows(table, rows);
  if (status != 0) return status;
  for (int32_t i = 0; i < rows; ++i) {
    const IviRangeTableEntry& row = table->rangeValues[i];
    // The digits apply to discrete rows only; range limits are compared exactly. Where ranges
    // overlap the earlier row wins: with rows 0 to 10 and 5 to 20, the value 7 gives index 0. NaN
    // matches no row.
    bool match = table->type == IVI_VAL_DISCRETE ? sameReal(value, row.discreteOrMinValue, digits)
                                                 : row.discreteOrMinValue <= value && value <= row.maxValue;
    if (match) {
      index = i;
      return 0;
    }
  }
  return IVI_ERROR_INVALID_VALUE;
}

}  // namespace qxivi

using namespace qxivi;

namespace {

// Reals of the session-less lookups match to the default precision.
constexpr int kLookupDigits = IVI_VAL_DEFAULT_COMPARE_PRECISION;

// Lets callers of the lookups pass null for each output they do not need.
template <class T>
void putIf(T* out, T value) {
  if (out != nullptr) *out = value;
}

// Rows store their numbers as doubles. K supplies the caller's type as Arg and converts with
// fromReal, so one body serves each of the numeric kinds.
template <class K>
void putRow(const IviRangeTableEntry& row, typename K::Arg* discreteOrMin, typename K::Arg* max,
            typename K::Arg* coerced) {
  putIf(discreteOrMin, K::fromReal(row.discreteOrMinValue));
  putIf(max, K::fromReal(row.maxValue));
  putIf(coerced, K::fromReal(row.coercedValue));
}

// The first row for which `match` holds.
template <class Match>
ViStatus findRow(IviRangeTablePtr table, Match match, int32_t& index) {
  // Counting first validates the table and keeps the end row out of the search, so match sees real
  // rows only. The index is written on a match and otherwise left alone.
  int32_t rows = 0;
  ViStatus status = countRows(table, rows);
  if (status != 0) return status;
  for (int32_t i = 0; i < rows; ++i) {
    if (match(table->rangeValues[i])) {
      index = i;
      return 0;
    }
  }
  return IVI_ERROR_INVALID_VALUE;
}

template <class K>
ViStatus entryFromValue(typename K::Arg value, IviRangeTablePtr table, typename K::Arg* discreteOrMin,
                        typename K::Arg* max, typename K::Arg* coerced, ViInt32* tableIndex, ViConstString* cmdString,
                        ViInt32* cmdValue) {
  int32_t index = 0;
  // Reals match discrete rows to the default precision; integer kinds pass 0 digits and so need
  // exact equality after conversion to double. An error returns before any output is written.
  ViStatus status = findRowByValue(table, K::toReal(value), K::kType == IVI_VAL_REAL64 ? kLookupDigits : 0, index);
  if (status != 0) return status;
  const IviRangeTableEntry& row = table->rangeValues[index];
  putRow<K>(row, discreteOrMin, max, coerced);
  putIf(tableIndex, index);
  // Hands out the row's own pointer, not a copy. It is good only as long as the table keeps that
  // string.
  putIf(cmdString, row.cmdString);
  putIf(cmdValue, row.cmdValue);
  return VI_SUCCESS;
}

template <class K>
ViStatus entryFromString(ViConstString text, IviRangeTablePtr table, typename K::Arg* discreteOrMin,
                         typename K::Arg* max, typename K::Arg* coerced, ViInt32* tableIndex, ViInt32* cmdValue) {
  if (text == nullptr) return IVI_ERROR_NULL_POINTER;
  int32_t index = 0;
  // Rows without a command string are skipped, since strcmp must not see null. The comparison is
  // case-sensitive, and the first of several equal strings wins.
  ViStatus status = findRow(
      table,
      [&](const IviRangeTableEntry& row) { return row.cmdString != nullptr && std::strcmp(row.cmdString, text) == 0; },
      index);
  if (status != 0) return status;
  const IviRangeTableEntry& row = table->rangeValues[index];
  putRow<K>(row, discreteOrMin, max, coerced);
  putIf(tableIndex, index);
  putIf(cmdValue, row.cmdValue);
  return VI_SUCCESS;
}

template <class K>
ViStatus entryFromIndex(ViInt32 index, IviRangeTablePtr table, typename K::Arg* discreteOrMin, typename K::Arg* max,
                        typename K::Arg* coerced, ViConstString* cmdString, ViInt32* cmdValue) {
  int32_t rows = 0;
  ViStatus status = countRows(table, rows);
  if (status != 0) return status;
  // The end row cannot be fetched: a table with three rows accepts 0 to 2 and refuses 3.
  if (index < 0 || index >= rows) return IVI_ERROR_INVALID_VALUE;
  const IviRangeTableEntry& row = table->rangeValues[index];
  putRow<K>(row, discreteOrMin, max, coerced);
  putIf(cmdString, row.cmdString);
  putIf(cmdValue, row.cmdValue);
  return VI_SUCCESS;
}

template <class K>
ViStatus entryFromCmdValue(ViInt32 cmdValue, IviRangeTablePtr table, typename K::Arg* discreteOrMin,
                           typename K::Arg* max, typename K::Arg* coerced, ViInt32* tableIndex,
                           ViConstString* cmdString) {
  int32_t index = 0;
  // The end row carries command value 0, so searching for 0 relies on findRow stopping before it.
  // With duplicate command values the first row is returned.
  ViStatus status = findRow(
      table, [&](const IviRangeTableEntry& row) { return row.cmdValue == cmdValue; }, index);
  if (status != 0) return status;
  const IviRangeTableEntry& row = table->rangeValues[index];
  putRow<K>(row, discreteOrMin, max, coerced);
  putIf(tableIndex, index);
  putIf(cmdString, row.cmdString);
  return VI_SUCCESS;
}

template <class K>
ViStatus entryFromCoercedVal(typename K::Arg coerced, IviRangeTablePtr table, typename K::Arg* discreteOrMin,
                             typename K::Arg* max, ViInt32* tableIndex, ViConstString* cmdString, ViInt32* cmdValue) {
  int digits = K::kType == IVI_VAL_REAL64 ? kLookupDigits : 0;
  int32_t index = 0;
  // Compares the coerced column whatever the kind of table, so in a discrete or ranged table it
  // matches whatever that column was filled with. Rows that share a coerced value resolve to the
  // first.
  ViStatus status = findRow(
      table, [&](const IviRangeTableEntry& row) { return sameReal(K::toReal(coerced), row.coercedValue, digits); },
      index);
  if (status != 0) return status;
  const IviRangeTableEntry& row = table->rangeValues[index];
  putIf(discreteOrMin, K::fromReal(row.discreteOrMinValue));
  putIf(max, K::fromReal(row.maxValue));
  putIf(tableIndex, index);
  putIf(cmdString, row.cmdString);
  putIf(cmdValue, row.cmdValue);
  return VI_SUCCESS;
}

// The macro expands to a braced initialiser, which is why it directly follows the type name.
IviRangeTableEntry endRow() { return IviRangeTableEntry IVI_RANGE_TABLE_LAST_ENTRY; }

// The owned table behind a pointer, under its owner's session lock.
template <class Body>
ViStatus withOwnedTable(IviRangeTablePtr table, Body&& body) {
  return guarded([&]() -> ViStatus {
    if (table == nullptr) return IVI_ERROR_NULL_POINTER;
    // The caller passes no session, so the owner is looked up from the table's address. An owner
    // of 0 means that the table is not a registered one, for instance a static table of a driver,
    // and such tables cannot be edited here.
    ViSession owner = tableOwner(table);
    if (owner == 0) return IVI_ERROR_INVALID_VALUE;
    SessionAccess access(owner);
    // The owner was found before its lock was taken, so meanwhile the session may have closed or
    // the table may have been freed. Both the session and its table map are therefore checked
    // again under the lock.
    Session* s = access.session();
    if (s == nullptr) return IVI_ERROR_INVALID_VALUE;
    auto it = s->tables.find(table);
    if (it == s->tables.end()) return IVI_ERROR_INVALID_VALUE;
    return body(*it->second);
  });
}

// Replaces one row of a session-owned table. A table made for three entries has four rows, so
// indexes 0 to 2 are accepted and 3, the closing row, is refused.
ViStatus setEntry(IviRangeTablePtr table, ViInt32 index, double discreteOrMin, double max, double coerced,
                  ViConstString cmdString, ViInt32 cmdValue) {
  return withOwnedTable(table, [&](OwnedRangeTable& owned) {
    // The last row stays the end row.
    if (index < 0 || static_cast<size_t>(index) + 1 >= owned.rows.size()) return IVI_ERROR_INVALID_VALUE;
    // The copy is the step that can run out of memory, so it is made before the row changes. It
    // also makes it harmless for cmdString to point at this row's present text.
    std::string text = cmdString == nullptr ? std::string() : std::string(cmdString);
    owned.texts[static_cast<size_t>(index)].swap(text);
    // The row points into the table's own copy, so the caller's string may go away afterwards. A
    // short string may live inside the std::string object itself, so texts must not be resized
    // while rows refer to it. A null string stays null and is skipped by lookups by string.
    owned.rows[static_cast<size_t>(index)] =
        IviRangeTableEntry{discreteOrMin, max, coerced,
                           cmdString == nullptr ? nullptr : owned.texts[static_cast<size_t>(index)].c_str(), cmdValue};
    return VI_SUCCESS;
  });
}

}  // namespace

// Defines the five lookups for one kind: Name is pasted into the function name, as in
// Ivi_GetViInt32EntryFromValue, and K selects the template instance. A changed template signature
// has to be carried through here and reaches all the kinds at once.
#define QXIVI_DEFINE_LOOKUPS(Name, K)                                                                                  \
  ViStatus Ivi_Get##Name##EntryFromValue(K::Arg value, IviRangeTablePtr rangeTable, K::Arg* discreteOrMinValue,        \
                                         K::Arg* maxValue, K::Arg* coercedValue, ViInt32* tableIndex,                  \
                                         ViConstString* cmdString, ViInt32* cmdValue) {                                \
    return entryFromValue<K>(value, rangeTable, discreteOrMinValue, maxValue, coercedValue, tableIndex, cmdString,     \
                             cmdValue);                                                                                \
  }                                                                                                                    \
  ViStatus Ivi_Get##Name##EntryFromString(ViConstString cmdString, IviRangeTablePtr rangeTable,                        \
                                          K::Arg* discreteOrMinValue, K::Arg* maxValue, K::Arg* coercedValue,          \
                                          ViInt32* tableIndex, ViInt32* cmdValue) {                                    \
    return entryFromString<K>(cmdString, rangeTable, discreteOrMinValue, maxValue, coercedValue, tableIndex,           \
                              cmdValue);                                                                               \
  }                                                                                                                    \
  ViStatus Ivi_Get##Name##EntryFromIndex(ViInt32 index, IviRangeTablePtr rangeTable, K::Arg* discreteOrMinValue,       \
                                         K::Arg* maxValue, K::Arg* coercedValue, ViConstString* cmdString,             \
                                         ViInt32* cmdValue) {                                                          \
    return entryFromIndex<K>(index, rangeTable, discreteOrMinValue, maxValue, coercedValue, cmdString, cmdValue);      \
  }                                                                                                                    \
  ViStatus Ivi_Get##Name##EntryFromCmdValue(ViInt32 cmdValue, IviRangeTablePtr rangeTable, K::Arg* discreteOrMinValue, \
                                            K::Arg* maxValue, K::Arg* coercedValue, ViInt32* tableIndex,               \
                                            ViConstString* cmdString) {                                                \
    return entryFromCmdValue<K>(cmdValue, rangeTable, discreteOrMinValue, maxValue, coercedValue, tableIndex,          \
                                cmdString);                                                                            \
  }                                                                                                                    \
  ViStatus Ivi_Get##Name##EntryFromCoercedVal(K::Arg coercedValue, IviRangeTablePtr rangeTable,                        \
                                              K::Arg* discreteOrMinValue, K::Arg* maxValue, ViInt32* tableIndex,       \
                                              ViConstString* cmdString, ViInt32* cmdValue) {                           \
    return entryFromCoercedVal<K>(coercedValue, rangeTable, discreteOrMinValue, maxValue, tableIndex, cmdString,       \
                                  cmdValue);                                                                           \
  }

// No semicolons follow, because each use expands to complete function definitions.
QXIVI_DEFINE_LOOKUPS(ViInt32, Int32Kind)
QXIVI_DEFINE_LOOKUPS(ViInt64, Int64Kind)
QXIVI_DEFINE_LOOKUPS(ViReal64, Real64Kind)

ViStatus Ivi_ValidateRangeTable(IviRangeTablePtr rangeTable) {
  int32_t rows = 0;
  ViStatus status = countRows(rangeTable, rows);
  if (status != 0) return status;
  // Discrete rows are matched by their first number alone, so the order of minimum and maximum
  // does not matter for them.
  if (rangeTable->type == IVI_VAL_DISCRETE) return VI_SUCCESS;
  for (int32_t i = 0; i < rows; ++i) {
    const IviRangeTableEntry& row = rangeTable->rangeValues[i];
    // Written as a negated comparison so that a NaN limit is refused as well; testing for min
    // greater than max would let it through. A row whose limits are equal is valid and holds a
    // single value.
    if (!(row.discreteOrMinValue <= row.maxValue)) return IVI_ERROR_INVALID_VALUE;
  }
  return VI_SUCCESS;
}

// The closing row is not counted, so a table that starts with it reports 0. On an error numEntries
// is left unchanged.
ViStatus Ivi_GetRangeTableNumEntries(IviRangeTablePtr rangeTable, ViInt32* numEntries) {
  if (numEntries == nullptr) return IVI_ERROR_NULL_POINTER;
  int32_t rows = 0;
  ViStatus status = countRows(rangeTable, rows);
  if (status != 0) return status;
  *numEntries = rows;
  return VI_SUCCESS;
}

ViStatus Ivi_GetAttrRangeTable(ViSession vi, ViConstString channelName, ViAttr attributeId,
                               IviRangeTablePtr* rangeTable) {
  return withSession(vi, [&](Session& s) {
    if (rangeTable == nullptr) return IVI_ERROR_NULL_POINTER;
    *rangeTable = nullptr;
    Attribute* a = nullptr;
    uint32_t instance = 0;
    ViConstString canonical = nullptr;
    // Turns the caller's channel name into the canonical one, which is what attributeRangeTable
    // receives together with the attribute.
    ViStatus status = locate(s, attributeId, 0, channelName, a, instance, canonical);
    if (status != 0) return status;
    return attributeRangeTable(s, *a, canonical, *rangeTable);
  });
}

// Reads the attribute's stored pointer directly, where Ivi_GetAttrRangeTable goes through
// attributeRangeTable. An attribute without a stored table gives null with success.
ViStatus Ivi_GetStoredRangeTablePtr(ViSession vi, ViAttr attributeId, IviRangeTablePtr* rangeTable) {
  return withSession(vi, [&](Session& s) {
    if (rangeTable == nullptr) return IVI_ERROR_NULL_POINTER;
    *rangeTable = nullptr;
    Attribute* a = nullptr;
    ViStatus status = findAttribute(s, attributeId, a);
    if (status != 0) return status;
    *rangeTable = a->rangeTable;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_SetStoredRangeTablePtr(ViSession vi, ViAttr attributeId, IviRangeTablePtr rangeTable) {
  return withAttribute(vi, attributeId, [&](Session& s, Attribute& a) {
    // The record is made while the attribute still holds its old table, so the assignment must
    // stay last. The new pointer is stored as given, not copied, so the table must outlive its use
    // by the attribute.
    ChangeRoom room(s, recordedAttribute(a) ? 1 : 0);
    room.rangeTable(a);
    a.rangeTable = rangeTable;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_RangeTableNew(ViSession vi, ViInt32 numEntries, ViInt32 typeOfTable, ViBoolean hasMin, ViBoolean hasMax,
                           IviRangeTablePtr* rangeTable) {
  return withSession(vi, [&](Session& s) {
    if (rangeTable == nullptr) return IVI_ERROR_NULL_POINTER;
    *rangeTable = nullptr;
    // Checked before numEntries is cast and enlarged by one below, where a negative count would
    // become a huge size.
    if (numEntries < 0 || numEntries > IVI_RANGE_TABLE_MAX_ENTRIES) return IVI_ERROR_INVALID_VALUE;
    if (typeOfTable != IVI_VAL_DISCRETE && typeOfTable != IVI_VAL_RANGED && typeOfTable != IVI_VAL_COERCED) {
      return IVI_ERROR_INVALID_VALUE;
    }
    auto owned = std::make_unique<OwnedRangeTable>();
    // One row more than asked for, and all of them end rows, so a new table counts as empty until
    // it is filled. Rows have to be set from index 0 without gaps: with three entries and only 0
    // and 2 set, countRows stops at 1.
    owned->rows.assign(static_cast<size_t>(numEntries) + 1, endRow());
    owned->texts.resize(static_cast<size_t>(numEntries) + 1);
    // The table points straight at the vector's storage, so rows must never grow or reallocate
    // after this.
    owned->table = IviRangeTable{typeOfTable, hasMin, hasMax, owned->rows.data()};
    // Taken before the move below. Moving the unique_ptr does not move the table, so this address
    // stays valid as map key, registry key and handle.
    IviRangeTable* table = &owned->table;
    // Reserved now, when a failure merely refuses a new table, so that Ivi_RangeTableFree need not
    // allocate when it moves a table to the graveyard.
    makeGraveRoom(s.freedTables, s.tables.size() + 1);
    s.tables.emplace(table, std::move(owned));
    try {
      // If registration throws, the table is taken out of the session again. Otherwise the session
      // would keep a table that the caller never received and withOwnedTable could not find.
      registerTable(table, s.handle);
    } catch (...) {
      s.tables.erase(table);
      throw;
    }
    *rangeTable = table;
    return VI_SUCCESS;
  });
}

ViStatus Ivi_RangeTableFree(ViSession vi, IviRangeTablePtr rangeTable) {
  return withSession(vi, [&](Session& s) {
    if (rangeTable == nullptr) return IVI_ERROR_NULL_POINTER;
    auto it = s.tables.find(rangeTable);
    if (it == s.tables.end()) return IVI_ERROR_INVALID_VALUE;
    // Every attribute of the session is searched, since freeing a table that one of them still
    // names would leave it with a dangling pointer.
    for (const auto& entry : s.attributes) {
      if (entry.second->rangeTable == rangeTable) return IVI_ERROR_RANGE_TABLE_IN_USE;
    }
    // An undo may put it back.
    if (recordNamesTable(s, rangeTable)) return IVI_ERROR_RANGE_TABLE_IN_USE;
    // Comes after all the refusals, so a refused call leaves the table registered. From here on
    // withOwnedTable no longer finds an owner for it.
    unregisterTable(rangeTable);
    // A lookup further out may still be reading the rows; the graveyard has
    // room for every table since it was made.
    s.freedTables.push_back(std::move(it->second));
    // The map entry holds only an emptied pointer by now; the table itself lives on in
    // freedTables, so pointers to its rows stay readable.
    s.tables.erase(it);
    return VI_SUCCESS;
  });
}

ViStatus Ivi_SetRangeTableEntry(IviRangeTablePtr rangeTable, ViInt32 index, ViReal64 discreteOrMinValue,
                                ViReal64 maxValue, ViReal64 coercedValue, ViConstString cmdString, ViInt32 cmdValue) {
  return setEntry(rangeTable, index, discreteOrMinValue, maxValue, coercedValue, cmdString, cmdValue);
}

ViStatus Ivi_SetRangeTableEntryViInt64(IviRangeTablePtr rangeTable, ViInt32 index, ViInt64 discreteOrMinValue,
                                       ViInt64 maxValue, ViInt64 coercedValue, ViConstString cmdString,
                                       ViInt32 cmdValue) {
  // Rows hold doubles, which are exact for integers up to 2^53. Beyond that neighbours can merge:
  // 9007199254740993 is stored as 9007199254740992.
  return setEntry(rangeTable, index, static_cast<double>(discreteOrMinValue), static_cast<double>(maxValue),
                  static_cast<double>(coercedValue), cmdString, cmdValue);
}

ViStatus Ivi_SetRangeTableEnd(IviRangeTablePtr rangeTable, ViInt32 index) {
  return withOwnedTable(rangeTable, [&](OwnedRangeTable& owned) {
    // Unlike setEntry, this accepts the last row too, as writing an end row there keeps the table
    // closed.
    if (index < 0 || static_cast<size_t>(index) >= owned.rows.size()) return IVI_ERROR_INVALID_VALUE;
    // Shortens the table without releasing anything: an end at index 2 leaves rows 0 and 1
    // visible. The later rows keep their contents and count again once row 2 is set anew.
    owned.rows[static_cast<size_t>(index)] = endRow();
    return VI_SUCCESS;
  });
}
