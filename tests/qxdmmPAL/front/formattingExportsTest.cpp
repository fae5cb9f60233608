// Display texts of readings and the resolution conversions: worked
// examples, every unit, the group rules, refused inputs in exact 32-byte
// buffers, and the conversions of the built-in and record-backed ids.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "frontFixture.h"

namespace fronttest::formatting {
namespace {

// The buffers take their size from the public constant, so the tests give the exports no more room
// than a caller following the header would.
constexpr size_t kText = QXDMMPAL_FORMAT_TEXT_SIZE;
constexpr size_t kCanary = 8;
// The canary differs from the 'x' that fills the text area, so the two regions can be told apart
// in a memory dump.
constexpr char kCanaryByte = '\x5A';
const double kInf = std::numeric_limits<double>::infinity();

// Three text buffers of exactly 32 bytes, each followed by canary bytes.
struct tGuardedTexts {
  // Each text area and its canary share one array, so a write of up to eight bytes past the text
  // lands in the canary and not in the next buffer.
  char mode[kText + kCanary];
  char range[kText + kCanary];
  char reading[kText + kCanary];

  // The text area is filled with 'x' and not with zeros. An export that refuses its input must
  // therefore write a terminator itself before a check for an empty text can pass.
  tGuardedTexts() {
    for (char* b : {mode, range, reading}) {
      std::memset(b, 'x', kText);
      std::memset(b + kText, kCanaryByte, kCanary);
    }
  }
  // Looks only at the bytes from index 32 to 39 of each buffer. What the text area holds is left
  // to the string comparisons.
  bool canariesIntact() const {
    for (const char* b : {mode, range, reading})
      for (size_t i = kText; i < kText + kCanary; ++i)
        if (b[i] != kCanaryByte) return false;
    return true;
  }
};

// The four inputs come in the order of the export's parameters, followed by the three texts
// expected from them.
struct tFormatRow {
  ViInt32 function;
  double range;
  double digits;
  double reading;
  const char* mode;
  const char* rangeText;
  const char* readingText;
};

// A failed ASSERT leaves only this helper, not the test that calls it, so the remaining rows still
// run. The texts are not compared after a failed call, as they may not have been written.
void expectTexts(const tFormatRow& row) {
  tGuardedTexts t;
  ASSERT_EQ(qxdmmPAL_FormatMeas(row.function, row.range, row.digits, row.reading, t.mode, t.range, t.reading),
            VI_SUCCESS)
      << row.function << " " << row.range << " " << row.digits << " " << row.reading;
  EXPECT_STREQ(t.mode, row.mode) << row.function << " " << row.range << " " << row.reading;
  EXPECT_STREQ(t.range, row.rangeText) << row.function << " " << row.range << " " << row.reading;
  EXPECT_STREQ(t.reading, row.readingText) << row.function << " " << row.range << " " << row.digits << " "
                                           << row.reading;
  EXPECT_TRUE(t.canariesIntact());
}

TEST(FormatMeas, WorkedExamples) {
  // The first text column is the sign, blank unless negative. At 5.5 digits six figures follow, at
  // 6.5 seven. Range 10 takes two before the point, so 1.234567 becomes " 01.2346". The reading
  // 15.0 exceeds 1.2 times 10, takes three and becomes " 015.000". Range 0.1 is shown as 100
  // milli, so 0.0123 becomes " 012.3000". The reading -0.00001 rounds to zero at four decimals and
  // loses its sign.
  const tFormatRow rows[] = {
      {1, 10, 5.5, 1.234567, "V DC", "10.00", " 01.2346"},
      {1, 0.1, 6.5, 0.0123, "mV DC", "100.00", " 012.3000"},
      {1, 1000, 6.5, 123.456, "V DC", "1000.00", " 0123.456"},
      {5, 1000000, 6.5, 123456.7, "MOhm", "1.00", " 0.123457"},
      {1, 10, 5.5, 15.0, "V DC", "10.00", " 015.000"},
      {1005, 0.000001, 5.5, 0.00000047, "uF", "1.00", " 0.47000"},
      {108, 100, 5.5, 23.456, "deg C", "100.00", " 023.456"},
      {1, 10, 5.5, -0.00001, "V DC", "10.00", " 00.0000"},
      {1, 10, 5.5, std::nan(""), "V DC", "10.00", "OVLD"},
      {1, 10, 5.5, kInf, "V DC", "10.00", "OVLD"},
  };
  for (const tFormatRow& row : rows) expectTexts(row);
}

TEST(FormatMeas, UnitsPrefixClampsGroupRulesBoundaryAndSign) {
  // The 1.2 limit is tested on both sides: 12.0 on range 10 keeps two integer figures, 12.5 gets
  // three. With range 0.1 and reading 5.0 the two texts use different prefixes: the range reads
  // 100.00 as in milli, while mode and reading are in plain volts. For the sign, -0.00006 rounds
  // to -0.0001 at four decimals and stays negative. Infinity depends on its sign, OVLD or UNDRNG,
  // but NaN gives OVLD with either sign.
  const tFormatRow rows[] = {
      // Every unit, group 0.
      {2, 10, 5.5, 1.0, "V AC", "10.00", " 01.0000"},
      {1001, 10, 5.5, 1.0, "V AC", "10.00", " 01.0000"},
      {3, 10, 5.5, 1.0, "A DC", "10.00", " 01.0000"},
      {4, 10, 5.5, 1.0, "A AC", "10.00", " 01.0000"},
      {101, 10, 5.5, 1.0, "Ohm", "10.00", " 01.0000"},
      {104, 10, 5.5, 1.0, "Hz", "10.00", " 01.0000"},
      {105, 10, 5.5, 1.0, "s", "10.00", " 01.0000"},
      {1002, 10, 5.5, 1.0, "V Diode", "10.00", " 01.0000"},
      {1006, 10, 5.5, 1.0, "H", "10.00", " 01.0000"},
      {999, 1000, 5.5, 1.0, "k", "1.00", " 0.00100"},  // no unit: the prefix alone
      // Clamped groups: giga and pico at most.
      {5, 1e12, 5.5, 1e11, "GOhm", "1000.00", " 0100.00"},
      {3, 1e-15, 5.5, 0.0, "pA DC", "0.00", " 0.00000000"},
      // Kilo stays for AC volts; capacitance skips milli for range and reading.
      {2, 1000, 6.5, 123.456, "kV AC", "1.00", " 0.123456"},
      {1005, 0.01, 5.5, 0.005, "uF", "10000.00", " 05000.0"},
      // The reading sets the base only above 1.2 times the range.
      {1, 10, 5.5, 12.0, "V DC", "10.00", " 12.0000"},
      {1, 10, 5.5, 12.5, "V DC", "10.00", " 012.500"},
      {1, 10, 5.5, 11.0, "V DC", "10.00", " 11.0000"},
      // A reading far above the range moves the prefix; the range keeps its own.
      {1, 0.1, 5.5, 5.0, "V DC", "100.00", " 05.0000"},
      // Sign: only a reading that rounds away from zero is negative.
      {1, 10, 5.5, -1.234567, "V DC", "10.00", "-01.2346"},
      {1, 10, 5.5, -0.00006, "V DC", "10.00", "-00.0001"},
      {1, 10, 5.5, -std::nan(""), "V DC", "10.00", "OVLD"},
      {1, 10, 5.5, -kInf, "V DC", "10.00", "UNDRNG"},
      // Digits at both ends of the domain.
      {1, 10, -1, 1.234567, "V DC", "10.00", " 1"},
      {1, 10, 15.99, 1.5, "V DC", "10.00", " 01.50000000000000"},
  };
  for (const tFormatRow& row : rows) expectTexts(row);
}

TEST(FormatMeas, InputsOutsideTheDomainGiveEmptyTextsAndTheirPosition) {
  // Positions count the export's parameters from 1: range is 2, digits 3, reading 4. Digits of 16
  // and -1.5 fail here, while 15.99 and -1 pass in the test above. A range of 1e300 is finite, but
  // even in giga it needs far more than 32 characters. The range 1e-300 is refused through the
  // reading: in pico it is 1e-288, and a reading shown to that scale needs hundreds of decimals.
  const struct {
    double range;
    double digits;
    double reading;
    ViInt32 position;
  } rows[] = {
      {10, 5.5, 1e300, 4},       {10, 5.5, -1e300, 4},      {1e300, 5.5, 1.0, 2},   {0, 5.5, 1.0, 2},
      {-10, 5.5, 1.0, 2},        {kInf, 5.5, 1.0, 2},       {std::nan(""), 5.5, 1.0, 2},
      {10, 1e9, 1.0, 3},         {10, std::nan(""), 1.0, 3}, {10, 16, 1.0, 3},      {10, -1.5, 1.0, 3},
      {10, -kInf, 1.0, 3},       {1e-300, 5.5, 0.0, 4},
  };
  for (const auto& row : rows) {
    tGuardedTexts t;
    // These exports take no session, so their errors are looked up under session 0. Clearing it
    // for each row keeps an earlier refusal from satisfying this row's checks.
    Ivi_ClearErrorInfo(0);
    EXPECT_EQ(qxdmmPAL_FormatMeas(1, row.range, row.digits, row.reading, t.mode, t.range, t.reading),
              kInvalidValue)
        << row.range << " " << row.digits << " " << row.reading;
    // The buffers started out full of 'x', so empty texts here mean the export terminated all
    // three although it refused the input.
    EXPECT_STREQ(t.mode, "");
    EXPECT_STREQ(t.range, "");
    EXPECT_STREQ(t.reading, "");
    EXPECT_TRUE(t.canariesIntact()) << row.range << " " << row.digits << " " << row.reading;
    tErrorInfo info = takeError(0);
    EXPECT_EQ(info.primary, kInvalidValue);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(row.position))
        << row.range << " " << row.digits << " " << row.reading;
  }
}

TEST(FormatMeas, TheOtherFormattingExportsConvert) {
  tGuardedTexts t;
  // On range 10 a resolution of 0.0001 is one part in 10^5, that is 5 digits. The text has the
  // same six figures as with 5.5 digits.
  ASSERT_EQ(qxdmmPAL_FormatMeasAbsolute(1, 10, 0.0001, 1.234567, t.mode, t.range, t.reading), VI_SUCCESS);
  EXPECT_STREQ(t.reading, " 01.2346");
  ASSERT_EQ(qxdmmPAL_FormatMeasAbsoluteResolution(0, 1, 10, 0.0001, 1.234567, t.mode, t.range, t.reading),
            VI_SUCCESS);
  EXPECT_STREQ(t.reading, " 01.2346");
  // This export receives digits, so there is nothing to convert, and the id 77 leaves all three
  // texts equal to those of the plain format for the same values.
  ASSERT_EQ(qxdmmPAL_FormatMeasDigitsResolution(77, 1, 10, 5.5, 1.234567, t.mode, t.range, t.reading), VI_SUCCESS);
  EXPECT_STREQ(t.mode, "V DC");
  EXPECT_STREQ(t.range, "10.00");
  EXPECT_STREQ(t.reading, " 01.2346");
  EXPECT_TRUE(t.canariesIntact());
}

// The four formatting exports, each with its own parameter list: a refusal
// names the parameter at the position the header gives it, once, whatever
// export it reached through. The resolution of the absolute formats is the
// absolute resolution, which a digits value out of range comes from.
struct tFormatExport {
  const char* name;
  // One signature for exports with different parameter lists: the lambdas below supply the fixed
  // leading arguments, so the loop can drive them alike.
  std::function<ViStatus(double range, double resolution, double reading, char*, char*, char*)> call;
  // Positions in the export's own parameter list, counted from 1, not in the signature of call.
  // They are one higher for the exports that take an id before the function.
  ViInt32 range, resolution, reading, mode, rangeText, readingText;
  const char* resolutionWords;
  double badResolution;  // usable, but gives digits the texts cannot take
};

// The bad resolutions differ in kind. 99.0 is directly a digits value beyond the accepted range.
// The absolute 4.9e-324 is positive and finite, but on range 10 it converts to about 324 digits,
// so the refusal arises only after the conversion and must still name the resolution parameter.
TEST(FormatMeas, EachFormattingExportNamesTheRefusedParameterAtItsPosition) {
  // clang-format off
  const tFormatExport exports[] = {
      {.name = "qxdmmPAL_FormatMeas",
       .call = [](double g, double r, double v, char* m, char* t, char* d) { return qxdmmPAL_FormatMeas(1, g, r, v, m, t, d); },
       .range = 2, .resolution = 3, .reading = 4, .mode = 5, .rangeText = 6, .readingText = 7,
       .resolutionWords = "Digits (resolution)", .badResolution = 99.0},
      {.name = "qxdmmPAL_FormatMeasDigitsResolution",
       .call = [](double g, double r, double v, char* m, char* t, char* d) {
         return qxdmmPAL_FormatMeasDigitsResolution(0, 1, g, r, v, m, t, d);
       },
       .range = 3, .resolution = 4, .reading = 5, .mode = 6, .rangeText = 7, .readingText = 8,
       .resolutionWords = "Digits", .badResolution = 99.0},
      {.name = "qxdmmPAL_FormatMeasAbsoluteResolution",
       .call = [](double g, double r, double v, char* m, char* t, char* d) {
         return qxdmmPAL_FormatMeasAbsoluteResolution(0, 1, g, r, v, m, t, d);
       },
       .range = 3, .resolution = 4, .reading = 5, .mode = 6, .rangeText = 7, .readingText = 8,
       .resolutionWords = "Absolute Resolution", .badResolution = 4.9e-324},
      {.name = "qxdmmPAL_FormatMeasAbsolute",
       .call = [](double g, double r, double v, char* m, char* t, char* d) { return qxdmmPAL_FormatMeasAbsolute(1, g, r, v, m, t, d); },
       .range = 2, .resolution = 3, .reading = 4, .mode = 5, .rangeText = 6, .readingText = 7,
       .resolutionWords = "Absolute Resolution", .badResolution = 4.9e-324},
  };
  // clang-format on
  const double goodResolution[] = {5.5, 5.5, 1e-4, 1e-4};
  for (size_t k = 0; k < std::size(exports); ++k) {
    const tFormatExport& e = exports[k];
    // Picked by index, so goodResolution must keep the order of exports: digits for the first two
    // entries, an absolute resolution for the last two.
    const double resolution = goodResolution[k];
    // The null rows also fix the order of the checks. "no mode" passes null for all three texts
    // and expects the mode's position; "no range text" leaves two null and expects the range
    // text's. So the first null in parameter order is the one reported. In the value rows just one
    // number is bad, which leaves no doubt about the parameter to blame.
    const struct {
      const char* what;
      double range, resolution, reading;
      bool mode, rangeText, readingText;
      ViStatus code;
      ViInt32 position;
      const char* text;
    } rows[] = {
        {"no mode", 10, resolution, 1.0, false, false, false, kNullPointer, e.mode, "Null address for Mode String"},
        {"no range text", 10, resolution, 1.0, true, false, false, kNullPointer, e.rangeText,
         "Null address for Range Text"},
        {"no reading text", 10, resolution, 1.0, true, true, false, kNullPointer, e.readingText,
         "Null address for Reading Text"},
        {"range -0.0", -0.0, resolution, 1.0, true, true, true, kInvalidValue, e.range, "Range"},
        {"range -1", -1.0, resolution, 1.0, true, true, true, kInvalidValue, e.range, "Range"},
        {"range NaN", std::nan(""), resolution, 1.0, true, true, true, kInvalidValue, e.range, "Range"},
        {"resolution out of range", 10, e.badResolution, 1.0, true, true, true, kInvalidValue, e.resolution,
         e.resolutionWords},
        {"resolution NaN", 10, std::nan(""), 1.0, true, true, true, kInvalidValue, e.resolution, e.resolutionWords},
        {"reading too long", 10, resolution, 1e300, true, true, true, kInvalidValue, e.reading, "Reading"},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(e.name) + ": " + row.what);
      tGuardedTexts t;
      Ivi_ClearErrorInfo(0);
      // The flags decide whether a buffer or null goes in. The buffers themselves always exist, so
      // the canaries can be checked after every row.
      EXPECT_EQ(e.call(row.range, row.resolution, row.reading, row.mode ? t.mode : nullptr,
                       row.rangeText ? t.range : nullptr, row.readingText ? t.reading : nullptr),
                row.code);
      const tErrorInfo info = takeError(0);
      EXPECT_EQ(info.primary, row.code);
      EXPECT_EQ(info.secondary, Ivi_ParamPositionError(row.position));
      EXPECT_EQ(info.elaboration, row.text);
      // Empty texts are required only where the values were refused. In the null pointer rows at
      // least one text has no address, and nothing is asserted about the others' contents.
      if (row.code == kInvalidValue) {
        EXPECT_STREQ(t.mode, "");
        EXPECT_STREQ(t.range, "");
        EXPECT_STREQ(t.reading, "");
      }
      EXPECT_TRUE(t.canariesIntact());
    }
  }
}

