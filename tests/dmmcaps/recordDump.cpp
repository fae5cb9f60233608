// Prints every field of every capability record: data in full, each function
// slot as a digest of its answers over a grid of arguments.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/tDMMCaps.h"

using namespace nQXDMMCAPS000;

namespace {

// Folds many answers into one 64-bit hash: each byte is xored in and the result multiplied by a
// prime, the FNV-1a step, so both the values and their order count. h is the running hash and n
// the number of add calls, not of bytes. Assigning {} starts a new digest, as functions() does
// between slots.
struct tDigest {
  uint64_t h = 1469598103934665603ull;
  uint64_t n = 0;
  void add(const void* p, size_t len) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < len; ++i) h = (h ^ b[i]) * 1099511628211ull;
    ++n;
  }
  // Hashes the object's bytes rather than its value, so 0.0 and -0.0 give different digests and
  // padding inside a struct would count too. An array is taken by reference, so the whole of it
  // goes in as one add.
  template <class T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
  // Hashes the characters and not the pointer, which may change from run to run. The terminator
  // goes in as well, so "ab" then "c" differs from "a" then "bc". Null goes in as the int -1, four
  // bytes of 0xFF, which keeps it apart from an empty string, a single zero byte.
  void addText(const char* t) {
    if (t == nullptr) {
      add(int{-1});
    } else {
      add(t, std::strlen(t) + 1);
    }
  }
};

// The pointer carries no size, so n must not exceed the table's length. A null table prints as
// null whatever n is.
void ints(const char* name, const int32_t* p, size_t n) {
  std::printf("%s:", name);
  if (p == nullptr) {
    std::printf(" null\n");
    return;
  }
  for (size_t i = 0; i < n; ++i) std::printf(" %d", p[i]);
  std::printf("\n");
}
// Reads the words through the signed type of the same width, which the aliasing rules allow, so a
// word from 0x80000000 up prints as negative: 0xFFFFFFFF shows as -1.
void uints(const char* name, const uint32_t* p, size_t n) { ints(name, reinterpret_cast<const int32_t*>(p), n); }
void doubles(const char* name, const double* p, size_t n) {
  std::printf("%s:", name);
  if (p == nullptr) {
    std::printf(" null\n");
    return;
  }
  // %a writes the double in hexadecimal without rounding, so a change in the last bit of a
  // constant still shows in the dump.
  for (size_t i = 0; i < n; ++i) std::printf(" %a", p[i]);
  std::printf("\n");
}
void text(const char* name, const char* t) { std::printf("%s: %s\n", name, t != nullptr ? t : "(null)"); }
// The count is printed even when the list is null, so a count without a list can be told from an
// empty plan.
void triples(const char* name, const tDMMCapsTriple* p, uint32_t n) {
  std::printf("%s %u:", name, n);
  if (p == nullptr) {
    std::printf(" null\n");
    return;
  }
  for (uint32_t i = 0; i < n; ++i) std::printf(" (%d,%d,%d)", p[i].mode, p[i].range, p[i].third);
  std::printf("\n");
}

