#include "driverCommon/settingLimit.h"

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

// a × b, or a value above kLargestEngineSize when the product is.
uint64_t boundedProduct(uint64_t a, uint64_t b) noexcept {
  if (a != 0 && b > kLargestEngineSize / a) return kLargestEngineSize + 1;
  return a * b;
}

}  // namespace

tSizeLimit sizeLimit(uint64_t perUnit, std::span<const tSizeFactor> factors) noexcept {
  tSizeLimit limit;
  if (factors.empty()) return limit;
  size_t named = 0;
  for (size_t i = 1; i < factors.size(); ++i) {
    if (factors[i].value > factors[named].value) named = i;
  }
  uint64_t others = perUnit;
  for (size_t i = 0; i < factors.size(); ++i) {
    if (i != named) others = boundedProduct(others, factors[i].value);
  }
  limit.attribute = factors[named].attribute;
  limit.value = factors[named].value;
  limit.largest = others == 0 ? kLargestEngineSize : others > kLargestEngineSize ? 0 : kLargestEngineSize / others;
  return limit;
}

void recordSizeLimit(ViSession vi, ViStatus code, const tSizeLimit& limit) noexcept {
  char name[kNameSize] = "";
  if (Ivi_GetAttributeName(vi, limit.attribute, kNameSize, name) < 0) name[0] = '\0';
  qxerr::Status status;
  if (!status.setError(code, {kUnit, kLineRefusal, qxrt::kComponent, nullptr}, nullptr)) return;
  tElaborationWriter items = initElaborationWithTranslator(kDriverTranslator, status);
  if (name[0] != '\0') addUsageItem(items, "kUsageTypeAttributeName", name);
  addUsageItem(items, "kUsageTypeInvalidValue", limit.value);
  addUsageItem(items, "kUsageTypeMaxValue", limit.largest);
  int32_t language = 0;
  getSessionLanguage(vi, language);
  qxhtl::String text;
  qxxlator::translateItems(status, static_cast<int32_t>(languageIndexOrEnglish(static_cast<uint32_t>(language))),
                           text);
  Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, text.empty() ? nullptr : text.c_str());
}

}  // namespace nQXDMM220
