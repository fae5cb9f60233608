#include "streams/tMeasurementReader.h"

#include "driverCommon/qxdmmCodes.h"
#include "streams/streamSupport.h"
#include "streams/wordDecoders.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tMeasurementReader"};
constexpr int32_t kLineRequestTooLarge = 60;

uint32_t atLeastOne(uint32_t n) noexcept { return n == 0 ? 1 : n; }

}  // namespace

tMeasurementReader::tMeasurementReader(uint32_t wordsPerPoint, iStreamWordReader* upstream,
                                       iStreamFilter* filter) noexcept
    : tMeasurementReader(wordsPerPoint, 1, upstream, filter) {}

tMeasurementReader::tMeasurementReader(uint32_t wordsPerPoint, uint32_t readingsPerValue,
                                       iStreamWordReader* upstream, iStreamFilter* filter) noexcept
    : tUpstreamOwner(upstream),
      _filter(filter),
      _wordsPerPoint(atLeastOne(wordsPerPoint)),
      _readingsPerValue(atLeastOne(readingsPerValue)) {}

tMeasurementReader::~tMeasurementReader() { delete _filter; }

void tMeasurementReader::reset(nQXMDBG100::tStatus2& status) {
  if (_upstream != nullptr) _upstream->reset(status);
  if (_filter != nullptr) _filter->reset(status);
  _pointCounter = 0;
}

uint32_t tMeasurementReader::read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) {
  tHardwareReport unused;
  return readReporting(values, count, timeout, unused, status);
}

uint32_t tMeasurementReader::readReporting(double* values, uint32_t count, uint32_t timeout,
                                           tHardwareReport& report, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr || _filter == nullptr) return 0;
  const uint64_t wanted = uint64_t{_readingsPerValue} * _wordsPerPoint * count;
  if (wanted > UINT32_MAX) {
    setCode(status, kInvalidValue, kLineRequestTooLarge);
    return 0;
  }
  uint32_t* words = nullptr;
  uint32_t got = _upstream->readReporting(&words, static_cast<uint32_t>(wanted), timeout, report, status);
  if (got > wanted) got = static_cast<uint32_t>(wanted);
  const uint32_t points = words == nullptr ? 0 : got / _wordsPerPoint;

  // A point's status is fresh for every point so that every point read is
  // converted even after a filter reported an error; the codes fold into one
  // status for the whole read.
  nQXMDBG100::tStatus2 local;
  nQXMDBG100::tStatus2 pointStatus;
  iStreamFilter& filter = *_filter;
  const uint32_t wordsPerPoint = _wordsPerPoint;
  // A chain that knows its stages converts the whole run in one call.
  tPointRun run{words, wordsPerPoint, points, _readingsPerValue, _pointCounter, values, count, 0};
  if (points != 0 && filter.processRun(run, local)) {
    _pointCounter = run.counter;
    filter.passReport(report);
    status.merge(local);
    return run.slot < count ? run.slot : count;
  }
  if (_readingsPerValue == 1) {
    // One value per point: points <= count, since no more words were asked
    // for. A chain that is only a decoder converts in one block loop; a
    // decoder looks at the status only for an error, and a point's status
    // is fresh.
    if (dynamic_cast<tFloat32WordFilter*>(_filter) != nullptr) {
      tFloat32WordFilter::decodePoints(words, wordsPerPoint, points, values);
      return points;
    }
    if (auto* decoder = dynamic_cast<tFloat64WordFilter*>(_filter)) {
      for (uint32_t i = 0; i < points; ++i) values[i] = decoder->process(words + uint64_t{i} * wordsPerPoint, local);
      return points;
    }
    for (uint32_t i = 0; i < points; ++i) {
      values[i] = filter.process(words + uint64_t{i} * wordsPerPoint, pointStatus);
      if (pointStatus.code != 0) {
        local.merge(pointStatus);
        pointStatus.clear();
      }
    }
    filter.passReport(report);
    status.merge(local);
    return points;
  }
  // The counters stay in locals: the filters' calls could change members.
  uint32_t slot = 0;
  uint32_t counter = _pointCounter;
  const uint32_t readingsPerValue = _readingsPerValue;
  for (uint32_t i = 0; i < points; ++i) {
    const double value = filter.process(words + uint64_t{i} * wordsPerPoint, pointStatus);
    if (pointStatus.code != 0) {
      local.merge(pointStatus);
      pointStatus.clear();
    }
    // A group completed by this read never lands beyond the caller's array,
    // even when a partial group carried over from the last read.
    if (slot < count) values[slot] = value;
    if (++counter >= readingsPerValue) {
      counter = 0;
      ++slot;
    }
  }
  _pointCounter = counter;
  filter.passReport(report);
  status.merge(local);
  return slot < count ? slot : count;
}

void tMeasurementReader::getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || _upstream == nullptr) return;
  _upstream->getAcqStatus(state, available, status);
  if (available != nullptr) *available = static_cast<uint32_t>(*available / (uint64_t{_readingsPerValue} * _wordsPerPoint));
}

}  // namespace nQXDMM220