// Prints the texts and a few scalars readably and folds the others into one digest. A field added
// to tDMMCapsDeviceInfo needs its own line here, or a change in it goes unseen; reordering the
// lines changes the digest even when the data stays the same.
void deviceInfo(const tDMMCapsDeviceInfo& d) {
  doubles("familyConstants", d.familyConstants, 4);
  std::printf("familyCode %u firstCalConfigId %u clockHz %a\n", d.familyCode, d.firstCalConfigId, d.clockHz);
  text("busName", d.busName);
  text("productName", d.productName);
  text("shortName", d.shortName);
  text("familyName", d.familyName);
  text("driverLibrary", d.driverLibrary);
  // Every remaining scalar field, by bytes (the texts above are pointers).
  tDigest g;
  g.add(d.infoWordsA);
  g.add(d.infoWordsB);
  g.add(d.infoValueA);
  g.add(d.busKind);
  g.add(d.deviceId);
  g.add(d.deviceIdExtra);
  g.add(d.deviceByteOrder);
  g.add(d.defaultEepromMajorVersion);
  g.add(d.infoWordsC.first);
  g.add(d.infoWordsC.second);
  g.add(d.infoWordD);
  g.add(d.infoWordE);
  g.add(d.infoValueB);
  g.add(d.infoWordF);
  g.add(d.calConfigCount);
  g.add(d.adcRateHz);
  g.add(d.infoValueC);
  g.add(d.infoWordsG);
  g.add(d.maxScanListWords);
  g.add(d.shortestStep.seconds);
  g.add(d.shortestStep.ticks);
  g.add(d.rowCount);
  g.add(d.dimensionCopies);
  g.add(d.infoWordsH);
  g.add(d.scanMemoryOffsets);
  g.add(d.extCalIntervalMonths);
  g.add(d.infoWordI);
  g.add(d.wordsPerHardwareEntry);
  g.add(d.entryOverheadSeconds);
  g.add(d.infoWordJ);
  g.add(d.autoValue);
  const tDMMCapsTimePair* pairs[] = {&d.timingConstant1,  &d.timingConstant2,  &d.timingConstant6,
                                     &d.timingConstant7,  &d.timingConstant8,  &d.timingConstant9,
                                     &d.timingConstant10, &d.timingConstant11, &d.timingConstant12,
                                     &d.timingConstant14, &d.timingConstant15, &d.timingConstant16,
                                     &d.timingConstant17, &d.timingConstant18, &d.timingConstant19};
  // Seconds and ticks go in one by one, so that padding in the pair, if there is some, stays out
  // of the hash.
  for (const tDMMCapsTimePair* p : pairs) {
    g.add(p->seconds);
    g.add(p->ticks);
  }
  g.add(d.timingConstant3);
  g.add(d.timingConstant4);
  g.add(d.timingConstant5);
  g.add(d.timingWordAfter7);
  g.add(d.timingConstant13);
  g.add(d.calUserDefinedInfoMaxSize);
  g.add(d.infoWordK);
  // The two counts are in the digest already. rowCount also sets how far functions() walks, so a
  // change here explains changed call counts further down.
  std::printf("deviceInfo scalars %016" PRIx64 " rowCount %u calConfigCount %u\n", g.h, d.rowCount, d.calConfigCount);
}

