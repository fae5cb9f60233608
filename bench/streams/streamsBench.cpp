// The measurement pipeline against hand-fused loops doing the same arithmetic
// on the same words, 1.8 M samples per run (one second at 1.8 MS/s). Each
// ratio is printed with the pipeline's time per sample; there is no
// threshold.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ratioReporter.h"
#include "streams/tMeasurementReader.h"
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
                                 std::pair{"BM_I16WaveformReader", "BM_I16WaveformFused"}}) {
    if (!reporter.printRatio(name, reference)) continue;
    std::printf("%s: %.2f ns/sample\n", name, reporter.perSample(name, kSamples, 1e6));
  }
  benchmark::Shutdown();
  return 0;
}
