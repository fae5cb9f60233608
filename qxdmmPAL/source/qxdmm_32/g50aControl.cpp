// The guard card's control, without a session: the V31x library's entry
// point, loaded for the call and unloaded again, after the resource name's
// check.
#include "driverCommon/qxdmmCodes.h"
#include "qxdmmPAL.h"
#include "qxpalu/library.h"
#include "textArguments.h"

namespace {

constexpr char kV31xLocator[] = "palltp://localhost/qxdmm20";
// The V31x library's export; no library has another name for it.
constexpr char kGuardControlEntry[] = "qxdmm20_G50AControl";

using tGuardControl = ViStatus (*)(ViConstString resourceName, ViInt32 value);

}  // namespace

ViStatus qxdmmPAL_G50AControl(ViConstString resourceName, ViInt32 value) noexcept {
  // The name as an open takes it; the library's own answer is not recorded.
  const ViStatus refused =
      qxdmmPAL::checkResourceName(0, resourceName, qxdmmPAL::parameters::qxdmmPAL_G50AControl["resourceName"]);
  if (refused != VI_SUCCESS) return refused;
  int32_t loadStatus = 0;
  iLib* library = libLoad(iLib::tParamLoad{kLibLoadByLocator, kV31xLocator, 0}, &loadStatus);
  if (library == nullptr) return qxdmmPAL::kDriverLoadFailed;
  auto control = reinterpret_cast<tGuardControl>(library->getFunctionPointer(kGuardControlEntry, &loadStatus));
  ViStatus status = control != nullptr ? control(resourceName, value) : qxdmmPAL::kDriverLoadFailed;
  libUnload(library, nullptr);
  return status;
}

