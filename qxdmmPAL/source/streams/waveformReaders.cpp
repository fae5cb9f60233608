/*
 * Turns the words of waveform records into double samples. In both classes readReporting does the
 * work: it derives the words to fetch from the samples still due, takes them from the upstream
 * reader, decodes them, merges the statuses and replaces over-range values. _position carries the
 * place in the record from call to call and goes back to 0 at its end; getAcqStatus uses it to
 * turn available words into samples. The 16-bit reader can also hold one decoded sample over,
 * since two share a word.
 */
#include "streams/waveformReaders.h"

#include "driverCommon/qxdmmCodes.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

namespace {

// Both waveform heads report as the one unit they once were.
constexpr qxrt::tUnitStatus setCode{"source/streams/tWaveformReader"};
constexpr int32_t kLineOverRange = 120;

// Replaces samples beyond the limit; the over-range warning goes only into a
// clean status.
void checkOverRange(double* values, uint32_t n, double limit, nQXMDBG100::tStatus2& status) noexcept {
  if (limit == 0.0 || n == 0) return;
  bool replaced = false;
  const double replacement = notANumberReading();
  for (uint32_t i = 0; i < n; ++i) {
    // A value equal to the limit stays, and so does a not-a-number, for which both comparisons are
    // false.
    if (values[i] < -limit || values[i] > limit) {
      values[i] = replacement;
      replaced = true;
    }
  }
  if (replaced && status.code == 0) setCode(status, kOverRangeWarning, kLineOverRange);
}

}  // namespace

// ---- F32

tWaveformReaderF32::~tWaveformReaderF32() { delete _decoder; }

void tWaveformReaderF32::reset(nQXMDBG100::tStatus2& status) {
  _position = 0;
  if (_upstream != nullptr) _upstream->reset(status);
  if (_decoder != nullptr) _decoder->reset(status);
}

uint32_t tWaveformReaderF32::read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) {
  tHardwareReport unused;
  return readReporting(values, count, timeout, unused, status);
}

uint32_t tWaveformReaderF32::readReporting(double* values, uint32_t count, uint32_t timeout, tHardwareReport& report,
                                           nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr || _decoder == nullptr) return 0;
  // With _points 10, _position 4 and count 100, 6 samples are left and the status word makes it 7
  // words.
  const uint32_t left = _points > _position ? _points - _position : 0;
  const uint32_t samples = count < left ? count : left;
  const uint32_t extra = _position + samples >= _points ? 1 : 0;  // the status word is due
  const uint32_t wanted = samples + extra;
  if (wanted == 0) return 0;
  uint32_t* words = nullptr;
  uint32_t got = _upstream->readReporting(&words, wanted, timeout, report, status);
  if (got > wanted) got = wanted;
  if (got == 0 || words == nullptr) return 0;
  const uint32_t n = got > extra ? got - extra : 0;
  nQXMDBG100::tStatus2 local;
  // A fresh status lets samples that did arrive be decoded after an upstream error; under a fatal
  // one process would return 0.0.
  for (uint32_t i = 0; i < n; ++i) values[i] = _decoder->process(words + i, local);
  status.merge(local);
  checkOverRange(values, n, _limit, status);
  // The status word counts too, so the last read passes _points and starts over: 4 + 7 = 11
  // against 10 gives 0.
  _position = _position + got < _points ? _position + got : 0;
  return n;
}

void tWaveformReaderF32::getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->getAcqStatus(state, available, status);
  if (available == nullptr) return;
  // A total beyond _points means the status word is among the available words: 7 at position 4 of
  // 10 become 6.
  if (*available != 0 && uint64_t{*available} + _position > _points) *available -= 1;
}

// ---- I16

tWaveformReaderI16::~tWaveformReaderI16() { delete _decoder; }

void tWaveformReaderI16::reset(nQXMDBG100::tStatus2& status) {
  // Position and scaling must go back together: the decoder's reset zeroes gain and offset, and
  // the header read at position 0 sets them again.
  _position = 0;
  _pending = 0;
  _pendingSample = 0.0;
  _oddFirstDone = 0;
  if (_upstream != nullptr) _upstream->reset(status);
  if (_decoder != nullptr) _decoder->reset(status);
}

uint32_t tWaveformReaderI16::read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) {
  tHardwareReport unused;
  return readReporting(values, count, timeout, unused, status);
}

