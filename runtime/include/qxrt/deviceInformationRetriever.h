#pragma once
// Device lookup by alias through the system configuration API.

#include <cstdint>

namespace qxerr {
class Status;
}
namespace qxslid {
struct DeviceInformation;
}

class DeviceInformationRetriever {
 public:
  virtual qxslid::DeviceInformation getDeviceInformation(const char* utf8Name, qxerr::Status& status) = 0;
  virtual ~DeviceInformationRetriever();
};

// Keeps the framework list (not a copy: it is static text) and the code to
// report when an alias is not found. The lookup comes with the device-lookup
// code; until then the class is abstract.
class SystemAPIDeviceInformationRetriever : public DeviceInformationRetriever {
 public:
  SystemAPIDeviceInformationRetriever(const char* frameworkList, int32_t errorCodeIfAliasNotFound) noexcept;
  ~SystemAPIDeviceInformationRetriever() override;

  const char* frameworkList() const noexcept { return _frameworkList; }
  int32_t errorCodeIfAliasNotFound() const noexcept { return _errorCodeIfAliasNotFound; }

 private:
  const char* _frameworkList;
  int32_t _errorCodeIfAliasNotFound;
};

// The driver library's retriever.
inline constexpr char kDriverFrameworkList[] = "qxdmmscx,kaptrix";
inline constexpr int32_t kDriverAliasNotFound = static_cast<int32_t>(0xBFFA4000u);
