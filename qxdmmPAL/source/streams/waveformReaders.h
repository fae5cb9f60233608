#pragma once
// Heads of waveform pipelines. A waveform of P samples arrives as one record
// followed by its status word; the caller may fetch it in pieces of any size.
// Each read asks only for what is left of the current waveform (and the
// record's header and status words when they are due), so a read never
// reaches into the next record; samples beyond the over-range limit (0: no
// check) become the not-a-number reading with the over-range warning.
//
//   tWaveformReaderF32  P singles, then the status word
//   tWaveformReaderI16  gain and offset (singles), ceil(P/2) words of two
//                       signed 16-bit samples (high half first; with odd P
//                       the first high half is padding), then the status word

#include "streams/iStreamReader.h"
#include "streams/iStreamWordReader.h"
#include "streams/tUpstreamOwner.h"
#include "streams/wordDecoders.h"

namespace nQXDMM220 {

class tWaveformReaderF32 final : public tUpstreamOwner<iStreamReader> {
 public:
  // Takes ownership of the upstream reader and the decoder.
  tWaveformReaderF32(uint32_t points, iStreamWordReader* upstream, tFloat32WordFilter* decoder,
                     double limit) noexcept
      : tUpstreamOwner(upstream), _decoder(decoder), _points(points), _limit(limit) {}
  ~tWaveformReaderF32() override;
  tWaveformReaderF32(const tWaveformReaderF32&) = delete;
  tWaveformReaderF32& operator=(const tWaveformReaderF32&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  uint32_t read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override;
  uint32_t readReporting(double* values, uint32_t count, uint32_t timeout, tHardwareReport& report,
                         nQXMDBG100::tStatus2& status) override;
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) override;

  tFloat32WordFilter* decoder() const noexcept { return _decoder; }
  uint32_t points() const noexcept { return _points; }
  uint32_t position() const noexcept { return _position; }
  double limit() const noexcept { return _limit; }

 private:
  tFloat32WordFilter* _decoder;
  uint32_t _points;
  uint32_t _position = 0;  // words of the current record consumed
  double _limit;
};

class tWaveformReaderI16 final : public tUpstreamOwner<iStreamReader> {
 public:
  tWaveformReaderI16(uint32_t points, iStreamWordReader* upstream, tInt16PairFilter* decoder, double limit) noexcept
      : tUpstreamOwner(upstream), _decoder(decoder), _points(points), _odd(points & 1u), _limit(limit) {}
  ~tWaveformReaderI16() override;
  tWaveformReaderI16(const tWaveformReaderI16&) = delete;
  tWaveformReaderI16& operator=(const tWaveformReaderI16&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  uint32_t read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override;
  uint32_t readReporting(double* values, uint32_t count, uint32_t timeout, tHardwareReport& report,
                         nQXMDBG100::tStatus2& status) override;
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) override;

  tInt16PairFilter* decoder() const noexcept { return _decoder; }
  uint32_t points() const noexcept { return _points; }
  uint32_t position() const noexcept { return _position; }
  bool samplePending() const noexcept { return _pending != 0; }
  double limit() const noexcept { return _limit; }

 private:
  tInt16PairFilter* _decoder;
  tFloat32WordFilter _header;
  uint32_t _points;
  uint32_t _position = 0;  // samples of the current waveform delivered
  uint32_t _pending = 0;
  double _pendingSample = 0.0;
  uint32_t _oddFirstDone = 0;
  uint32_t _odd;
  double _limit;
};

}  // namespace nQXDMM220
