#pragma once
// What ended test processes leave behind: a private shared-state directory
// ("/tmp/qxdmm-state-<creator pid>-...") whose creator has ended, and a
// semaphore of an auto-close channel whose registrar has ended. Judged by
// the creator's pid; semaphores share one namespace with every other run on
// the machine.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qxslid/ProcessChecker.h"
#include "sharedStateDir.h"

namespace qxtest {

inline bool processExists(long id) { return id > 0 && (kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM); }

// Removes every leftover of an ended process and names what it removed.
inline std::vector<std::string> removeLeftoversOfEndedProcesses() {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/tmp", ignored)) {
    const std::string name = entry.path().filename();
    if (name.rfind(kSharedStateDirectoryPrefix, 0) != 0) continue;
    long creator = 0;
    if (std::sscanf(name.c_str() + std::strlen(kSharedStateDirectoryPrefix), "%ld-", &creator) != 1) continue;
    if (processExists(creator)) continue;
    found.push_back(entry.path());
    fs::remove_all(entry.path(), ignored);
  }
  for (const auto& entry : fs::directory_iterator("/dev/shm", ignored)) {
    const std::string name = entry.path().filename();
    size_t at = std::string::npos;
    for (const char* kind :
         {"CrossProcessAutoCloseThreadReciprocalSemaphore_", "CrossProcessAutoCloseThreadSemaphore_"}) {
      const size_t position = name.find(kind);
      if (position != std::string::npos) {
        at = position + std::strlen(kind) - 1;
        break;
      }
    }
    if (name.rfind("sem.", 0) != 0 || at == std::string::npos) continue;
    // The channel's scope (state folder and pid namespace) comes first.
    int scopeLength = 0;
    std::sscanf(name.c_str() + at, "_dir%*u.%*u_pidns%*u.%*u%n", &scopeLength);
    int session = 0;
    int process = 0;
    int start = 0;
    if (std::sscanf(name.c_str() + at + scopeLength, "_%d_%d_%d", &session, &process, &start) != 3) continue;
    if (qxslid::isAliveLow32(process, start)) continue;
    found.push_back(entry.path());
    fs::remove(entry.path(), ignored);
  }
  return found;
}

}  // namespace qxtest
