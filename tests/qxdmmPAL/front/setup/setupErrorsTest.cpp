// What qxdmmPAL_GetError tells a user whose set-up is wrong: the variable,
// directory, file or library that was looked for, what is wrong with it and
// what to do, under the unchanged code's text. One row per set-up; each runs
// in a new run of this program that starts with the row's library path. The sessions are simulated ones of the V31x family library
// the build made, and the texts come from the translator manager and the
// driver's translator, as in a product installation. Files of another user and a directory that may not be made
// come from the runtime's test controls, so the rows hold for root and for
// other users alike.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fifoRelease.h"
#include "ownProcess.h"
#include "qxdmmPAL.h"
#include "qxivi/engine.h"
#include "qxpalu/testing.h"
#include "qxrt/fileUtilTesting.h"
#include "qxrt/threadControllerTesting.h"
#include "qxsysapi/testing.h"
#include "setupElaboration.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSimulated[] = "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI";
constexpr char kLockFile[] = "qxdmmPALSessionInformationMutex";
constexpr ViStatus kInternalError = static_cast<ViStatus>(0xBFFA4006);
constexpr ViStatus kDriverLoadFailed = static_cast<ViStatus>(0xBFFA000A);
constexpr uid_t kOtherUser = 65534;

enum class tOperation {
  kOpen,
  kOpenAndRead,
  kOpenWithReset,    // the open resets the session
  kOpenAndReset,     // qxdmmPAL_reset on the opened session
  kOpenAndSelfTest,  // qxdmmPAL_self_test on the opened session
  // On the opened session: qxdmmPAL_ConfigureMeasurementDigits, which looks
  // up its parameters' names; qxdmmPAL_ConfigureTrigger, which does the same
  // in the configuration exports; qxdmmPAL_ConfigureWaveformAcquisition,
  // whose family driver looks them up and records its failure.
  kOpenAndConfigureMeasurement,
  kOpenAndConfigureTrigger,
  kOpenAndConfigureWaveform,
  // qxdmmPAL_GetChannelName on the opened session, which looks up the name
  // of its index parameter first.
  kOpenAndGetChannelName,
  // Opens of "Dev1" that look the device up: simulated without a driver
  // setup (the alias's model), and not simulated.
  kOpenAliasSimulated,
  kOpenAlias,
  // The text of a driver code: qxdmmPAL_error_message and
  // qxdmmPAL_GetErrorMessage (a buffer, then only the size) on the opened
  // session, and qxdmmPAL_GetErrorMessage without one.
  kOpenAndErrorMessage,
  kOpenAndGetErrorMessage,
  kOpenAndGetErrorMessageSize,
  kGetErrorMessageWithoutSession,
};

struct tRow {
  const char* name;
  bool withHost;  // the host driver's library on the library path
  // Run in the row's process before the operation, with the row's directory:
  // the variables, the files, the test controls.
  std::function<void(const std::string&)> setUp;
  tOperation operation;
  ViStatus code;
  // What the text must hold, with the row's directory.
  std::function<std::vector<std::string>(const std::string&)> expected;
  // Run after the operation, before the text is asked for.
  std::function<void()> beforeText = nullptr;
  // What the text must not hold.
  std::vector<std::string> absent = {};
  // A FIFO the row's operation meets (its path, with the row's directory):
  // an operation that waits for a writer is let go after a bound, and the
  // row fails, instead of the run hanging until the test's time-out.
  std::function<std::string(const std::string&)> fifo = nullptr;
};

void useState(const std::string& state) { setenv("QXDMM_SHARED_STATE_DIR", state.c_str(), 1); }

// A shared-state directory below the row's, with "qx-dmm" and its lock
// directory made as the product makes them.
std::string stateWithLockDirectory(const std::string& dir) {
  fs::create_directories(dir + "/state/qx-dmm/lock");
  chmod((dir + "/state/qx-dmm").c_str(), 0700);
  chmod((dir + "/state/qx-dmm/lock").c_str(), 0700);
  useState(dir + "/state");
  return dir + "/state/qx-dmm";
}

const std::string kAbsoluteRemedy =
    "What to do: set QXDMM_SHARED_STATE_DIR to the absolute path of a directory of your own (at most 254 bytes), "
    "or unset it to use /var/lib";

std::string fromVariable(const std::string& dir) {
  return "Shared-state directory: " + dir + "/state (QXDMM_SHARED_STATE_DIR)";
}