// Serves both directions: value is an absolute resolution in the first table and a digits count in
// the second, and expected is the other of the two.
struct tConversionRow {
  ViInt32 id;
  double range;
  double value;
  double expected;
};

TEST(ResolutionConversion, AbsoluteToDigitsThresholds) {
  // The quotient 4.2 shows the effect of the mantissa. For range 10 it has passed u + 1 = 4 and
  // gives 4.5; for range 2 it is short of 4.30 and gives 3.5. A resolution of 1e-7 on range 10
  // returns its quotient, 8, under id 0, but -1 under id 282. DBL_MAX / 1e-3 would overflow to
  // infinity, so the expected value is formed from the logarithms, about 308.25 + 3. The unknown
  // id succeeds with 0.
  const tConversionRow rows[] = {
      // Id 0 with range 10 (u = 3): q = log10(range / resolution).
      {0, 10, 1e-7, 8.0},         {0, 10, 10 / std::pow(10, 6.3), 6.5}, {0, 10, 10 / std::pow(10, 5.3), 5.5},
      {0, 10, 10 / std::pow(10, 4.3), 4.5}, {0, 10, 1e-2, 3.5},
      // The range's mantissa moves the thresholds: range 2 has u = 3.30.
      {0, 10, 10 / std::pow(10, 4.2), 4.5}, {0, 2, 2 / std::pow(10, 4.2), 3.5},
      // 282, 365 and 366: too fine is -1.
      {282, 10, 1e-7, -1},        {365, 10, 10 / std::pow(10, 6.3), -1}, {366, 10, 10 / std::pow(10, 5.3), 5.5},
      {282, 10, 10 / std::pow(10, 4.3), 4.5}, {365, 10, 1e-2, 3.5},
      // A quotient beyond the largest double: the logarithms' difference.
      {0, DBL_MAX, 1e-3, std::log10(DBL_MAX) + 3}, {0, 10, DBL_TRUE_MIN, 1 - std::log10(DBL_TRUE_MIN)},
      // A record-backed id and an unknown one.
      {0x2DD0, 10, 1e-5, 6.5},    {12345, 10, 1e-5, 0},
  };
  for (const tConversionRow& row : rows) {
    // No row expects 99, so a call that succeeds without writing its result fails the comparison.
    ViReal64 digits = 99;
    ASSERT_EQ(qxdmmPAL_ConvertAbsoluteToDigits(row.id, 1, row.range, row.value, &digits), VI_SUCCESS);
    EXPECT_NEAR(digits, row.expected, 1e-9) << row.id << " " << row.range << " " << row.value;
  }
}

