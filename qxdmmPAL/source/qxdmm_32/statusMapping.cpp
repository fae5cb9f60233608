#include "statusMapping.h"

#include <cstddef>

#include "qxivi/engine.h"
#include "qxsidl/errorText.h"

namespace qxdmmPAL {

namespace {

// How a row computes its status: the input unchanged, a fixed code, or a base
// plus the distance of the input from an anchor (counted down from a negative
// anchor, up from a positive one).
enum class tResult { kUnchanged, kFixed, kBelowAnchor, kAboveAnchor };

struct tRange {
  int32_t low;
  int32_t high;
};

struct tRow {
  tRange ranges[4];
  size_t rangeCount;
  tResult result;
  int32_t code;    // kFixed: the status; otherwise the base
  int32_t anchor;  // kBelowAnchor, kAboveAnchor
  bool inputAsSecondary;
};

constexpr int32_t bits(uint32_t pattern) { return static_cast<int32_t>(pattern); }
constexpr tRange one(int32_t value) { return {value, value}; }

// Tested in this order; ranges come before the single values inside them.
// clang-format off
constexpr tRow kMapping[] = {
  {{{bits(0xBFFA0000), bits(0xBFFA7FFF)}, {bits(0x3FFA0000), bits(0x3FFA7FFF)},
    {bits(0x3FFF0000), bits(0x3FFFFFFF)}, {bits(0xBFFF0000), bits(0xBFFFFFFF)}}, 4, tResult::kUnchanged, 0, 0, false},
  {{{-223999, -223980}}, 1, tResult::kFixed, bits(0xBFFA4006), 0, true},
  {{one(-223911)}, 1, tResult::kFixed, bits(0xBFFA4006), 0, true},
  {{{-223979, -223900}}, 1, tResult::kBelowAnchor, bits(0xBFFA4320), -223900, false},
  {{one(223900)}, 1, tResult::kFixed, bits(0x3FFA4320), 0, false},
  {{one(-233905)}, 1, tResult::kFixed, bits(0xBFFA4384), 0, true},
  {{one(-233904)}, 1, tResult::kFixed, -233900, 0, true},
  {{{-233979, -233900}}, 1, tResult::kBelowAnchor, bits(0xBFFA4384), -233900, false},
  {{{233900, 233979}}, 1, tResult::kAboveAnchor, bits(0xBFFA4320), 233900, false},
  {{one(-200020)}, 1, tResult::kFixed, bits(0xBFFA4017), 0, false},
  {{{-13, -7}}, 1, tResult::kFixed, bits(0xBFFA4013), 0, true},
  {{one(-20)}, 1, tResult::kFixed, bits(0xBFFA4323), 0, true},
  {{one(-4)}, 1, tResult::kFixed, bits(0xBFFA4388), 0, true},
  {{one(-3), one(-24)}, 2, tResult::kFixed, bits(0xBFFA401F), 0, true},
  {{{-24, -1}}, 1, tResult::kFixed, bits(0xBFFA4384), 0, true},
  {{one(-88705)}, 1, tResult::kFixed, bits(0xBFFA4014), 0, false},
  {{one(-50410)}, 1, tResult::kFixed, bits(0xBFFA4015), 0, false},
  {{one(-200608)}, 1, tResult::kFixed, bits(0xBFFA4022), 0, false},
  {{{-89199, -89100}}, 1, tResult::kUnchanged, 0, 0, false},
  {{{INT32_MIN, -1}}, 1, tResult::kFixed, bits(0xBFFA4006), 0, true},
  {{{INT32_MIN, INT32_MAX}}, 1, tResult::kUnchanged, 0, 0, false},
};
// clang-format on

bool holds(const tRow& row, int32_t code) {
  for (size_t i = 0; i < row.rangeCount; ++i) {
    if (code >= row.ranges[i].low && code <= row.ranges[i].high) return true;
  }
  return false;
}

// True, with its elaboration in `text` ("" when it has none), when the error
// information of `session` holds `code`.
bool recordedCode(ViSession session, ViStatus code, char* text, size_t size) {
  text[0] = '\0';
  if (session == 0) return false;
  ViInt32 primary = 0;
  if (Ivi_GetAttributeViInt32(session, nullptr, IVI_ATTR_PRIMARY_ERROR, 0, &primary) < 0 || primary != code) {
    return false;
  }
  Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_ERROR_ELABORATION, 0, static_cast<ViInt32>(size), text);
  return true;
}

}  // namespace

tMappedStatus mapStatus(ViStatus code) noexcept {
  for (const tRow& row : kMapping) {
    if (!holds(row, code)) continue;
    ViStatus secondary = row.inputAsSecondary ? code : 0;
    switch (row.result) {
      case tResult::kUnchanged: return {code, secondary};
      case tResult::kFixed: return {row.code, secondary};
      case tResult::kBelowAnchor: return {row.code + (row.anchor - code), secondary};
      case tResult::kAboveAnchor: return {row.code + (code - row.anchor), secondary};
    }
  }
  return {code, 0};
}

ViStatus recordErrorInfo(ViSession session, ViBoolean overwrite, ViStatus primary, ViStatus secondary,
                         const char* elaboration) noexcept {
  ViStatus recorded = Ivi_SetErrorInfo(session, overwrite, primary, secondary, elaboration);
  if (recorded != IVI_ERROR_INVALID_SESSION_HANDLE || session == 0) return recorded;
  return Ivi_SetErrorInfo(0, overwrite, primary, secondary, elaboration);
}

ViStatus setIviErrorFromStatus(ViSession session, ViStatus& status, const char* elaboration) noexcept {
  tMappedStatus mapped = mapStatus(status);
  // A family driver that failed with an internal code may have recorded that
  // code, with an elaboration (what was wrong and what to do) or without; the
  // mapped code takes its place and keeps the text unless another is given.
  char recorded[qxsidl::kMaximumErrorText + 1];
  if (mapped.primary != status && recordedCode(session, status, recorded, sizeof recorded)) {
    status = mapped.primary;
    const char* text = elaboration != nullptr ? elaboration : recorded[0] != '\0' ? recorded : nullptr;
    return recordErrorInfo(session, VI_TRUE, mapped.primary, mapped.secondary, text);
  }
  status = mapped.primary;
  return recordErrorInfo(session, VI_FALSE, mapped.primary, mapped.secondary, elaboration);
}

}  // namespace qxdmmPAL
