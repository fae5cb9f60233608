/*
 * Reduces the data by a factor N, the number of points averaged, between the source reader and the
 * consumers above it. read() scales the request and its time budget up by N, lets the upstream
 * reader fill its buffer, then folds each group of N points into one and returns the reduced word
 * count. The result overwrites the front of the upstream buffer, so it lives only as long as that
 * buffer's contents do. The sums array is scratch space, cleared for each group, so no average
 * spans two reads.
 */
#include "streams/tLCAveragingReader.h"

#include <bit>

#include "driverCommon/qxdmmCodes.h"
#include "streams/streamSupport.h"
#include "streams/wordDecoders.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tLCAveragingReader"};
constexpr int32_t kLineSums = 40;
constexpr int32_t kLineRequestTooLarge = 70;

}  // namespace

// Zero words per point or zero points averaged become 1, because read() divides by both.
tLCAveragingReader::tLCAveragingReader(uint32_t wordsPerPoint, uint32_t statusWordIndex, uint32_t pointsAveraged,
                                       iStreamWordReader* upstream, ViSession vi,
                                       nQXMDBG100::tStatus2& status) noexcept
    : tUpstreamOwner(upstream),
      _wordsPerPoint(wordsPerPoint == 0 ? 1 : wordsPerPoint),
      _statusWordIndex(statusWordIndex),
      _pointsAveraged(pointsAveraged == 0 ? 1 : pointsAveraged),
      _vi(vi) {
  if (status.isNotFatal()) {
    int32_t slot = 0;
    // One slot per word of a point, which leaves a slot spare when one of the words is a status
    // word.
    _sums = new (tMemAllocationFlags{0}, &slot) double[_wordsPerPoint]();
    if (_sums == nullptr) setCode(status, slot < 0 ? slot : qxrt::kMemoryFull, kLineSums);
  }
}

tLCAveragingReader::~tLCAveragingReader() { delete[] _sums; }

void tLCAveragingReader::reset(nQXMDBG100::tStatus2& status) {
  _partial = 0;
  if (_sums != nullptr) {
    for (uint32_t k = 0; k < _wordsPerPoint; ++k) _sums[k] = 0.0;
  }
  if (_upstream != nullptr) _upstream->reset(status);
}

uint32_t tLCAveragingReader::read(uint32_t** buffer, uint32_t count, uint32_t timeout,
                                  nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return 0;
  // Computed in 64 bits so that a product beyond the 32-bit word count is refused instead of
  // wrapping into a small request.
  const uint64_t wantedWords = uint64_t{count} * _pointsAveraged;
  if (wantedWords > UINT32_MAX) {
    setCode(status, kInvalidValue, kLineRequestTooLarge);
    return 0;
  }
  // N points take N times as long; the budget stays within a day unless the
  // caller's own timeout is longer.
  uint64_t budget = uint64_t{timeout} * _pointsAveraged;
  // The cap never shortens the caller's own timeout, and it keeps the budget within 32 bits for
  // the cast below.
  if (budget > kMaxBudgetMilliseconds) budget = timeout > kMaxBudgetMilliseconds ? timeout : kMaxBudgetMilliseconds;

  uint32_t* words = nullptr;
  uint32_t got = _upstream->read(&words, static_cast<uint32_t>(wantedWords), static_cast<uint32_t>(budget), status);
  if (got > wantedWords) got = static_cast<uint32_t>(wantedWords);
  *buffer = words;
  // With 3 words per point and N = 4, 24 words give n = 6, the words of 2 averaged points, which
  // matches the 24 / 12 = 2 groups folded below.
  const uint32_t n = got / _pointsAveraged;
  if (status.isFatal() || words == nullptr) return n;
  if (uint64_t{n} + _partial < _wordsPerPoint) {
    _partial += n;
    return n;
  }
  if (_sums == nullptr) return n;

  const uint64_t wpp = _wordsPerPoint;
  const uint64_t groups = got / (wpp * _pointsAveraged);
  for (uint64_t i = 0; i < groups; ++i) {
    for (uint32_t k = 0; k < _wordsPerPoint; ++k) _sums[k] = 0.0;
    const uint64_t first = wpp * _pointsAveraged * i;
    for (uint32_t j = 0; j < _pointsAveraged; ++j) {
      const uint32_t* point = words + first + wpp * j;
      // k walks the point's words and s the sums, skipping the status word: with 3 words and the
      // status at index 1, words 0 and 2 go to sums 0 and 1. The write-back loop must skip in the
      // same way.
      for (uint32_t k = 0, s = 0; k < _wordsPerPoint; ++k) {
        if (k == _statusWordIndex) continue;
        _sums[s++] += tFloat32WordFilter::decode(point[k]);
      }
    }
    // A status index outside the point means there is no status word, and every word is then
    // averaged.
    const uint32_t lastStatus =
        _statusWordIndex < _wordsPerPoint ? words[first + wpp * (_pointsAveraged - 1) + _statusWordIndex] : 0;
    // Output never overtakes unread input: with 3 words per point and N = 4, group 1 reads words
    // 12 to 23 and writes words 3 to 5.
    uint32_t* out = words + wpp * i;
    for (uint32_t k = 0, s = 0; k < _wordsPerPoint; ++k) {
      if (k == _statusWordIndex) {
        out[k] = lastStatus;
        continue;
      }
      out[k] = std::bit_cast<uint32_t>(static_cast<float>(_sums[s++] / _pointsAveraged));
    }
  }
  return n;
}

void tLCAveragingReader::getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->getAcqStatus(state, available, status);
  // Scaled down to match what read() returns, rounding down: 10 waiting with N = 4 is reported as
  // 2.
  if (available != nullptr) *available /= _pointsAveraged;
}

}  // namespace nQXDMM220