TEST(ResolutionConversion, DigitsToAbsolute) {
  // The built-in ids divide the range by 10 to the digits: 10 / 10^5 = 1e-4. The rows with 0 and
  // -2 digits expect 0, not a resolution as coarse as the range or coarser. Id 0x2DD0 pairs 6.5
  // digits with 1e-5, the reverse of its row in the table above, where the built-in formula would
  // give about 3.2e-6.
  const tConversionRow rows[] = {
      {0, 10, 5, 1e-4},  {365, 10, 5.5, 10 / std::pow(10, 5.5)}, {0, 10, 0, 0},    {366, 10, -2, 0},
      {0x2DD0, 10, 6.5, 1e-5},
      {12345, 10, 5, 0},
  };
  for (const tConversionRow& row : rows) {
    ViReal64 absolute = 99;
    ASSERT_EQ(qxdmmPAL_ConvertDigitsToAbsolute(row.id, 1, row.range, row.value, &absolute), VI_SUCCESS);
    // The tolerance is absolute and must stay far below the smallest nonzero result expected here,
    // 1e-5; otherwise a result of 0 would pass.
    EXPECT_NEAR(absolute, row.expected, 1e-12) << row.id << " " << row.range << " " << row.value;
  }
}

// Values a conversion cannot take, or whose result is no finite number, are
// refused at their position for no session: nothing is written, and the
// formats leave empty texts.
struct tConversionCall {
  const char* name;
  // Takes the single value under test; everything else is fixed inside the lambda. A conversion
  // writes through the pointer and ignores the texts, a format does the reverse.
  std::function<ViStatus(double, ViReal64*, tGuardedTexts&)> call;
  bool formats;
};

