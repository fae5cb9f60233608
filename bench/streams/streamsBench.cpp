// The measurement pipeline against hand-fused loops doing the same arithmetic
// on the same words, 1.8 M samples per run (one second at 1.8 MS/s): V31x DC
// volts, the V31x packed waveform, and the V22A chain at DC volts with one
// and with four words per value. Each ratio is printed with the pipeline's
// time per sample (per word); there is no threshold.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driverCommon/qxdmmValues.h"
#include "ratioReporter.h"
#include "streams/V22A/v22aFilters.h"
#include "streams/streamSupport.h"
#include "streams/tMeasurementReader.h"
#include "streams/tOverRangeFilter.h"
#include "streams/waveformReaders.h"
#include "streams/wordDecoders.h"

namespace {

constexpr uint32_t kSamples = 1800000;

// A source whose words are already in memory: it hands out its buffer.
class tMemorySource final : public nQXDMM220::iStreamWordReader {
 public:
  explicit tMemorySource(const std::vector<uint32_t>& words) : _words(words), _copy(words) {}
  void reset(nQXMDBG100::tStatus2&) override { _position = 0; }
  uint32_t read(uint32_t** buffer, uint32_t count, uint32_t, nQXMDBG100::tStatus2&) override {
    const size_t left = _words.size() - _position;
    const uint32_t n = count < left ? count : static_cast<uint32_t>(left);
    *buffer = _copy.data() + _position;
    _position += n;
    return n;
  }
  void getAcqStatus(int16_t*, uint32_t*, nQXMDBG100::tStatus2&) override {}
  void setDataPrimitiveID(uint32_t, nQXMDBG100::tStatus2&) override {}
  void setAcqStatusPrimitiveID(uint32_t, nQXMDBG100::tStatus2&) override {}
  void setBufferStreamID(uint32_t, nQXMDBG100::tStatus2&) override {}

