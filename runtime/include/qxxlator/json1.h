#pragma once
// Formatting of statuses into text through their translators' "json1"
// answers: a static text by code and a report {"dynamic":[items],
// "debug":[items]} from the status JSON, with nested statuses
// ("nested_error") formatted one level deeper.

#include <cstddef>
#include <cstdint>

#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxxlator/session.h"

namespace qxxlator::json1 {

// Flags of a translation request; higher bits pass through unread.
inline constexpr uint32_t kStaticText = 1;
inline constexpr uint32_t kDynamicReport = 2;
inline constexpr uint32_t kDebugReport = 4;
inline constexpr uint32_t kNestedStatuses = 8;

struct tAffixes {
  const char* before;
  const char* after;
};

struct tSectionFormats {
  tAffixes staticText;
  tAffixes dynamicReport;
  tAffixes debugReport;
};

// How one report item is written. The last format of a list has no type and
// serves every item no other format names.
struct tItemFormat {
  const char* type;
  tAffixes item;
  tAffixes key;
  tAffixes value;
  tAffixes element;
  const char* separator;  // between the elements of an array value
};

struct tItemFormats {
  const tItemFormat* formats;
  size_t count;
};

// Finishes the text of one nesting level and appends it to the output.
class NestedFormatter {
 public:
  virtual ~NestedFormatter() = default;
  virtual void format(uint32_t level, qxhtl::String& text, qxhtl::String& out, qxerr::Status& status) noexcept = 0;
};

// One status (`statusJson` may be null) and, with kNestedStatuses, its nested
// statuses, appended to `out`. Nothing when the status already holds an error.
void translateErrStatusToFormattedText(Session& session, const tSectionFormats& sections, const tItemFormats& items,
                                       NestedFormatter& formatter, uint32_t level, int32_t code, const char* statusJson,
                                       int32_t language, uint32_t flags, qxhtl::String& out,
                                       qxerr::Status& status) noexcept;

// Formats the items of the report array at `array`; appended to `out` only
// when all of them could be formatted.
void formatDynamicReportItems(const tItemFormats& items, const char* array, qxhtl::String& out,
                              qxerr::Status& status) noexcept;

// Plain text: each level trimmed of line breaks, indented by 3 spaces per
// level and followed by a blank line; the whole trimmed at the end.
// Nothing when `status` holds 0 or `own` an error.
void translateErrStatusToRawText(Session& session, const qxerr::Status& status, int32_t language, uint32_t flags,
                                 qxhtl::String& out, qxerr::Status& own) noexcept;

}  // namespace qxxlator::json1
