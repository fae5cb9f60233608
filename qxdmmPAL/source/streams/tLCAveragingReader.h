#pragma once
// Folds every N consecutive inductance/capacitance points into one averaged
// point, in place at the front of the source reader's buffer. Each value word
// of a group is read as a single, summed in double and written back as the
// single of the mean; the averaged point carries the status word of the
// group's last point, the one that describes the averaged reading.

#include "qxivi/types.h"
#include "streams/iStreamWordReader.h"
#include "streams/tUpstreamOwner.h"

namespace nQXDMM220 {

class tLCAveragingReader final : public tUpstreamOwner<iStreamWordReader> {
 public:
  // Takes ownership of `upstream`; N of 0 is taken as 1. The sums are
  // allocated here; a failure leaves the allocator's code in the status.
  tLCAveragingReader(uint32_t wordsPerPoint, uint32_t statusWordIndex, uint32_t pointsAveraged,
                     iStreamWordReader* upstream, ViSession vi, nQXMDBG100::tStatus2& status) noexcept;
  ~tLCAveragingReader() override;
  tLCAveragingReader(const tLCAveragingReader&) = delete;
  tLCAveragingReader& operator=(const tLCAveragingReader&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  // Asks the upstream reader for N times the words with N times the timeout
  // and returns the words of the averaged points.
  uint32_t read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override;
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) override;

  uint32_t pointsAveraged() const noexcept { return _pointsAveraged; }
  uint32_t wordsPerPoint() const noexcept { return _wordsPerPoint; }
  ViSession session() const noexcept { return _vi; }

 private:
  uint32_t _wordsPerPoint;
  uint32_t _statusWordIndex;
  uint32_t _partial = 0;
  uint32_t _pointsAveraged;
  double* _sums = nullptr;  // running sums of the value words
  ViSession _vi;
};

}  // namespace nQXDMM220