// Calls each function slot over a fixed grid of arguments and prints one digest line per slot or
// grid; the two extra tables are printed in full. Outputs passed by pointer start at -7, so a call
// that leaves them alone shows up as -7 in the hash. Changing a grid changes its digest though the
// functions stay the same, so dumps compare only when made with the same grids.
void functions(const tDMMCaps& c) {
  const uint32_t rows = c.deviceInfo->rowCount;
  const uint32_t firstId = c.deviceInfo->firstCalConfigId;
  // The number in brackets is the count of values hashed, which tells a changed grid from changed
  // answers.
  auto line = [](const char* name, const tDigest& g) {
    std::printf("fn %s %016" PRIx64 " (%" PRIu64 ")\n", name, g.h, g.n);
  };
  tDigest g;
  // The shapes in models.h end at 51 mode planes, 20 ranges and 5 thirds, so these 70 * 80 * 8 =
  // 44,800 triples also record what the function answers for codes outside the tables.
  for (uint32_t m = 0; m < 70; ++m)
    for (uint32_t r = 0; r < 80; ++r)
      for (uint32_t t = 0; t < 8; ++t) g.add(c.getRowIndex(m, r, t));
  // A configuration id can stand in the mode's place with range and third 0. These 100 ids bring
  // the count to 44,900.
  for (uint32_t id = firstId; id < firstId + 100; ++id) g.add(c.getRowIndex(id, 0, 0));
  line("getRowIndex", g);

  g = {};
  // Four indices past the last row are included, to pin down the answer for a row that does not
  // exist. With 170 rows that makes 174 calls of four values, 696 in all.
  for (uint32_t row = 0; row < rows + 4; ++row) {
    int32_t a = -7, b = -7, d = -7, e = -7;
    c.getRowSettings(row, &a, &b, &d, &e);
    g.add(a), g.add(b), g.add(d), g.add(e);
  }
  line("getRowSettings", g);

  g = {};
  for (uint32_t p = 0; p < 600; ++p) g.add(c.getSharedConstantPosition(p));
  line("getSharedConstantPosition", g);

  g = {};
  for (uint32_t row = 0; row < rows + 4; ++row) {
    int32_t a = -7, n = -7;
    c.getRowACIndex(row, &a, &n);
    g.add(a), g.add(n);
  }
  line("getRowACIndex", g);

  g = {};
  for (uint32_t e = 0; e < 2000; ++e) {
    int32_t a = -7, b = -7;
    c.getFrontEndWords(e, &a, &b);
    g.add(a), g.add(b);
  }
  line("getFrontEndWords", g);

  // These four slots share one signature, from a value to a position or constant, so one list of
  // probes serves them all.
  const struct {
    const char* name;
    tInverseLookup f;
  } inverses[] = {{"getModeConstantPosition", c.getModeConstantPosition},
                  {"getConstantE", c.getConstantE},
                  {"getConstantF", c.getConstantF},
                  {"getLayoutPosition", c.getLayoutPosition}};
  for (const auto& inv : inverses) {
    g = {};
    for (uint32_t v = 0; v < 300; ++v) g.add(inv.f(v));
    // The probes cover small codes, a window around 2000 (tablesTest.cpp looks up layout ids 2000
    // and 2001), the configuration ids and the largest word: 300 + 20 + 200 + 1 = 521 values per
    // slot.
    for (uint32_t v = 1990; v < 2010; ++v) g.add(inv.f(v));
    for (uint32_t v = firstId; v < firstId + 200; ++v) g.add(inv.f(v));
    g.add(inv.f(0xFFFFFFFFu));
    line(inv.name, g);
  }

  // Triples: every row, plus a few that are none.
  auto forTriples = [&](auto&& f) {
    // The triples come from the record itself through getRowSettings, so a wrong row there also
    // shifts each digest built on this walk.
    for (uint32_t row = 0; row < rows; ++row) {
      int32_t m = 0, r = 0, t = 0, bits = 0;
      c.getRowSettings(row, &m, &r, &t, &bits);
      f(static_cast<uint32_t>(m), static_cast<uint32_t>(r), static_cast<uint32_t>(t));
    }
    // Range 99 and mode 999 lie outside the tables. The last two calls pass configuration ids as
    // the mode, once with range and third 0 and once with other values there.
    f(0, 99, 0);
    f(999, 0, 0);
    f(firstId, 0, 0);
    f(firstId + 3, 1, 2);
  };

  g = {};
  forTriples([&](uint32_t m, uint32_t r, uint32_t t) {
    // Each triple gives 4 * 10 * 3 * 3 = 360 argument sets, and each set two calls that differ in
    // the two arguments before the last. The comma joins both adds into one loop body. With 170
    // rows and the four extra triples that is 174 * 720 = 125,280 values.
    for (int32_t w = 0; w < 4; ++w)
      for (uint32_t kind = 0; kind < 10; ++kind)
        for (double digits : {3.5, 5.5, 7.5})
          for (double requested : {-1.0, 0.0, 0.02})
            g.add(c.getApertureLimits(m, r, t, w, kind, digits, 20.0, 60.0, requested)),
                g.add(c.getApertureLimits(m, r, t, w, kind, digits, 1.0, 50.0, requested));
  });
  line("getApertureLimits", g);

  g = {};
  forTriples([&](uint32_t m, uint32_t r, uint32_t t) {
    for (uint32_t kind = 0; kind < 10; ++kind)
      for (double digits : {3.5, 5.5, 7.5})
        for (double aperture : {0.0, 1e-4, 0.1}) g.add(c.getResolutionCode(m, r, t, kind, digits, 20.0, aperture));
  });
  line("getResolutionCode", g);

  // Pairs of triples for the transition functions (every row against a
  // stride of rows).
  auto forPairs = [&](auto&& f) {
    forTriples([&](uint32_t m, uint32_t r, uint32_t t) {
      // k restarts for each new triple, so every new triple meets the same previous ones, those at
      // 0, 7, 14 and so on. With 174 triples that is 25 previous ones, up to number 168, or 4,350
      // pairs instead of 30,276.
      uint32_t k = 0;
      forTriples([&](uint32_t pm, uint32_t pr, uint32_t pt) {
        if (k++ % 7 == 0) f(m, r, t, pm, pr, pt);
      });
    });
  };
  g = {};
  tDigest ticks;
  tDigest prepare;
  // One walk over the pairs feeds three digests, which are printed after it. Each pair adds eight
  // settle times, eight timing answers and two transitions.
  forPairs([&](uint32_t m, uint32_t r, uint32_t t, uint32_t pm, uint32_t pr, uint32_t pt) {
    for (int32_t ohms : {0, 1})
      for (int32_t w : {0, 2}) {
        g.add(c.getSettleTime(m, r, t, pm, pr, pt, 1e-5, 5.5, w, 1, ohms));
        g.add(c.getSettleTime(m, r, t, pm, pr, pt, 3e-5, 7.5, w, 3, ohms));
        ticks.add(c.getTimingInfo(m, r, t, pm, pr, pt, w, 500, ohms, 1));
        ticks.add(c.getTimingInfo(m, r, t, pm, pr, pt, w, 700, ohms, 3));
      }
    for (int32_t force : {0, 1}) {
      // A new zeroed transition for each call keeps the results of one call out of the next.
      tDMMCapsTransition x{};
      x.newMode = static_cast<int32_t>(m), x.newRange = static_cast<int32_t>(r), x.newThird = static_cast<int32_t>(t);
      x.previousMode = static_cast<int32_t>(pm), x.previousRange = static_cast<int32_t>(pr);
      x.previousThird = static_cast<int32_t>(pt), x.force = force;
      c.prepareMeasurement(&x);
      // The whole structure is hashed, so the fields that prepareMeasurement fills in, such as the
      // row numbers and change flags checked in tablesTest.cpp, count along with the inputs.
      prepare.add(&x, sizeof x);
    }
  });
  line("getSettleTime", g);
  line("getTimingInfo", ticks);
  line("prepareMeasurement", prepare);

  // The time settings again over a dense grid of codes, rows or not: every
  // mode and range code up to the auto-range ones, every digits setting.
  g = {};
  // Modes 0 to 50 reach the 51 planes of the largest family, and ranges 0 to 21 pass the highest
  // auto-range code in models.h, 19. That is 51 * 22 * 11 * 7 * 5 = 431,970 argument sets with
  // three calls each.
  for (uint32_t m = 0; m <= 50; ++m)
    for (uint32_t r = 0; r <= 21; ++r)
      for (uint32_t kind = 0; kind <= 10; ++kind)
        for (double digits : {2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5})
          for (double requested : {-1.0, -1.5, 0.0, 0.02, 0.3}) {
            g.add(c.getApertureLimits(m, r, 0, 0, kind, digits, 20.0, 60.0, requested));
            g.add(c.getApertureLimits(m, r, 1, 2, kind, digits, 1.0, 50.0, requested));
            // A high lowest AC frequency lets short default apertures through
            // the floor of four AC periods.
            g.add(c.getApertureLimits(m, r, 0, 0, kind, digits, 1e5, 400.0, requested));
          }
  line("getApertureLimits grid", g);

  g = {};
  // ticks still holds the digest of the pair walk, so it has to be cleared before this grid uses
  // it.
  ticks = {};
  // The lists are a sample, because new and previous codes multiply: 25 * 15 * 3 new triples by 12
  // * 10 * 2 previous ones are 270,000 transitions, each adding two values to both digests. The
  // ranges include auto-range codes of several families, such as 12 to 14 for V31A and 17 to 19
  // for V31B.
  const uint32_t newModes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 48, 49};
  const uint32_t newRanges[] = {0, 1, 2, 3, 5, 7, 8, 9, 12, 13, 14, 16, 17, 18, 19};
  const uint32_t previousModes[] = {0, 1, 4, 6, 7, 8, 10, 12, 37, 40, 43, 48};
  const uint32_t previousRanges[] = {1, 5, 8, 9, 12, 13, 14, 17, 18, 19};
  for (uint32_t m : newModes)
    for (uint32_t r : newRanges)
      for (uint32_t t : {0u, 1u, 3u})
        for (uint32_t pm : previousModes)
          for (uint32_t pr : previousRanges)
            for (uint32_t pt : {0u, 2u}) {
              g.add(c.getSettleTime(m, r, t, pm, pr, pt, 1e-5, 5.5, 0, 0, 0));
              g.add(c.getSettleTime(m, r, t, pm, pr, pt, -1, 7.5, 1, 1, 1));
              ticks.add(c.getTimingInfo(m, r, t, pm, pr, pt, 0, 500, 0, 0));
              ticks.add(c.getTimingInfo(m, r, t, pm, pr, pt, 1, 700, 1, 1));
            }
  line("getSettleTime grid", g);
  line("getTimingInfo grid", ticks);

  g = {};
  tDigest names;
  tDigest find;
  // Starts two ids below the first configuration and runs far past the last one, so both edges of
  // the id range are recorded.
  for (uint32_t id = firstId - 2; id < firstId + 200; ++id) {
    int32_t m = -7, r = -7, t = -7;
    g.add(c.getCalConfigSettings(id, &m, &r, &t));
    g.add(m), g.add(r), g.add(t);
    // Reset for each id, so that a name from the id before cannot be taken for this one's.
    const char* name = nullptr;
    names.add(c.getCalConfigName(id, &name));
    names.addText(name);
    // A name that was found goes straight back through the lookup by name, which ties the two
    // functions together. The triple it returns is hashed, not compared with the one above.
    if (name != nullptr) {
      int32_t fm = -7, fr = -7, ft = -7;
      find.add(c.findCalConfigByName(name, &fm, &fr, &ft));
      find.add(fm), find.add(fr), find.add(ft);
    }
  }
  int32_t fm = -7, fr = -7, ft = -7;
  find.add(c.findCalConfigByName("no such name", &fm, &fr, &ft));
  find.add(fm), find.add(fr), find.add(ft);
  line("getCalConfigSettings", g);
  line("getCalConfigName", names);
  line("findCalConfigByName", find);

  g = {};
  for (uint32_t row = 0; row < rows + 3; ++row) {
    // The strings are new for each row because a failed getRowNames leaves its outputs alone.
    // Reused strings would carry the last good names into the rows past the end.
    qxstd::string a, b, d;
    g.add(c.getRowNames(row, a, b, d));
    g.addText(a.c_str()), g.addText(b.c_str()), g.addText(d.c_str());
  }
  line("getRowNames", g);
  g = {};
  // The step of 3 gives 27 range codes from 0 to 78, among them the auto-range codes 12, 15 and
  // 18, and 70 * 27 * 6 = 11,340 calls in all.
  for (uint32_t m = 0; m < 70; ++m)
    for (uint32_t r = 0; r < 80; r += 3)
      for (uint32_t t = 0; t < 6; ++t) {
        qxstd::string a, b, d;
        g.add(c.getMRZNames(m, r, t, a, b, d));
        g.addText(a.c_str()), g.addText(b.c_str()), g.addText(d.c_str());
      }
  line("getMRZNames", g);

  g = {};
  for (uint32_t e = 0; e < 300; ++e) {
    // The fields are hashed one at a time, which keeps padding between the integers and the
    // doubles out of the digest.
    tDMMCapsSelfCalTiming s{-7, -7.0, -7.0, -7};
    g.add(c.getSelfCalTiming(e, &s));
    g.add(s.id), g.add(s.firstTime), g.add(s.secondTime), g.add(s.flag);
  }
  line("getSelfCalTiming", g);

  const struct {
    const char* name;
    tConvertResolution f;
  } conversions[] = {{"absoluteToDigits", c.absoluteToDigits},
                     {"absoluteToDigitsForMode", c.absoluteToDigitsForMode},
                     {"digitsToAbsolute", c.digitsToAbsolute},
                     {"digitsToAbsoluteForMode", c.digitsToAbsoluteForMode}};
  // All four conversions get the same 37 codes, small ones and those from 1250001 on, with 7
  // ranges and 9 values each, so every line counts 37 * 63 = 2,331. A result that is not a number
  // is hashed by its bits like other results.
  for (const auto& conv : conversions) {
    g = {};
    for (uint32_t f : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 20u, 43u, 48u, 49u,
                       1250001u, 1250002u, 1250003u, 1250004u, 1250005u, 1250006u, 1250007u, 1250008u, 1250009u,
                       1250010u, 1250011u, 1250012u, 1250101u, 1250102u, 1250103u, 1250104u, 1250105u})
      for (double range : {0.0, 0.1, 1.0, 10.0, 100.0, 1000.0, 1e6})
        for (double v : {0.0, 1e-6, 1e-3, 3.5, 5.5, 6.5, 7.5, 1.0, 100.0}) g.add(conv.f(f, range, v));
    line(conv.name, g);
  }

  g = {};
  for (uint32_t m = 0; m < 70; ++m)
    for (uint32_t r = 0; r < 80; ++r) g.add(c.getRangeValue(m, r));
  line("getRangeValue", g);

  g = {};
  // Codes 1250000 to 1250109 with nine values give 990 answers; the loop after it adds 60 small
  // codes with the value 1.0, for 1,050.
  for (int32_t f = 1250000; f < 1250110; ++f)
    for (double v : {-1.0, 0.0, 0.05, 0.5, 5.0, 50.0, 500.0, 5e3, 5e6}) g.add(c.getAutoRangeValue(f, v));
  for (int32_t f = 0; f < 60; ++f) g.add(c.getAutoRangeValue(f, 1.0));
  line("getAutoRangeValue", g);

  g = {};
  tDigest adc;
  tDigest az;
  tDigest dig;
  forTriples([&](uint32_t m, uint32_t r, uint32_t t) {
    for (int32_t kind : {0, 1, 2, 3})
      for (int32_t requested : {-1, 0, 1, 4})
        for (double digits : {3.5, 5.5, 7.5})
          for (double aperture : {-1.0, 0.0, 0.01}) {
            // The function gets the address of time and may change it, so it is set to 0.5 again
            // before each call and hashed after it.
            double time = 0.5;
            g.add(c.getNumberOfAverages(m, r, t, kind, requested, &time, digits, 60.0, aperture));
            g.add(time);
          }
    for (int32_t requested : {-1, 0, 1, 2})
      for (double digits : {3.5, 6.5, 7.5})
        for (double aperture : {-1.0, 0.0, 0.5}) {
          // getADCCalibration takes no range, so it is called once here, while getAutoZero runs
          // six times inside for the same settings.
          adc.add(c.getADCCalibration(m, requested, digits, aperture));
          for (int32_t oc : {0, 1})
            for (int32_t ocr : {-1, 0, 1}) az.add(c.getAutoZero(m, r, requested, oc, ocr, digits, aperture));
        }
    for (double requested : {-1.0, 0.0, 3.5, 5.5, 6.5, 7.5, 8.5})
      for (double digits : {3.5, 5.5, 7.5}) dig.add(c.getDigitsCode(m, requested, digits));
  });
  line("getNumberOfAverages", g);
  line("getADCCalibration", adc);
  line("getAutoZero", az);
  line("getDigitsCode", dig);

  // ADC calibration and auto zero again over every mode and range code.
  adc = {};
  az = {};
  // Calibration adds 51 * 4 * 4 * 2 = 1,632 values. Auto zero multiplies each of them by 22 ranges
  // and 6 flag pairs, which makes 215,424.
  for (uint32_t m = 0; m <= 50; ++m)
    for (int32_t requested : {-1, 0, 1, 3})
      for (double digits : {3.5, 5.5, 6.5, 7.5})
        for (double aperture : {-1.0, 0.0}) {
          adc.add(c.getADCCalibration(m, requested, digits, aperture));
          for (uint32_t r = 0; r <= 21; ++r)
            for (int32_t oc : {0, 1})
              for (int32_t ocr : {-1, 0, 1}) az.add(c.getAutoZero(m, r, requested, oc, ocr, digits, aperture));
        }
  line("getADCCalibration grid", adc);
  line("getAutoZero grid", az);

  const struct {
    const char* name;
    tRowLCWord f;
  } lcWords[] = {{"getRowFlagA", c.getRowFlagA},       {"getDefaultLCModel", c.getDefaultLCModel},
                 {"getRowWordD", c.getRowWordD},       {"getRowWordE", c.getRowWordE},
                 {"usesCableCompensation", c.usesCableCompensation}, {"getRowWordF", c.getRowWordF}};
  for (const auto& lc : lcWords) {
    g = {};
    // Three sets of probes follow one another: the record's own triples, 200 configuration ids in
    // the mode's place, and the modes 40 to 59 with range and third 0. For V31C with its 252 rows
    // that is 256 + 200 + 20 = 476 answers per slot.
    forTriples([&](uint32_t m, uint32_t r, uint32_t t) { g.add(lc.f(m, r, t)); });
    for (uint32_t id = firstId; id < firstId + 200; ++id) g.add(lc.f(id, 0, 0));
    for (uint32_t m = 40; m < 60; ++m) g.add(lc.f(m, 0, 0));
    line(lc.name, g);
  }
  g = {};
  forTriples([&](uint32_t m, uint32_t r, uint32_t t) { g.add(c.getRowValueC(m, r, t)); });
  for (uint32_t id = firstId; id < firstId + 200; ++id) g.add(c.getRowValueC(id, 0, 0));
  line("getRowValueC", g);

  for (auto [name, f] : {std::pair{"getExtraTableA", c.getExtraTableA}, std::pair{"getExtraTableB", c.getExtraTableB}}) {
    int32_t count = -7;
    const tDMMCapsExtraEntry* table = nullptr;
    f(&count, &table);
    std::printf("%s %d:", name, count);
    // Without a table nothing is read, whatever the count says. This is the normal case for V22A,
    // where the call gives 0 and null.
    for (int32_t i = 0; table != nullptr && i < count; ++i)
      std::printf(" {%d %d %a %a %d %d}", table[i].id, table[i].a, table[i].b, table[i].c, table[i].d, table[i].e);
    std::printf("\n");
  }
}