 private:
  const std::vector<uint32_t>& _words;
  std::vector<uint32_t> _copy;
  size_t _position = 0;
};

// DC volts: a single and a status word per point.
const std::vector<uint32_t>& dcWords() {
  static const std::vector<uint32_t> words = [] {
    std::vector<uint32_t> w;
    w.reserve(2 * kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) {
      w.push_back(std::bit_cast<uint32_t>(5.0f + 1e-6f * static_cast<float>(i % 10)));
      w.push_back(0xFFFF0004u);
    }
    return w;
  }();
  return words;
}

// One packed waveform record of kSamples samples.
const std::vector<uint32_t>& i16Words() {
  static const std::vector<uint32_t> words = [] {
    std::vector<uint32_t> w{std::bit_cast<uint32_t>(0.001f), std::bit_cast<uint32_t>(-0.5f)};
    for (uint32_t i = 0; i < kSamples / 2; ++i) w.push_back(((i & 0x7FFF) << 16) | ((i * 7) & 0x7FFF));
    w.push_back(0xFFFF0004u);
    return w;
  }();
  return words;
}

void BM_DcVoltsChain(benchmark::State& state) {
  std::vector<double> values(kSamples);
  nQXMDBG100::tStatus2 status;
  nQXDMM220::tMeasurementReader head(2, new tMemorySource(dcWords()), new nQXDMM220::tFloat32WordFilter);
  for (auto _ : state) {
    head.reset(status);
    benchmark::DoNotOptimize(head.read(values.data(), kSamples, 1000, status));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DcVoltsChain)->Unit(benchmark::kMillisecond);

void BM_DcVoltsFused(benchmark::State& state) {
  std::vector<double> values(kSamples);
  const std::vector<uint32_t> words = dcWords();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kSamples; ++i) values[i] = std::bit_cast<float>(words[2 * i]);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DcVoltsFused)->Unit(benchmark::kMillisecond);

void BM_I16WaveformReader(benchmark::State& state) {
  std::vector<double> values(kSamples);
  nQXMDBG100::tStatus2 status;
  nQXDMM220::tWaveformReaderI16 reader(kSamples, new tMemorySource(i16Words()), new nQXDMM220::tInt16PairFilter,
                                       10.5);
  for (auto _ : state) {
    reader.reset(status);
    benchmark::DoNotOptimize(reader.read(values.data(), kSamples, 1000, status));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_I16WaveformReader)->Unit(benchmark::kMillisecond);

void BM_I16WaveformFused(benchmark::State& state) {
  std::vector<double> values(kSamples);
  const std::vector<uint32_t> words = i16Words();
  const double limit = 10.5;
  for (auto _ : state) {
    const double gain = std::bit_cast<float>(words[0]);
    const double offset = std::bit_cast<float>(words[1]);
    for (uint32_t i = 0; i < kSamples / 2; ++i) {
      const uint32_t w = words[2 + i];
      values[2 * i] = static_cast<int16_t>(w >> 16) * gain + offset;
      values[2 * i + 1] = static_cast<int16_t>(w & 0xFFFF) * gain + offset;
    }
    for (uint32_t i = 0; i < kSamples; ++i) {
      if (values[i] < -limit || values[i] > limit) values[i] = std::bit_cast<double>(0xFFF8000000000001ull);
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_I16WaveformFused)->Unit(benchmark::kMillisecond);

// ---- V22A: DC volts at scaling level 5 on the 10 V range

// Raw codes around mid-scale, one in 64 beyond the converter's span and one
// in 128 with the invalid bit, so the NaN paths run too.
const std::vector<uint32_t>& v22aWords() {
  static const std::vector<uint32_t> words = [] {
    std::vector<uint32_t> w;
    w.reserve(kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) {
      uint32_t code = 0x20000000u + ((i * 2654435761u) >> 4 & 0x0FFFFFE0u) - 0x08000000u;
      if (i % 64 == 63) code = 0x30000000u;
      if (i % 128 == 127) code |= 0x40000000u;
      w.push_back(code);
    }
    return w;
  }();
  return words;
}

// The EEPROM's constants: a cubic in 16 coefficients, gain and offset.
constexpr float kV22ACoefficients[16] = {1e-4f, 1.0001f, -2e-5f, 3e-6f};
constexpr float kV22AGain = 4.0001f;
constexpr float kV22AOffset = -2e-4f;
constexpr double kV22ARange = 10.0;

// The builder's chain: raw code, linearization with the mode's gain and
// offset, averaging when a value spans several words, over range.
nQXDMM220::tMeasurementReader* v22aHead(uint32_t averages) {
  using namespace nQXDMM220;
  nQXMDBG100::tStatus2 status;
  auto* linear =
      new tV22ALinearizeScaleFilter(new tV22ARawCodeFilter(tV22ARawCodeFilter::kDecode), 16, kV22ACoefficients, 1.0f, 0.0f);
  linear->setScaling(status, kV22AGain, kV22AOffset);
  iStreamFilter* chain = linear;
  if (averages > 1) chain = new tV22AAveragingFilter(chain, 1, averages, 0);
  auto* overRange = new tOverRangeFilter(chain);
  const tOverRangeLimits limits = selectOverRangeLimits({kFunctionDCVolts, 0, kV22ARange, false, 0.001, 3.5});
  for (uint32_t i = 0; i < limits.count; ++i) overRange->addLimit(limits.limits[i]);
  return new tMeasurementReader(1, averages, new tMemorySource(v22aWords()), overRange);
}

// The same arithmetic by hand, in one loop.
uint32_t v22aFused(const std::vector<uint32_t>& words, uint32_t averages, double* values) {
  const double nan = nQXDMM220::notANumberReading();
  const double scale = std::bit_cast<double>(nQXDMM220::kV22ARawCodeScaleBits);
  const double gain = kV22AGain;
  const double offset = kV22AOffset;
  const double limit = 1.05 * kV22ARange;
  const double c[4] = {kV22ACoefficients[0], kV22ACoefficients[1], kV22ACoefficients[2], kV22ACoefficients[3]};
  double sum = 0.0;
  double weights = 0.0;
  uint32_t counter = 0;
  uint32_t n = 0;
  for (const uint32_t w : words) {
    double x = nan;
    const int32_t v = static_cast<int32_t>(w & 0x3FFFFFE0u) - 0x20000000;
    if ((w & 0x40000000u) == 0 && v >= -0x10000000 && v <= 0x0FFFFFFF) {
      x = v * scale;
      double y = 0.0;
      double power = 1.0;
      for (const double k : c) {
        y += k * power;
        power *= x;
      }
      x = gain * y + offset;
    }
    if (averages > 1) {
      sum += x;
      weights += 1.0;
      if (++counter < averages) continue;
      x = sum / weights;
      counter = 0;
      sum = 0.0;
      weights = 0.0;
    }
    if (x != x) x = nan;
    values[n++] = std::fabs(x) > limit ? nan : x;
  }
  return n;
}

void v22aChain(benchmark::State& state, uint32_t averages) {
  const uint32_t count = kSamples / averages;
  std::vector<double> values(count);
  std::vector<double> fused(count);
  nQXMDBG100::tStatus2 status;
  std::unique_ptr<nQXDMM220::tMeasurementReader> head(v22aHead(averages));
  // Both give the same values, bit for bit.
  head->reset(status);
  if (head->read(values.data(), count, 1000, status) != v22aFused(v22aWords(), averages, fused.data()) ||
      std::memcmp(values.data(), fused.data(), count * sizeof(double)) != 0) {
    state.SkipWithError("the chain and the fused loop disagree");
    return;
  }
  for (auto _ : state) {
    head->reset(status);
    benchmark::DoNotOptimize(head->read(values.data(), count, 1000, status));
    benchmark::ClobberMemory();
  }
}

void v22aFusedLoop(benchmark::State& state, uint32_t averages) {
  std::vector<double> values(kSamples / averages);
  const std::vector<uint32_t> words = v22aWords();
  for (auto _ : state) {
    benchmark::DoNotOptimize(v22aFused(words, averages, values.data()));
    benchmark::ClobberMemory();
  }
}

void BM_V22AChain(benchmark::State& state) { v22aChain(state, 1); }
BENCHMARK(BM_V22AChain)->Unit(benchmark::kMillisecond);
void BM_V22AFused(benchmark::State& state) { v22aFusedLoop(state, 1); }
BENCHMARK(BM_V22AFused)->Unit(benchmark::kMillisecond);
// Four averages per value.
void BM_V22AAveragedChain(benchmark::State& state) { v22aChain(state, 4); }
BENCHMARK(BM_V22AAveragedChain)->Unit(benchmark::kMillisecond);
void BM_V22AAveragedFused(benchmark::State& state) { v22aFusedLoop(state, 4); }
BENCHMARK(BM_V22AAveragedFused)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration as well, for the time per sample.
class tSampleReporter : public qxbench::RatioReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) _times[run.benchmark_name()] = run.GetAdjustedRealTime();
    RatioReporter::ReportRuns(runs);
  }
  // Nanoseconds per sample; -1 when not run.
  double perSample(const std::string& name, uint32_t samples, double unitNanoseconds) const {
    auto it = _times.find(name);
    return it == _times.end() ? -1 : it->second * unitNanoseconds / samples;
  }

 private:
  std::map<std::string, double> _times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tSampleReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (auto [name, reference] : {std::pair{"BM_DcVoltsChain", "BM_DcVoltsFused"},
                                 std::pair{"BM_I16WaveformReader", "BM_I16WaveformFused"},
                                 std::pair{"BM_V22AChain", "BM_V22AFused"},
                                 std::pair{"BM_V22AAveragedChain", "BM_V22AAveragedFused"}}) {
    if (!reporter.printRatio(name, reference)) continue;
    std::printf("%s: %.2f ns/sample\n", name, reporter.perSample(name, kSamples, 1e6));
  }
  benchmark::Shutdown();
  return 0;
}
