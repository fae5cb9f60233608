#pragma once
// Helpers of the session-table tests. Including this header gives the test
// program its private shared-state directory before any table is used.

#include <poll.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "childProcess.h"
#include "qxerr/Status.h"
#include "qxslid/AutoClose.h"
#include "qxslid/ProcessChecker.h"
#include "qxslid/sharedStateDir.h"
#include "sharedStateDir.h"

namespace qxtest {

// The directory, with the standard-directory table loaded and the session
// table's directory resolved: both are kept for the process, so a load under
// a refused allocation would fail every later test.
inline const tSharedStateDirectory& primedSharedStateDirectory() {
  const tSharedStateDirectory& directory = sharedStateDirectory();
  qxerr::Status status;
  qxhtl::String resolved;
  qxslid::sharedStateDirectory(nullptr, resolved, status);
  if (status.code != 0) std::fprintf(stderr, "the shared-state directory is not usable: %d\n", status.code);
  return directory;
}

inline const tSharedStateDirectory& gSharedState = primedSharedStateDirectory();

// Starts and ends with no "qx-dmm" directory in the program's state directory.
class tFreshStateDirectory {
 public:
  tFreshStateDirectory() { clear(); }
  ~tFreshStateDirectory() { clear(); }
  tFreshStateDirectory(const tFreshStateDirectory&) = delete;
  tFreshStateDirectory& operator=(const tFreshStateDirectory&) = delete;

 private:
  static void clear() {
    const std::string state = sharedStateDirectory().stateDirectory();
    std::error_code ignored;
    std::filesystem::permissions(state, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(state, ignored);
  }
};

inline mode_t modeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : ~mode_t{0};
}

// The state letter of a process ("S": sleeping), or 0.
inline char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// True once the child sleeps (blocked in a lock or a wait); false when it
// ended first or did not block within the child time-out.
inline bool waitUntilBlocked(const tChild& child) {
  char state = 0;
  pollUntil(
      [&] {
        state = processState(child.pid());
        return state == 'S' || state == 'D' || state == 0 || state == 'Z' || state == 'X';
      },
      kChildTimeoutMs);
  return state == 'S' || state == 'D';
}

// The scope text of this process's channels; "" when it cannot be read.
inline std::string channelScope() {
  qxslid::tChannelScope scope{};
  qxerr::Status status;
  if (!qxslid::currentChannelScope(scope, status)) return "";
  char text[qxslid::kChannelScopeTextSize];
  qxslid::channelScopeText(scope, text);
  return text;
}

// The name of a key's channel object of `kind` ("CrossProcessAutoCloseThread
// Semaphore" and the like), in this process's scope unless one is given.
inline std::string channelObjectName(const std::string& base, const std::string& kind, const qxslid::tSessionKey& key,
                                     const std::string& scope = channelScope()) {
  char suffix[40];
  qxslid::channelSuffix(key, suffix);
  return base + kind + scope + suffix;
}

inline constexpr int32_t kIviOutOfMemory = static_cast<int32_t>(0xBFFA0056u);
// The code an open reports for a device held by another session.
inline constexpr int32_t kResourceReserved = static_cast<int32_t>(0xBFFA4011u);
// "No linked session" as a 32-bit handle.
inline constexpr uint32_t kNoLinked = 0xFFFFFFFFu;

// A close function for tests that never expect a close.
inline long ignoringClose(unsigned long) { return 0; }

// The identity a child had; it has ended and been reaped.
inline qxslid::tProcessIdentity endedProcess() {
  tPipe release;
  tChild child([&] { return release.receive() ? 0 : 1; });
  const qxslid::tProcessIdentity ended{child.pid(), qxslid::processStartTime(child.pid())};
  release.send();
  child.wait();
  return ended;
}

// A child that lives as long as the object: an owner that is not this process.
class tLiveProcess {
 public:
  tLiveProcess() : _child([this] { return _end.receive(kChildTimeoutMs * 4) ? 0 : 1; }) {}
  ~tLiveProcess() {
    _end.send();
    _child.wait();
  }
  tLiveProcess(const tLiveProcess&) = delete;
  tLiveProcess& operator=(const tLiveProcess&) = delete;
  qxslid::tProcessIdentity identity() const { return {_child.pid(), qxslid::processStartTime(_child.pid())}; }

 private:
  tPipe _end;
  tChild _child;
};

}  // namespace qxtest