TEST(ResolutionConversion, ValuesItCannotConvertAreRefusedAtTheirPosition) {
  const double nan = std::nan("");
  // The other arguments in this and the following calls are usable ones, so a refusal can only
  // come from the value passed in.
  const tConversionCall absoluteToDigits0{
      "absolute to digits, id 0",
      [](double v, ViReal64* out, tGuardedTexts&) { return qxdmmPAL_ConvertAbsoluteToDigits(0, 1, 10, v, out); },
      false};
  const tConversionCall absoluteToDigitsRecord{
      "absolute to digits, record",
      [](double v, ViReal64* out, tGuardedTexts&) { return qxdmmPAL_ConvertAbsoluteToDigits(0x2DD0, 1, 10, v, out); },
      false};
  const tConversionCall rangeToDigits282{
      "range to digits, id 282",
      [](double v, ViReal64* out, tGuardedTexts&) { return qxdmmPAL_ConvertAbsoluteToDigits(282, 1, v, 1e-4, out); },
      false};
  // Here the range varies and the resolution is fixed, so the refusal must move from position 4 to
  // position 3.
  const tConversionCall rangeToDigitsRecord{
      "range to digits, record",
      [](double v, ViReal64* out, tGuardedTexts&) { return qxdmmPAL_ConvertAbsoluteToDigits(0x2DD0, 1, v, 1e-4, out); },
      false};
  const tConversionCall digitsToAbsolute0{
      "digits to absolute, id 0",
      [](double v, ViReal64* out, tGuardedTexts&) { return qxdmmPAL_ConvertDigitsToAbsolute(0, 1, 10, v, out); },
      false};
  const tConversionCall digitsToAbsoluteRecord{
      "digits to absolute, record",
      [](double v, ViReal64* out, tGuardedTexts&) { return qxdmmPAL_ConvertDigitsToAbsolute(0x2DD0, 1, 10, v, out); },
      false};
  const tConversionCall rangeToAbsolute365{
      "range to absolute, id 365",
      [](double v, ViReal64* out, tGuardedTexts&) { return qxdmmPAL_ConvertDigitsToAbsolute(365, 1, v, 5.5, out); },
      false};
  const tConversionCall formatAbsolute{"absolute format",
                                       [](double v, ViReal64*, tGuardedTexts& t) {
                                         return qxdmmPAL_FormatMeasAbsolute(1, 10, v, 1.0, t.mode, t.range, t.reading);
                                       },
                                       true};
  // Unlike the format above, this export has an id in front, which puts the resolution at position
  // 4 instead of 3.
  const tConversionCall formatAbsoluteResolution{"absolute-resolution format",
                                                 [](double v, ViReal64*, tGuardedTexts& t) {
                                                   return qxdmmPAL_FormatMeasAbsoluteResolution(
                                                       0x2DD0, 1, 10, v, 1.0, t.mode, t.range, t.reading);
                                                 },
                                                 true};
  const struct {
    // A reference, so the rows share the calls defined above without copying their std::function.
    // Those locals must outlive the table, which they do as they are declared first in the same
    // scope.
    const tConversionCall& conversion;
    // Most rows hold a value that is bad in itself: NaN, an infinity, or a range or resolution not
    // above zero. The -400 digits are different: the number is finite, but 10 to the 400th power
    // exceeds the largest double, so it is the result that cannot be represented.
    double value;
    ViInt32 position;
    const char* text;
  } rows[] = {
      {absoluteToDigits0, nan, 4, "Absolute Resolution"},
      {absoluteToDigits0, kInf, 4, "Absolute Resolution"},
      {absoluteToDigits0, -kInf, 4, "Absolute Resolution"},
      {absoluteToDigits0, 0.0, 4, "Absolute Resolution"},
      {absoluteToDigits0, -1e-4, 4, "Absolute Resolution"},
      {absoluteToDigitsRecord, nan, 4, "Absolute Resolution"},
      {absoluteToDigitsRecord, -DBL_MAX, 4, "Absolute Resolution"},
      {rangeToDigits282, nan, 3, "Range"},
      {rangeToDigits282, kInf, 3, "Range"},
      {rangeToDigits282, 0.0, 3, "Range"},
      {rangeToDigits282, -10.0, 3, "Range"},
      {rangeToDigitsRecord, -kInf, 3, "Range"},
      {digitsToAbsolute0, nan, 4, "Digits"},
      {digitsToAbsolute0, kInf, 4, "Digits"},
      {digitsToAbsoluteRecord, -kInf, 4, "Digits"},
      {digitsToAbsoluteRecord, -400.0, 4, "Digits"},
      {rangeToAbsolute365, nan, 3, "Range"},
      {rangeToAbsolute365, -kInf, 3, "Range"},
      {formatAbsolute, nan, 3, "Absolute Resolution"},
      {formatAbsolute, kInf, 3, "Absolute Resolution"},
      {formatAbsolute, -kInf, 3, "Absolute Resolution"},
      {formatAbsolute, 0.0, 3, "Absolute Resolution"},
      {formatAbsolute, -DBL_MAX, 3, "Absolute Resolution"},
      {formatAbsoluteResolution, nan, 4, "Absolute Resolution"},
      {formatAbsoluteResolution, -1e-4, 4, "Absolute Resolution"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.conversion.name) + " " + ::testing::PrintToString(row.value));
    Ivi_ClearErrorInfo(0);
    ViReal64 out = 99;
    tGuardedTexts t;
    EXPECT_EQ(row.conversion.call(row.value, &out, t), kInvalidValue);
    // The start value must survive a refusal. For the two formats this holds anyway, as they never
    // receive the pointer; their evidence is the empty texts below.
    EXPECT_EQ(out, 99);
    tErrorInfo info = takeError(0);
    EXPECT_EQ(info.primary, kInvalidValue);
    EXPECT_EQ(info.secondary, Ivi_ParamPositionError(row.position));
    EXPECT_EQ(info.elaboration, row.text);
    if (row.conversion.formats) {
      EXPECT_STREQ(t.mode, "");
      EXPECT_STREQ(t.range, "");
      EXPECT_STREQ(t.reading, "");
    }
    EXPECT_TRUE(t.canariesIntact());
  }
}

