// The plug-in's export that replaces the close function of later opens.
#include <type_traits>

#include "qxdmmPAL.h"
#include "qxslid/AutoClose.h"
#include "qxslid/CloseFunction.h"

// The session table keeps the caller's pointer as it is.
static_assert(std::is_same_v<CloseFunctionPtr, qxslid::tCloseFunction>);

ViStatus qxdmmPAL_SetCloseFunctionPointer(CloseFunctionPtr closeFunction) noexcept {
  qxslid::setCloseFunctionPointer(closeFunction);
  return VI_SUCCESS;
}
