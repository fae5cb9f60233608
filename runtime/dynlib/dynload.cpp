#include "qxdynlib/dynload.h"

#include <dlfcn.h>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"

namespace {

constexpr char kUnit[] = "includes/qxdynlib/dynload";
constexpr uint32_t kLoadLine = 38;
constexpr uint32_t kSymbolLine = 58;

// Sets -52005 and opens "qxdynlib_debug"; a null writer when the code was not
// taken or the detail could not grow.
tElaborationWriter beginFailure(qxerr::Status& status, uint32_t line, const char* debug) {
  tApalSourceLocation where{kUnit, line, qxrt::kComponent, qxrt::kInvalidParameterConstant};
  if (!status.setError(qxrt::kInvalidParameter, where, nullptr)) return {};
  tElaborationWriter writer(status);
  return writer.beginObject("qxdynlib_debug").addString("debug", debug);
}

}  // namespace

void* qxdynlib_load(const char* path, int flags, qxerr::Status& status) noexcept {
  if (status.isError()) return nullptr;
  // The program's own handle (a null path) loads nothing.
  if (path != nullptr) dynlibLockLoads();
  void* handle = dlopen(path, flags);
  if (path != nullptr) dynlibUnlockLoads();
  if (handle != nullptr) return handle;
  tElaborationWriter writer = beginFailure(status, kLoadLine, "failed to qxdynlib_load library");
  writer.addString("path", path).endObject();
  // Also clears the loader's error when nothing could be written.
  dynlibErrorElaboration(writer);
  return nullptr;
}

void* qxdynlib_symbol(void* handle, const char* name, qxerr::Status& status) noexcept {
  if (status.isError()) return nullptr;
  dlerror();
  void* address = dlsym(handle, name);
  if (address != nullptr) return address;
  tElaborationWriter writer = beginFailure(status, kSymbolLine, "failed to get symbol");
  writer.addString("qxdynlib_symbol", name).endObject();
  dynlibErrorElaboration(writer);
  return nullptr;
}

int dynlibClose(void* handle) noexcept {
  if (handle == nullptr) return -1;
  dynlibLockLoads();
  const int result = dlclose(handle);
  dynlibUnlockLoads();
  return result;
}

tElaborationWriter& dynlibErrorElaboration(tElaborationWriter& writer) noexcept {
  const char* text = dlerror();
  writer.beginObject("internal_error").addString("api", "dlerror").addString("string", text != nullptr ? text : "");
  writer.endObject();
  // The text belongs to the loader's error state; clear it only after the copy.
  dlerror();
  return writer;
}
