// Display texts of a reading (mode with unit prefix, range, reading) and the
// conversions between absolute and digits resolutions. No session and no
// device: the texts are arithmetic, the conversions ask the capability
// records.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "exportParameters.h"
#include "formatting.h"
#include "qxdmmPAL.h"
#include "qxdmmcaps/lookups.h"
#include "qxivi/attributes.h"
#include "qxivi/engine.h"
#include "statusMapping.h"

namespace qxdmmPAL {
namespace {

// Capacity of each text, terminator included. formatTexts may write up to this many bytes into
// each of the caller's buffers, so they need at least that much room.
constexpr size_t kTextSize = QXDMMPAL_FORMAT_TEXT_SIZE;

// Engineering groups -4..3 and their prefixes.
constexpr int kLowestGroup = -4;
constexpr int kHighestGroup = 3;
// Indexed by group minus kLowestGroup, so the entries must run without gaps from kLowestGroup to
// kHighestGroup.
constexpr const char* kPrefixes[] = {
    "p",  // -4
    "n",  // -3
    "u",  // -2
    "m",  // -1
    "",   //  0
    "k",  //  1
    "M",  //  2
    "G",  //  3
};

struct tUnit {
  ViInt32 function;
  const char* text;
};
// A function that is missing here is still formatted: unitOf gives it an empty unit and the mode
// text is the prefix alone.
constexpr tUnit kUnits[] = {
    {kFunctionDCVolts, "V DC"},           {kFunctionACVolts, "V AC"},   {kFunctionACVoltsDCCoupled, "V AC"},
    {kFunctionDCCurrent, "A DC"},         {kFunctionACCurrent, "A AC"}, {kFunctionTwoWireResistance, "Ohm"},
    {kFunctionFourWireResistance, "Ohm"}, {kFunctionFrequency, "Hz"},   {kFunctionPeriod, "s"},
    {kFunctionTemperature, "deg C"},      {kFunctionDiode, "V Diode"},  {kFunctionCapacitance, "F"},
    {kFunctionInductance, "H"},
};

// The words of refused values in the error information.
constexpr const char* kRangeName = "Range";
constexpr const char* kDigitsName = "Digits";
constexpr const char* kReadingName = "Reading";
constexpr const char* kAbsoluteResolutionName = "Absolute Resolution";

// A reading this far above the range sets the engineering base itself.
constexpr double kOverRangeFactor = 1.2;
// Digits of resolution the texts are built for.
constexpr double kFewestDigits = -1;
// Exclusive, while kFewestDigits is inclusive: 15.9 passes, 16 is refused.
constexpr double kDigitsLimit = 16;

const char* unitOf(ViInt32 function) {
  for (const tUnit& unit : kUnits)
    if (unit.function == function) return unit.text;
  return "";
}

// Power of 1000 that `value` falls in, clamped to the prefixes there are. For 0.3 the logarithm is
// about -0.52, a third of it floors to -1, hence "m". The value must be finite and above 0, which
// buildTexts checks before it calls.
int group(double value) {
  double g = std::floor(std::log10(value) / 3);
  if (g < kLowestGroup) return kLowestGroup;
  if (g > kHighestGroup) return kHighestGroup;
  return static_cast<int>(g);
}

// Overrides the group where a function is not shown with that prefix: capacitance goes from milli
// to micro (a range of 0.001 reads 1000.00 with "uF"), DC volts stay in volts at 1000, temperature
// never takes a prefix. The results stay within the bounds of kPrefixes.
int functionGroup(ViInt32 function, int g) {
  if (function == kFunctionCapacitance && g == -1) return -2;
  if (function == kFunctionDCVolts && g == 1) return 0;
  if (function == kFunctionTemperature) return 0;
  return g;
}

struct tTexts {
  char mode[kTextSize] = "";
  char range[kTextSize] = "";
  char reading[kTextSize] = "";
};

// The value whose text does not fit or that leaves the arithmetic undefined.
enum class tRefused { kNothing, kRange, kDigits, kReading };

// Checks the values, picks the scales, then writes range, reading and mode in that order. A
// refusal can leave `out` partly filled, so its content counts only with kNothing.
tRefused buildTexts(ViInt32 function, double range, double digits, double reading, tTexts& out) {
  if (!std::isfinite(range) || range <= 0) return tRefused::kRange;
  if (!std::isfinite(digits) || digits < kFewestDigits || digits >= kDigitsLimit) return tRefused::kDigits;

  // Count of digits to show: the half digit counts as a full place, so 6.5 gives 7 and 5.5 gives
  // 6. The lowest accepted value, -1, gives 0.
  const int d = static_cast<int>(std::floor(digits)) + 1;
  ViInt32 type = IVI_VAL_TYPE_NORMAL;
  if (Ivi_GetViReal64Type(reading, &type) < 0) type = IVI_VAL_TYPE_NORMAL;
  // On a range of 1 a reading of 1.5 is scaled by itself, one of 1.1 still by the range. NaN and
  // the infinities must not become the base, as its logarithm is taken below.
  const bool readingIsBase = std::fabs(reading) > kOverRangeFactor * range && type == IVI_VAL_TYPE_NORMAL;
  const double base = readingIsBase ? std::fabs(reading) : range;

  // `g` scales the reading and selects the mode's prefix; `h` scales the range text only.
  const int g = functionGroup(function, group(base));
  const int h = functionGroup(function, group(range));
  const double readingScale = std::pow(10.0, 3 * g);
  const double rangeScale = std::pow(10.0, 3 * h);

  // snprintf returns the length the text needed, so a result of kTextSize or more means it was
  // cut. This happens to huge ranges, whose group is clamped and whose digits before the point
  // keep growing.
  int written = std::snprintf(out.range, kTextSize, "%.2f", range / rangeScale);
  if (written < 0 || static_cast<size_t>(written) >= kTextSize) return tRefused::kRange;

  if (type == IVI_VAL_TYPE_NAN || type == IVI_VAL_TYPE_PINF) {
    std::snprintf(out.reading, kTextSize, "OVLD");
  } else if (type == IVI_VAL_TYPE_NINF) {
    std::snprintf(out.reading, kTextSize, "UNDRNG");
  } else {
    // Decimals left after the digits before the point. Range 10 with 6.5 digits: d is 7, log10(10)
    // is 1, so p is 5 and 9.87654321 becomes " 09.87654". The 1e-9 keeps a logarithm that lands
    // just below a whole number from flooring one too low.
    int p = d - 1 - static_cast<int>(std::floor(std::log10(base / readingScale) + 1e-9));
    if (readingIsBase) {
      const double magnitude = std::fabs(reading);
      // A reading that sets the base gives up one decimal once its leading figure passes 1.2, as
      // if shown on the next decade's range: 15 on range 10 with 6.5 digits gets 4 decimals, just
      // as range 100 would.
      if (magnitude / std::pow(10.0, std::floor(std::log10(magnitude))) > kOverRangeFactor) --p;
    }
    int width = d;
    int precision = 0;
    // The field width includes the decimal point, so it needs one more character when there are
    // decimals. Without them the reading is rounded to whole units and no point is printed.
    if (p > 0) {
      width = d + 1;
      precision = p;
    } else {
      p = 0;
    }
    const double y = reading / readingScale;
    const double scale = std::pow(10.0, p);
    // Rounds the magnitude half up, so positive and negative readings round alike, away from zero
    // at the half.
    const double n = std::floor(scale * std::fabs(y) + 0.5);
    // The minus appears only if something other than zero is left after rounding: with 5 decimals,
    // -0.000001 scales to -0.1 and shows as zero without a sign. The space otherwise keeps the
    // texts aligned.
    const char* sign = reading < 0 && scale * y <= -0.5 ? "-" : " ";
    written = std::snprintf(out.reading, kTextSize, "%s%0*.*f", sign, width, precision,
                            std::fabs(n * std::pow(10.0, -p)));
    if (written < 0 || static_cast<size_t>(written) >= kTextSize) return tRefused::kReading;
  }

  std::snprintf(out.mode, kTextSize, "%s%s", kPrefixes[g - kLowestGroup], unitOf(function));
  return tRefused::kNothing;
}

bool usable(double value) { return std::isfinite(value) && value > 0; }

// Refuses the value of `parameter` for no session, with empty texts where
// the export has them; 0xBFFA0010.
ViStatus refuse(tParameter parameter, const char* words, ViChar* mode = nullptr, ViChar* rangeText = nullptr,
                ViChar* readingText = nullptr) {
  // The conversion exports pass no buffers, so the defaults are null here and are skipped.
  for (ViChar* text : {mode, rangeText, readingText}) {
    if (text != nullptr) text[0] = '\0';
  }
  return recordParameterRefusal(0, kInvalidValue, parameter, words);
}

// The parameters of a formatting export that its refusals name: digits out
// of their range blame `digits`, which for the absolute formats is the
// absolute resolution they come from.
struct tFormatParameters {
  tParameter range;
  tParameter digits;
  tParameter reading;
  tParameter mode;
  tParameter rangeText;
  tParameter readingText;
};

// Runs at compile time, so `digits` must be the name that the export itself declares for its
// resolution: "resolution", "digits" or "absoluteResolution". Any other name fails the build.
template <class tExport>
consteval tFormatParameters formatParameters(const tExport& declared, std::string_view digits) {
  return {declared["range"], declared[digits],      declared["reading"],
          declared["mode"],  declared["rangeText"], declared["readingText"]};
}

// The three text buffers of a formatting export, checked in order; false
// with 0xBFFA000F recorded for the first that is null.
bool textsGiven(const tFormatParameters& named, const ViChar* mode, const ViChar* rangeText,
                const ViChar* readingText) {
  // A null buffer ends the call before anything is written; the other buffers keep their content,
  // unlike after refuse(), which empties them.
  if (mode == nullptr) {
    recordParameterRefusal(0, kNullPointer, named.mode, "Null address for Mode String");
    return false;
  }
  if (rangeText == nullptr) {
    recordParameterRefusal(0, kNullPointer, named.rangeText, "Null address for Range Text");
    return false;
  }
  if (readingText == nullptr) {
    recordParameterRefusal(0, kNullPointer, named.readingText, "Null address for Reading Text");
    return false;
  }
  return true;
}

// The texts of a reading with `digits` of resolution into the caller's
// buffers, or a refusal that names the value refused.
ViStatus formatTexts(const tFormatParameters& named, const char* digitsWords, ViInt32 function, double range,
                     double digits, double reading, ViChar* mode, ViChar* rangeText, ViChar* readingText) {
  // Built locally first, so the caller's buffers receive either all three finished texts or,
  // through refuse(), three empty ones.
  tTexts texts;
  switch (buildTexts(function, range, digits, reading, texts)) {
    case tRefused::kNothing:
      break;
    case tRefused::kRange:
      return refuse(named.range, kRangeName, mode, rangeText, readingText);
    case tRefused::kDigits:
      return refuse(named.digits, digitsWords, mode, rangeText, readingText);
    case tRefused::kReading:
      return refuse(named.reading, kReadingName, mode, rangeText, readingText);
  }
  std::memcpy(mode, texts.mode, std::strlen(texts.mode) + 1);
  std::memcpy(rangeText, texts.range, std::strlen(texts.range) + 1);
  std::memcpy(readingText, texts.reading, std::strlen(texts.reading) + 1);
  return VI_SUCCESS;
}

// Ids without records of their own, answered by fixed rules.
enum class tBuiltIn { kNone, kGeneric, kFixedDigits };

// Ids unknown to the capability records also come out as kNone; it is the later lookup that finds
// no record for them.
tBuiltIn builtInOf(ViInt32 deviceId) {
  if (deviceId == 0) return tBuiltIn::kGeneric;
  if (deviceId == 282 || deviceId == 365 || deviceId == 366) return tBuiltIn::kFixedDigits;
  return tBuiltIn::kNone;
}

// A range a conversion takes: finite, and above 0 for the built-in rules,
// which take its logarithm; a record coerces it.
bool convertibleRange(ViInt32 deviceId, double range) {
  // A range of -1 therefore passes for an id with records but is refused for id 0.
  return std::isfinite(range) && (builtInOf(deviceId) == tBuiltIn::kNone || range > 0);
}

}  // namespace

double absoluteToDigits(ViInt32 deviceId, ViInt32 function, double range, double absoluteResolution) noexcept {
  const tBuiltIn builtIn = builtInOf(deviceId);
  if (builtIn == tBuiltIn::kNone) {
    const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(deviceId);
    // 0 is a valid digit count for buildTexts, so formatting with an unknown id still succeeds,
    // with one digit.
    if (caps == nullptr) return 0;
    const double coerced = caps->getAutoRangeValue(function, range);
    return caps->absoluteToDigits(static_cast<uint32_t>(function), coerced, absoluteResolution);
  }
  if (!usable(range) || !usable(absoluteResolution)) return 0;
  // A difference of logarithms: the quotient may overflow.
  const double q = std::log10(range) - std::log10(absoluteResolution);
  // 3 plus the fractional part of the range's logarithm. Comparing `q` with it cancels that
  // fraction, so only the range's decade counts: ranges 100 and 300 change class at the same
  // absolute resolutions. Example: range 10 and resolution 3e-5 give q of about 5.52 and u of 3,
  // hence 5.5 digits.
  const double u = std::log10(range) - std::floor(std::log10(range)) + 3;
  // Past the classes the generic id returns the unrounded logarithm, e.g. about 7.3 for range 10
  // and resolution 5e-7.
  if (builtIn == tBuiltIn::kGeneric && q >= u + 4) return q;
  // The fixed-digits ids answer -1 here, which is kFewestDigits and so still accepted by
  // buildTexts.
  if (q >= u + 3) return builtIn == tBuiltIn::kGeneric ? 6.5 : -1;
  if (q >= u + 2) return 5.5;
  if (q >= u + 1) return 4.5;
  // The lowest class, given even when the resolution is coarser than the range.
  return 3.5;
}

// Not an exact inverse of absoluteToDigits, which answers in classes for the fixed ids: range 10
// with 3e-5 gives 5.5 digits, and those give back about 3.16e-5.
double digitsToAbsolute(ViInt32 deviceId, ViInt32 function, double range, double digits) noexcept {
  if (builtInOf(deviceId) == tBuiltIn::kNone) {
    const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(deviceId);
    if (caps == nullptr) return 0;
    const double coerced = caps->getAutoRangeValue(function, range);
    return caps->digitsToAbsolute(static_cast<uint32_t>(function), coerced, digits);
  }
  if (!usable(range) || !usable(digits)) return 0;
  return range / std::pow(10.0, digits);
}

}  // namespace qxdmmPAL

