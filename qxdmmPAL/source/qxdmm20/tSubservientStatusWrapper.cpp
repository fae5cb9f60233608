#include "qxdmm20/tSubservientStatusWrapper.h"

#include "qxdmm20/entryPoints.h"
#include "qxrt/component.h"

namespace nQXDMM220 {

namespace {

constexpr const char* kSource = "source/tSubservientStatusWrapper";

}  // namespace

void tSubservientStatusWrapper::abort(ViSession vi, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  status.setCode(qxdmm20_Abort(vi), qxrt::kComponent, kSource, __LINE__);
}

}  // namespace nQXDMM220
