// The open-sessions document of the device a resource name names, without a
// session.
#include <cstdio>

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
#include "textArguments.h"

// Answers with the JSON list of open sessions for one device, found by resource name alone, so
// every refusal and error is recorded under session 0. Control runs straight down: pointers are
// checked, the name is converted to UTF-8, the device is looked up, and its identity selects the
// sessions that go into the document. Each stage runs only while the shared status holds no error,
// so the first failure is the one reported.
ViStatus qxdmmPAL_GetOpenSessionsInformation(ViConstString resourceName, ViChar* jsonString, uint64_t bufferSize,
                                             uint64_t* requiredSize) noexcept {
  using qxdmmPAL::recordParameterRefusal;
  constexpr auto& kNamed = qxdmmPAL::parameters::qxdmmPAL_GetOpenSessionsInformation;
  // The buffer is refused even at size 0.
  if (resourceName == nullptr) return qxdmmPAL::checkResourceName(0, resourceName, kNamed["resourceName"]);
  if (jsonString == nullptr) {
    return recordParameterRefusal(0, qxdmmPAL::kNullPointer, kNamed["jsonString"], "Null address for JSON String");
  }
  if (requiredSize == nullptr) {
    return recordParameterRefusal(0, qxdmmPAL::kNullPointer, kNamed["requiredSize"], "Null address for Required Size");
  }
  // The text of the name is judged only after all three pointers, so a null buffer is reported
  // ahead of a malformed name.
  const ViStatus refused = qxdmmPAL::checkResourceName(0, resourceName, kNamed["resourceName"]);
  if (refused != VI_SUCCESS) return refused;

  qxerr::Status status;
  qxhtl::String utf8;
  mbsToUtf8WithStatus(resourceName, false, utf8, status);
  if (!status.isError()) qxslid::SessionInformationManagerSingleton::getInstance(status);
  qxslid::DeviceInformation device{};
  if (!status.isError()) device = qxslid::driverDeviceRetriever().getDeviceInformation(utf8.c_str(), status);
  if (!status.isError()) {
    qxslid::getOpenSessionsInformation(device.identity, jsonString, bufferSize, requiredSize, status);
    // A buffer too short for the document: the encoder's answer, which
    // names the size the caller gave.
    if (status.code == IVI_ERROR_OUT_OF_MEMORY && bufferSize != 0 && *requiredSize >= bufferSize) {
      char words[96];
      // The reported size leaves out the terminator, hence the added one: a document of 100
      // characters with a 100-byte buffer meets the condition above and the message asks for 101
      // bytes.
      std::snprintf(words, sizeof words, "Buffer Size: the document needs %llu bytes",
                    static_cast<unsigned long long>(*requiredSize + 1));
      return recordParameterRefusal(0, status.code, kNamed["bufferSize"], words);
    }
  }
  if (!status.isError()) return VI_SUCCESS;
  ViStatus code = status.code;
  qxdmmPAL::setIviErrorFromStatus(0, code);
  return code;
}
