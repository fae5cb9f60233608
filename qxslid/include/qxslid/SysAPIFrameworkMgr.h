#pragma once
// The process's framework of the system configuration API. Opening it is
// slow, so the first lookup starts a worker thread that opens it, and every
// lookup waits for that thread (joined once) before its first query. One
// manager per library copy, created on first use; it and its framework stay
// until the library unloads or the process exits, when the worker is joined
// and the framework released.
//
// Result codes of the API are recorded with the usage "error" and the
// translator "mxlator_qxDMM". Every operation does nothing when its status
// already holds an error.

#include <cstdint>

#include "qxerr/Status.h"
#include "qxrt/tThreadController.h"
#include "qxrt/tThreadRunnable.h"

namespace qxsys {
class iFramework;
class iItem;
}  // namespace qxsys

namespace qxslid {

// The API's "no single acceptable device" answer.
inline constexpr int32_t kAmbiguousDevice = static_cast<int32_t>(0x80040375u);
// The API's "the item has no such property".
inline constexpr int32_t kNoSuchProperty = static_cast<int32_t>(0x80040371u);

class SysAPIFrameworkMgr : public tThreadRunnable {
 public:
  // Creates the manager and starts its worker unless one exists (an
  // existing manager is kept, whatever its framework list). `timeStamp`
  // receives the time the framework was opened.
  static void start(int64_t* timeStamp, const char16_t* frameworkList, qxerr::Status& status) noexcept;
  // The framework, after the worker ended; -52003 without a manager. The
  // worker's status is merged into `status`. No reference is added.
  static qxsys::iFramework* getFramework(qxerr::Status& status) noexcept;
  // The one present item of the alias that no other outranks, or null:
  // returns the API's code of the search (0 found, 1 nothing found,
  // kAmbiguousDevice, or a failure, which is also recorded). The item holds
  // one reference for the caller.
  static int32_t findDevice(const char16_t* name, qxsys::iItem** object, qxerr::Status& status) noexcept;

  ~SysAPIFrameworkMgr() override;
  // The worker's body: opens the framework.
  void run() override;

  // Workers started since the process began, for tests.
  static uint64_t workersStarted() noexcept;
  // A fork handler, in a forked child: the copy of a manager whose worker the parent had not
  // joined is dropped (the child does not have that thread), so the child's
  // next lookup starts a manager of its own.
  static void dropUnjoinedInChild() noexcept;

 private:
  SysAPIFrameworkMgr(int64_t* timeStamp, char16_t* frameworkList) noexcept;
  void instantiateFramework() noexcept;
  static void unload(void* manager) noexcept;

  int64_t* _timeStamp;
  char16_t* _frameworkList;
  qxerr::Status _status;
  qxsys::iFramework* _framework = nullptr;
  tThreadController _worker;
  bool _joined = false;
};

// Records `code` with the usage "error" and the translator block.
void recordApiError(qxerr::Status& status, int32_t code, const char* file, uint32_t line) noexcept;

}  // namespace qxslid