// Prints one record in a fixed order, tables first and function digests last. An id without a
// record prints "none" and the run goes on. The lengths passed to ints, uints and doubles are
// written out by hand and must follow the tables' declarations when those change.
void dump(int32_t id) {
  const tDMMCaps* c = findDMMCaps(id);
  std::printf("==== record %#x\n", static_cast<unsigned>(id));
  if (c == nullptr) {
    std::printf("none\n");
    return;
  }
  std::printf("constantsA: %a %a %d %d %d %d %d\n", c->constantsA->values[0], c->constantsA->values[1],
              c->constantsA->words[0], c->constantsA->words[1], c->constantsA->words[2], c->constantsA->words[3],
              c->constantsA->words[4]);
  ints("constantsB", c->constantsB, 5);
  ints("calConfigConstants", c->calConfigConstants, 91);
  ints("constantsC", c->constantsC, 4);
  ints("rangeConstants", c->rangeConstants, 73);
  deviceInfo(*c->deviceInfo);
  std::printf("doubleConstants: %d", c->doubleConstants->entry0);
  for (double d : c->doubleConstants->entries) std::printf(" %a", d);
  std::printf("\n");
  ints("constantsD", c->constantsD, 3);
  uints("eepromAddressTable", c->eepromAddressTable, 56);
  doubles("doubleConstants2", c->doubleConstants2, 18);
  uints("eepromLayout", c->eepromLayout, 56);
  ints("impedanceConstants", c->impedanceConstants, 13);
  ints("constantsL", c->constantsL, 9);
  const tDMMCapsPrimitiveClassNames& p = *c->primitiveClassNames;
  // All eight names are printed under the same label, so only their order tells them apart.
  for (const char* t : {p.fifo, p.irqResolver, p.program, p.eepromPrimitive, p.eepromController, p.scanListController,
                        p.trigger, p.end})
    text("primitiveClassName", t);
  ints("constantsM", c->constantsM, 2);
  ints("constantsG", c->constantsG, 5);
  ints("constantsH", c->constantsH, 4);
  ints("constantsI", c->constantsI, 3);
  ints("constantsJ", c->constantsJ, 3);
  ints("constantsK", c->constantsK, 10);
  ints("modeConstants", c->modeConstants, 144);
  ints("dimensions", c->dimensions, 5);
  const tDMMCapsSelfCalPlan& plan = *c->selfCalPlan;
  triples("dcVoltage", plan.dcVoltage, plan.dcVoltageCount);
  triples("dcCurrent", plan.dcCurrent, plan.dcCurrentCount);
  triples("mirror", plan.mirror, plan.mirrorCount);
  triples("acVoltage", plan.acVoltage, plan.acVoltageCount);
  // There is no separate count for this list: it shares acVoltageCount with the list before it, so
  // the two must stay the same length.
  triples("acVoltageDcCoupled", plan.acVoltageDcCoupled, plan.acVoltageCount);
  triples("acCurrent", plan.acCurrent, plan.acCurrentCount);
  triples("resistance2Wire", plan.resistance2Wire, plan.resistance2WireCount);
  triples("resistance4Wire", plan.resistance4Wire, plan.resistance4WireCount);
  std::printf("reservedWords %u %u selfCalConfigCount %u\n", c->reservedWords[0], c->reservedWords[1],
              c->selfCalConfigCount);
  ints("cableCompOpenCodes", c->cableCompOpenCodes, 3);
  ints("cableCompShortCodes", c->cableCompShortCodes, 3);
  functions(*c);
}

}  // namespace

int main() {
  // Has to come before the first dump, since deviceInfo() hashes the timing fields and the timing
  // functions are called for each record.
  initTimingConstants();
  // The same product numbers in the same order as kModels in models.h; a model added there needs
  // its number here to be dumped. A missing record does not change the exit code.
  for (int32_t id : {0x24A0, 0x72A4, 0x7357, 0x7334, 0x2DC0, 0x2DD0, 0x710A, 0x70D6}) dump(id);
  return 0;
}
