#pragma once
// Constants that differ between the libraries' copies of the runtime beyond
// the component. Each library defines them in its generated unit (its runtime
// profile, chosen in qx_add_deliverable); they are hidden like the component.
// The plug-in, the drivers and the scan-list library share one behaviour; the
// auxiliary library differs in the few places named here.

#include <cstdint>

namespace qxrt {

// Which line breaks the status translator removes at both ends of a text.
enum class tLineBreakTrim : uint8_t {
  kAllBreaks,   // every '\r' and '\n'
  kBreakPairs,  // "\n" and "\r\n" only; a lone '\r' stays
};

// What readWholeFile does on a status that already holds an error.
enum class tReadOnError : uint8_t {
  kOpenAnyway,  // tries the open (and reports a failing one), then reads nothing
  kNothing,     // nothing at all
};

// Whether adding a key that is already in the standard-directory table adds
// a second row.
enum class tStdpathDuplicates : uint8_t { kAppend, kSkip };

// How the standard-directory table is relocated.
enum class tStdpathRelocation : uint8_t {
  // One buffer for every key, failures straight into the table's status.
  kSharedBuffer,
  // A buffer per key from allocateWithStatus; failures go through a
  // tFixedStatus made from the table's status and come back as code, "file",
  // "line" and "component".
  kFixedStatusPerKey,
};

struct tRuntimeProfile {
  // Source of the warning a byte reader records when it runs out of bytes.
  const char* readPastEndFile;
  uint32_t readPastEndLine;
  tLineBreakTrim lineBreakTrim;
  tReadOnError readOnError;
  tStdpathDuplicates stdpathDuplicates;
  tStdpathRelocation stdpathRelocation;
};

extern const tRuntimeProfile kRuntimeProfile __attribute__((visibility("hidden")));

}  // namespace qxrt
