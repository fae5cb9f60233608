// The open-sessions document of the device a resource name names, without a
// session.
#include "driverCommon/qxdmmCodes.h"
#include "qxdmmPAL.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxivi/engine.h"
#include "qxrt/mbsToUtf8.h"
#include "qxslid/DeviceInformation.h"
#include "qxslid/SessionInformationJSONEncoder.h"
#include "qxslid/SessionInformationManagerSingleton.h"
#include "statusMapping.h"

namespace {

using qxdmm::kNullArgument;

// Null arguments are refused with kNullArgument, the buffer even at size 0.
ViStatus refuseNull(ViInt32 position, const char* text) {
  Ivi_SetErrorInfo(0, VI_FALSE, kNullArgument, Ivi_ParamPositionError(position), text);
  return kNullArgument;
}

}  // namespace

ViStatus qxdmmPAL_GetOpenSessionsInformation(ViConstString resourceName, ViChar* jsonString, uint64_t bufferSize,
                                             uint64_t* requiredSize) noexcept {
  if (resourceName == nullptr) return refuseNull(1, "Null address for Resource Name");
  if (jsonString == nullptr) return refuseNull(2, "Null address for JSON String");
  if (requiredSize == nullptr) return refuseNull(4, "Null address for Buffer size");

  qxerr::Status status;
  qxhtl::String utf8;
  mbsToUtf8WithStatus(resourceName, false, utf8, status);
  if (!status.isError()) qxslid::SessionInformationManagerSingleton::getInstance(status);
  qxslid::DeviceInformation device{};
  if (!status.isError()) device = qxslid::driverDeviceRetriever().getDeviceInformation(utf8.c_str(), status);
  if (!status.isError()) qxslid::getOpenSessionsInformation(device.identity, jsonString, bufferSize, requiredSize, status);
  if (!status.isError()) return VI_SUCCESS;
  ViStatus code = status.code;
  qxdmmPAL::setIviErrorFromStatus(0, code);
  return code;
}
