#include "driverCommon/settingLimit.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/rangeTableLookups.h"
#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxhtl/BasicString.h"
#include "qxivi/engine.h"
#include "qxmsg/language.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/component.h"
#include "qxxlator/mxlate.h"

namespace nQXDMM220 {

namespace {

constexpr char kUnit[] = "source/driverCommon/settingLimit";
constexpr uint32_t kLineRefusal = 40;
constexpr ViInt32 kNameSize = 256;
constexpr size_t kValueSize = 32;
// Room for the English words of a remedy.
constexpr size_t kRemedySize = 512;

// a × b, or a value above kLargestEngineSize when the product is.
uint64_t boundedProduct(uint64_t a, uint64_t b) noexcept {
  if (a != 0 && b > kLargestEngineSize / a) return kLargestEngineSize + 1;
  return a * b;
}

// Whole numbers below this are written with all their digits.
constexpr double kLargestWrittenWhole = 1e15;

// A whole number with all its digits, any other the shortest text that reads
// back as the value; the same in every locale.
void valueText(double value, char (&text)[kValueSize]) noexcept {
  if (std::fabs(value) < kLargestWrittenWhole && value == std::trunc(value)) {
    std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(value));
    return;
  }
  const std::to_chars_result written = std::to_chars(text, text + sizeof text - 1, value);
  *(written.ec == std::errc{} ? written.ptr : text) = '\0';
}

void attributeName(ViSession vi, ViAttr attribute, char (&name)[kNameSize]) noexcept {
  if (Ivi_GetAttributeName(vi, attribute, kNameSize, name) < 0) name[0] = '\0';
}

}  // namespace

void recordSettingRefusal(ViSession vi, ViStatus code, const tSettingRefusal& refusal) noexcept {
  qxerr::Status status;
  if (!status.setError(code, {kUnit, kLineRefusal, qxrt::kComponent, nullptr}, nullptr)) return;
  // The items in the translator's usage terms, each with its English label
  // for a session whose translator gives no text. An item's text holds a
  // name, " = " and a value, which may be a terminal text of 255 bytes.
  constexpr size_t kItemSize = 2 * kNameSize + 3;
  struct tItem {
    const char* usage;
    const char* english;
    char text[kItemSize];
  };
  tItem items[4] = {};
  size_t count = 0;
  const auto addRefusalItem = [&](const char* usage, const char* english) -> char* {
    tItem& item = items[count++];
    item.usage = usage;
    item.english = english;
    return item.text;
  };
  char name[kNameSize] = "";
  char value[kValueSize] = "";
  attributeName(vi, refusal.setting.attribute, name);
  if (name[0] != '\0')
    std::snprintf(addRefusalItem("kUsageTypeAttributeName", "Attribute Name"), kItemSize, "%s", name);
  valueText(refusal.setting.value, value);
  std::snprintf(addRefusalItem("kUsageTypeInvalidValue", "Invalid Value"), kItemSize, "%s",
                refusal.setting.text != nullptr ? refusal.setting.text : value);
  if (refusal.limitKind == tLimitKind::kMinimum) {
    valueText(refusal.limit, value);
    std::snprintf(addRefusalItem("kUsageTypeMinValue", "Minimum Value"), kItemSize, "%s", value);
  } else if (refusal.limitKind == tLimitKind::kMaximum) {
    valueText(refusal.limit, value);
    std::snprintf(addRefusalItem("kUsageTypeMaxValue", "Maximum Value"), kItemSize, "%s", value);
  }
  if (refusal.conflicting.attribute != 0) {
    // "<name> = <value>": the attribute and the value it holds.
    attributeName(vi, refusal.conflicting.attribute, name);
    valueText(refusal.conflicting.value, value);
    std::snprintf(addRefusalItem("kUsageTypeConflictingProperty", "Conflicting Property"), kItemSize, "%s = %s", name,
                  refusal.conflicting.text != nullptr ? refusal.conflicting.text : value);
  }
  // What to change comes first: an elaboration's sentence stands on the line
  // the items follow.
  tElaborationWriter writer = initElaborationWithTranslator(kDriverTranslator, status);
  if (refusal.remedy != nullptr) writer.addUsageElaboration(refusal.remedy->term);
  for (size_t i = 0; i < count; ++i) addUsageItem(writer, items[i].usage, items[i].text);
  int32_t language = 0;
  getSessionLanguage(vi, language);
  qxhtl::String text;
  qxxlator::translateItems(status, static_cast<int32_t>(languageIndexOrEnglish(static_cast<uint32_t>(language))), text);
  if (!text.empty()) {
    Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, text.c_str());
    return;
  }
  char english[kRemedySize + sizeof items] = "";
  size_t used = 0;
  if (refusal.remedy != nullptr) {
    const int written = std::snprintf(english, sizeof english, "%s", refusal.remedy->english);
    if (written > 0) used = static_cast<size_t>(written);
  }
  for (size_t i = 0; i < count && used < sizeof english; ++i) {
    const int written = std::snprintf(english + used, sizeof english - used, "%s%s: %s", used == 0 ? "" : "\n",
                                      items[i].english, items[i].text);
    if (written > 0) used += static_cast<size_t>(written);
  }
  Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, english);
}

