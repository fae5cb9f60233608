#pragma once
// Text helpers of the driver-setup parser. Comparisons fold the ASCII letters
// only, whatever the locale (qxneutral/asciiCase.h); the white space trimmed
// is space, tab, carriage return and line feed. Conversions fail with
// 0xBFFA004C and do nothing when the status already holds an error.

#include <cstddef>
#include <cstdint>

#include "qxhtl/BasicString.h"

namespace qxerr {
class Status;
}

namespace qxslid {

inline constexpr int32_t kBadOptionValue = static_cast<int32_t>(0xBFFA004C);
inline constexpr size_t kNotFound = static_cast<size_t>(-1);

// The text between `begin` and `end` without white space at either end.
void trimView(const char*& begin, const char*& end) noexcept;
// Copies the trimmed view into `out`.
bool assignTrimmed(const char* begin, const char* end, qxhtl::String& out, qxerr::Status& status) noexcept;

// Index of the first occurrence of `needle` in [begin, end) at or after
// `from`, compared caselessly; kNotFound when there is none.
size_t findCaseless(const char* begin, const char* end, const char* needle, size_t from = 0) noexcept;
// Whether the two texts are equal caselessly.
bool equalsCaseless(const char* a, const char* b) noexcept;

// The trimmed text from `position` up to the next `delimiter` (or the end);
// `position` moves just past the delimiter (or to the end). True when a token
// was taken; a position at or past the end takes none and is no error. An
// empty token fails.
bool nextToken(const qxhtl::String& text, size_t& position, char delimiter, qxhtl::String& token,
               qxerr::Status& status) noexcept;

// "1", "VI_TRUE", "true" and "0", "VI_FALSE", "false", whole values only.
bool toBool(const char* value, bool& out, qxerr::Status& status) noexcept;
// Decimal digits only, no sign; a value beyond 64 bits fails.
bool toUInt64(const char* value, uint64_t& out, qxerr::Status& status) noexcept;
bool toUInt32(const char* value, uint32_t& out, qxerr::Status& status) noexcept;
// An optional leading '-' and the digits; -2^63 + 1 .. 2^63 - 1.
bool toInt64(const char* value, int64_t& out, qxerr::Status& status) noexcept;
bool toInt32(const char* value, int32_t& out, qxerr::Status& status) noexcept;

// Records 0xBFFA004C from `file` at `line` with the error constant
// "ivierrors::ERR_BAD_OPTION_VALUE", the component and the translator block
// of "mxlator_qxDMM"; then, when given, the elaboration `elaboration` and the
// usage `usage` with the string `value`.
void setBadOptionValue(qxerr::Status& status, const char* file, uint32_t line, const char* elaboration,
                       const char* usage, const char* value) noexcept;

}  // namespace qxslid
