#include <sys/stat.h>

#include <cerrno>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/errnoRecord.h"
#include "qxrt/fileUtil.h"

namespace {

constexpr char kUnit[] = "qxsysq";

struct tMkdirFailure {
  int32_t code;
  const char* errorConstant;
  uint32_t line;
  const char* desc;
  bool withPath;
};

constexpr tMkdirFailure kNotADirectory{qxrt::kObjectNameCollision, qxrt::kObjectNameCollisionConstant, 214,
                                       "path exist but not a dir", true};
constexpr tMkdirFailure kParentMissing{qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, 223,
                                       "parent not found", false};
constexpr tMkdirFailure kOtherFailure{qxrt::kOsFault, qxrt::kOsFaultConstant, 231, "mkdir failed", true};

void report(const tMkdirFailure& failure, const char* path, const tErrnoRecord& error, qxerr::Status& status) {
  tApalSourceLocation where{kUnit, failure.line, qxrt::kComponent, failure.errorConstant};
  if (!status.setError(failure.code, where, nullptr)) return;
  tElaborationWriter writer(status);
  writeErrnoElaboration(writer, error);
  writer.beginObject("qxsysq_debug").addString("desc", failure.desc);
  if (failure.withPath) writer.addString("path", path);
  writer.endObject();
}

}  // namespace

void makeDirectory(const char* path, qxerr::Status& status, bool* existed) noexcept {
  if (status.isError()) return;
  if (path == nullptr) path = "";
  if (mkdir(path, 0700) == 0) {
    if (existed != nullptr) *existed = false;
    return;
  }
  tErrnoRecord error;
  captureErrno(error);
  if (error.code == EEXIST) {
    struct stat info;
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
      if (existed != nullptr) *existed = true;
      return;
    }
    report(kNotADirectory, path, error, status);
  } else if (error.code == ENOENT) {
    report(kParentMissing, path, error, status);
  } else {
    report(kOtherFailure, path, error, status);
  }
}
