#pragma once
// The head of a real device's pipeline: asks its upstream reader for the words
// of whole points and passes each point through the filter chain.
//
// With readingsPerValue above 1 (the V22A driver averages in its filters),
// every point's value overwrites the current output slot and the slot advances
// after each group of readingsPerValue points, so the last point of a group
// gives the value; the point counter carries a partial group over to the next
// read.

#include "streams/iStreamFilter.h"
#include "streams/iStreamReader.h"
#include "streams/iStreamWordReader.h"
#include "streams/tUpstreamOwner.h"

namespace nQXDMM220 {

class tMeasurementReader final : public tUpstreamOwner<iStreamReader> {
 public:
  // Takes ownership of both; a count of 0 is stored as 1.
  tMeasurementReader(uint32_t wordsPerPoint, iStreamWordReader* upstream, iStreamFilter* filter) noexcept;
  tMeasurementReader(uint32_t wordsPerPoint, uint32_t readingsPerValue, iStreamWordReader* upstream,
                     iStreamFilter* filter) noexcept;
  ~tMeasurementReader() override;
  tMeasurementReader(const tMeasurementReader&) = delete;
  tMeasurementReader& operator=(const tMeasurementReader&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  uint32_t read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override;
  // The upstream reader's report, and what the filter chain explained.
  uint32_t readReporting(double* values, uint32_t count, uint32_t timeout, tHardwareReport& report,
                         nQXMDBG100::tStatus2& status) override;
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) override;

  iStreamFilter* filter() const noexcept { return _filter; }
  uint32_t wordsPerPoint() const noexcept { return _wordsPerPoint; }
  uint32_t readingsPerValue() const noexcept { return _readingsPerValue; }
  uint32_t pointCounter() const noexcept { return _pointCounter; }

 private:
  iStreamFilter* _filter;
  uint32_t _wordsPerPoint;
  uint32_t _readingsPerValue;
  uint32_t _pointCounter = 0;
};

}  // namespace nQXDMM220