// A data root below the row's, which the relocation service gives as
// "datarootdir", with the V31x programs' folder and a valid container for
// each of `kinds` of the PXI-V31A.
void dataRootWith(const std::string& dir, const std::vector<std::string>& kinds) {
  const std::string folder = dir + "/data/qx-dmm/sharcFiles/qxV31A/";
  fs::create_directories(folder);
  for (const std::string& kind : kinds) {
    // A version-6 header, then the payload at offset 36.
    const uint32_t words[] = {0xDFC00006, 36, 4, 0, 1, 0, 0, 0, 512};
    std::string bytes;
    for (uint32_t word : words) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(word >> shift));
    }
    bytes += "code";
    std::FILE* file = std::fopen((folder + "PXIV31A" + kind + ".cfg").c_str(), "wb");
    if (file == nullptr) continue;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  static std::string relocation;
  relocation = "datarootdir=text:" + dir + "/data";
  setenv("QXRELOCATIONS_FAKE", relocation.c_str(), 1);
}

// The acquisition program of a PXI-V31A in the row's data root.
std::string acquisitionProgram(const std::string& dir) {
  return dir + "/data/qx-dmm/sharcFiles/qxV31A/PXIV31Aacq_code.cfg";
}

// The text under the code's when that program cannot be used for `reason`.
std::vector<std::string> unusableProgram(const std::string& dir, const std::string& reason) {
  const std::string folder = dir + "/data/qx-dmm/sharcFiles/qxV31A/";
  const std::string remedy = "install the product's firmware files in " + folder +
                             ", or have the relocation service point the data root (\"datarootdir\") at an "
                             "installation that holds qx-dmm/sharcFiles/qxV31A/";
  return {"An internal driver error occurred.\n\nA firmware file is missing",
          "Firmware file: " + acquisitionProgram(dir) + "\nReason: " + reason + "\nWhat to do: " + remedy};
}

std::vector<std::string> missingProgram(const std::string& dir) { return unusableProgram(dir, "not found"); }

// The English texts of the code and of its secondary code (the message
// service's "no text"), which the library carries for a catalogue it cannot
// read.
const std::string kInternalErrorWithoutText =
    "An internal driver error occurred.\n\nNo description is available for this status code.";

// The text when the driver's message catalogue is not in `share` (the
// QXDMM_SHARE_DIR of the row): the codes' English texts, then the
// catalogue and why it gives no text.
std::vector<std::string> missingCatalogue(const std::string& share, const std::string& reason) {
  return {"code=" + std::to_string(kInternalError) + "\n" + kInternalErrorWithoutText +
          "\n\nMessage catalogue: " + share + "/mwerrors/qxDMM (QXDMM_SHARE_DIR)\nReason: " + reason +
          "\nWhat to do: set QXDMM_SHARE_DIR to the absolute path of the installation's share directory (in a "
          "checkout: its share folder), which holds mwerrors/qxDMM"};
}

// The programs in the row's data root and QXDMM_SHARE_DIR naming a folder
// that does not exist.
void noShareFolder(const std::string& dir) {
  stateWithLockDirectory(dir);
  dataRootWith(dir, {"acq_code", "selftest", "cal_code"});
  setenv("QXDMM_SHARE_DIR", (dir + "/missing").c_str(), 1);
}

// A call that fails because a message text of the family driver's or of a
// name cannot be had, which the call itself cannot name.
std::vector<std::string> noShareFolderText(const std::string& dir) {
  return missingCatalogue(dir + "/missing", "no such directory: the driver's message texts cannot be read");
}

// The descriptors a row holds to leave none free.
std::vector<int>& heldDescriptors() {
  static std::vector<int> held;
  return held;
}

// A user at the limit of processes and threads: the device lookup's worker
// cannot start ("Dev1" is a PCI-V22A the lookup would find).
void noThreadForTheLookup(const std::string& dir) {
  stateWithLockDirectory(dir);
  qxsysapi_test::tDevice device;
  device.alias = "Dev1";
  device.productNumber = 9376;
  for (uint8_t i = 0; i < 16; ++i) device.guid[i] = static_cast<uint8_t>(0x60 + i);
  qxsysapi_test::setDevices({device});
  refuseThreadStartsForTesting(true);
}

std::vector<std::string> noThreadText(const std::string&) {
  return {
      "Worker thread: the thread that opens the system configuration API\nReason: no thread could be "
      "started\nWhat to do: raise this user's limit of processes and threads (ulimit -u) or end some of them, "
      "then open again"};
}

