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
// report when an alias is not found (0: leave the failure unreported). The
// class is defined with the device lookup (qxslid/deviceLookup), which only
// the libraries that look devices up carry.
class SystemAPIDeviceInformationRetriever : public DeviceInformationRetriever {
 public:
  SystemAPIDeviceInformationRetriever(const char* frameworkList, int32_t errorCodeIfAliasNotFound) noexcept;
  ~SystemAPIDeviceInformationRetriever() override;

  // The device of the alias (UTF-8): its identity (composed from three
  // numbers when it has none), product number, simulation mark and serial
  // number. An alias that names no single present device gives all zero and
  // errorCodeIfAliasNotFound; a refused allocation gives all zero and -52000.
  // Nothing on an error status.
  qxslid::DeviceInformation getDeviceInformation(const char* utf8Name, qxerr::Status& status) override;

  const char* frameworkList() const noexcept { return _frameworkList; }
  int32_t errorCodeIfAliasNotFound() const noexcept { return _errorCodeIfAliasNotFound; }

 private:
  const char* _frameworkList;
  int32_t _errorCodeIfAliasNotFound;
};

// The driver library's retriever; an alias it does not find gives
// qxrt::kDeviceNotFound.
inline constexpr char kDriverFrameworkList[] = "qxdmmscx,kaptrix";
