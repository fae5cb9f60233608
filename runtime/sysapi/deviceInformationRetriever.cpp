#include "qxrt/deviceInformationRetriever.h"

DeviceInformationRetriever::~DeviceInformationRetriever() = default;

SystemAPIDeviceInformationRetriever::SystemAPIDeviceInformationRetriever(const char* frameworkList,
                                                                         int32_t errorCodeIfAliasNotFound) noexcept
    : _frameworkList(frameworkList), _errorCodeIfAliasNotFound(errorCodeIfAliasNotFound) {}

SystemAPIDeviceInformationRetriever::~SystemAPIDeviceInformationRetriever() = default;
