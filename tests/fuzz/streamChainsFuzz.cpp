// Arbitrary device word streams and read sizes through the V31x reader chains,
// both waveform readers and the V22A filter chains. No reader may return more
// than it was asked for and no head may write past `count`: every output
// array is a heap block of exactly `count` values, so a write beyond it stops
// the run. Every NaN a V22A chain delivers has the system's pattern.
//
// Input: byte 0 picks the chain, bytes 1-2 its shape (words per point or
// waveform points, averages); a V22A chain (byte 0 mod 10 at least 5) then
// takes its configuration (below). Then a sequence of reads, each a read size
// (2 bytes) for the head and, whenever the source is asked for words, a reply
// length (2 bytes) and that many words (4 bytes each) from the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "streams/V22A/v22aFilters.h"
#include "streams/compensationFilters.h"
#include "streams/iStreamReader.h"
#include "streams/tLCExtractor.h"
#include "streams/tLCAveragingReader.h"
#include "streams/streamSupport.h"
#include "streams/tMeasurementReader.h"
#include "streams/tOverRangeFilter.h"
#include "streams/waveformReaders.h"
#include "streams/wordDecoders.h"

// ---- V22A calibration checks and fit: includes
#include "math/tPolyFit.h"
#include "qxdmm25/verifyCalibration.h"
// ---- end of the V22A calibration includes

namespace {

struct tInput {
  const uint8_t* data;
  size_t size;
  size_t position = 0;

  bool empty() const { return position >= size; }
  uint32_t take(size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes && position < size; ++i) v = (v << 8) | data[position++];
    return v;
  }
  // Eight bytes as the bit pattern of a double, high bytes first.
  double takeDouble() {
    const uint64_t high = take(4);
    return std::bit_cast<double>(high << 32 | take(4));
  }
};

// The source: gives at most what it is asked for, taken from the input.
class tFuzzSource final : public nQXDMM220::iStreamWordReader {
 public:
  explicit tFuzzSource(tInput* input) : _input(input) {}
  ~tFuzzSource() override { std::free(_buffer); }

  void reset(nQXMDBG100::tStatus2&) override {}
  uint32_t read(uint32_t** buffer, uint32_t count, uint32_t, nQXMDBG100::tStatus2& status) override {
    if (status.isFatal()) return 0;
    if (count > (1u << 20)) std::abort();  // far beyond any request these shapes make
    const uint32_t reply = _input->take(2);
    // Exactly the words given (a last one may be short of bytes), so a reader
    // that looks past them reads outside the block; a block of the asked
    // count would be megabytes per read.
    const size_t left = (_input->size - std::min(_input->position, _input->size) + 3) / 4;
    const uint32_t given = static_cast<uint32_t>(std::min<size_t>({count, reply, left}));
    std::free(_buffer);
    _buffer = static_cast<uint32_t*>(std::malloc((given != 0 ? given : 1) * sizeof(uint32_t)));
    *buffer = _buffer;
    uint32_t n = 0;
    while (n < given) _buffer[n++] = _input->take(4);
    if ((reply & 0x8000) != 0) status.setCode(-223908, "fuzz", "source", 1);
    return n;
  }
  void getAcqStatus(int16_t*, uint32_t* available, nQXMDBG100::tStatus2&) override {
    if (available != nullptr) *available = _input->take(2);
  }
  void setDataPrimitiveID(uint32_t, nQXMDBG100::tStatus2&) override {}
  void setAcqStatusPrimitiveID(uint32_t, nQXMDBG100::tStatus2&) override {}
  void setBufferStreamID(uint32_t, nQXMDBG100::tStatus2&) override {}

 private:
  tInput* _input;
  uint32_t* _buffer = nullptr;
};

