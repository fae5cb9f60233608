#pragma once
// The V22A session's measuring road: the state machine's entry points, the
// commit preparation (trigger routing, acquisition sizes), the fetches, the
// status and trigger entry points and the device temperature. A session that
// ranges in software on a real device is committed on its largest range and
// measured through the software auto-range fetch (autorange.h).

#include <cstdint>

#include "gel/tQXGEL.h"
#include "qxdmm25/entryPoints.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// The commit's trigger checks, the first failure ending them: software
// auto-ranging with a configured trigger 0xBFFA400D, an external terminal
// on a device without one 0xBFFA4012, sample and measurement triggers on
// different terminals (compared by base name) or slopes 0xBFFA4004, the
// measurement-complete destination on a trigger terminal 0xBFFA401A.
void qxdmm25_ConfigureTriggerRouting(ViSession vi, nQXMDBG100::tStatus2& status);

// The engine's acquisition: rate, size, transfer mode, continuity and the
// stream buffer. Every size is computed before the engine is given any; a
// size beyond 32 bits, or a period of 0 or less where the rate needs it,
// fails with 0xBFFA0010 and changes nothing, a size beyond 32 bits with the
// count or buffer size it names (settingLimit.h). An acquisition's own
// buffer is capped at 16 MiB. Returns the status code.
ViStatus qxdmm25_ConfigureAcquisition(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status);

// The plain fetch of a running session through its pipeline: up to `count`
// values within `maximumTime` ms (-1: getDefaultFetchTimeout); the number
// read goes to `actual`. Not running 0xBFFA400F, a device status word 0xBFFA4388,
// a read time-out 0xBFFA2003.
ViStatus qxdmm25_FetchFromStream(ViSession vi, ViInt32 maximumTime, ViInt32 count, ViReal64* readings,
                                 ViInt32* actual);

// The automatic budget (ms) of a fetch of `count` points: the longer of the
// engine's first period and the measurement period m gives
// trunc(((m + 0.015) * 4 * count + 1) * 1000), within 0..86400000. A failing
// period query is recorded and gives 0.
uint32_t getDefaultFetchTimeout(ViSession vi, ViInt32 count, nQXMDBG100::tStatus2& status);

}  // namespace nQXDMM220
