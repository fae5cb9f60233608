#pragma once
// nQXDMM220::tQXGEL2: the device engine of a V22A session. It keeps the
// engine's members and virtual order and replaces the operations where the
// V22A differs: two transfer modes, no EEPROM mode word, no switching-time
// optimisation, trigger latching always on, its own actual mode, range and
// input, a measurement info without the LC, averaging and window steps, and
// the ADC sample count (slot 42). Only the V22A library carries it.

#include "gel/tQXGEL.h"

namespace nQXDMM220 {

class QXGEL_API tQXGEL2 : public tQXGEL {
 public:
  tQXGEL2(ViSession session, tStatus2& status) noexcept;
  ~tQXGEL2() override;

  // Slot 12: modes 0 and 2 only (-50150 for others, nothing changed); 0
  // when simulated. A change marks the transfer groups dirty.
  void setDataTransferMode(tTransferMode mode, tStatus2& status) override;
  // Slot 13: the V22A EEPROM has no mode word; a value other than 0 gives
  // 0xBFFA4006.
  void setEEPROMModeWord(uint32_t value, tStatus2& status) override;
  // Slots 15 and 16: no switching-time optimisation.
  void setOptimizeSwitchingDirty(uint32_t value, tStatus2& status) override;
  uint32_t getOptimizeSwitchingDirty(tStatus2& status) override;

  void fillMeasurementInfo(tMeasurementInfo* info, ViConstString channel, tStatus2& status) override;
  void actualMode(tMeasurementInfo* info, ViConstString channel, tStatus2& status) override;
  void actualRange(tMeasurementInfo* info, ViConstString channel, tStatus2& status) override;
  // Writes the input resistance back with the engine's own write, so it
  // never counts as set by the user.
  void actualInputZ(tMeasurementInfo* info, ViConstString channel, tStatus2& status) override;
  // Slots 22 and 23: latching always on, no optimisation.
  uint32_t getEnableTriggerLatching(tStatus2& status) override;
  uint32_t getOptimizeSwitchingTime(tStatus2& status) override;
  void actualPowerlineFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status) override;
  // The record's width in every operation mode.
  void actualDataTransferWidth(tMeasurementInfo* info, ViConstString channel, tStatus2& status) override;
  void actualACMaxFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status) override;
  void actualACMinFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status) override;

  // Slot 42: ADC samples per point (the averages times the aperture's units)
  // and the aperture code, with the measure time they give; 0xBFFA4023 when
  // a point would take more than 0xFFFE samples.
  virtual void actualADCSamples(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  // Slot 43: nothing.
  virtual void reservedHook() noexcept;
};

}  // namespace nQXDMM220