const std::vector<tRow>& rows() {
  static const std::vector<tRow> table = {
      {"QXDMM_SHARED_STATE_DIR relative", false, [](const std::string&) { useState("relative/state"); },
       tOperation::kOpen, kInternalError,
       [](const std::string&) -> std::vector<std::string> {
         return {"QXDMM_SHARED_STATE_DIR: relative/state\nReason: not an absolute path\n" + kAbsoluteRemedy};
       }},
      {"QXDMM_SHARED_STATE_DIR longer than 254 bytes", false,
       [](const std::string&) { useState("/" + std::string(300, 'x')); }, tOperation::kOpen, kInternalError,
       [](const std::string&) -> std::vector<std::string> {
         return {"QXDMM_SHARED_STATE_DIR: /" + std::string(39, 'x') +
                 "...\nReason: 301 bytes long, longer than 254\n" + kAbsoluteRemedy};
       }},
      {"QXDMM_SHARED_STATE_DIR names a regular file", false,
       [](const std::string& dir) {
         std::FILE* file = std::fopen((dir + "/file").c_str(), "w");
         if (file != nullptr) std::fclose(file);
         useState(dir + "/file");
       },
       tOperation::kOpen, kInternalError,
       [](const std::string& dir) -> std::vector<std::string> {
         return {"Shared-state directory: " + dir + "/file (QXDMM_SHARED_STATE_DIR)\nRefused: " + dir +
                 "/file\nReason: not a directory\nWhat to do: set QXDMM_SHARED_STATE_DIR to the absolute path of a "
                 "directory of your own"};
       }},
      {"qx-dmm writable by others", false,
       [](const std::string& dir) { chmod(stateWithLockDirectory(dir).c_str(), 0777); }, tOperation::kOpen,
       kInternalError,
       [](const std::string& dir) -> std::vector<std::string> {
         return {fromVariable(dir) + "\nRefused: " + dir +
                 "/state/qx-dmm\nReason: writable by group or others (mode 0777)\nWhat to do: remove the write "
                 "permission of group and others: chmod go-w " +
                 dir + "/state/qx-dmm"};
       }},
      {"qx-dmm/lock owned by another user", false,
       [](const std::string& dir) { giveAwayForTesting((stateWithLockDirectory(dir) + "/lock").c_str(), kOtherUser); },
       tOperation::kOpen, kInternalError,
       [](const std::string& dir) -> std::vector<std::string> {
         return {fromVariable(dir) + "\nRefused: " + dir + "/state/qx-dmm/lock\nReason: owned by uid 65534, not by "
                 "this process's user (uid " + std::to_string(geteuid()) + ")\nWhat to do: remove it (the directory "
                 "is made again for uid " + std::to_string(geteuid()) +
                 "), or set QXDMM_SHARED_STATE_DIR to a directory of your own"};
       }},
      {"qx-dmm a symbolic link", false,
       [](const std::string& dir) {
         fs::create_directories(dir + "/elsewhere");
         fs::create_directories(dir + "/state");
         fs::create_directory_symlink(dir + "/elsewhere", dir + "/state/qx-dmm");
         useState(dir + "/state");
       },
       tOperation::kOpen, kInternalError,
       [](const std::string& dir) -> std::vector<std::string> {
         return {fromVariable(dir) + "\nRefused: " + dir +
                 "/state/qx-dmm\nReason: a symbolic link\nWhat to do: remove the link: the directory is made again "
                 "in its place"};
       }},
      {"lock file owned by another user", false,
       [](const std::string& dir) {
         const std::string file = stateWithLockDirectory(dir) + "/lock/" + kLockFile;
         const int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
         if (fd >= 0) close(fd);
         giveAwayForTesting(file.c_str(), kOtherUser);
       },
       tOperation::kOpen, kInternalError,
       [](const std::string& dir) -> std::vector<std::string> {
         return {fromVariable(dir) + "\nRefused: " + dir + "/state/qx-dmm/lock/" + kLockFile +
                 "\nReason: owned by uid 65534, not by this process's user (uid " + std::to_string(geteuid()) +
                 ")\nWhat to do: remove it (the file is made again for uid " + std::to_string(geteuid()) +
                 "), or set QXDMM_SHARED_STATE_DIR to a directory of your own"};
       }},
      {"no QXDMM_SHARED_STATE_DIR and no right to write the standard directory", false,
       [](const std::string& dir) {
         // The relocation service moves "sharedstatedir" to a directory in
         // which "qx-dmm" may not be made.
         fs::create_directories(dir + "/varlib");
         static const std::string refused = dir + "/varlib/qx-dmm";
         refuseDirectoryForTesting(refused.c_str(), EACCES);
         static const std::string relocation = "sharedstatedir=text:" + dir + "/varlib";
         setenv("QXRELOCATIONS_FAKE", relocation.c_str(), 1);
       },
       tOperation::kOpen, kInternalError,
       [](const std::string& dir) -> std::vector<std::string> {
         return {"Shared-state directory: " + dir +
                 "/varlib (the standard directory \"sharedstatedir\"; QXDMM_SHARED_STATE_DIR is not set)\nRefused: " +
                 dir + "/varlib/qx-dmm\nReason: cannot be made: " + std::strerror(EACCES) +
                 "\nWhat to do: set QXDMM_SHARED_STATE_DIR to the absolute path of a directory of your own (at most "
                 "254 bytes), or run as a user who may write the standard directory"};
       }},
      {"an empty QXDMM_SHARED_STATE_DIR on a read-only file system", false,
       [](const std::string& dir) {
         fs::create_directories(dir + "/state");
         chmod((dir + "/state").c_str(), 0700);
         useState(dir + "/state");
         static const std::string refused = dir + "/state/qx-dmm";
         refuseDirectoryForTesting(refused.c_str(), EROFS);
       },
       tOperation::kOpen, kInternalError,
       [](const std::string& dir) -> std::vector<std::string> {
         return {"Value of errno from system call: " + std::to_string(EROFS),
                 fromVariable(dir) + "\nRefused: " + dir + "/state/qx-dmm\nReason: cannot be made: " +
                     std::strerror(EROFS) +
                     "\nWhat to do: set QXDMM_SHARED_STATE_DIR to a directory on a file system mounted read-write"};
       },
       nullptr, {"Value of errno from system call: 2\n", "make the directory"}},
      // The descriptors the limit allows are taken before the open but two,
      // fewer than the walk to the table's lock file needs at once (the text
      // of the failure needs one while the open records it); all are given
      // back before the text is asked for.
      {"too few free file descriptors", false,
       [](const std::string& dir) {
         stateWithLockDirectory(dir);
         rlimit limit{};
         getrlimit(RLIMIT_NOFILE, &limit);
         limit.rlim_cur = 64;
         setrlimit(RLIMIT_NOFILE, &limit);
         std::vector<int>& held = heldDescriptors();
         for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
         for (int spare = 0; spare < 2 && !held.empty(); ++spare) {
           close(held.back());
           held.pop_back();
         }
       },
       tOperation::kOpen, kInternalError,
       [](const std::string& dir) -> std::vector<std::string> {
         return {fromVariable(dir) + "\nNot opened: " + dir + "/state/qx-dmm/lock/" + kLockFile +
                 "\nReason: this process has no free file descriptor: all 64 its limit allows are open\nWhat to do: "
                 "close the descriptors the process no longer needs, or raise its limit of open files "
                 "(RLIMIT_NOFILE, ulimit -n)"};
       },
       [] {
         for (int fd : heldDescriptors()) close(fd);
       },
       {"Invalid file handle", "check the permissions"}},
      {"QXDMM_SHARE_DIR without the message catalogue", true,
       [](const std::string& dir) {
         stateWithLockDirectory(dir);
         fs::create_directories(dir + "/share");
         setenv("QXDMM_SHARE_DIR", (dir + "/share").c_str(), 1);
       },
       tOperation::kOpenAndRead, kInternalError,
       [](const std::string& dir) -> std::vector<std::string> {
         // Without the catalogue both codes have the English texts the library carries.
         return {"code=" + std::to_string(kInternalError) + "\n" + kInternalErrorWithoutText +
                 "\n\nMessage catalogue: " + dir +
                 "/share/mwerrors/qxDMM (QXDMM_SHARE_DIR)\nReason: no such directory: the text of message 3070 "
                 "cannot be read\nWhat to do: set QXDMM_SHARE_DIR to the absolute path of the installation's share "
                 "directory (in a checkout: its share folder), which holds mwerrors/qxDMM"};
       }},
      // The open needs no text; each call that does fails and says why.
      {"QXDMM_SHARE_DIR a folder that does not exist, read", true, noShareFolder, tOperation::kOpenAndRead,
       kInternalError,
       [](const std::string& dir) {
         return missingCatalogue(dir + "/missing", "no such directory: the text of message 3070 cannot be read");
       }},
      {"QXDMM_SHARE_DIR a folder that does not exist, self-test", true, noShareFolder,
       tOperation::kOpenAndSelfTest, kInternalError, noShareFolderText},
      {"QXDMM_SHARE_DIR a folder that does not exist, configure measurement", true, noShareFolder,
       tOperation::kOpenAndConfigureMeasurement, kInternalError, noShareFolderText},
      {"QXDMM_SHARE_DIR a folder that does not exist, configure trigger", true, noShareFolder,
       tOperation::kOpenAndConfigureTrigger, kInternalError, noShareFolderText},
      {"QXDMM_SHARE_DIR a folder that does not exist, configure waveform", true, noShareFolder,
       tOperation::kOpenAndConfigureWaveform, kInternalError, noShareFolderText},
      {"QXDMM_SHARE_DIR a folder that does not exist, channel name", true, noShareFolder,
       tOperation::kOpenAndGetChannelName, kInternalError, noShareFolderText},
      // A code's text is the catalogue's too: the call fails and says why.
      {"QXDMM_SHARE_DIR a folder that does not exist, error message", true, noShareFolder,
       tOperation::kOpenAndErrorMessage, kInternalError, noShareFolderText},
      {"QXDMM_SHARE_DIR a folder that does not exist, error message of a session", true, noShareFolder,
       tOperation::kOpenAndGetErrorMessage, kInternalError, noShareFolderText},
      {"QXDMM_SHARE_DIR a folder that does not exist, size of an error message", true, noShareFolder,
       tOperation::kOpenAndGetErrorMessageSize, kInternalError, noShareFolderText},
      {"QXDMM_SHARE_DIR a folder that does not exist, error message without a session", true, noShareFolder,
       tOperation::kGetErrorMessageWithoutSession, kInternalError, noShareFolderText},
      {"family driver library that cannot be loaded", true,
       [](const std::string& dir) {
         stateWithLockDirectory(dir);
         fs::create_directories(dir + "/libraries");
         std::FILE* empty = std::fopen((dir + "/libraries/libqxdmm20.so").c_str(), "w");
         if (empty != nullptr) std::fclose(empty);
         qxpalu_test::setLibrarySearchPath({dir + "/libraries"});
       },
       tOperation::kOpen, kDriverLoadFailed,
       [](const std::string& dir) -> std::vector<std::string> {
         return {"Family driver library: libqxdmm20.so (palltp://localhost/qxdmm20)\nReason: " + dir +
                     "/libraries/libqxdmm20.so: file too short",
                 "What to do: make the libraries it needs loadable (their directory on LD_LIBRARY_PATH), or install "
                 "it again"};
       }},
      {"family driver library in no directory searched", true,
       [](const std::string& dir) {
         stateWithLockDirectory(dir);
         qxpalu_test::setLibrarySearchPath({dir + "/nowhere"});
       },
       tOperation::kOpen, kDriverLoadFailed,
       [](const std::string& dir) -> std::vector<std::string> {
         return {"Family driver library: libqxdmm20.so (palltp://localhost/qxdmm20)\nReason: libqxdmm20.so is in "
                 "none of the directories searched: " +
                 dir + "/nowhere\nWhat to do: install it, with the libraries it needs, in one of the directories "
                       "searched"};
       }},
      {"host driver library missing", false, [](const std::string& dir) { stateWithLockDirectory(dir); },
       tOperation::kOpen, kInternalError,
       [](const std::string&) -> std::vector<std::string> {
         return {"Host driver library: libqxdmm.so\nReason: libqxdmm.so: cannot open shared object file: No such "
                 "file or directory\nWhat to do: put the directory that holds libqxdmm.so on LD_LIBRARY_PATH, or "
                 "install it where the dynamic linker finds it"};
       }},
      {"reset at the open without the firmware file", true,
       [](const std::string& dir) {
         stateWithLockDirectory(dir);
         dataRootWith(dir, {"selftest", "cal_code"});
       },
       tOperation::kOpenWithReset, kInternalError, missingProgram},
      // A FIFO is never waited on: the open, which holds the session
      // table's lock, would keep every other open of the user waiting.
      {"reset at the open with the firmware file a FIFO", true,
       [](const std::string& dir) {
         stateWithLockDirectory(dir);
         dataRootWith(dir, {"selftest", "cal_code"});
         mkfifo(acquisitionProgram(dir).c_str(), 0600);
       },
       tOperation::kOpenWithReset, kInternalError,
       [](const std::string& dir) { return unusableProgram(dir, "The path names a FIFO, not a file."); }, nullptr,
       {}, acquisitionProgram},
      {"qxdmmPAL_reset without the firmware file", true,
       [](const std::string& dir) {
         stateWithLockDirectory(dir);
         dataRootWith(dir, {});
       },
       tOperation::kOpenAndReset, kInternalError, missingProgram},
      {"no thread for the device lookup, simulated", false, noThreadForTheLookup, tOperation::kOpenAliasSimulated,
       kInternalError, noThreadText},
      {"no thread for the device lookup", false, noThreadForTheLookup, tOperation::kOpenAlias, kInternalError,
       noThreadText},
      // The self-test loads the acquisition program again when it ends.
      {"self-test without the firmware file", true,
       [](const std::string& dir) {
         stateWithLockDirectory(dir);
         dataRootWith(dir, {"selftest", "cal_code"});
       },
       tOperation::kOpenAndSelfTest, kInternalError, missingProgram},
  };
  return table;
}

