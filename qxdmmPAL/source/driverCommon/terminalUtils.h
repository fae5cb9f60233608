#pragma once
// Trigger terminal names and the trigger values they stand for, for both
// family drivers. Name lookups never fail hard: they answer a table value or
// -1; value lookups answer "ERROR" after a failure, "" for a value without a
// name.

#include <array>
#include <cstddef>
#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxstd/String.h"

namespace nQXDMM220 {

struct tTerminalRow {
  char name[16];
  ViInt32 value;
};

// Every name once; a table ends with the row {"--LAST--", -99}, which never
// matches. The PXI order serves PXI devices and every name lookup; the PCI
// order (PCI, PCIe and USB devices) puts the bus trigger lines "SYNQ0" to
// "SYNQ7" right after "Interval", so that a value of 111 to 118 finds them
// before the PXI trigger names.
inline constexpr size_t kTerminalRowCount = 34;  // with the end row
extern const std::array<tTerminalRow, kTerminalRowCount> kPxiTerminalTable;
extern const std::array<tTerminalRow, kTerminalRowCount> kPciTerminalTable;

// The name of a trigger value for the attribute it is written to, by the bus
// kind of the session's capability record: 2 is "ExternalVMC" for the
// measurement-complete destinations and "External" otherwise. "ERROR" when
// the status holds an error on entry, the record cannot be read (the failure
// is recorded) or the bus kind is unknown (0xBFFA4006); "" for a value
// without a row. A text that cannot be stored gives -50352.
void terminalNameFromValue(qxstd::string& name, ViSession session, ViInt32 value, ViAttr attribute,
                           nQXMDBG100::tStatus2& status) noexcept;

// The text after the last "/" (empty when "/" ends the text), or the whole
// text without one. Points into `text`; a null text gives "".
const char* stripTerminalPath(const char* text) noexcept;

// Whether the terminal without its path is "External" (any case).
bool isExternalTerminal(const char* terminal) noexcept;

// The value of the first PXI-order row whose name equals the text without
// its path under Unicode case folding; -1 when none ("" and "None" are -1).
ViInt32 terminalValueFromName(const char* text) noexcept;

// 0 when the two texts are equal under Unicode case folding, non-zero
// otherwise. A null text counts as "".
int32_t caselessEquals(const char* first, const char* second) noexcept;

// The longest terminal text a session keeps, in bytes.
inline constexpr size_t kLongestTerminalName = 255;

// Whether a terminal text (a name, a device path and a name, or "") can be
// kept: at most kLongestTerminalName bytes of well-formed UTF-8 (shortest
// forms, no surrogates, nothing above U+10FFFF) without control characters
// (U+0000 to U+001F, U+007F to U+009F). Null cannot.
bool isUsableTerminalName(const char* text) noexcept;

}  // namespace nQXDMM220
