// An open that asks another process's session to close meets that
// process's objects while they are removed: the entry of the session's
// semaphore goes between the open's check of it and the open itself, as a
// sweep takes it after its process was killed, or the process's own close.
// The runtime's test hook removes it there. An open goes on when the holder
// has ended (killed and not yet reaped by its parent); otherwise it fails
// with one of the driver's codes and a text that says what happened, never
// with a code of the runtime.
#include <gtest/gtest.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "childProcess.h"
#include "ownProcess.h"
#include "qxdmmPAL.h"
#include "qxpalu/testing.h"
#include "qxrt/semaphoreTesting.h"
#include "simulatedDevice.h"

namespace channelrace {
namespace {

constexpr char kAlias[] = "ChannelRace";
constexpr char kAnyProcess[] = "DriverSetup=AutoCloseBehavior:AnyProcess";

struct tRace {
  pid_t holder = 0;
  bool killHolder = false;
  bool removed = false;
};
tRace gRace;

// At the open of the holder's semaphore (not its reciprocal): the holder
// killed and left unreaped first, when the row asks, then the entry gone.
void removeAtTheOpen(const char* name) noexcept {
  if (gRace.removed || std::strstr(name, "CrossProcessAutoCloseThreadSemaphore") == nullptr) return;
  gRace.removed = true;
  if (gRace.killHolder) {
    kill(gRace.holder, SIGKILL);
    siginfo_t ended{};
    waitid(P_PID, static_cast<id_t>(gRace.holder), &ended, WEXITED | WNOWAIT);
  }
  sem_unlink(name);
}

std::string threadError(ViStatus& code) {
  std::string text(2048, '\0');
  if (qxdmmPAL_GetError(VI_NULL, &code, static_cast<ViInt32>(text.size()), text.data()) != VI_SUCCESS) return "";
  text.resize(text.find('\0'));
  return text;
}

bool isDriverCode(ViStatus code) {
  const auto value = static_cast<uint32_t>(code);
  return (value >= 0xBFFA0000u && value <= 0xBFFA7FFFu) || (value >= 0xBFFF0000u && value <= 0xBFFFFFFFu);
}

TEST(ChannelRace, AnOpenThatMeetsAnotherProcesssSemaphoreRemovedGoesOnOrGivesADriverCode) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxpalu_test::resetLibrarySearchPath();
  qxtest::tSimulatedDevice device(kAlias, 11728, 0x90);
  const struct {
    const char* what;
    bool killHolder;
    bool opens;
  } rows[] = {
      {"the holder killed and not yet reaped, its entry swept", true, true},
      {"the holder alive, its entry removed", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    qxtest::tPipe opened;
    qxtest::tPipe done;
    qxtest::tChild holder([&] {
      ViSession own = 0;
      if (qxdmmPAL_InitWithOptions(kAlias, VI_FALSE, VI_FALSE, kAnyProcess, &own) != VI_SUCCESS) return 1;
      opened.send();
      if (!done.receive(qxtest::kChildTimeoutMs)) return 2;
      return qxdmmPAL_close(own) == VI_SUCCESS ? 0 : 3;
    });
    ASSERT_TRUE(opened.receive());
    gRace = tRace{holder.pid(), row.killHolder, false};
    observeSemaphoreOpensForTesting(&removeAtTheOpen);
    ViSession vi = 0;
    ViStatus status = VI_SUCCESS;
    {
      qxtest::tWatchdog watchdog;
      status = qxdmmPAL_InitWithOptions(kAlias, VI_FALSE, VI_FALSE, kAnyProcess, &vi);
    }
    observeSemaphoreOpensForTesting(nullptr);
    EXPECT_TRUE(gRace.removed);
    ViStatus code = 0;
    const std::string text = threadError(code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
    if (row.opens) {
      EXPECT_EQ(status, VI_SUCCESS) << hex << " " << text;
      if (status == VI_SUCCESS) {
        EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
      }
    } else {
      EXPECT_LT(status, 0);
      EXPECT_TRUE(isDriverCode(status)) << hex;
      EXPECT_EQ(code, status);
      EXPECT_NE(text.find("removed while it was opened"), std::string::npos) << text;
      EXPECT_EQ(vi, 0u);
    }
    done.send();
    EXPECT_TRUE(holder.wait());
    if (!row.killHolder) {
      EXPECT_TRUE(holder.succeeded());
    }
  }
}

}  // namespace
}  // namespace channelrace
