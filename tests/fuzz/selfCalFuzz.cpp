// The pure pieces of V31x self-calibration on arbitrary input. Byte 0 picks
// the piece (its value modulo 4), the rest feeds it:
//   0  the constant computation: seven group counts (a byte each, modulo 16),
//      the measurement array's count (byte, 60 + modulo 24) and its value
//      count (byte, modulo 10), the magic number (4 bytes), then, as the
//      device delivers them, 32-bit floats for the three references and the
//      current constants and readings of 1/256 steps (int16 / 256) for the
//      measurements (the input repeats when it runs out). Either an error
//      with the new set untouched, or a new set that is finite with a finite
//      stored slope.
//   1  the magic number of int32 samples (4 bytes each): either an error
//      with the output untouched, or the rounded half distance of the means.
//   2  image operations on an image of exactly 8192 bytes: per 7 bytes a
//      kind, a 32-bit address and a 16-bit count; the sanitizer catches an
//      access outside, and a refused access changes nothing.
//   3  the encoders: a temperature (8 bytes) and a date (6 bytes of fields):
//      every nibble a digit, and readable temperatures read back.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "driverCommon/calibrationRecord.h"
#include "qxdmm20/changedMapImage.h"
#include "qxdmm20/selfCalV31xDataStructures.h"
#include "qxdmm20/selfCalV31xImplementation.h"