void recordTemperatureRangeRefusal(ViSession vi, ViConstString channel, ViReal64 range,
                                   IviRangeTablePtr table) noexcept {
  tSettingRefusal refusal{.setting = {QXDMM_ATTR_RANGE, range}};
  if (range < 0.0) {
    refusal.limitKind = tLimitKind::kMinimum;
  } else if (table != nullptr && table->rangeValues != nullptr) {
    refusal.limitKind = tLimitKind::kMaximum;
    const nQXMDBG100::tStatus2 clean;
    for (const IviRangeTableEntry* entry = table->rangeValues; !isRangeTableEnd(entry, clean); ++entry) {
      refusal.limit = std::fmax(refusal.limit, std::fmax(entry->discreteOrMinValue, entry->maxValue));
    }
  }
  ViInt32 transducer = 0;
  if (Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, &transducer) >= 0) {
    refusal.conflicting = {QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, static_cast<double>(transducer)};
  }
  recordSettingRefusal(vi, kInvalidValue, refusal);
}

tSizeLimit sizeLimit(uint64_t perUnit, std::span<const tSizeFactor> factors) noexcept {
  tSizeLimit limit;
  // The factors still in question: the largest leaves them when the others
  // alone are beyond the size, since one of those is to be lowered first.
  uint64_t left = factors.size() < 64 ? (uint64_t{1} << factors.size()) - 1 : ~uint64_t{0};
  while (left != 0) {
    size_t named = factors.size();
    for (size_t i = 0; i < factors.size(); ++i) {
      if ((left >> i & 1) != 0 && (named == factors.size() || factors[i].value > factors[named].value)) named = i;
    }
    uint64_t others = perUnit;
    for (size_t i = 0; i < factors.size(); ++i) {
      if (i != named && (left >> i & 1) != 0) others = boundedProduct(others, factors[i].value);
    }
    limit.attribute = factors[named].attribute;
    limit.value = factors[named].value;
    limit.largest = others == 0 ? kLargestEngineSize : others > kLargestEngineSize ? 0 : kLargestEngineSize / others;
    left &= ~(uint64_t{1} << named);
    if (limit.largest != 0 || left == 0) break;
  }
  return limit;
}

void recordSizeLimit(ViSession vi, ViStatus code, const tSizeLimit& limit) noexcept {
  recordSettingRefusal(vi, code,
                       {.setting = {limit.attribute, static_cast<double>(limit.value)},
                        .limitKind = tLimitKind::kMaximum,
                        .limit = static_cast<double>(limit.largest)});
}

}  // namespace nQXDMM220