// What the row's operation returned, and qxdmmPAL_GetError's code and text.
struct tOutcome {
  ViStatus status = 0;
  ViStatus code = 0;
  std::string text;
};

tOutcome runRow(const tRow& row, const std::string& dir) {
  // The row sets the relocations it needs; none of the caller's apply.
  unsetenv("QXRELOCATIONS_FAKE");
  if (std::getenv("QXDMM_SHARE_DIR") == nullptr) setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1);
  row.setUp(dir);
  ViSession vi = 0;
  const ViBoolean reset = row.operation == tOperation::kOpenWithReset ? VI_TRUE : VI_FALSE;
  tOutcome outcome;
  const char* options = row.operation == tOperation::kOpenAliasSimulated ? "Simulate=1"
                        : row.operation == tOperation::kOpenAlias        ? ""
                                                                          : kSimulated;
  outcome.status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, reset, options, &vi);
  ViSession described = 0;
  // A driver code, whose text only the driver's catalogue holds.
  constexpr ViStatus kDriverCode = static_cast<ViStatus>(0xBFFA4006);
  if (outcome.status == VI_SUCCESS && row.operation == tOperation::kGetErrorMessageWithoutSession) {
    ViChar message[256] = "";
    outcome.status = qxdmmPAL_GetErrorMessage(0, kDriverCode, sizeof message, message);
  } else if (outcome.status == VI_SUCCESS) {
    described = vi;
    if (row.operation == tOperation::kOpenAndRead) {
      ViReal64 reading = 0;
      outcome.status = qxdmmPAL_Read(vi, 1000, &reading);
    } else if (row.operation == tOperation::kOpenAndReset) {
      outcome.status = qxdmmPAL_reset(vi);
    } else if (row.operation == tOperation::kOpenAndSelfTest) {
      ViInt16 result = 0;
      ViChar message[256] = "";
      outcome.status = qxdmmPAL_self_test(vi, &result, message);
    } else if (row.operation == tOperation::kOpenAndConfigureMeasurement) {
      outcome.status = qxdmmPAL_ConfigureMeasurementDigits(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5);
    } else if (row.operation == tOperation::kOpenAndConfigureTrigger) {
      outcome.status = qxdmmPAL_ConfigureTrigger(vi, QXDMM_VAL_TRIGGER_SOURCE_IMMEDIATE, 0.0);
    } else if (row.operation == tOperation::kOpenAndConfigureWaveform) {
      outcome.status = qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, 10.0, 1000.0, 100);
    } else if (row.operation == tOperation::kOpenAndGetChannelName) {
      ViChar name[64] = "";
      outcome.status = qxdmmPAL_GetChannelName(vi, 1, sizeof name, name);
    } else if (row.operation == tOperation::kOpenAndErrorMessage) {
      ViChar message[256] = "";
      outcome.status = qxdmmPAL_error_message(vi, kDriverCode, message);
    } else if (row.operation == tOperation::kOpenAndGetErrorMessage) {
      ViChar message[256] = "";
      outcome.status = qxdmmPAL_GetErrorMessage(vi, kDriverCode, sizeof message, message);
    } else if (row.operation == tOperation::kOpenAndGetErrorMessageSize) {
      outcome.status = qxdmmPAL_GetErrorMessage(vi, kDriverCode, 0, nullptr);
    } else {
      described = 0;
    }
  }
  if (row.beforeText) row.beforeText();
  char text[2048] = "";
  qxdmmPAL_GetError(described, &outcome.code, sizeof text, text);
  outcome.text = text;
  if (vi != 0) qxdmmPAL_close(vi);
  return outcome;
}

