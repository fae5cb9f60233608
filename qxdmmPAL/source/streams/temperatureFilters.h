#pragma once
// The last filter of a temperature chain: converts the measured voltage or
// resistance into degrees Celsius. Used by both family drivers.

#include "streams/iStreamFilter.h"

namespace nQXDMM220 {

// Base of the three: owns the upstream filter and forwards reset and scaling.
class tTemperatureFilter : public iStreamFilter {
 public:
  ~tTemperatureFilter() override;
  tTemperatureFilter(const tTemperatureFilter&) = delete;
  tTemperatureFilter& operator=(const tTemperatureFilter&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) override;

  iStreamFilter* upstream() const noexcept { return _upstream; }

 protected:
  explicit tTemperatureFilter(iStreamFilter* upstream) noexcept : _upstream(upstream) {}
  double upstreamValue(uint32_t* words, nQXMDBG100::tStatus2& status) {
    return _upstream == nullptr ? 0.0 : _upstream->process(words, status);
  }

 private:
  iStreamFilter* _upstream;
};

// Volts to degrees Celsius with cold-junction compensation from a fixed
// reference-junction temperature. A type value without a table records
// 0xBFFA4006 and returns the voltage unconverted.
class tThermocoupleFilter final : public tTemperatureFilter {
 public:
  tThermocoupleFilter(iStreamFilter* upstream, double thermocoupleType, double referenceJunctionCelsius) noexcept
      : tTemperatureFilter(upstream), _type(thermocoupleType), _referenceJunction(referenceJunctionCelsius) {}
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;

  double thermocoupleType() const noexcept { return _type; }
  double referenceJunction() const noexcept { return _referenceJunction; }

 private:
  double _type;
  double _referenceJunction;
};

// Ohms to degrees Celsius by Steinhart-Hart with coefficients A, B, C.
class tThermistorFilter final : public tTemperatureFilter {
 public:
  tThermistorFilter(iStreamFilter* upstream, double a, double b, double c) noexcept
      : tTemperatureFilter(upstream), _a(a), _b(b), _c(c) {}
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;

 private:
  double _a;
  double _b;
  double _c;
};

// Ohms to degrees Celsius by Callendar-Van Dusen with R0 and A, B, C.
class tRTDFilter final : public tTemperatureFilter {
 public:
  tRTDFilter(iStreamFilter* upstream, double r0, double a, double b, double c) noexcept
      : tTemperatureFilter(upstream), _r0(r0), _a(a), _b(b), _c(c) {}
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;

  double r0() const noexcept { return _r0; }

 private:
  double _r0;
  double _a;
  double _b;
  double _c;
};

}  // namespace nQXDMM220
