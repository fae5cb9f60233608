#pragma once
// Decodes the status word of the last point of every read into the read's
// hardware report (the range value that measured, the hardware status, the
// scan-list entry that failed), which the fetch records in the session, and
// folds a non-zero hardware status into the read's status. The words pass
// unchanged.

#include "qxivi/types.h"
#include "streams/tUpstreamOwner.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXDMM220 {

class tQXGEL;

class tStatusExtractor final : public tUpstreamOwner<iStreamWordReader> {
 public:
  // Takes ownership of `upstream` (may be null for an extractor that only
  // decodes). The record and the engine belong to the session.
  tStatusExtractor(uint32_t wordsPerPoint, uint32_t statusWordIndex, iStreamWordReader* upstream, ViSession vi,
                   const nQXDMMCAPS000::tDMMCaps* caps, tQXGEL* engine) noexcept
      : tUpstreamOwner(upstream),
        _wordsPerPoint(wordsPerPoint),
        _statusWordIndex(statusWordIndex),
        _vi(vi),
        _caps(caps),
        _engine(engine) {}

  void reset(nQXMDBG100::tStatus2& status) override;
  // Without a report to hand the decoded word to.
  uint32_t read(uint32_t** buffer, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override;
  uint32_t readReporting(uint32_t** buffer, uint32_t count, uint32_t timeout, tHardwareReport& report,
                         nQXMDBG100::tStatus2& status) override;
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) override;

  // Range value, hardware status and failing scan-list entry (-1 none) of a
  // status word. A range code that matches no range is checked against the
  // device's status register once; without an explanation 0xBFFA4389 and
  // the other outputs stay unset.
  void decodeStatusWord(uint32_t word, ViConstString channel, double* rangeValue, int32_t* hardwareStatus,
                        int32_t* scanListEntry, nQXMDBG100::tStatus2& status);
  // The value of the range that the word's range code names, for the
  // session's function.
  void lookUpActualRange(uint32_t word, ViConstString channel, double* rangeValue, nQXMDBG100::tStatus2& status);
  // The device's 16-bit status register.
  uint32_t readStatusRegister(nQXMDBG100::tStatus2& status);

  uint32_t wordsPerPoint() const noexcept { return _wordsPerPoint; }
  uint32_t statusWordIndex() const noexcept { return _statusWordIndex; }

 private:
  uint32_t _wordsPerPoint;
  uint32_t _statusWordIndex;
  uint32_t _partial = 0;
  ViSession _vi;
  const nQXDMMCAPS000::tDMMCaps* _caps;
  tQXGEL* _engine;
};

}  // namespace nQXDMM220