// The library path a row's process starts with: the translator manager and
// the V31x family library for every row, the host driver's for some.
std::string libraryPathOf(const tRow& row) {
  return std::string("LD_LIBRARY_PATH=") + QX_AUX_DOUBLE_DIR + ":" + QX_RELOCATIONS_DIR + ":" + QX_XLATOR_DIR + ":" +
         QX_V31X_DIR + (row.withHost ? std::string(":") + QX_HOST_LIBRARY_DIR : std::string());
}

class SetupErrors : public ::testing::TestWithParam<size_t> {};

// Each row in a run of its own, started with the row's library path: the
// code the operation returned and recorded is the row's, and the text holds
// what the row expects.
TEST_P(SetupErrors, TheTextNamesWhatWasLookedForWhatIsWrongAndWhatToDo) {
  const tRow& row = rows()[GetParam()];
  const std::string libraryPath = libraryPathOf(row);
  if (!qxtest::inAProcessOfItsOwn({libraryPath})) return;
  std::string pattern = fs::temp_directory_path().string() + "/qxdmm-setup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  tOutcome outcome;
  if (row.fifo) {
    EXPECT_TRUE(qxtest::returnsWithoutAWriter(row.fifo(dir), [&] { outcome = runRow(row, dir); }))
        << "waited for a writer of " << row.fifo(dir);
  } else {
    outcome = runRow(row, dir);
  }
  // The codes head the text, so a row can anchor its first line to them.
  const std::string text = "status=" + std::to_string(outcome.status) + " code=" + std::to_string(outcome.code) +
                           "\n" + outcome.text;
  const std::string codes = "status=" + std::to_string(row.code) + " code=" + std::to_string(row.code) + "\n";
  EXPECT_EQ(text.rfind(codes, 0), 0u) << text;
  for (const std::string& fragment : row.expected(dir)) {
    EXPECT_NE(text.find(fragment), std::string::npos) << "missing\n" << fragment << "\nin\n" << text;
  }
  for (const std::string& fragment : row.absent) {
    EXPECT_EQ(text.find(fragment), std::string::npos) << "not expected\n" << fragment << "\nin\n" << text;
  }
  // What is missing is said once, however many codes lack their text.
  const size_t catalogue = text.find("Message catalogue: ");
  if (catalogue != std::string::npos) {
    EXPECT_EQ(text.find("Message catalogue: ", catalogue + 1), std::string::npos) << text;
  }
  std::error_code ignored;
  fs::permissions(dir, fs::perms::owner_all, ignored);
  fs::remove_all(dir, ignored);
}