namespace {

[[noreturn]] void fail(int line, const char* condition) {
  std::fprintf(stderr, "self-calibration fuzz: line %d: %s\n", line, condition);
  std::abort();
}

#define CHECK(...) ((__VA_ARGS__) ? void() : fail(__LINE__, #__VA_ARGS__))

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;

// Reads the input from the front, repeating it once it runs out (zeros for
// an empty input).
class tInput {
 public:
  tInput(const uint8_t* data, size_t size) : _data(data), _size(size) {}
  uint8_t byte() {
    if (_size == 0) return 0;
    const uint8_t b = _data[_at % _size];
    ++_at;
    return b;
  }
  template <class T>
  T value() {
    uint8_t bytes[sizeof(T)];
    for (uint8_t& b : bytes) b = byte();
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
  bool exhausted() const { return _at >= _size; }

 private:
  const uint8_t* _data;
  size_t _size;
  size_t _at = 0;
};

bool sameBits(const tSelfCalConstant& a, const tSelfCalConstant& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void computation(tInput& in) {
  int32_t counts[kSelfCalGroupCount];
  for (int32_t& c : counts) c = in.byte() % 16;
  const int32_t entries = 60 + in.byte() % 24;
  const int32_t values = in.byte() % 10;
  const auto magic = in.value<int32_t>();
  tStatus2 status;
  tSelfCalConstantSet cur, out;
  tSelfCalMeasurementArray meas;
  cur.create(counts, status);
  out.create(counts, status);
  meas.create(entries, values, status);
  CHECK(status.code == 0);
  const double vRef = in.value<float>(), r100 = in.value<float>(), r10 = in.value<float>();
  for (tSelfCalConstantArray* g : cur.groups) {
    for (int32_t i = 0; i < g->count(); ++i) {
      tSelfCalConstant& c = (*g)[i];
      c.slope = in.value<float>();
      c.offset = in.value<float>();
      c.azOffset = in.value<float>();
    }
  }
  for (int32_t k = 0; k < meas.count(); ++k) {
    for (int32_t i = 0; i < values; ++i) (*meas.entry(k))[i] = in.value<int16_t>() / 256.0;
  }
  const tSelfCalConstant marker = {1.5, -2.5, 3.5};
  for (tSelfCalConstantArray* g : out.groups) {
    for (int32_t i = 0; i < g->count(); ++i) (*g)[i] = marker;
  }
  processCalibrationData(magic, cur, meas, out, vRef, r100, r10, status);
  for (const tSelfCalConstantArray* g : out.groups) {
    for (int32_t i = 0; i < g->count(); ++i) {
      const tSelfCalConstant& c = (*g)[i];
      if (status.isFatal()) {
        CHECK(sameBits(c, marker));
      } else {
        CHECK(std::isfinite(c.slope) && std::isfinite(c.offset) && std::isfinite(c.azOffset));
        CHECK(slopeIsStorable(magic, c.slope));
      }
    }
  }
}

void magicNumber(tInput& in) {
  std::vector<int32_t> samples;
  while (!in.exhausted()) samples.push_back(in.value<int32_t>());
  int64_t sumPos = 0, sumNeg = 0, nPos = 0, nNeg = 0;
  for (int32_t s : samples) {
    if (s > 0) sumPos += s, ++nPos;
    if (s < 0) sumNeg += s, ++nNeg;
  }
  tStatus2 status;
  int32_t magic = 12345;
  computeMagicNumber(static_cast<int32_t>(samples.size()), samples.data(), magic, status);
  if (status.isFatal()) {
    CHECK(magic == 12345);
    return;
  }
  CHECK(nPos > 0 && nNeg > 0);
  const long double half =
      (static_cast<long double>(sumPos) / nPos - static_cast<long double>(sumNeg) / nNeg) / 2 + 1.5L;
  CHECK(std::fabs(static_cast<long double>(magic) - std::floor(half)) <= 1);
}

void image(tInput& in) {
  uint8_t* bytes = static_cast<uint8_t*>(std::malloc(kChangedMapImageSize));
  CHECK(bytes != nullptr);
  std::memset(bytes, 0, kChangedMapImageSize);
  // As long as the image: an access the image refuses never reads its
  // source, and one it wrongly lets through reads past this too.
  std::vector<uint8_t> source(kChangedMapImageSize, 0xA5);
  for (int op = 0; op < 16 && !in.exhausted(); ++op) {
    const uint8_t kind = in.byte() % 4;
    const auto address = in.value<uint32_t>();
    const auto count = in.value<uint16_t>();
    std::vector<uint8_t> before(bytes, bytes + kChangedMapImageSize);
    tStatus2 status;
    uint32_t word = 7;
    switch (kind) {
      case 0:
        imageWriteBlock(bytes, address, count, source.data(), status);
        break;
      case 1:
        imageWriteWord(bytes, address, address, status);
        break;
      case 2:
        imageWriteF32Array(bytes, address, count, reinterpret_cast<const float*>(source.data()), status);
        break;
      default:
        CHECK(imageReadWord(bytes, address, word, status) == status.isNotFatal());
        if (status.isFatal()) CHECK(word == 7);
        break;
    }
    if (status.isFatal()) CHECK(std::memcmp(before.data(), bytes, kChangedMapImageSize) == 0);
    CHECK(foldChangedMapAddress(address) < 0x10000);
  }
  std::free(bytes);
}

bool digits(uint8_t b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9; }

void encoders(tInput& in) {
  const auto t = in.value<double>();
  uint8_t temperature[4];
  encodeCalibrationTemperature(t, temperature);
  CHECK((temperature[0] & 0x0F) <= 9 && (temperature[0] & 0x70) == 0);
  for (int i = 1; i < 4; ++i) CHECK(digits(temperature[i]));
  if (std::isfinite(t) && std::fabs(t) < 1000) {
    CHECK(std::fabs(calibrationTemperature(temperature) - t) <= 1.0001e-4);
  } else {
    CHECK((temperature[0] | temperature[1] | temperature[2] | temperature[3]) == 0);
  }
  std::tm utc{};
  utc.tm_mday = 1 + in.byte() % 31;
  utc.tm_mon = in.byte() % 12;
  utc.tm_year = in.byte() % 200 + (in.byte() % 2) * 100;
  utc.tm_hour = in.byte() % 24;
  utc.tm_min = in.byte() % 60;
  uint8_t date[6];
  encodeCalibrationDate(&utc, date);
  for (uint8_t b : date) CHECK(b <= 10 || digits(b));
  CHECK(fromPackedBcd(date[0]) == utc.tm_mday && fromPackedBcd(date[5]) == utc.tm_min);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  tInput in(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      computation(in);
      break;
    case 1:
      magicNumber(in);
      break;
    case 2:
      image(in);
      break;
    default:
      encoders(in);
      break;
  }
  return 0;
}
