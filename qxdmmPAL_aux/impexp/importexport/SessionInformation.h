#pragma once
// What an import/export session's documents are written from and checked
// against.

#include <cstdint>
#include <string>
#include <vector>

namespace impexp {

struct DeviceInformation {
  std::string alias;
  int32_t modelNumber = 0;
};

struct SessionInformation {
  std::string resourceName;
  std::string channels;
  std::string optionString;
  std::vector<DeviceInformation> devices;
  int32_t formatVersion = 1;
  int32_t oldestCompatibleFormatVersion = 1;
};

inline constexpr char kGeneratorName[] = "libqxdmmPAL_aux.so.22.5.0";
inline constexpr char kGeneratorVersion[] = "22.5.0f58";

}  // namespace impexp