// The V22A configuration: the scaling level (1 byte, signed); flags (1 byte:
// bits 0-1 the scaling, 1 RMS, 2 resistance, else gain and offset on the
// linearization; bit 2 the triangular window; bit 3 a raw-code mode that does
// not exist; bit 4 the limits a configuration selects instead of a list);
// the coefficient count (1 byte, mod 17) and the coefficients, gain, offset
// and third constant (4-byte floats); L and B (2 bytes each, 0xFFFF meaning
// all ones); then either the selection (function 2 bytes signed, transducer
// 1, range 8, top-range flag 1, current source 8, diode threshold 8; doubles
// as bit patterns) or a limit count (1 byte, mod 9) and each limit (the
// limit 8 bytes, then comparison, replacement and warning 1 byte each,
// signed). The head averages groups of L x B words, kept below 1025.
nQXDMM220::iStreamReader* makeV22AChain(tInput* input, nQXMDBG100::tStatus2& status) {
  using namespace nQXDMM220;
  const auto level = static_cast<int8_t>(input->take(1));
  const uint32_t flags = input->take(1);
  const uint32_t coefficientCount = input->take(1) % 17;
  float coefficients[16] = {};
  for (uint32_t i = 0; i < coefficientCount; ++i) coefficients[i] = std::bit_cast<float>(input->take(4));
  const float gain = std::bit_cast<float>(input->take(4));
  const float offset = std::bit_cast<float>(input->take(4));
  const float third = std::bit_cast<float>(input->take(4));
  auto allOnes = [](uint32_t v) { return v == 0xFFFF ? 0xFFFFFFFFu : v; };
  const uint32_t window = allOnes(input->take(2));
  const uint32_t averages = allOnes(input->take(2));

  int32_t mode = level <= 0 ? tV22ARawCodeFilter::kPassThrough : tV22ARawCodeFilter::kDecode;
  if ((flags & 8) != 0) mode = 2 + static_cast<uint8_t>(level);
  iStreamFilter* chain = new tV22ARawCodeFilter(mode);
  if (level > 1) {
    auto* linear = new tV22ALinearizeScaleFilter(chain, coefficientCount, coefficients, 1.0f, 0.0f);
    chain = linear;
    if (level > 2) {
      switch (flags & 3) {
        case 1: chain = new tV22ARmsScaleFilter(chain, gain, offset, third); break;
        case 2: chain = new tV22AResistanceScaleFilter(chain, third, gain, offset); break;
        default: linear->setScaling(status, gain, offset); break;
      }
    }
  }
  const uint64_t group = uint64_t{window == 0 || window == 0xFFFFFFFFu ? 1 : window} *
                         (averages == 0 || averages == 0xFFFFFFFFu ? 1 : averages);
  const uint32_t readingsPerValue = static_cast<uint32_t>(group <= 1024 ? group : 1 + group % 1024);
  if (readingsPerValue > 1 && level > 3) {
    chain = new tV22AAveragingFilter(chain, window, averages, static_cast<int32_t>((flags >> 2) & 1));
  }
  if (level > 4) {
    auto* overRange = new tOverRangeFilter(chain);
    chain = overRange;
    if ((flags & 16) != 0) {
      tOverRangeSelection selection{};
      selection.function = static_cast<int16_t>(input->take(2));
      selection.transducerType = static_cast<int32_t>(input->take(1));
      selection.range = input->takeDouble();
      selection.onTopRange = (input->take(1) & 1) != 0;
      selection.currentSource = input->takeDouble();
      selection.diodeThreshold = input->takeDouble();
      const tOverRangeLimits limits = selectOverRangeLimits(selection);
      if (limits.count > tOverRangeLimits::kMaxLimits) std::abort();
      for (uint32_t i = 0; i < limits.count; ++i) overRange->addLimit(limits.limits[i]);
    } else {
      const uint32_t count = input->take(1) % 9;
      for (uint32_t i = 0; i < count; ++i) {
        tOverRangeLimit limit{};
        limit.limit = input->takeDouble();
        limit.comparison = static_cast<int8_t>(input->take(1));
        limit.replacement = static_cast<int8_t>(input->take(1));
        limit.warning = static_cast<int8_t>(input->take(1));
        overRange->addLimit(limit);
      }
    }
  }
  return new tMeasurementReader(1, readingsPerValue, new tFuzzSource(input), chain);
}

