#pragma once
// The V22A front-end configuration: puts the front end behind the FPGA into
// a defined state by playing a short list of 16-bit front-end words through a
// private runtime that holds a scan-list controller primitive and a FIFO
// primitive. A configuration object lives on its caller's stack for one
// configure; its words are built once.
//
// The two concrete forms differ in the measurement mode whose front-end
// register values the words carry: DC volts (modeConstants entry 128) for
// PCI, PXI and PCIe devices, AC volts (entry 94) for USB devices.

#include <cstdint>

#include "qxsld/export.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/tGUID.h"
#include "qxstd/String.h"

namespace nQXSLD110 {

class QXSLD_API tBaseV22AFrontEndConfig {
 public:
  // A growable word list whose failed growth sets its sticky failure flag.
  using tWords = qxstd::basic_string<uint16_t>;

  virtual ~tBaseV22AFrontEndConfig();
  tBaseV22AFrontEndConfig(const tBaseV22AFrontEndConfig&) = delete;
  tBaseV22AFrontEndConfig& operator=(const tBaseV22AFrontEndConfig&) = delete;

  // The record's wordsPerHardwareEntry words (13 on every V22A): 0x0066, 0,
  // 0, 0, 0, 1; the front-end register values of the target configuration
  // as the record's prepareMeasurement gives them (transition positions 17,
  // 16, 15); 1, 0, 0, 0. kMissingResource without a record.
  virtual void buildFrontEndWords(nQXMDBG100::tStatus2& status) = 0;

  // Plays the words on the device: deploys them with a FIFO primitive,
  // reserves the runtime and runs operation 1 on the FIFO, then on the
  // scan-list controller (twice and a pause of 5 ms when `initializing`),
  // then releases everything on statuses of their own. kMissingResource
  // without a record.
  void configure(const char* deviceName, const nQXORB100::tGUID& device, nQXDMMCAPS000::tDMMCaps* record,
                 bool initializing, nQXMDBG100::tStatus2& status);

  const tWords& getWords() const noexcept { return _words; }

 protected:
  tBaseV22AFrontEndConfig() noexcept = default;

  // buildFrontEndWords for the target mode at that modeConstants position.
  void buildWords(uint32_t modePosition, nQXMDBG100::tStatus2& status);

 private:
  tWords _words;
  int32_t _built = 0;
  nQXDMMCAPS000::tDMMCaps* _record = nullptr;
};

class QXSLD_API tV22AFrontEndConfig final : public tBaseV22AFrontEndConfig {
 public:
  tV22AFrontEndConfig() noexcept = default;
  ~tV22AFrontEndConfig() override;
  void buildFrontEndWords(nQXMDBG100::tStatus2& status) override;
};

class QXSLD_API tUSBV22AFrontEndConfig final : public tBaseV22AFrontEndConfig {
 public:
  tUSBV22AFrontEndConfig() noexcept = default;
  ~tUSBV22AFrontEndConfig() override;
  void buildFrontEndWords(nQXMDBG100::tStatus2& status) override;
};

}  // namespace nQXSLD110
