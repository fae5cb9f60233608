#pragma once
// A fresh private shared-state directory for one test program, handed to
// the runtime through QXDMM_SHARED_STATE_DIR, so that parallel test
// processes never share a session table and nothing lands in "/var/lib".
//
// The variable is read once, when the standard-directory table is first
// used: take the directory before that, in a namespace-scope initializer of
// the program,
//
//   const qxtest::tSharedStateDirectory& gState = qxtest::sharedStateDirectory();
//
// Forked children share it; only the process that made it removes it, when
// it exits. The runtime keeps the table's first load that did not run
// short, and the variable it read then: a program that sweeps allocation
// failures uses the table once before it arms the first refusal.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qxtest {

// Directories are "/tmp/qxdmm-state-<pid of their maker>-XXXXXX".
inline constexpr char kSharedStateDirectoryPrefix[] = "qxdmm-state-";

class tSharedStateDirectory {
 public:
  tSharedStateDirectory() : _creator(getpid()) {
    std::string pattern = std::string("/tmp/") + kSharedStateDirectoryPrefix + std::to_string(_creator) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    _path = pattern;
    setenv("QXDMM_SHARED_STATE_DIR", _path.c_str(), 1);
  }
  ~tSharedStateDirectory() {
    if (getpid() != _creator) return;
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  tSharedStateDirectory(const tSharedStateDirectory&) = delete;
  tSharedStateDirectory& operator=(const tSharedStateDirectory&) = delete;

  // The value of QXDMM_SHARED_STATE_DIR.
  const std::string& path() const { return _path; }
  // <path>/qx-dmm, and its subdirectories.
  std::string stateDirectory() const { return _path + "/qx-dmm"; }
  std::string lockDirectory() const { return stateDirectory() + "/lock"; }
  std::string segmentDirectory() const { return stateDirectory() + "/shm"; }

 private:
  pid_t _creator;
  std::string _path;
};

inline tSharedStateDirectory& sharedStateDirectory() {
  static tSharedStateDirectory directory;
  return directory;
}

}  // namespace qxtest
