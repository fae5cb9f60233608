#pragma once
// A filter turns the words of one measurement point into one value. A decoder
// reads the words itself; every other filter asks its upstream filter for the
// value of the same words first and applies its own step. Filters may add
// virtual operations after the destructors.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "streams/hardwareReport.h"

namespace nQXDMM220 {

// The points of one read as the head hands them to a chain in one call.
struct tPointRun {
  uint32_t* words;
  uint32_t wordsPerPoint;
  uint32_t points;
  // Each point's value lands in values[slot] (below count only); the slot
  // advances after every readingsPerValue points, the counter carrying a
  // partial group from read to read.
  uint32_t readingsPerValue;
  uint32_t counter;
  double* values;
  uint32_t count;
  uint32_t slot;
};

class iStreamFilter {
 public:
  virtual void reset(nQXMDBG100::tStatus2& status) = 0;
  // The point's words; a decoder may reorder its value words in place.
  virtual double process(uint32_t* words, nQXMDBG100::tStatus2& status) = 0;
  // Passed upstream until it reaches the decoder.
  virtual void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) = 0;
  // A filter owns its upstream filter and destroys it.
  virtual ~iStreamFilter() = default;
  // A filter that explains readings by a hardware status of its own hands the
  // last one it gave since the last call to the report of the read; the
  // others leave the report as it is.
  virtual void passReport(tHardwareReport& report) noexcept { (void)report; }
  // Converts a whole run as process would point by point, each point with a
  // fresh status folded into `merged` (the first code, an error over a
  // warning), and advances the run's counter and slot. Answers false, having
  // done nothing, when the chain has no faster way than process per point.
  virtual bool processRun(tPointRun& run, nQXMDBG100::tStatus2& merged) {
    (void)run;
    (void)merged;
    return false;
  }
};

}  // namespace nQXDMM220