uint32_t tWaveformReaderI16::readReporting(double* values, uint32_t count, uint32_t timeout, tHardwareReport& report,
                                           nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr || _decoder == nullptr) return 0;
  const uint32_t left = _points > _position ? _points - _position : 0;
  const uint32_t n = count < left ? count : left;
  // Nothing to deliver: read nothing, or the record's header would be lost.
  if (n == 0) return 0;
  const uint32_t h = n / 2;
  const bool even = (n & 1u) == 0;

  // Words to ask for (W), half-slots that give no fresh sample (S: padding,
  // header and status words) and whether the last half read is kept for the
  // next read (X).
  uint64_t w = 0;
  uint64_t s = 0;
  bool keep = false;
  // The pending sample fills one place itself: n = 2 takes 1 word and keeps its low half, n = 3
  // takes 1 word and keeps nothing.
  if (_pending != 0) {
    w = h;
    keep = even;
    s = even ? 1 : 0;
  } else if (_position > 0 || _odd == 0) {
    w = even ? h : h + 1;
    keep = !even;
    s = even ? 0 : 1;
  } else {
    w = h + 1;
    keep = even;
    s = even ? 2 : 1;
  }
  if (uint64_t{_position} + n >= _points) {
    w += 1;
    s += 2;
  }
  if (_position == 0) {
    w += 2;
    s += 4;
  }

  uint32_t* words = nullptr;
  uint64_t got = _upstream->readReporting(&words, static_cast<uint32_t>(w), timeout, report, status);
  if (got > w) got = w;
  if (words == nullptr) got = 0;
  // A short read has no spare half to keep, so s gives it back: 3 of 4 words with s = 5 yield 2
  // samples.
  if (got < w && keep) {
    s -= 1;
    keep = false;
  }
  // Keeps the unsigned subtraction from wrapping. With 5 points read at once, w = 3 + 1 + 2 = 6
  // and s = 1 + 2 + 4 = 7, so r = 12 - 7 = 5.
  if (s > 2 * got) return 0;
  uint64_t r = 2 * got - s;

  nQXMDBG100::tStatus2 local;
  uint32_t* data = words;
  if (_position == 0 && got >= 2) {
    _decoder->setScaling(local, tFloat32WordFilter::decode(words[0]), tFloat32WordFilter::decode(words[1]));
    data = words + 2;
  }
  uint64_t out = 0;
  // Decoding a zero word moves the decoder past the padding, so that the first data word gives its
  // low half.
  if (_odd != 0 && r > 0 && _oddFirstDone == 0) {
    uint32_t padding = 0;
    _decoder->process(&padding, local);
    values[out++] = _decoder->process(data++, local);
    _oddFirstDone = 1;
  }
  if (_pending != 0) {
    values[out++] = _pendingSample;
    r += 1;
    _pending = 0;
    _pendingSample = 0.0;
  }
  if (out < r && _decoder->lowHalfNext()) {
    values[out++] = _decoder->process(data++, local);
  }
  // Whole words in one block; the decoder's half flag is where it was.
  const uint64_t pairs = (r - out) / 2;
  // decodePairs takes no status, so under a fatal one the loop below goes through process, which
  // gives 0.0.
  if (local.isNotFatal()) {
    _decoder->decodePairs(data, static_cast<uint32_t>(pairs), values + out);
    out += 2 * pairs;
    data += pairs;
  }
  while (out < r) {
    values[out++] = _decoder->process(data, local);
    if (!_decoder->lowHalfNext()) ++data;
  }
  if (keep) {
    _pendingSample = _decoder->process(data, local);
    _pending = 1;
  }
  status.merge(local);

  // A kept sample is not counted until the read that delivers it.
  _position += static_cast<uint32_t>(r);
  if (_position >= _points) {
    _position = 0;
    _pending = 0;
    _pendingSample = 0.0;
    _oddFirstDone = 0;
  }
  checkOverRange(values, static_cast<uint32_t>(r), _limit, status);
  return static_cast<uint32_t>(r);
}

void tWaveformReaderI16::getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->getAcqStatus(state, available, status);
  if (available == nullptr) return;
  int64_t words = *available;
  // Header, status word and padding come off in turn: with 5 points at position 0, 6 words leave
  // 4, whose 8 halves exceed 5, so 2 * 3 = 6, less 1 is 5.
  if (_position == 0 && words > 1) words -= 2;
  int64_t samples = 2 * words;
  if (samples + _position > _points) samples = 2 * (words - 1);
  if (_position == 0 && _odd != 0 && samples != 0) samples -= 1;
  if (_pending != 0) samples += 1;
  if (samples < 0) samples = 0;
  *available = samples > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(samples);
}

}  // namespace nQXDMM220