// The error the folder probe of the test below answers.
int gFolderError = 0;
int probeAnswering(const char*) noexcept { return gFolderError; }

// Why the message catalogue gives no text, told by the error its folder
// gives, so that a folder that exists but may not be read is not called
// missing. The probe stands in for the folder: root may read every folder.
TEST(CatalogueFolder, TheReasonTellsWhatIsWrongWithTheFolder) {
  const tRow withTranslator{"", true, {}, tOperation::kOpen, 0, {}};
  if (!qxtest::inAProcessOfItsOwn({libraryPathOf(withTranslator)})) return;
  setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1);
  const std::string folder = std::string(QX_PRODUCT_SHARE_DIR) + "/mwerrors/qxDMM (QXDMM_SHARE_DIR)";
  const std::string setAgain =
      "What to do: set QXDMM_SHARE_DIR to the absolute path of the installation's share directory";
  struct tCase {
    int error;
    std::string reason;
    std::string remedy;
  };
  const tCase cases[] = {
      {ENOENT, "no such directory: the text of message 3070 cannot be read", setAgain},
      {ENOTDIR, "not a directory: the text of message 3070 cannot be read", setAgain},
      {EACCES, std::string("the directory may not be read (") + std::strerror(EACCES) +
                   "): the text of message 3070 cannot be read",
       "What to do: let this process's user read and search the directory"},
      {EIO, std::string("the directory cannot be read (") + std::strerror(EIO) +
                "): the text of message 3070 cannot be read",
       setAgain},
      {0, "no message file there holds the text of message 3070", setAgain},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.error);
    gFolderError = c.error;
    qxhtl::String text;
    qxdmmPAL::describeMissingMessage(3070, -200235, text, probeAnswering);
    const std::string described = text.c_str();
    EXPECT_NE(described.find("Message catalogue: " + folder + "\nReason: " + c.reason + "\n" + c.remedy),
              std::string::npos)
        << described;
  }
  // The probe of a real folder, of a file and of nothing.
  std::string pattern = fs::temp_directory_path().string() + "/qxdmm-folder-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string file = pattern + "/file";
  std::FILE* made = std::fopen(file.c_str(), "w");
  ASSERT_NE(made, nullptr);
  std::fclose(made);
  EXPECT_EQ(qxdmmPAL::probeMessageFolder(pattern.c_str()), 0);
  EXPECT_EQ(qxdmmPAL::probeMessageFolder(file.c_str()), ENOTDIR);
  EXPECT_EQ(qxdmmPAL::probeMessageFolder((pattern + "/missing").c_str()), ENOENT);
  EXPECT_EQ(qxdmmPAL::probeMessageFolder((file + "/below").c_str()), ENOTDIR);
  // A folder that may be found but not read: as root (who may read every
  // folder), one of root's with mode 0700 probed by a child that has become
  // another user; else one of this user's with mode 0000.
  const bool root = geteuid() == 0;
  const std::string closed = pattern + "/closed";
  ASSERT_EQ(chmod(pattern.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(closed.c_str(), 0), 0);
  ASSERT_EQ(chmod(closed.c_str(), root ? 0700 : 0), 0);
  if (root) {
    qxtest::tChild other([&] {
      if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) return 10;
      return qxdmmPAL::probeMessageFolder(closed.c_str()) == EACCES ? 0 : 1;
    });
    EXPECT_TRUE(other.succeeded()) << "exit code " << other.exitCode();
  } else {
    EXPECT_EQ(qxdmmPAL::probeMessageFolder(closed.c_str()), EACCES);
  }
  std::error_code ignored;
  fs::permissions(closed, fs::perms::owner_all, ignored);
  fs::remove_all(pattern, ignored);
}