// The built-in ids take logarithms of the range: one not above 0 is refused
// at its position whichever way the conversion goes; the least range above
// 0 converts.
TEST(ResolutionConversion, ABuiltInIdRefusesARangeNotAboveZeroEitherWay) {
  // These are the ids with built-in rules. The record-backed id is left out, as the rule checked
  // here comes from the logarithm of the range.
  for (ViInt32 id : {0, 282, 365, 366}) {
    // -0.0 compares equal to 0 and -4.9e-324 is the negative double closest to it, so the list
    // covers the limit itself and its nearest neighbour below.
    for (double range : {-1.0, -0.0, -4.9e-324, 0.0}) {
      SCOPED_TRACE("id " + std::to_string(id) + ", range " + ::testing::PrintToString(range));
      // Both directions get a usable fourth argument, 1e-4 or 5.5, so position 3 is the only one
      // that can be at fault.
      for (bool toDigits : {true, false}) {
        Ivi_ClearErrorInfo(0);
        ViReal64 out = 99;
        EXPECT_EQ(toDigits ? qxdmmPAL_ConvertAbsoluteToDigits(id, 1, range, 1e-4, &out)
                           : qxdmmPAL_ConvertDigitsToAbsolute(id, 1, range, 5.5, &out),
                  kInvalidValue)
            << (toDigits ? "absolute to digits" : "digits to absolute");
        EXPECT_EQ(out, 99);
        const tErrorInfo info = takeError(0);
        EXPECT_EQ(info.secondary, Ivi_ParamPositionError(3));
        EXPECT_EQ(info.elaboration, "Range");
      }
    }
  }
  ViReal64 absolute = 0;
  EXPECT_EQ(qxdmmPAL_ConvertDigitsToAbsolute(0, 1, 1e-300, 5, &absolute), VI_SUCCESS);
  // 1e-300 / 10^5 is 1e-305, still a normal double. The tolerance has to be this tiny: with a
  // common one such as 1e-12, a result of 0 would pass as well.
  EXPECT_NEAR(absolute, 1e-305, 1e-318);
}

TEST(ResolutionConversion, ANullResultIsRefusedForNoSession) {
  Ivi_ClearErrorInfo(0);
  // The result pointer is the fifth parameter in both directions. The inputs are usable, so only
  // the null can cause the refusal, and the text names the quantity that would have been written:
  // digits here, the absolute resolution below.
  EXPECT_EQ(qxdmmPAL_ConvertAbsoluteToDigits(0, 1, 10, 1e-4, nullptr), kNullPointer);
  tErrorInfo info = takeError(0);
  EXPECT_EQ(info.secondary, Ivi_ParamPositionError(5));
  EXPECT_EQ(info.elaboration, "Null address for Digits");
  EXPECT_EQ(qxdmmPAL_ConvertDigitsToAbsolute(0, 1, 10, 5.5, nullptr), kNullPointer);
  info = takeError(0);
  EXPECT_EQ(info.secondary, Ivi_ParamPositionError(5));
  EXPECT_EQ(info.elaboration, "Null address for Absolute Resolution");
}

}  // namespace
}  // namespace fronttest::formatting
