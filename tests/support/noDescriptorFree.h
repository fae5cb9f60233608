#pragma once
// The process's limit of open files lowered to the descriptors it has open,
// for a scope: the next open fails with EMFILE. The limit is put back when
// the scope ends.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qxtest {

class tNoDescriptorFree {
 public:
  tNoDescriptorFree() {
    getrlimit(RLIMIT_NOFILE, &_original);
    // The lowest free descriptor: every one below it is open.
    const int lowest = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lowest < 0) return;
    close(lowest);
    rlimit lowered = _original;
    lowered.rlim_cur = static_cast<rlim_t>(lowest);
    _lowered = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~tNoDescriptorFree() { setrlimit(RLIMIT_NOFILE, &_original); }
  tNoDescriptorFree(const tNoDescriptorFree&) = delete;
  tNoDescriptorFree& operator=(const tNoDescriptorFree&) = delete;
  bool lowered() const { return _lowered; }

 private:
  rlimit _original{};
  bool _lowered = false;
};

}  // namespace qxtest
