/*
 * Defines the defaulted destructor of DeviceInformationRetriever out of line.
 */
#include "qxrt/deviceInformationRetriever.h"

DeviceInformationRetriever::~DeviceInformationRetriever() = default;
