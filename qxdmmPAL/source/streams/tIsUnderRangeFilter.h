#pragma once
// Classifies each inductance or capacitance reading against the range that
// measured it (from the point's own status word): readings out of range
// become the IVI engine's not-a-number or minus infinity, and the over- or
// under-range warning is written to the hardware-status attribute and handed
// to the read's report, which the fetch reports. A non-finite reading that the hardware status explains
// clears a warning from the status; a hardware error stays, so the fetch
// returns it.

#include "qxivi/types.h"
#include "streams/iStreamFilter.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXDMM220 {

class tQXGEL;
class tStatusExtractor;

class tIsUnderRangeFilter final : public iStreamFilter {
 public:
  // Takes ownership of `upstream`; the private status-word decoder is made
  // here (its allocation failure stays in the status).
  tIsUnderRangeFilter(ViSession vi, iStreamFilter* upstream, const nQXDMMCAPS000::tDMMCaps* caps, tQXGEL* engine,
                      uint32_t statusWordIndex, nQXMDBG100::tStatus2& status) noexcept;
  ~tIsUnderRangeFilter() override;
  tIsUnderRangeFilter(const tIsUnderRangeFilter&) = delete;
  tIsUnderRangeFilter& operator=(const tIsUnderRangeFilter&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;
  void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) override;
  // The warning of the last point that had one since the last call.
  void passReport(tHardwareReport& report) noexcept override;

  iStreamFilter* upstream() const noexcept { return _upstream; }
  uint32_t statusWordIndex() const noexcept { return _statusWordIndex; }

 private:
  iStreamFilter* _upstream;
  ViSession _vi;
  uint32_t _statusWordIndex;
  tStatusExtractor* _decoder;
  const nQXDMMCAPS000::tDMMCaps* _caps;
  tQXGEL* _engine;
  bool _warned = false;
  int32_t _warning = 0;
};

}  // namespace nQXDMM220
