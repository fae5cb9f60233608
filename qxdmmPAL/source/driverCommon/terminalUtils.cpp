/*
 * Translates between trigger values and terminal names, and checks and compares terminal texts.
 * Both tables are built at compile time, and static assertions hold them to the same rows in two
 * orders. From value to name, the session's bus kind picks the table and the first row with the
 * value wins, so the order decides between names that share a value. From name to value, the path
 * is cut off and case is ignored; since both tables pair names and values alike, one of them
 * serves every device.
 */
#include "driverCommon/terminalUtils.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/caselessCompare.h"
#include "qxrt/codes.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/terminalUtils"};
constexpr const char* kError = "ERROR";

using nQXDMMCAPS000::kBusPCI;
using nQXDMMCAPS000::kBusPCIe;
using nQXDMMCAPS000::kBusPXI;
using nQXDMMCAPS000::kBusUSB;

// The row starts zeroed, so a name of up to 15 characters keeps the terminating NUL that readers
// of `name` as a C string rely on.
constexpr tTerminalRow row(std::string_view name, ViInt32 value) {
  tTerminalRow r{};
  for (size_t i = 0; i < name.size(); ++i) r.name[i] = name[i];
  r.value = value;
  return r;
}

// Eight rows "<prefix>0" to "<prefix>7" with the values first to first + 7.
constexpr std::array<tTerminalRow, 8> run8(std::string_view prefix, ViInt32 first) {
  std::array<tTerminalRow, 8> rows{};
  for (size_t n = 0; n < 8; ++n) {
    rows[n] = row(prefix, first + static_cast<ViInt32>(n));
    // Overwrites the first zero byte after the prefix and leaves the next one as terminator:
    // "PXI_Trig" with first = 111 and n = 3 becomes "PXI_Trig3" with the value 114.
    rows[n].name[prefix.size()] = static_cast<char>('0' + n);
  }
  return rows;
}

