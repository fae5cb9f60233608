#pragma once
// The engine on a session of the engine fixture: one engine per test, the
// driver framework, route services and platform stand-ins fresh, the
// committed message texts, and every object back at the end.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engineSession.h"
#include "gel/tQXGEL.h"
#include "qxpalu/standin.h"
#include "qxmdbg/tStatus2.h"
#include "shareTree.h"
#include "streams/iStreamReader.h"

namespace geltest {

using nQXDMM220::tQXGEL;
using nQXMDBG100::tStatus2;

// The FIFO's two transfer modes.
using tMode = nQXSLD110::tFIFOPrimitiveSettings::tTransferMode;
constexpr tMode kPIO = nQXSLD110::tFIFOPrimitiveSettings::kTransferProgrammedIO;
constexpr tMode kDMA = nQXSLD110::tFIFOPrimitiveSettings::kTransferDMA;

// A pipeline head that records the primitive IDs the engine hands it and
// answers the acquisition state it is given.
class tRecordingHead final : public nQXDMM220::iStreamReader {
 public:
  void reset(tStatus2&) override {}
  uint32_t read(double*, uint32_t, uint32_t, tStatus2&) override { return 0; }
  void getAcqStatus(int16_t* state, uint32_t* available, tStatus2& status) override {
    if (status.isFatal()) return;
    *state = acquisitionState;
    *available = available_;
  }
  void setDataPrimitiveID(uint32_t id, tStatus2& status) override { note("data", id, status); }
  void setAcqStatusPrimitiveID(uint32_t id, tStatus2& status) override { note("status", id, status); }
  void setBufferStreamID(uint32_t id, tStatus2& status) override { note("stream", id, status); }

  // What the engine handed over, in order.
  std::vector<std::pair<std::string, uint32_t>> ids() const {
    return std::vector<std::pair<std::string, uint32_t>>(_ids.begin(), _ids.end());
  }
  void clear() { _ids.clear(); }

  int16_t acquisitionState = 0;
  uint32_t available_ = 0;

 private:
  // On malloc: the sweeps refuse platform blocks to the code under test only.
  void note(const char* what, uint32_t id, tStatus2& status) {
    if (status.isNotFatal()) _ids.emplace_back(what, id);
  }
  qxpalu_standin::tVector<std::pair<const char*, uint32_t>> _ids;
};

// The engine with its runtime bookkeeping readable.
class tInspectableEngine : public tQXGEL {
 public:
  using tQXGEL::tQXGEL;
  _tRuntimeState state() const { return _runtimeState; }
  _tStage dmaStage() const { return _dmaStage; }
  _tStage bufferStreamStage() const { return _bufferStreamStage; }
  _tPrimitiveSettingsState deployed() const { return _primitiveSettingsState; }
  uint32_t aiControlID() const { return _aiControl.id; }
  // The primitive ID asked for after `skip` more is refused with `code`.
  void failIDAllocation(uint32_t skip, int32_t code) {
    _idSkip = skip;
    _idFailure = code;
  }
  uint32_t allocateRuntimePrimitiveID(tStatus2& status) override {
    if (_idFailure != 0 && status.isNotFatal() && _idSkip-- == 0) {
      status.setCode(std::exchange(_idFailure, 0), "test", "test", 1);
      return kNoID;
    }
    return tQXGEL::allocateRuntimePrimitiveID(status);
  }
  void setAuxiliaryStream(nQXDMM220::iAuxiliaryStream* stream) { _auxiliaryStream = stream; }
  int32_t reserveCount() const { return _eepromReserveCount; }
  const nQXSLD110::tEEPROMController* controller() const { return _eepromController; }
  // Puts another scan list in the engine's place; returns the one it held.
  nQXSLGEN300::iScanList* replaceScanList(nQXSLGEN300::iScanList* list) { return std::exchange(_scanList, list); }

 private:
  uint32_t _idSkip = 0;
  int32_t _idFailure = 0;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A session of the model and its engine, without the device created.
  void open(uint32_t product, bool simulated = true);
  // open, then createDevice, which must succeed.
  void create(uint32_t product, bool simulated = true);
  // Puts the recording head into the session.
  void attachHead();
  // The serial of the engine's runtime in the framework's recording: the
  // first runtime that createDevice made (the EEPROM controllers' come after).
  uint64_t runtimeSerial() const { return _runtime; }

  std::unique_ptr<qxtest::tShareTree> share;
  std::unique_ptr<qxtest::tEngineSession> session;
  // The engine of the last open, as its inspectable self.
  tInspectableEngine& inspect() { return static_cast<tInspectableEngine&>(*engine); }
  // The runtime's reservation steps and the primitive operations since the
  // last clearEvents: "reserve", "unreserve", "recover", "op1 AI", ...
  std::vector<std::string> steps() const;

  std::unique_ptr<tQXGEL> engine;
  tRecordingHead head;

 private:
  uint64_t _runtime = 0;
};

inline tStatus2 errorStatus(int32_t code = -1) {
  tStatus2 status;
  status.setCode(code, "test", "test", 1);
  return status;
}

}  // namespace geltest
