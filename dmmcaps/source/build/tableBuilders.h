#pragma once
// Compile-time expansion of the transcribed tables. The builders only ever
// initialise constexpr variables or feed static_asserts, so they run in the
// compiler; a malformed table stops the build in one of the functions below,
// whose name says what is wrong. (They are constexpr rather than consteval
// because clang 14 rejects consteval calls inside consteval templates.)

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

namespace nQXDMMCAPS000::build {

// Deliberately not constexpr: reaching one during constant evaluation is a
// compile error that names the fault.
inline void runListLengthDiffersFromTable() {}
inline void tooManyCellsInOneLine() {}
inline void linesNotContiguous() {}
inline void lineCellCountDiffersFromItsRows() {}
inline void copySourceTooShort() {}
inline void tripleOutsideThePlanes() {}
inline void twoRowsShareATriple() {}
inline void noNameForThisCoordinate() {}
inline void malformedRangeName() {}
inline void valueHeldAtTwoPositions() {}
inline void rowIsSecondMemberTwice() {}
inline void baseRowSharesAnotherRow() {}
inline void rowOutsideTheTable() {}
inline void derivedValueDisagrees() {}
inline void byteOutOfRange() {}
inline void rowCoveredTwice() {}
inline void rowNotCovered() {}
inline void modeOutsideTheModeSet() {}

constexpr bool textEqual(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr size_t textLength(const char* a) {
  size_t n = 0;
  while (a[n] != '\0') ++n;
  return n;
}

// ---- value lists with "v x n" runs

struct tRunItem {
  int64_t value;
  uint32_t count;
  constexpr tRunItem(int64_t v) : value(v), count(1) {}  // NOLINT: a bare value is a run of one
  constexpr tRunItem(int64_t v, uint32_t n) : value(v), count(n) {}
};

// "v x n": n consecutive positions holding v.
constexpr tRunItem rep(int64_t value, uint32_t count) { return {value, count}; }

template <class T, size_t N>
constexpr std::array<T, N> expandRuns(std::initializer_list<tRunItem> items) {
  std::array<T, N> out{};
  size_t k = 0;
  for (const tRunItem& item : items) {
    for (uint32_t i = 0; i < item.count; ++i) {
      if (k == N) runListLengthDiffersFromTable();
      out[k++] = static_cast<T>(item.value);
    }
  }
  if (k != N) runListLengthDiffersFromTable();
  return out;
}

// A plain list that must have exactly N values.
template <class T, size_t N>
constexpr std::array<T, N> exactly(std::initializer_list<T> values) {
  if (values.size() != N) runListLengthDiffersFromTable();
  std::array<T, N> out{};
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

// Copies a table and replaces the listed entries {position, value}.
// The entries of `first`, then those of `second`.
template <class T, size_t N, size_t M>
constexpr std::array<T, N + M> joined(const T (&first)[N], const T (&second)[M]) {
  std::array<T, N + M> out{};
  std::copy(first, first + N, out.begin());
  std::copy(second, second + M, out.begin() + N);
  return out;
}

template <class T, size_t N>
constexpr std::array<T, N> withEntries(std::array<T, N> base, std::initializer_list<std::pair<size_t, T>> changes) {
  for (const std::pair<size_t, T>& c : changes) {
    if (c.first >= N) runListLengthDiffersFromTable();
    base[c.first] = c.second;
  }
  return base;
}

// ---- rows

struct tRangeWord {
  int32_t range;
  int32_t word;
};

// One line of a row table: consecutive rows with the same mode, third and
// first front-end word, and per row its range index and second word. A copy
// line takes rows of another family's table unchanged.
struct tRowRun {
  int32_t first;
  int32_t last;
  int32_t mode = -1;
  int32_t third = -1;
  int32_t firstWord = -1;
  tRangeWord cells[9] = {};
  int32_t cellCount = 0;
  int32_t copyFrom = -1;

  constexpr tRowRun(int32_t firstRow, int32_t lastRow, int32_t m, int32_t t, int32_t word,
                    std::initializer_list<tRangeWord> rangeWords)
      : first(firstRow), last(lastRow), mode(m), third(t), firstWord(word) {
    if (rangeWords.size() > 9) tooManyCellsInOneLine();
    for (const tRangeWord& c : rangeWords) cells[cellCount++] = c;
  }
  constexpr tRowRun(int32_t firstRow, int32_t lastRow, int32_t sourceFirst)
      : first(firstRow), last(lastRow), copyFrom(sourceFirst) {}
};

// "rows first to last are rows sourceFirst ... of the other family".
constexpr tRowRun copyRows(int32_t first, int32_t last, int32_t sourceFirst) { return {first, last, sourceFirst}; }

struct tExpandedRow {
  int32_t mode;
  int32_t range;
  int32_t third;
  int32_t word1;
  int32_t word2;
};

template <size_t N>
constexpr std::array<tExpandedRow, N> expandRows(std::span<const tRowRun> lines,
                                                 std::span<const tExpandedRow> source = {}) {
  std::array<tExpandedRow, N> out{};
  int32_t next = 0;
  for (const tRowRun& line : lines) {
    if (line.first != next || line.last < line.first || static_cast<size_t>(line.last) >= N) linesNotContiguous();
    const int32_t n = line.last - line.first + 1;
    if (line.copyFrom >= 0) {
      if (static_cast<size_t>(line.copyFrom + n) > source.size()) copySourceTooShort();
      for (int32_t i = 0; i < n; ++i) out[line.first + i] = source[line.copyFrom + i];
    } else {
      if (line.cellCount != n) lineCellCountDiffersFromItsRows();
      for (int32_t i = 0; i < n; ++i)
        out[line.first + i] = {line.mode, line.cells[i].range, line.third, line.firstWord, line.cells[i].word};
    }
    next = line.last + 1;
  }
  if (static_cast<size_t>(next) != N) linesNotContiguous();
  return out;
}

// A value that holds for rows first to last.
struct tRowValueRun {
  int32_t first;
  int32_t last;
  int32_t value;
};

// Each row covered exactly once.
template <size_t N>
constexpr std::array<int32_t, N> expandRowValues(std::initializer_list<tRowValueRun> runs) {
  std::array<int32_t, N> out{};
  std::array<bool, N> seen{};
  for (const tRowValueRun& r : runs) {
    if (r.first < 0 || r.last < r.first || static_cast<size_t>(r.last) >= N) rowOutsideTheTable();
    for (int32_t row = r.first; row <= r.last; ++row) {
      if (seen[row]) rowCoveredTwice();
      seen[row] = true;
      out[row] = r.value;
    }
  }
  for (bool s : seen)
    if (!s) rowNotCovered();
  return out;
}

// Dense indexes: rows first to last get firstIndex, firstIndex + 1, ...;
// every other row -1.
struct tIndexRun {
  int32_t first;
  int32_t last;
  int32_t firstIndex;
};
template <size_t N>
constexpr std::array<int32_t, N> expandIndexRuns(std::span<const tIndexRun> runs) {
  std::array<int32_t, N> out{};
  out.fill(-1);
  for (const tIndexRun& r : runs) {
    if (r.first < 0 || r.last < r.first || static_cast<size_t>(r.last) >= N) rowOutsideTheTable();
    for (int32_t row = r.first; row <= r.last; ++row) {
      if (out[row] != -1) rowCoveredTwice();
      out[row] = r.firstIndex + (row - r.first);
    }
  }
  return out;
}

// ---- names

struct tIndexName {
  int32_t index;
  const char* name;
};

// Stands for every mode that no other line names.
inline constexpr int32_t kAnyOtherMode = -1;

// Names of range indexes or thirds for a set of modes.
struct tNameLine {
  int32_t modes[12] = {};
  int32_t modeCount = 0;
  tIndexName names[12] = {};
  int32_t nameCount = 0;

  constexpr tNameLine(std::initializer_list<int32_t> forModes, std::initializer_list<tIndexName> indexNames) {
    if (forModes.size() > 12 || indexNames.size() > 12) tooManyCellsInOneLine();
    for (int32_t m : forModes) modes[modeCount++] = m;
    for (const tIndexName& n : indexNames) names[nameCount++] = n;
  }
  constexpr bool covers(int32_t mode) const {
    for (int32_t i = 0; i < modeCount; ++i)
      if (modes[i] == mode) return true;
    return false;
  }
  constexpr const char* find(int32_t index) const {
    for (int32_t i = 0; i < nameCount; ++i)
      if (names[i].index == index) return names[i].name;
    return nullptr;
  }
};

// The name of (mode, index): the first table that has a line for the mode
// answers; a kAnyOtherMode line answers for modes that no line names.
constexpr const char* nameOf(std::initializer_list<std::span<const tNameLine>> tables, int32_t mode, int32_t index) {
  for (std::span<const tNameLine> lines : tables)
    for (const tNameLine& line : lines)
      if (line.covers(mode)) return line.find(index);
  for (std::span<const tNameLine> lines : tables)
    for (const tNameLine& line : lines)
      if (line.covers(kAnyOtherMode)) return line.find(index);
  return nullptr;
}

constexpr const char* modeNameOf(std::initializer_list<std::span<const tIndexName>> tables, int32_t mode) {
  for (std::span<const tIndexName> names : tables)
    for (const tIndexName& n : names)
      if (n.index == mode) return n.name;
  return nullptr;
}

// The number in a range name with its SI prefix: "kRange300" 300,
// "kRange100m" 0.1, "kRange300p" 3e-10. Calibration ranges and kRangeNone
// carry no number and give 0.
constexpr float rangeValueOf(const char* name) {
  constexpr char kPrefix[] = "kRange";
  for (size_t i = 0; i + 1 < sizeof kPrefix; ++i)
    if (name[i] != kPrefix[i]) malformedRangeName();
  const char* p = name + sizeof kPrefix - 1;
  if (*p < '0' || *p > '9') return 0.0f;
  double number = 0;
  while (*p >= '0' && *p <= '9') number = number * 10 + (*p++ - '0');
  if (*p == '\0') return static_cast<float>(number);
  if (p[1] != '\0') malformedRangeName();
  // Division by an exact power of ten keeps the quotient correctly rounded.
  switch (*p) {
    case 'p':
      return static_cast<float>(number / 1e12);
    case 'n':
      return static_cast<float>(number / 1e9);
    case 'u':
      return static_cast<float>(number / 1e6);
    case 'm':
      return static_cast<float>(number / 1e3);
    case 'k':
      return static_cast<float>(number * 1e3);
    case 'M':
      return static_cast<float>(number * 1e6);
    case 'G':
      return static_cast<float>(number * 1e9);
    default:
      malformedRangeName();
  }
  return 0.0f;
}

// ---- MRZ table

template <size_t kPlanes, size_t kRanges, size_t kThirds, size_t N>
constexpr std::array<int32_t, kPlanes * kRanges * kThirds> buildMRZ(const std::array<tExpandedRow, N>& rows) {
  std::array<int32_t, kPlanes * kRanges * kThirds> table{};
  table.fill(-1);
  for (size_t r = 0; r < N; ++r) {
    const tExpandedRow& row = rows[r];
    if (row.mode < 0 || static_cast<size_t>(row.mode) >= kPlanes || row.range < 0 ||
        static_cast<size_t>(row.range) >= kRanges || row.third < 0 || static_cast<size_t>(row.third) >= kThirds)
      tripleOutsideThePlanes();
    const size_t at = static_cast<size_t>(row.mode) * kRanges * kThirds + static_cast<size_t>(row.range) * kThirds +
                      static_cast<size_t>(row.third);
    if (table[at] != -1) twoRowsShareATriple();
    table[at] = static_cast<int32_t>(r);
  }
  return table;
}

// ---- inverse lookups

struct tValuePosition {
  int64_t value;
  int32_t position;
};

// Every value a block holds at a used position, with that position, sorted
// by value. A block that holds a value twice has no inverse.
template <size_t N>
struct tInverse {
  std::array<tValuePosition, N> entries{};
  size_t count = 0;

  constexpr int32_t find(int64_t value) const noexcept {
    size_t lo = 0;
    size_t hi = count;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (entries[mid].value < value) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo < count && entries[lo].value == value ? entries[lo].position : -1;
  }
};

// Positions 0 to used - 1; the block's -1 marks an absence.
template <class T, size_t N>
constexpr tInverse<N> invert(const std::array<T, N>& block, size_t used) {
  tInverse<N> inv;
  for (size_t p = 0; p < used; ++p) {
    if (block[p] == static_cast<T>(-1)) continue;
    const int64_t v = static_cast<int64_t>(block[p]);
    size_t at = inv.count;
    while (at > 0 && inv.entries[at - 1].value > v) {
      inv.entries[at] = inv.entries[at - 1];
      --at;
    }
    if (at > 0 && inv.entries[at - 1].value == v) valueHeldAtTwoPositions();
    inv.entries[at] = {v, static_cast<int32_t>(p)};
    ++inv.count;
  }
  return inv;
}

// ---- calibration configurations

struct tCalConfig {
  const char* name;
  int32_t index;
  int32_t mode;
  int32_t range;
  int32_t third;
};

// One configuration, or a run copied from another family's list (names and
// triples), or one configuration with its own name and another's triple.
struct tConfigLine {
  int32_t first;
  int32_t last;
  const char* name = nullptr;
  int32_t mode = -1;
  int32_t range = -1;
  int32_t third = -1;
  int32_t copyFrom = -1;

  constexpr tConfigLine(int32_t index, const char* n, int32_t m, int32_t r, int32_t t)
      : first(index), last(index), name(n), mode(m), range(r), third(t) {}
  constexpr tConfigLine(int32_t f, int32_t l, const char* n, int32_t sourceFirst)
      : first(f), last(l), name(n), copyFrom(sourceFirst) {}
};

// Configurations first to last are the source's sourceFirst ... with their names.
constexpr tConfigLine copyConfigs(int32_t first, int32_t last, int32_t sourceFirst) {
  return {first, last, nullptr, sourceFirst};
}
// A configuration of its own name measuring the source configuration's triple.
constexpr tConfigLine renamed(int32_t index, const char* name, int32_t sourceIndex) {
  return {index, index, name, sourceIndex};
}

template <size_t C>
constexpr std::array<tCalConfig, C> expandConfigs(std::span<const tConfigLine> lines,
                                                  std::span<const tCalConfig> source = {}) {
  std::array<tCalConfig, C> out{};
  int32_t next = 0;
  for (const tConfigLine& line : lines) {
    if (line.first != next || line.last < line.first || static_cast<size_t>(line.last) >= C) linesNotContiguous();
    for (int32_t i = line.first; i <= line.last; ++i) {
      if (line.copyFrom < 0) {
        out[i] = {line.name, i, line.mode, line.range, line.third};
        continue;
      }
      const size_t from = static_cast<size_t>(line.copyFrom + (i - line.first));
      if (from >= source.size()) copySourceTooShort();
      const tCalConfig& s = source[from];
      out[i] = {line.name != nullptr ? line.name : s.name, i, s.mode, s.range, s.third};
    }
    next = line.last + 1;
  }
  if (static_cast<size_t>(next) != C) linesNotContiguous();
  return out;
}

// ---- shared-constant pairs

struct tRowSpan {
  int32_t from;
  int32_t to;
  constexpr tRowSpan(int32_t row) : from(row), to(row) {}  // NOLINT: a bare row is a span of one
  constexpr tRowSpan(int32_t f, int32_t t) : from(f), to(t) {}
};

// "base: row, row to row, ...": the rows that share the base row's constants.
struct tSharedLine {
  int32_t base;
  tRowSpan spans[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t spanCount = 0;

  constexpr tSharedLine(int32_t b, std::initializer_list<tRowSpan> rows) : base(b) {
    if (rows.size() > 16) tooManyCellsInOneLine();
    for (const tRowSpan& s : rows) spans[spanCount++] = s;
  }
};

// Per row the row whose constants it shares (itself when no pair names it).
// Self-pairs map a row to itself; they add nothing but are checked alike.
template <size_t N>
constexpr std::array<uint32_t, N> buildSharedPositions(std::span<const tSharedLine> lines,
                                                       std::span<const int32_t> selfPairs) {
  std::array<uint32_t, N> out{};
  std::array<bool, N> paired{};
  for (size_t r = 0; r < N; ++r) out[r] = static_cast<uint32_t>(r);
  auto pair = [&](int32_t base, int32_t row) {
    if (base < 0 || row < 0 || static_cast<size_t>(base) >= N || static_cast<size_t>(row) >= N) rowOutsideTheTable();
    if (paired[row]) rowIsSecondMemberTwice();
    paired[row] = true;
    out[row] = static_cast<uint32_t>(base);
  };
  for (const tSharedLine& line : lines)
    for (int32_t s = 0; s < line.spanCount; ++s) {
      if (line.spans[s].to < line.spans[s].from) linesNotContiguous();
      for (int32_t row = line.spans[s].from; row <= line.spans[s].to; ++row) pair(line.base, row);
    }
  for (int32_t row : selfPairs) pair(row, row);
  for (const tSharedLine& line : lines)
    if (out[line.base] != static_cast<uint32_t>(line.base)) baseRowSharesAnotherRow();
  return out;
}

// ---- V22A front-end bytes

struct tByteTriple {
  int32_t b0;
  int32_t b1;
  int32_t b2;
};

// Rows first to last, three bytes per row (the fourth is always 0).
struct tBytesLine {
  int32_t first;
  int32_t last;
  tByteTriple cells[10] = {};
  int32_t cellCount = 0;

  constexpr tBytesLine(int32_t f, int32_t l, std::initializer_list<tByteTriple> rows) : first(f), last(l) {
    if (rows.size() > 10) tooManyCellsInOneLine();
    for (const tByteTriple& r : rows) cells[cellCount++] = r;
  }
};

template <size_t N>
constexpr std::array<std::array<uint8_t, 4>, N> expandFrontEndBytes(std::span<const tBytesLine> lines) {
  std::array<std::array<uint8_t, 4>, N> out{};
  int32_t next = 0;
  for (const tBytesLine& line : lines) {
    if (line.first != next || line.last < line.first || static_cast<size_t>(line.last) >= N) linesNotContiguous();
    if (line.cellCount != line.last - line.first + 1) lineCellCountDiffersFromItsRows();
    for (int32_t i = 0; i < line.cellCount; ++i) {
      const tByteTriple& t = line.cells[i];
      for (int32_t b : {t.b0, t.b1, t.b2})
        if (b < 0 || b > 255) byteOutOfRange();
      out[line.first + i] = {static_cast<uint8_t>(t.b0), static_cast<uint8_t>(t.b1), static_cast<uint8_t>(t.b2), 0};
    }
    next = line.last + 1;
  }
  if (static_cast<size_t>(next) != N) linesNotContiguous();
  return out;
}

}  // namespace nQXDMMCAPS000::build