using namespace qxdmmPAL;

// `resolution` is a count of digits here, not an absolute value; it goes to formatTexts
// unconverted.
ViStatus qxdmmPAL_FormatMeas(ViInt32 function, ViReal64 range, ViReal64 resolution, ViReal64 reading, ViChar mode[],
                             ViChar rangeText[], ViChar readingText[]) noexcept {
  constexpr tFormatParameters kNamed = formatParameters(parameters::qxdmmPAL_FormatMeas, "resolution");
  if (!textsGiven(kNamed, mode, rangeText, readingText)) return kNullPointer;
  return formatTexts(kNamed, kDigitsName, function, range, resolution, reading, mode, rangeText, readingText);
}

// The device id is ignored: digits need no conversion, and the texts do not depend on the device.
ViStatus qxdmmPAL_FormatMeasDigitsResolution(ViInt32, ViInt32 function, ViReal64 range, ViReal64 digits,
                                             ViReal64 reading, ViChar mode[], ViChar rangeText[],
                                             ViChar readingText[]) noexcept {
  constexpr tFormatParameters kNamed = formatParameters(parameters::qxdmmPAL_FormatMeasDigitsResolution, "digits");
  if (!textsGiven(kNamed, mode, rangeText, readingText)) return kNullPointer;
  return formatTexts(kNamed, kDigitsName, function, range, digits, reading, mode, rangeText, readingText);
}

