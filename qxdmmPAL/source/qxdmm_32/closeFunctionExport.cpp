// The plug-in's export that replaces the close function of later opens.
#include "qxdmmPAL.h"
#include "qxslid/AutoClose.h"

ViStatus qxdmmPAL_SetCloseFunctionPointer(CloseFunctionPtr closeFunction) noexcept {
  qxslid::setCloseFunctionPointer(closeFunction);
  return VI_SUCCESS;
}
