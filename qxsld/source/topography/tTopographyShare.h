#pragma once
// tTopographyShare: the one process-wide record of a topography class. All
// objects of the class share it: the first reference has the route services
// expand the class's blob, the last release hands the expansion back.
//
// The share opens its lock and registers its unload handler when it is
// constructed, at library load. A lock that could not be opened keeps its
// error in the lock status, which every later reference or release reports
// (doing nothing else). The count and the expansion change only under the
// lock; the information is read without it, by callers holding a reference.
// An expansion that fails leaves no reference and no information, so the
// next reference tries again; a release without a reference does nothing.
// The unload handler hands back an expansion still held and closes the lock.

#include <atomic>
#include <cstdint>

#include "qxmru/tTopographyInformation.h"
#include "qxpalu/sync.h"
#include "topography/topographyBlobs.h"

namespace nQXSLD110 {

class tTopographyShare {
 public:
  explicit tTopographyShare(const tTopographyBlob& blob) noexcept;
  tTopographyShare(const tTopographyShare&) = delete;
  tTopographyShare& operator=(const tTopographyShare&) = delete;

  void addReference(int32_t& status) noexcept;
  void releaseReference(int32_t& status) noexcept;
  const nQXMRU210::tTopographyInformation* getInformation() const noexcept { return _information.load(); }

 private:
  // Merges the lock status into `status` and takes the lock; false (the lock
  // not taken) when the status then holds an error.
  bool enter(int32_t& status) noexcept;
  void leave(int32_t& status) noexcept;
  static void unload(void* share) noexcept;

  int32_t _lockStatus = 0;
  iSync* _lock = nullptr;
  std::atomic<const nQXMRU210::tTopographyInformation*> _information{nullptr};
  void* _expansionHandle = nullptr;
  uint64_t _references = 0;
  const tTopographyBlob& _blob;
};

}  // namespace nQXSLD110