ViStatus qxdmmPAL_FormatMeasAbsoluteResolution(ViInt32 deviceId, ViInt32 function, ViReal64 range,
                                               ViReal64 absoluteResolution, ViReal64 reading, ViChar mode[],
                                               ViChar rangeText[], ViChar readingText[]) noexcept {
  constexpr tFormatParameters kNamed =
      formatParameters(parameters::qxdmmPAL_FormatMeasAbsoluteResolution, "absoluteResolution");
  if (!textsGiven(kNamed, mode, rangeText, readingText)) return kNullPointer;
  // Has to come before the conversion, which for the fixed ids turns an unusable resolution into 0
  // digits, and those would be formatted as if valid.
  if (!usable(absoluteResolution)) return refuse(kNamed.digits, kAbsoluteResolutionName, mode, rangeText, readingText);
  // The range is not checked yet; whatever digits a bad one yields, buildTexts tests the range
  // first and refuses it by name.
  const double digits = absoluteToDigits(deviceId, function, range, absoluteResolution);
  return formatTexts(kNamed, kAbsoluteResolutionName, function, range, digits, reading, mode, rangeText, readingText);
}

ViStatus qxdmmPAL_FormatMeasAbsolute(ViInt32 function, ViReal64 range, ViReal64 absoluteResolution, ViReal64 reading,
                                     ViChar mode[], ViChar rangeText[], ViChar readingText[]) noexcept {
  constexpr tFormatParameters kNamed = formatParameters(parameters::qxdmmPAL_FormatMeasAbsolute, "absoluteResolution");
  if (!textsGiven(kNamed, mode, rangeText, readingText)) return kNullPointer;
  if (!usable(absoluteResolution)) return refuse(kNamed.digits, kAbsoluteResolutionName, mode, rangeText, readingText);
  // Id 0 selects the generic rules, which do not look at the function, so 0 serves there; the
  // texts below still use the real one.
  const double digits = absoluteToDigits(0, 0, range, absoluteResolution);
  return formatTexts(kNamed, kAbsoluteResolutionName, function, range, digits, reading, mode, rangeText, readingText);
}

