#pragma once
// The eight models the tests address, and their families' shapes.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace dmmcapsTest {

enum class tFamily { kV22A, kV31A, kV31B, kV31C };

// The eight products by model name and product number: the identity the
// tests address records by. Names and codes the records carry are checked
// against rules (wholeTableTest.cpp), not against a copy of the model table.
struct tModel {
  const char* model;
  int32_t deviceId;
  tFamily family;
};

// clang-format off
inline constexpr tModel kModels[] = {
  {"PCI-V22A",  0x24A0, tFamily::kV22A},
  {"PCIe-V22A", 0x72A4, tFamily::kV22A},
  {"PXI-V22A",  0x7357, tFamily::kV22A},
  {"USB-V22A",  0x7334, tFamily::kV22A},
  {"PCI-V31A",  0x2DC0, tFamily::kV31A},
  {"PXI-V31A",  0x2DD0, tFamily::kV31A},
  {"PXI-V31B",  0x710A, tFamily::kV31B},
  {"PXI-V31C",  0x70D6, tFamily::kV31C},
};

// Shape of a family: mode planes, range slots R, thirds Z, rows, configurations
// and the auto-range codes.
struct tShape {
  uint32_t planes, ranges, thirds, rows, configs;
  uint32_t autoRange, noChange, autoRangeOnce;
};
inline constexpr tShape kShapes[] = {
  {8,  16, 5, 37,  1,  13, 15, 14},  // V22A
  {43, 15, 4, 170, 60, 12, 13, 14},  // V31A
  {43, 20, 4, 173, 61, 17, 18, 19},  // V31B
  {51, 19, 4, 252, 80, 16, 17, 18},  // V31C
};
// clang-format on

inline const tShape& shapeOf(tFamily f) { return kShapes[static_cast<int>(f)]; }

inline nQXDMMCAPS000::tDMMCaps& capsOf(int32_t deviceId) {
  nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(deviceId);
  if (caps == nullptr) ADD_FAILURE() << "no record for " << deviceId;
  return *caps;
}
inline nQXDMMCAPS000::tDMMCaps& capsOf(const char* model) {
  for (const tModel& m : kModels)
    if (std::string(m.model) == model) return capsOf(m.deviceId);
  ADD_FAILURE() << "no model " << model;
  return capsOf(0x2DD0);
}

inline void PrintTo(const tModel& m, std::ostream* os) { *os << m.model; }

inline std::string modelName(const ::testing::TestParamInfo<tModel>& info) {
  std::string s = info.param.model;
  for (char& c : s)
    if (c == '-') c = '_';
  return s;
}

}  // namespace dmmcapsTest
