// A seeded sweep over small value ranges on every model: every enumerated
// value and one invalid value, auto-range codes, calibration-configuration
// ids, counts 0 to 6, one to three measurements. Nothing may crash or read out
// of bounds, and a successful run writes every word of its list.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "slgenTest.h"

namespace {

using namespace slgenTest;

// One row of the sweep per device. The range slots are numbered from 0, so `ranges` itself is the
// first value past them, and the sweep uses it as the invalid range.
struct tModel {
  int32_t deviceId;
  std::vector<int32_t> modes;
  int32_t ranges;  // range slots per mode
  std::vector<int32_t> autoRangeCodes;
};

// In each row the auto-range codes are the last three slots: 16 slots give 13, 14 and 15, 20 slots
// give 17, 18 and 19. A changed slot count therefore needs its codes changed with it.
const tModel kModels[] = {
    {kPCIV22A, {0, 1, 2, 3, 4, 5, 6, 7, 8, 100000, 100001}, 16, {13, 14, 15}},
    {kPCIeV22A, {0, 1, 2, 3, 4, 5, 6, 7, 8, 100000}, 16, {13, 14, 15}},
    {kPXIV22A, {0, 1, 2, 3, 4, 5, 6, 7, 8, 100000}, 16, {13, 14, 15}},
    {kUSBV22A, {0, 1, 2, 3, 4, 5, 6, 7, 8, 100000}, 16, {13, 14, 15}},
    {kPCIV31A,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 37, 38, 39, 40, 41, 42, 43, 100000, 100059, 100060},
     15,
     {12, 13, 14}},
    {kPXIV31A, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 37, 38, 39, 43, 100018}, 15, {12, 13, 14}},
    {kPXIV31B, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 37, 38, 39, 43, 100000}, 20, {17, 18, 19}},
    {kPXIV31C, {0, 1, 2, 4, 5, 6, 9, 10, 11, 37, 43, 44, 45, 46, 48, 51, 100079}, 19, {16, 17, 18}},
};

// The single source of randomness. Each draw advances the engine, so adding, removing or
// reordering a draw changes the cases that come after it, even with the same seed.
class tDice {
 public:
  explicit tDice(uint32_t seed) : _engine(seed) {}
  // Both ends are included. The standard fixes the engine's output but not how the distribution
  // maps it, so another standard library may sweep other cases from the same seed.
  int32_t between(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(_engine); }
  template <class T>
  T of(const std::vector<T>& values) {
    // The list must not be empty: size 0 would ask for a number between 0 and -1, which the
    // distribution does not allow.
    return values[static_cast<size_t>(between(0, static_cast<int32_t>(values.size()) - 1))];
  }

 private:
  std::mt19937 _engine;
};

tMeasurementSpec randomMeasurement(tDice& d, const tModel& m) {
  tMeasurementSpec s;
  s.mode = d.of(m.modes);
  // One draw in three takes an auto-range code. The others run from 0 to `ranges` inclusive, so a
  // model with 16 slots also gets 16, one past the last slot 15.
  s.range = d.between(0, 2) == 0 ? d.of(m.autoRangeCodes) : d.between(0, m.ranges);
  s.inputZ = d.between(0, 5);
  s.autoZero = d.between(0, 5);
  s.ohmsOffset = d.between(0, 2);
  s.vmc = d.between(0, 1);
  s.sa = d.between(0, 1);
  s.adcCal = d.between(0, 2);
  // The 1 is listed twice to make it twice as likely as the other counts, two draws in seven.
  s.repeat = d.of(std::vector<int32_t>{-1, 0, 1, 1, 2, 5, 6});
  s.returnAZ = d.between(0, 1);
  s.decimationType = d.between(0, 3);
  s.decimationRate = d.of(std::vector<int32_t>{-1, 0, 1, 3, 900});
  s.interleaveCount = d.between(0, 4);
  s.hostAverages = d.between(0, 4);
  s.windowType = d.between(0, 4);
  s.transferWidth = d.between(0, 3);
  s.hostMode = d.between(0, 1);
  s.calcMode = d.between(0, 1);
  s.adcSamples = d.between(0, 2);
  s.ltcRatio = d.between(0, 31);
  s.switchTime = d.of(std::vector<double>{-1, 0, 0.001});
  s.settleTime = d.of(std::vector<double>{-1, 0, 0.002});
  s.measureTime = d.of(std::vector<double>{-1, 0, 0.0005, 0.02});
  s.resolution = d.of(std::vector<double>{3.5, 4.5, 5.5, 6.5, 7.5, 6.0});
  s.powerline = d.of(std::vector<double>{50, 60});
  s.acMinFrequency = d.of(std::vector<double>{0, 20});
  s.interleaveTime = d.of(std::vector<double>{0, 0.01});
  return s;
}