nQXDMM220::iStreamReader* makeChain(uint8_t kind, uint32_t shape, uint32_t averages, tInput* input,
                                    nQXMDBG100::tStatus2& status) {
  using namespace nQXDMM220;
  if (kind % 10 >= 5) return makeV22AChain(input, status);
  auto* source = new tFuzzSource(input);
  switch (kind % 10) {
    case 0:
      return new tWaveformReaderF32(shape % 300, source, new tFloat32WordFilter, (shape & 1) ? 10.5 : 0.0);
    case 1:
      return new tWaveformReaderI16(shape % 300, source, new tInt16PairFilter, (shape & 1) ? 10.5 : 0.0);
    case 2:
      return new tMeasurementReader(2, source, new tFloat32WordFilter);
    case 3:
      return new tMeasurementReader(3, source, new tFloat64WordFilter);
    default: {
      // An LC point: one value word, six LC words, the status word; the
      // extractor and the compensation filter write to a session that is
      // not there, which they must survive.
      const uint32_t n = averages % 8 + 1;
      auto* averaging = new tLCAveragingReader(8, 7, n, source, 0, status);
      auto* extractor = new tLCExtractor(8, 1, averaging, 0);
      nQXMDBG100::tStatus2 unused;
      auto* compensation = new tCompensationFilter(tCableCompensation::shortSeries, 0, new tFloat32WordFilter,
                                                   kFunctionCapacitance, 1, unused);
      return new tMeasurementReader(8, extractor, compensation);
    }
  }
}

}  // namespace

// ---- V22A calibration checks and fit: every check and a fit of up to
// eight points of order 0 to 3 on arbitrary values, each check on a fresh
// status. Nothing may crash or report undefined behaviour.
namespace calibrationfuzz {

void run(const uint8_t* data, size_t size) {
  double values[8] = {};
  std::memcpy(values, data, size < sizeof values ? size : sizeof values);
  float coefficients[16] = {};
  std::memcpy(coefficients, data, size < sizeof coefficients ? size : sizeof coefficients);
  const int32_t functions[] = {1, 2, 3, 4, 5, 101, 1050};
  const int32_t function = functions[size % 7];
  nQXMDBG100::tStatus2 status;
  nQXDMM220::checkLinearizationCoefficients(static_cast<int32_t>(size % 20) - 2, coefficients, status);
  status.clear();
  nQXDMM220::checkDCGain(function, status, values[0], values[1]);
  status.clear();
  nQXDMM220::checkOffset(function, status, values[0], values[2]);
  status.clear();
  nQXDMM220::checkACConstants(function, status, values[0], values[1], values[2], values[3]);
  status.clear();
  nQXDMM220::checkResistanceConstants(function, status, values[0], values[1], values[2], values[3]);
  status.clear();
  nQXDMM220::tPolyFit fit;
  for (size_t k = 0; k + 1 < 8 && k < size / 8; k += 2) fit.addPoint(status, values[k], values[k + 1]);
  fit.fit(static_cast<int32_t>(size % 4), status);
  for (int32_t i = -1; i < 6; ++i) (void)fit.getCoefficient(i, status);
  status.clear();
}

}  // namespace calibrationfuzz
// ---- end of the V22A calibration block

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  calibrationfuzz::run(data, size);
  if (size < 3) return 0;
  tInput input{data, size, 3};
  nQXMDBG100::tStatus2 status;
  const bool v22a = data[0] % 10 >= 5;
  std::unique_ptr<nQXDMM220::iStreamReader> head(makeChain(data[0], data[1] * 7u + data[2], data[2], &input, status));
  head->reset(status);
  for (int reads = 0; reads < 256 && !input.empty(); ++reads) {
    const uint32_t count = input.take(2) % 600;
    std::unique_ptr<double[]> values(new double[count != 0 ? count : 1]);
    const uint32_t got = head->read(values.get(), count, 10, status);
    if (got > count) std::abort();
    for (uint32_t i = 0; v22a && i < got; ++i) {
      if (values[i] != values[i] && std::bit_cast<uint64_t>(values[i]) != nQXDMM220::kNotANumberBits) std::abort();
    }
    if ((reads & 7) == 7) {
      uint32_t available = 0;
      head->getAcqStatus(nullptr, &available, status);
    }
    status.clear();
  }
  return 0;
}
