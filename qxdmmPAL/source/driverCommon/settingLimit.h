#pragma once
// Settings a read refuses because of the rest of the configuration. The
// refusal names the attribute, its value and the limit the configuration
// sets it, or the setting it conflicts with, so that a caller can tell what
// to change.
//
// Sizes: settings whose product a commit hands the device engine as a 32-bit
// size (points, values, stream-buffer bytes). A value the attribute's range
// takes may still leave the product too large in the present configuration;
// the commit then refuses it and names the attribute, its value and the
// largest value the rest of the configuration lets it take.

#include <cstdint>
#include <span>

#include "qxivi/types.h"
#include "qxivi/valueTables.h"

namespace nQXDMM220 {

// An attribute and its value (a count or a real: every 32-bit count is a
// double exactly; a whole number is written with all its digits), or the
// text it holds when `text` is given.
struct tSettingValue {
  ViAttr attribute = 0;
  double value = 0.0;
  const char* text = nullptr;
};

enum class tLimitKind : uint8_t { kNone, kMinimum, kMaximum };

// What to change, where the items alone do not say it: the translator's term
// and its English words for a session whose translator gives no text.
struct tRemedy {
  const char* term;
  const char* english;
};

// What a refusal names: the setting, the limit the configuration sets it
// (none when the conflict is the reason), the setting it conflicts with
// (attribute 0: none) and what to change (none: null).
struct tSettingRefusal {
  tSettingValue setting;
  tLimitKind limitKind = tLimitKind::kNone;
  double limit = 0.0;
  tSettingValue conflicting = {};
  const tRemedy* remedy = nullptr;
};

// Records `code` on the session's error information, unless it holds an
// error already: the attribute's name, its value, the limit, the
// conflicting attribute's name with its value and what to change, in the
// session's language.
void recordSettingRefusal(ViSession vi, ViStatus code, const tSettingRefusal& refusal) noexcept;

// A temperature range no read can take with the present transducer: below 0
// (automatic ranging among them), or beyond `table`, the stored range table
// of the transducer's range attribute (null: none). recordSettingRefusal
// of QXDMM_ATTR_RANGE with its least or largest value and the transducer
// type that chose the table.
void recordTemperatureRangeRefusal(ViSession vi, ViConstString channel, ViReal64 range,
                                   IviRangeTablePtr table) noexcept;

// The engine's sizes are unsigned 32-bit numbers.
inline constexpr uint64_t kLargestEngineSize = UINT32_MAX;

// One factor of a size: a count an attribute holds.
struct tSizeFactor {
  ViAttr attribute;
  uint64_t value;
};

// The factor a refusal names and the largest value it may take.
struct tSizeLimit {
  ViAttr attribute = 0;
  uint64_t value = 0;
  uint64_t largest = 0;
};

// For `perUnit` × the product of `factors` beyond kLargestEngineSize: the
// largest factor (the first of equal ones), and the largest value it may
// take with the others as they are. When the others alone are too large,
// one of them is to be lowered first: the answer is then that of the others
// without the largest, so the value named is a count the factor may take
// (0 only when `perUnit` alone is too large).
tSizeLimit sizeLimit(uint64_t perUnit, std::span<const tSizeFactor> factors) noexcept;

// recordSettingRefusal of the factor with its largest value.
void recordSizeLimit(ViSession vi, ViStatus code, const tSizeLimit& limit) noexcept;

}  // namespace nQXDMM220