// Joins single rows and runs into one table.
template <size_t N>
struct tRows {
  std::array<tTerminalRow, N> rows;
};
constexpr tRows<1> part(tTerminalRow r) { return {{r}}; }
constexpr tRows<8> part(const std::array<tTerminalRow, 8>& r) { return {r}; }
template <size_t... N>
constexpr std::array<tTerminalRow, (N + ...)> join(const tRows<N>&... parts) {
  std::array<tTerminalRow, (N + ...)> out{};
  // The comma fold runs left to right, so each part lands at the sum of the sizes before it: in
  // the PXI table six single rows put the first run at index 6.
  size_t at = 0;
  ((std::copy(parts.rows.begin(), parts.rows.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
  return out;
}

// clang-format off
constexpr auto kPxiRows = join(
    part(row("", -1)),
    part(row("None", -1)),
    part(row("Interval", 10)),
    part(row("External", 2)),
    part(row("ExternalVMC", 2)),
    part(row("Aux_Trig1", 1001)),
    part(run8("PXI_Trig", 111)),
    part(run8("SYNQ", 111)),
    part(run8("TTL", 111)),
    part(row("PXI_Star", 131)),
    part(row("LBR_Trig0", 1003)),
    part(row("LBR_Trig1", 1004)),
    part(row("--LAST--", -99)));

constexpr auto kPciRows = join(
    part(row("", -1)),
    part(row("None", -1)),
    part(row("Interval", 10)),
    part(run8("SYNQ", 111)),
    part(row("External", 2)),
    part(row("ExternalVMC", 2)),
    part(row("Aux_Trig1", 1001)),
    part(run8("PXI_Trig", 111)),
    part(run8("TTL", 111)),
    part(row("PXI_Star", 131)),
    part(row("LBR_Trig0", 1003)),
    part(row("LBR_Trig1", 1004)),
    part(row("--LAST--", -99)));
// clang-format on

static_assert(kPxiRows.size() == kTerminalRowCount && kPciRows.size() == kTerminalRowCount);

constexpr bool sameName(const tTerminalRow& a, const tTerminalRow& b) {
  return std::string_view(a.name) == std::string_view(b.name);
}

// The PCI order holds exactly the PXI rows, the end row stays last, and the
// only move is the SYNQ block to right after "Interval".
constexpr bool pciIsThePxiTableReordered() {
  for (const tTerminalRow& p : kPxiRows) {
    size_t found = 0;
    for (const tTerminalRow& q : kPciRows) {
      if (sameName(p, q) && p.value == q.value) ++found;
    }
    if (found != 1) return false;
  }
  return sameName(kPciRows[2], row("Interval", 10)) && sameName(kPciRows[3], row("SYNQ0", 111)) &&
         sameName(kPciRows[kTerminalRowCount - 1], row("--LAST--", -99)) &&
         sameName(kPxiRows[kTerminalRowCount - 1], row("--LAST--", -99));
}
static_assert(pciIsThePxiTableReordered());

constexpr size_t kLookupRows = kTerminalRowCount - 1;  // the end row never matches

// Several names share a value, so the table order picks the answer: 112 gives "PXI_Trig1" in the
// PXI order and "SYNQ1" in the PCI order. A value of -1 finds the empty name before "None".
const tTerminalRow* firstRowOfValue(const std::array<tTerminalRow, kTerminalRowCount>& table, ViInt32 value) {
  for (size_t n = 0; n < kLookupRows; ++n) {
    if (table[n].value == value) return &table[n];
  }
  return nullptr;
}

void assignName(qxstd::string& name, const char* text, nQXMDBG100::tStatus2& status, int32_t line) {
  if (!name.assign(text)) setCode(status, qxrt::kStatus2MemoryFull, line);
}

}  // namespace

constinit const std::array<tTerminalRow, kTerminalRowCount> kPxiTerminalTable = kPxiRows;
constinit const std::array<tTerminalRow, kTerminalRowCount> kPciTerminalTable = kPciRows;

void terminalNameFromValue(qxstd::string& name, ViSession session, ViInt32 value, ViAttr attribute,
                           nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) {
    assignName(name, kError, status, 135);
    return;
  }
  ViAddr address = nullptr;
  const ViStatus read = Ivi_GetAttributeViAddr(session, "", QXDMM_ATTR_CAPS_PTR, 0, &address);
  setCode(status, read, 140);
  // A read can succeed and still yield null, which the switch below would dereference; recording
  // an error here lets one check end both cases.
  if (status.isNotFatal() && address == nullptr) setCode(status, kMissingObject, 141);
  if (status.isFatal()) {
    assignName(name, kError, status, 143);
    return;
  }
  // "External" and "ExternalVMC" share this value and a table search would stop at "External"
  // every time, so the attribute decides instead.
  if (value == kTriggerSourceExternal) {
    const bool destination = attribute == QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST || attribute == QXDMM_ATTR_MEAS_COMPLETE_DEST;
    assignName(name, destination ? "ExternalVMC" : "External", status, 148);
    return;
  }
  const std::array<tTerminalRow, kTerminalRowCount>* table = nullptr;
  switch (static_cast<const nQXDMMCAPS000::tDMMCaps*>(address)->deviceInfo->busKind) {
    case kBusPCI:
    case kBusPCIe:
    case kBusUSB:
      table = &kPciTerminalTable;
      break;
    case kBusPXI:
      table = &kPxiTerminalTable;
      break;
    default:
      setCode(status, kInternalDriverError, 162);
      assignName(name, kError, status, 163);
      return;
  }
  const tTerminalRow* found = firstRowOfValue(*table, value);
  assignName(name, found != nullptr ? found->name : "", status, 167);
}

const char* stripTerminalPath(const char* text) noexcept {
  if (text == nullptr) return "";
  // The byte of "/" never occurs inside a multi-byte UTF-8 character, so a byte search is enough:
  // "/Dev1/PXI_Star" gives "PXI_Star".
  const char* slash = std::strrchr(text, '/');
  return slash != nullptr ? slash + 1 : text;
}

bool isExternalTerminal(const char* terminal) noexcept {
  return caselessEquals(stripTerminalPath(terminal), "External") == 0;
}

ViInt32 terminalValueFromName(const char* text) noexcept {
  const char* base = stripTerminalPath(text);
  // Stops before the end row, so the text "--LAST--" gives kNoTerminal and not -99.
  for (size_t n = 0; n < kLookupRows; ++n) {
    if (caselessEquals(base, kPxiTerminalTable[n].name) == 0) return kPxiTerminalTable[n].value;
  }
  return kNoTerminal;
}

bool isUsableTerminalName(const char* text) noexcept {
  if (text == nullptr) return false;
  // Plain char may be signed; read as unsigned, bytes from 0x80 up keep their value for the range
  // tests below.
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const start = p;
  while (*p != 0) {
    if (static_cast<size_t>(p - start) >= kLongestTerminalName) return false;
    uint32_t c = *p;
    size_t more = 0;
    if (c < 0x80) {
      more = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      c &= 0x1Fu;
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      c &= 0x0Fu;
      more = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      c &= 0x07u;
      more = 3;
    } else {
      return false;  // a continuation byte, an overlong two-byte lead or beyond U+10FFFF
    }
    for (size_t i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;  // also the terminating NUL
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
      // 0xE9.
      c = (c << 6) | (p[i] & 0x3Fu);
    }
    // Indexed by the number of continuation bytes. A smaller code point would have fitted a
    // shorter form, so E0 80 80, which decodes to 0, is refused.
    constexpr uint32_t kShortest[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kShortest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    p += 1 + more;
  }
  // The length test in the loop sees only where a character starts: a two-byte character at offset
  // 254 passes it but ends at 256, and is refused here.
  return static_cast<size_t>(p - start) <= kLongestTerminalName;
}

// Answers like a comparison, so callers must test the result against 0 and not use it as a truth
// value.
int32_t caselessEquals(const char* first, const char* second) noexcept {
  if (first == nullptr) first = "";
  if (second == nullptr) second = "";
  return utf8CaseInsensitiveCompare(first, first + std::strlen(first), second, second + std::strlen(second));
}

}  // namespace nQXDMM220
