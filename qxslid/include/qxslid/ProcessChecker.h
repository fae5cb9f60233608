#pragma once
// A process is identified by its id together with its start time (field 22,
// "starttime", of "/proc/<pid>/stat": clock ticks after boot), since ids are
// reused. A record naming a process that has gone or ended (a zombie, not
// yet reaped by its parent), or whose id now belongs to a process with
// another start time, is dead. A process that exists but
// whose start time cannot be read (/proc mounted with hidepid, a process
// that made itself non-dumpable) is alive: only a readable start time that
// differs tells that its id was reused.

#include <cstddef>
#include <cstdint>

namespace qxerr {
class Status;
}

namespace qxslid {

struct tProcessIdentity {
  int64_t processId;
  uint64_t startTime;  // 0: not readable
};

// The start time in a "/proc/<pid>/stat" line: the command name in
// parentheses may hold blanks and parentheses, so the fields are counted
// from after the last ")" (field 3 onward). 0 when the line has fewer fields
// or field 22 is not a decimal number that fits 64 bits.
uint64_t parseStatStartTime(const char* bytes, size_t length) noexcept;
// The state letter in a "/proc/<pid>/stat" line (field 3, counted as above:
// "Z" for a process that ended and is not yet reaped); 0 without one.
char parseStatState(const char* bytes, size_t length) noexcept;
// The start time of a process; 0 when its stat file cannot be read.
uint64_t processStartTime(int64_t processId) noexcept;
// How the liveness checks read another process's start time (0: unreadable).
using tStartTimeReader = uint64_t (*)(int64_t processId);

class iProcessChecker {
 public:
  virtual ~iProcessChecker() = default;
  virtual bool isAlive(int64_t processId, uint64_t startTime, qxerr::Status& status) noexcept = 0;
  virtual int64_t currentProcessId() noexcept = 0;
  // Once read, the identity stays readable in the process (until a fork).
  virtual tProcessIdentity currentIdentity(qxerr::Status& status) noexcept = 0;
};

class ProcessCheckerLinux : public iProcessChecker {
 public:
  // `readStartTime` reads the start times isAlive compares (tests give
  // their own); null reads the stat file.
  explicit ProcessCheckerLinux(tStartTimeReader readStartTime = &processStartTime) noexcept;

  // True when the status already holds an error (so a failed caller erases
  // nothing). Otherwise false for an id outside 1..2^31-1, for a process
  // that `kill(pid, 0)` does not find (EPERM counts as found: another
  // user's process) or whose stat file says it ended, and for a start time
  // that was read and differs; a process found whose start time cannot be
  // read is alive.
  bool isAlive(int64_t processId, uint64_t startTime, qxerr::Status& status) noexcept override;
  int64_t currentProcessId() noexcept override;
  // The calling process; read once per process and again after a fork.
  // -52003 ("ProcessCheckerLinux") and {0, 0} when the start time cannot be
  // read; {0, 0} when the status already holds an error.
  tProcessIdentity currentIdentity(qxerr::Status& status) noexcept override;

 private:
  tStartTimeReader _readStartTime;
};

// Liveness as the auto-close channel names carry it: the low 32 bits of the
// id and of the start time, each as a signed number; by the rules of isAlive.
bool isAliveLow32(int32_t processId, int32_t startTime, tStartTimeReader readStartTime = &processStartTime) noexcept;

}  // namespace qxslid
