// Arbitrary bits through the formatting exports (into exact 32-byte heap
// buffers), the resolution conversions and the capability lookup by name.
// The first byte chooses: 0 formatting, 1 conversions, 2 lookup by name.
// A formatting success leaves three terminated texts; a refusal leaves
// three empty ones. A conversion answers a number or refuses its input.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qxdmmPAL.h"
#include "qxdmmcaps/lookups.h"
#include "qxivi/engine.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

template <class T>
T take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

bool terminatedWithin(const char* text) { return std::memchr(text, '\0', QXDMMPAL_FORMAT_TEXT_SIZE) != nullptr; }

void format(const uint8_t* data, size_t size) {
  const auto function = take<int32_t>(data, size);
  const auto range = take<double>(data, size);
  const auto resolution = take<double>(data, size);
  const auto reading = take<double>(data, size);
  const auto deviceId = take<int32_t>(data, size);
  const auto variant = take<uint8_t>(data, size);
  char* texts[3];
  for (char*& text : texts) {
    text = static_cast<char*>(std::malloc(QXDMMPAL_FORMAT_TEXT_SIZE));
    std::memset(text, 'x', QXDMMPAL_FORMAT_TEXT_SIZE);
  }
  ViStatus status = 0;
  switch (variant % 4) {
    case 0: status = qxdmmPAL_FormatMeas(function, range, resolution, reading, texts[0], texts[1], texts[2]); break;
    case 1:
      status = qxdmmPAL_FormatMeasDigitsResolution(deviceId, function, range, resolution, reading, texts[0], texts[1],
                                                   texts[2]);
      break;
    case 2:
      status = qxdmmPAL_FormatMeasAbsoluteResolution(deviceId, function, range, resolution, reading, texts[0],
                                                     texts[1], texts[2]);
      break;
    default:
      status = qxdmmPAL_FormatMeasAbsolute(function, range, resolution, reading, texts[0], texts[1], texts[2]);
  }
  check(status == 0 || status == static_cast<ViStatus>(0xBFFA0010));
  for (char* text : texts) {
    check(terminatedWithin(text));
    if (status != 0) check(text[0] == '\0');
    std::free(text);
  }
  Ivi_ClearErrorInfo(0);
}

void convert(const uint8_t* data, size_t size) {
  const auto deviceId = take<int32_t>(data, size);
  const auto function = take<int32_t>(data, size);
  const auto range = take<double>(data, size);
  const auto value = take<double>(data, size);
  // A value the conversion cannot use is refused at its parameter and the
  // output left alone; an answer is always a number.
  for (const bool toDigits : {true, false}) {
    const ViReal64 untouched = -12345.0;
    ViReal64 out = untouched;
    const ViStatus status = toDigits ? qxdmmPAL_ConvertAbsoluteToDigits(deviceId, function, range, value, &out)
                                     : qxdmmPAL_ConvertDigitsToAbsolute(deviceId, function, range, value, &out);
    check(status == 0 || status == static_cast<ViStatus>(0xBFFA0010));
    if (status == 0) check(std::isfinite(out));
    if (status != 0) check(out == untouched);
    Ivi_ClearErrorInfo(0);
  }
}

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void lookUp(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCapsByName(name.c_str());
  if (caps == nullptr) return;
  const char* model = caps->deviceInfo->productName;
  const size_t length = std::strlen(name.c_str());
  check(std::strlen(model) == length);
  for (size_t i = 0; i < length; ++i) check(folded(model[i]) == folded(name[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0] % 3;
  if (selector == 0) format(data + 1, size - 1);
  if (selector == 1) convert(data + 1, size - 1);
  if (selector == 2) lookUp(data + 1, size - 1);
  return 0;
}
