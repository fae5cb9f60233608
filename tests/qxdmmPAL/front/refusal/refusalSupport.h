#pragma once
// What the refusal sweeps of the plug-in share: the simulated models they
// open, the driver's codes and the error information as a caller reads it.
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "qxdmmPAL.h"

namespace refusaltest {

struct tModel {
  const char* name;
  const char* options;
};
constexpr tModel kV31A{"V31A", "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI"};
constexpr tModel kV31C{"V31C", "Simulate=1,DriverSetup=Model:V31C;BoardType:PXI"};
constexpr tModel kV22A{"V22A", "Simulate=1,DriverSetup=Model:V22A;BoardType:PXI"};
inline void PrintTo(const tModel& model, std::ostream* out) { *out << model.name; }

inline std::string hex(ViStatus code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

// The driver's codes: the engine's and the driver's own range, and the I/O
// library's.
inline bool isDriverCode(ViStatus code) {
  const auto value = static_cast<uint32_t>(code);
  return (value >= 0xBFFA0000u && value <= 0xBFFA7FFFu) || (value >= 0xBFFF0000u && value <= 0xBFFFFFFFu);
}

// The error information of `vi` (0: the thread's) as qxdmmPAL_GetError gives it.
inline std::string errorText(ViSession vi, ViStatus& code) {
  code = 0;
  const ViStatus needed = qxdmmPAL_GetError(vi, &code, 0, nullptr);
  if (needed <= 0) return "";
  std::string text(static_cast<size_t>(needed), '\0');
  qxdmmPAL_GetError(vi, &code, needed, text.data());
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

}  // namespace refusaltest
