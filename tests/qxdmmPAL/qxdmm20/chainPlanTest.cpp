// The pipeline shape of each configuration, as a table.

#include <gtest/gtest.h>

#include <string>

#include "driverCommon/qxdmmValues.h"
#include "qxdmm20/chainPlan.h"

namespace {

using namespace nQXDMM220;

using D = tDecoderKind;
using C = tCableCompensation;
using T = tTemperatureKind;
using S = tSourceKind;
using H = tHeadKind;

// One row: the settings that go in, then the result and each plan field expected. Rows are filled
// by position, so the order of the members here must match the rows of the table.
struct tChainCase {
  const char* name;
  tChainSettings settings;
  tChainResult result;
  D decoder;
  C compensation;
  bool underRange;
  T temperature;
  S source;
  uint32_t averages;
  bool lcExtractor;
  H head;
  // In each accepted row the status is the last word of a point, so this is wordsPerPoint - 1, as
  // in 7 of 8; a refused row has 0 in both.
  uint32_t statusIndex;
  // Unsigned, because the longest waveform of 2147483647 points needs one word more, 2147483648,
  // which an int32_t cannot hold.
  uint32_t wordsPerPoint;
  // Words per point times averages: 8 words at 4 averages give 32.
  int64_t valuesPerPoint;
};

// The base of the other builders: a field that none of them sets keeps the default of
// tChainSettings. The transfer mode decides the source, FIFO for programmed I/O and DMA for
// kTransferDMA, and simulated swaps the head for the generator.
tChainSettings chainDc(int32_t code, uint32_t transfer = kTransferProgrammedIO, bool simulated = false) {
  tChainSettings s;
  s.dataProcessing = code;
  s.transferMode = transfer;
  s.simulated = simulated;
  return s;
}

// A V31C inductance or capacitance point on the single-word code.
tChainSettings chainLc(int32_t compensation, int32_t model, int32_t averages = 1, bool rangeChecked = true) {
  tChainSettings s = chainDc(1, kTransferDMA);
  s.function = kFunctionCapacitance;
  s.lcPoint = true;
  // This alone decides the underRange stage; the LC extractor and the eight words of a point stay
  // the same without it.
  s.rangeChecked = rangeChecked;
  // Compensation needs a matching pair of type and model: open works with model 1, short with
  // model 2, both with either one. Another pairing, such as open with model 2 or both with model
  // 9, gives none and is still accepted.
  s.compensationType = compensation;
  s.lcModel = model;
  s.lcAverages = averages;
  return s;
}

// Transducers 1 and 2 have stages of their own, 3 and 4 share the RTD stage, and 5 is accepted
// without a temperature stage.
tChainSettings chainTemperature(int32_t transducer) {
  tChainSettings s = chainDc(1);
  s.function = kFunctionTemperature;
  s.transducer = transducer;
  return s;
}

tChainSettings chainWaveform(int32_t code, int32_t points, bool simulated = false) {
  tChainSettings s = chainDc(code, kTransferDMA, simulated);
  s.operationMode = kOperationWaveform;
  // Code 0 packs two samples into a word: 5 points need gain, offset, 3 sample words and the
  // status, 6 in all, and 4 points need 5. Code 1 takes one word for each point plus the status,
  // so 5 points also give 6.
  s.waveformPoints = points;
  return s;
}

tChainSettings chainMode(int32_t operationMode) {
  tChainSettings s = chainDc(1);
  s.operationMode = operationMode;
  return s;
}

// A transfer mode that is neither programmed I/O nor DMA is refused as a whole, even with a valid
// data code.
tChainSettings chainTransfer(uint32_t transfer) { return chainDc(1, transfer); }

constexpr auto kOk = tChainResult::ok;
constexpr auto kNo = tChainResult::unsupported;

// A refused row expects an empty plan: each kind none, averages 1 and the sizes 0. Code 2 is valid
// for single points but not for waveforms, and code 0 the other way round.
const tChainCase kChainCases[] = {
    // V31A: code 1 two words, code 2 three (the double in two words).
    {"single_word", chainDc(1), kOk, D::float32, C::none, false, T::none, S::fifo, 1, false, H::measurement, 1, 2, 2},
    {"three_word", chainDc(2, kTransferDMA), kOk, D::float64, C::none, false, T::none, S::dma, 1, false,
     H::measurement, 2, 3, 3},
    {"simulated", chainDc(1, kTransferDMA, true), kOk, D::float32, C::none, false, T::none, S::dma, 1, false,
     H::generator, 1, 2, 2},
    // Packed samples exist only in waveform mode; no decoder means no pipeline.
    {"packed_in_multimeter_mode", chainDc(0), kNo, D::none, C::none, false, T::none, S::none, 1, false, H::none, 0,
     0, 0},
    {"unknown_code", chainDc(7), kNo, D::none, C::none, false, T::none, S::none, 1, false, H::none, 0, 0, 0},
    {"transfer_mode_1", chainTransfer(1), kNo, D::none, C::none, false, T::none, S::none, 1, false, H::none, 0, 0, 0},
    {"operation_mode_2", chainMode(2), kNo, D::none, C::none, false, T::none, S::none, 1, false, H::none, 0, 0, 0},
    // V31C LC points: eight words; compensation by type x model only.
    {"lc_open_parallel_4_averages", chainLc(kCompensationOpen, 1, 4), kOk, D::float32, C::openParallel, true,
     T::none, S::dma, 4, true, H::measurement, 7, 8, 32},
    {"lc_open_series", chainLc(kCompensationOpen, 2), kOk, D::float32, C::none, true, T::none, S::dma, 1, true,
     H::measurement, 7, 8, 8},
    {"lc_short_series", chainLc(kCompensationShort, 2), kOk, D::float32, C::shortSeries, true, T::none, S::dma, 1,
     true, H::measurement, 7, 8, 8},
    {"lc_short_parallel", chainLc(kCompensationShort, 1), kOk, D::float32, C::none, true, T::none, S::dma, 1, true,
     H::measurement, 7, 8, 8},
    {"lc_both_parallel", chainLc(kCompensationBoth, 1), kOk, D::float32, C::bothParallel, true, T::none, S::dma, 1,
     true, H::measurement, 7, 8, 8},
    {"lc_both_series", chainLc(kCompensationBoth, 2), kOk, D::float32, C::bothSeries, true, T::none, S::dma, 1, true,
     H::measurement, 7, 8, 8},
    {"lc_none_parallel", chainLc(kCompensationNone, 1), kOk, D::float32, C::none, true, T::none, S::dma, 1, true,
     H::measurement, 7, 8, 8},
    {"lc_both_other_model", chainLc(kCompensationBoth, 9), kOk, D::float32, C::none, true, T::none, S::dma, 1, true,
     H::measurement, 7, 8, 8},
    // An LC point of a private configuration function: no range check.
    {"lc_private_function", chainLc(kCompensationNone, 1, 1, false), kOk, D::float32, C::none, false, T::none,
     S::dma, 1, true, H::measurement, 7, 8, 8},
    // Transducers 1 to 5.
    {"thermocouple", chainTemperature(1), kOk, D::float32, C::none, false, T::thermocouple, S::fifo, 1, false,
     H::measurement, 1, 2, 2},
    {"thermistor", chainTemperature(2), kOk, D::float32, C::none, false, T::thermistor, S::fifo, 1, false,
     H::measurement, 1, 2, 2},
    {"rtd_3_wire", chainTemperature(3), kOk, D::float32, C::none, false, T::rtd, S::fifo, 1, false, H::measurement, 1,
     2, 2},
    {"rtd_4_wire", chainTemperature(4), kOk, D::float32, C::none, false, T::rtd, S::fifo, 1, false, H::measurement, 1,
     2, 2},
    {"transducer_5", chainTemperature(5), kOk, D::float32, C::none, false, T::none, S::fifo, 1, false, H::measurement,
     1, 2, 2},
    // Waveforms: P + 1 singles, or gain, offset, packed samples and status.
    {"waveform_packed_5", chainWaveform(0, 5), kOk, D::int16Pair, C::none, false, T::none, S::dma, 1, false,
     H::waveformI16, 5, 6, 6},
    {"waveform_packed_4", chainWaveform(0, 4), kOk, D::int16Pair, C::none, false, T::none, S::dma, 1, false,
     H::waveformI16, 4, 5, 5},
    {"waveform_singles", chainWaveform(1, 5), kOk, D::float32, C::none, false, T::none, S::dma, 1, false,
     H::waveformF32, 5, 6, 6},
    {"waveform_simulated", chainWaveform(1, 5, true), kOk, D::float32, C::none, false, T::none, S::dma, 1, false,
     H::generator, 5, 6, 6},
    {"waveform_code_2", chainWaveform(2, 5), kNo, D::none, C::none, false, T::none, S::none, 1, false, H::none, 0, 0,
     0},
    {"waveform_code_7", chainWaveform(7, 5), kNo, D::none, C::none, false, T::none, S::none, 1, false, H::none, 0, 0,
     0},
    {"waveform_negative_points", chainWaveform(1, -1), tChainResult::invalidWaveformPoints, D::none, C::none, false,
     T::none, S::none, 1, false, H::none, 0, 0, 0},
    {"waveform_most_points", chainWaveform(1, 2147483647), kOk, D::float32, C::none, false, T::none, S::dma, 1, false,
     H::waveformF32, 2147483647u, 2147483648u, 2147483648},
};

// GoogleTest finds this by its name and prints the row's name in a failure; without it the row
// would appear as raw bytes.
void PrintTo(const tChainCase& c, std::ostream* os) { *os << c.name; }

class ChainPlan : public ::testing::TestWithParam<tChainCase> {};

TEST_P(ChainPlan, Table) {
  const tChainCase& c = GetParam();
  tChainPlan plan;
  plan.head = H::generator;  // whatever the plan held before is replaced
  // A wrong result ends the case, since the fields would then only repeat the error. With the
  // right result the fields are compared for refused settings too, so planChain must clear the
  // plan even when it says no.
  ASSERT_EQ(planChain(c.settings, plan), c.result);
  EXPECT_EQ(plan.decoder, c.decoder);
  EXPECT_EQ(plan.compensation, c.compensation);
  EXPECT_EQ(plan.underRange, c.underRange);
  EXPECT_EQ(plan.temperature, c.temperature);
  EXPECT_EQ(plan.source, c.source);
  EXPECT_EQ(plan.averages, c.averages);
  EXPECT_EQ(plan.lcExtractor, c.lcExtractor);
  EXPECT_EQ(plan.head, c.head);
  EXPECT_EQ(plan.statusIndex, c.statusIndex);
  EXPECT_EQ(plan.wordsPerPoint, c.wordsPerPoint);
  EXPECT_EQ(plan.valuesPerPoint, c.valuesPerPoint);
}

// GoogleTest takes only letters, digits and underscores in these names and wants each one unique,
// so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Configurations, ChainPlan, ::testing::ValuesIn(kChainCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