ViStatus qxdmmPAL_ConvertAbsoluteToDigits(ViInt32 deviceId, ViInt32 function, ViReal64 range,
                                          ViReal64 absoluteResolution, ViReal64* digits) noexcept {
  constexpr auto& kNamed = parameters::qxdmmPAL_ConvertAbsoluteToDigits;
  // `digits` is written only on success. An id without a record succeeds too, with 0.
  if (digits == nullptr) return recordParameterRefusal(0, kNullPointer, kNamed["digits"], "Null address for Digits");
  if (!convertibleRange(deviceId, range)) return refuse(kNamed["range"], kRangeName);
  if (!usable(absoluteResolution)) return refuse(kNamed["absoluteResolution"], kAbsoluteResolutionName);
  *digits = absoluteToDigits(deviceId, function, range, absoluteResolution);
  return VI_SUCCESS;
}

ViStatus qxdmmPAL_ConvertDigitsToAbsolute(ViInt32 deviceId, ViInt32 function, ViReal64 range, ViReal64 digits,
                                          ViReal64* absoluteResolution) noexcept {
  constexpr auto& kNamed = parameters::qxdmmPAL_ConvertDigitsToAbsolute;
  if (absoluteResolution == nullptr) {
    return recordParameterRefusal(0, kNullPointer, kNamed["absoluteResolution"],
                                  "Null address for Absolute Resolution");
  }
  if (!convertibleRange(deviceId, range)) return refuse(kNamed["range"], kRangeName);
  // Only finiteness is required: for the fixed ids, digits of 0 or below succeed with a result of
  // 0.
  if (!std::isfinite(digits)) return refuse(kNamed["digits"], kDigitsName);
  const double result = digitsToAbsolute(deviceId, function, range, digits);
  // A record's conversion overflows for digits far below 0.
  if (!std::isfinite(result)) return refuse(kNamed["digits"], kDigitsName);
  *absoluteResolution = result;
  return VI_SUCCESS;
}