// The texts a caller reads for refused arguments, with the translator as a
// product installation has it: words, never a status's raw tokens.
TEST(RefusalTexts, SayWhatWasRefusedInWords) {
  const tRow withTranslator{"", true, {}, tOperation::kOpen, 0, {}};
  if (!qxtest::inAProcessOfItsOwn({libraryPathOf(withTranslator)})) return;
  setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1);
  std::string pattern = fs::temp_directory_path().string() + "/qxdmm-refusal-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  stateWithLockDirectory(pattern);
  ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
  ViSession vi = 0;
  ASSERT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, kSimulated, &vi), VI_SUCCESS);
  ViBoolean open = VI_FALSE;
  ViBoolean exclusively = VI_FALSE;
  ViSession never = 0;
  const struct {
    const char* what;
    std::function<ViStatus()> call;
    ViStatus code;
    std::vector<std::string> said;
    bool onTheSession = false;  // else for the thread
  } rows[] = {
      {.what = "IsSessionInitialized of an unknown name",
       .call = [&] { return qxdmmPAL_IsSessionInitialized("Nowhere", &open, &exclusively); },
       .code = static_cast<ViStatus>(0xBFFA4000),
       .said = {"The device was not found in the system configuration."}},
      {.what = "IsSessionInitialized without a name",
       .call = [&] { return qxdmmPAL_IsSessionInitialized(nullptr, &open, &exclusively); },
       .code = static_cast<ViStatus>(0xBFFA000F),
       .said = {"Null address for Resource Name"}},
      {.what = "IsSessionInitialized of a name that is not UTF-8",
       .call = [&] { return qxdmmPAL_IsSessionInitialized("\xff\xfe", &open, &exclusively); },
       .code = static_cast<ViStatus>(0xBFFA0010),
       .said = {"Parameter 1", "The resource name is not well-formed UTF-8."}},
      {.what = "an open of a name that is not UTF-8",
       .call = [&] { return qxdmmPAL_InitWithOptions("\xff\xfe", VI_FALSE, VI_FALSE, kSimulated, &never); },
       .code = static_cast<ViStatus>(0xBFFA0010),
       .said = {"Parameter 1", "The resource name is not well-formed UTF-8."}},
      {.what = "an open of an option string that is not UTF-8",
       .call =
           [&] {
             return qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V31A\xc0\x80",
                                             &never);
           },
       .code = static_cast<ViStatus>(0xBFFA0010),
       .said = {"Parameter 4", "The option string is not well-formed UTF-8."}},
      {.what = "a read on a handle never given out",
       .call =
           [] {
             ViReal64 r = 0;
             return qxdmmPAL_Read(0x7fff1234, -1, &r);
           },
       .code = static_cast<ViStatus>(0xBFFA1190),
       .said = {"session handle is not valid", "qxdmmPAL_Read, session 0x7fff1234"}},
      {.what = "an integer the attribute refuses",
       .call = [&] { return qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, INT32_MIN); },
       .code = static_cast<ViStatus>(0xBFFA0010),
       .said = {"QXDMM_ATTR_FUNCTION"},
       .onTheSession = true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Ivi_ClearErrorInfo(0);
    Ivi_ClearErrorInfo(vi);
    EXPECT_EQ(row.call(), row.code);
    ViStatus code = 0;
    char text[2048] = "";
    qxdmmPAL_GetError(row.onTheSession ? vi : 0, &code, sizeof text, text);
    EXPECT_EQ(code, row.code);
    const std::string whole = text;
    for (const std::string& said : row.said) EXPECT_NE(whole.find(said), std::string::npos) << whole;
    for (const char* token : {"errorCode", "\"usage\"", "impexp_", "kUsage", "Run the program under", "{", "base64",
                              "Error description not found"}) {
      EXPECT_EQ(whole.find(token), std::string::npos) << whole;
    }
  }
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

std::string rowName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name;
  for (const char* c = rows()[info.param].name; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, SetupErrors, ::testing::Range<size_t>(0, rows().size()), rowName);

}  // namespace