tAcquisitionSpec randomAcquisition(tDice& d) {
  tAcquisitionSpec a;
  a.triggers = d.between(0, 6);
  a.samples = d.between(0, 6);
  a.firstSampleSA = d.between(0, 1);
  a.scanning = d.between(0, 1);
  a.delay = d.of(std::vector<double>{-1, 0, 0.001});
  a.firstSampleDelay = d.of(std::vector<double>{0, 0.002});
  return a;
}

// Generates and writes with the buffer prefilled with `fill`.
std::vector<uint16_t> run(const tModel& m, const std::vector<tMeasurementSpec>& measurements,
                          const tAcquisitionSpec& acquisition, uint16_t fill, int32_t& code, size_t& entries,
                          int32_t& elements) {
  // A fresh generator for each call, so that two runs with the same input share no state and can
  // be compared.
  tGenerator g(m.deviceId);
  for (const tMeasurementSpec& s : measurements) g.add(s);
  g.generate(acquisition);
  code = g.status.code;
  entries = 0;
  // Adds up the four lists, kAcq to kEnd.
  for (int32_t l = 0; l < 4; ++l) entries += g.entries(l).size();
  elements = g.list->getI32(kSLNumScanListElements, g.status);
  // After a failed generation nothing is written and the result is empty, but `entries` and
  // `elements` have been set already.
  if (code != 0) return {};
  std::vector<uint16_t> words(static_cast<size_t>(elements), fill);
  g.list->writeHWScanList(words.data(), elements, g.status);
  // Replaces the code of the generation, so the caller sees a failure of the write as well.
  code = g.status.code;
  return words;
}

TEST(Robustness, SeededSweepOverEveryModel) {
  // One engine serves the whole table, so the cases of a model also depend on the rows before it
  // in kModels.
  tDice d(20240611);
  for (const tModel& m : kModels) {
    // Words per hardware entry: 13 for the four V22A devices, 16 for the others. Three entries
    // thus make 39 or 48 words.
    const int32_t size =
        m.deviceId == kPCIV22A || m.deviceId == kPCIeV22A || m.deviceId == kPXIV22A || m.deviceId == kUSBV22A ? 13 : 16;
    int32_t written = 0;
    for (int round = 0; round < 60; ++round) {
      std::vector<tMeasurementSpec> measurements;
      const int32_t count = d.between(1, 3);
      for (int32_t k = 0; k < count; ++k) measurements.push_back(randomMeasurement(d, m));
      const tAcquisitionSpec acquisition = randomAcquisition(d);
      int32_t codeA, codeB, elementsA, elementsB;
      size_t entriesA, entriesB;
      // The two prefills are bitwise complements, so a word that is left alone differs between the
      // runs whatever its value.
      const std::vector<uint16_t> a = run(m, measurements, acquisition, 0xA5A5, codeA, entriesA, elementsA);
      const std::vector<uint16_t> b = run(m, measurements, acquisition, 0x5A5A, codeB, entriesB, elementsB);
      // Also compares the codes of refused input, before such rounds are skipped: equal input has
      // to fail in the same way twice.
      ASSERT_EQ(codeA, codeB);
      if (codeA != 0) continue;
      SCOPED_TRACE(testing::Message() << m.deviceId << " round " << round);
      EXPECT_EQ(elementsA, static_cast<int32_t>(entriesA) * size);
      // Words differing between the two prefills were never written.
      EXPECT_EQ(a, b);
      ++written;
    }
    // Keeps the sweep from passing because almost everything was refused: at least 21 of the 60
    // rounds must get as far as a written list.
    EXPECT_GT(written, 20) << m.deviceId;
  }
}

}  // namespace
