#pragma once
// Reader of the attribute-set expectation files (expected/*.txt), written
// from the specification by someone who did not write the product tables.
//
// Format. '#' starts a comment; tokens are separated by blanks; texts are in
// double quotes ("" is the empty text); numbers are decimal (1e-6 and the
// like allowed); flags are hexadecimal (0x...). Each file describes the
// whole set; every file of the folder is checked.
//
//   row <label> <name> <id> <type> <held> <default> <flags> <read> <write> [precision=<n>] [only=V31C]
//       One line per attribute, in creation order. type: Int32 Real64
//       String Boolean Addr. held: direct object dependent. default: a
//       number, a "text", true, false, NaN, null, record (the capability
//       record), standard (the record's standard data-processing type).
//       read, write: the callback's name, or - for none. The label (the
//       row number) is not checked.
//   callback <attribute> <check|coerce|read|rangetable> <function> [models=<list>]
//       A callback installed besides the rows (models default to all); the
//       IVI engine's simulate attribute is named IVI_ATTR_SIMULATE.
//   apply <attribute>...             The apply order; lines are concatenated.
//   invalidate <attribute> <invalidated>
//                                    One invalidation, in registration order.
//   reset <attribute>...             The reset list; lines are concatenated.
//   selftest <model> <index>         The self-test routine of a model.
//   table <attribute> <models> <kind>
//       kind: discrete ranged coerced none. The table the attribute holds
//       on those models once the installation is complete; the following
//       lines are its rows, in order:
//         value <v> [-> <cmd>] ["text"]
//         span <min> <max> [-> <cmd>] ["text"]
//         coerce <min> <max> <coerced> [-> <cmd>] ["text"]
//       A row without "-> <cmd>" leaves its command value unchecked, a row
//       without a text its command text. Consecutive table lines share
//       the rows that follow. For QXDMM_ATTR_FUNCTION_WAVEFORM
//       and QXDMM_ATTR_FUNCTION_SCALER the table is the one whose address
//       the attribute holds.
//   models: all, or a comma-separated list of the models of the file's
//   family (kModels for the V31x files, kV22AModels for the V22A files).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace expectation {

// The models of each family, in the order of their tables in the tests.
inline const std::vector<std::string> kModels = {"PXI-V31A", "PCI-V31A", "V31B", "V31C"};
inline const std::vector<std::string> kV22AModels = {"PXI-V22A", "PCI-V22A", "PCIe-V22A", "USB-V22A"};

struct tRow {
  std::string label;
  std::string name;
  int32_t id = 0;
  std::string type;
  std::string held;
  std::string defaultValue;  // as written
  int32_t flags = 0;
  std::string read;
  std::string write;
  int32_t precision = 0;
  std::string only;  // "" or "V31C"
  int line = 0;
};

struct tCallback {
  std::string attribute;
  std::string kind;
  std::string function;
  std::vector<std::string> models;
  int line = 0;
};

struct tEntry {
  std::string form;  // value, span, coerce
  double first = 0;
  double second = 0;
  double coerced = 0;
  std::optional<int32_t> cmd;
  std::optional<std::string> text;
  int line = 0;
};

struct tTable {
  std::string kind;  // discrete, ranged, coerced, none
  std::vector<tEntry> entries;
  int line = 0;
};

struct tFile {
  std::string name;
  std::vector<tRow> rows;
  std::vector<tCallback> callbacks;
  std::vector<std::string> applyOrder;
  std::vector<std::pair<std::string, std::string>> invalidations;
  std::vector<std::string> resetList;
  std::map<std::string, int32_t> selfTestIndex;
  // attribute -> model -> table
  std::map<std::string, std::map<std::string, tTable>> tables;
};

// Reads every *.txt of the folder, in name order, for the family of
// `models`; a malformed line fails the current test with its file and line
// and is skipped.
std::vector<tFile> readAll(const std::string& folder, const std::vector<std::string>& models = kModels);

// The attribute ids the plug-in's public header defines
// ("#define QXDMM_ATTR_<name> ((ViAttr)<id>)"), by name; an unreadable file
// fails the current test.
std::map<std::string, int32_t> publicAttributeIds(const std::string& header);

}  // namespace expectation
