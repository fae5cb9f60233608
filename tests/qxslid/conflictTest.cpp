// The manager: the conflict rules, what a check closes and in which thread,
// dead records, removal with linked sessions, registrations.
#include <gtest/gtest.h>
#include <pthread.h>

#include <mutex>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationTable.h"
#include "stateTestSupport.h"
#include "tableStack.h"

namespace {

using qxslid::kAllowSessionOverlapSameProcess;
using qxslid::kAutoCloseFromAnyProcess;
using qxslid::kAutoCloseFromSameProcess;
using qxslid::kAutoCloseNever;
using qxslid::kRespectAutoCloseBehavior;
using qxslid::kUsageClassCompetesWithAll;
using qxslid::ScopedLock;
using qxslid::SessionInformationManager;
using qxslid::tProcessIdentity;

// The device that add() and addForeign() put in a record by default. It and kConflictOtherDevice
// agree in their first byte, differ in the second (0x0d against 0x0e) and are zero after that.
const nQXORB100::tGUID kConflictDevice = [] {
  uint8_t bytes[16] = {0xd0, 0x0d};
  return nQXORB100::tGUID(bytes);
}();
const nQXORB100::tGUID kConflictOtherDevice = [] {
  uint8_t bytes[16] = {0xd0, 0x0e};
  return nQXORB100::tGUID(bytes);
}();

// Recorded calls carry kCallingThread or kOtherThread; kNone appears only as an expectation, for a
// row in which no session may be closed.
enum class tCloser { kNone, kCallingThread, kOtherThread };

// What the close function was asked, and what it does: remove the record of
// its session, as the plug-in's close does, unless told to keep it.
struct tCloseLog {
  // Needed because a watcher thread can run the close function while the test thread reads the
  // log. Tests set removeRecord and meanwhile without it, which works because they do so before
  // the call that can start a close.
  std::mutex mutex;
  SessionInformationManager* manager = nullptr;
  // The thread that last called reset(), which is the one that built the fixture. recordingClose
  // compares itself with it to tell a direct close from one made by a watcher.
  pthread_t caller{};
  std::vector<std::pair<unsigned long, tCloser>> calls;
  bool removeRecord = true;
  std::function<void()> meanwhile;  // runs inside the close, with the table lock

  // Restores the defaults as well as clearing the calls, so a test must change removeRecord or
  // meanwhile after it has built its fixture, not before.
  void reset(SessionInformationManager* m) {
    std::lock_guard<std::mutex> guard(mutex);
    manager = m;
    caller = pthread_self();
    calls.clear();
    removeRecord = true;
    meanwhile = nullptr;
  }
  // Hands out a copy, so the caller can index the calls after the mutex is released even if a
  // watcher thread appends another one.
  std::vector<std::pair<unsigned long, tCloser>> taken() {
    std::lock_guard<std::mutex> guard(mutex);
    return calls;
  }
};
// A global because the close function is a plain function pointer that receives nothing but the
// session number; it has no other way to reach the test's state.
tCloseLog gLog;

// The first record of the session that this process registered, removed as
// its owner would.
void removeRecordOf(SessionInformationManager& manager, qxslid::SessionInformationTable& table, unsigned long session) {
  qxerr::Status status;
  ScopedLock lock(manager, status);
  // Without the lock the walk could meet a table that another thread is changing, so the record is
  // left where it is.
  if (!lock.locked()) return;
  for (uint8_t* at = table.begin(); at != table.end(); at = qxslid::SessionInformationTable::next(at)) {
    const qxslid::tSessionKey key = qxslid::tRecordView(at).key();
    if (key.session != session) continue;
    // The owner comes from the record, not from this process. Some rows register a session here on
    // behalf of another live process, and a removal under this process's identity would not name
    // that record's owner.
    manager.removeSession(lock, static_cast<uint32_t>(session),
                          {static_cast<int64_t>(key.ownerProcessId), key.ownerStartTime}, status);
    // The walk has to end after a removal: later records move up into the gap, so stepping on from
    // the old position would skip one.
    return;
  }
}

// The table that recordingClose searches; like gLog it is global for want of a context argument,
// and each tFixture points it at its own table.
qxslid::SessionInformationTable* gTable = nullptr;

// Logs the call and copies its instructions under the log's mutex, then acts with the mutex
// released. Both actions take the table lock, which a test may hold while it calls taken(), so
// keeping the mutex here could deadlock. Removing a record can also call the close function again
// for a linked session, on the same thread, and std::mutex must not be locked twice by one thread.
long recordingClose(unsigned long session) {
  bool remove;
  std::function<void()> meanwhile;
  SessionInformationManager* manager;
  {
    std::lock_guard<std::mutex> guard(gLog.mutex);
    const tCloser thread = pthread_equal(pthread_self(), gLog.caller) ? tCloser::kCallingThread : tCloser::kOtherThread;
    gLog.calls.emplace_back(session, thread);
    remove = gLog.removeRecord;
    meanwhile = gLog.meanwhile;
    manager = gLog.manager;
  }
  if (remove) removeRecordOf(*manager, *gTable, session);
  if (meanwhile) meanwhile();
  return 0;
}

// A record a test adds beside its owner and session.
struct tRecord {
  // The defaults describe a record that blocks: never closed automatically, class 0, first channel
  // bit, no linked session. A test then names just the field it is about.
  int32_t behaviour = kAutoCloseNever;
  int32_t usageClass = 0;
  uint64_t mask = 1;
  // Above zero so that a test can ask with a priority one lower (9) or with the same one (10); an
  // equal priority is enough to close a closable session.
  int32_t priority = 10;
  int32_t coexistence = kRespectAutoCloseBehavior;
  uint32_t linked = qxtest::kNoLinked;
};

// One table under its own name, with gLog and gTable pointed at it and recordingClose installed.
// Since those globals hold a single table, two fixtures must not be in use at the same time.
struct tFixture {
  explicit tFixture(const std::string& name) : stack(name) {
    // Comes before the close function is installed, so that no call can reach a log that still
    // holds an earlier test's manager or settings. It also makes the constructing thread the
    // "calling thread" of the test.
    gLog.reset(stack.manager);
    gTable = stack.table;
    me = stack.checker.currentIdentity(status);
    ScopedLock lock(*stack.manager, status);
    stack.manager->setCloseFunction(lock, &recordingClose, status);
  }
  // Runs before the members are destroyed, so the log lets go of the manager while it still
  // exists. It also drops the meanwhile function, which may hold references to the test's locals.
  ~tFixture() { gLog.reset(nullptr); }

  // Registers through the manager, without a conflict check by the test. The owner is whatever the
  // caller passes, but a watcher for kAutoCloseFromAnyProcess runs in this process, which is why
  // such a close shows up in gLog even for another owner.
  void add(const tProcessIdentity& owner, uint32_t session, const tRecord& r) {
    qxerr::Status own;
    ScopedLock lock(*stack.manager, own);
    stack.manager->addSession(lock, kConflictDevice, owner, session, r.linked, r.coexistence, r.behaviour, r.usageClass,
                              r.mask, 1, r.priority, {}, "Dev", "", own);
    EXPECT_EQ(own.code, 0);
  }
  // A record written by another process (owner and registrar as given).
  void addForeign(const tProcessIdentity& process, uint32_t session, int32_t behaviour,
                  const nQXORB100::tGUID& device = kConflictDevice) {
    // The record is built as bytes and appended to the table directly. The manager's addSession is
    // not involved, so a record can name a process that has already ended as both owner and
    // registrar.
    qxerr::Status own;
    const auto id = static_cast<uint64_t>(process.processId);
    const qxslid::tSessionRecordFields fields{
        .device = device,
        .key = {.session = session,
                .ownerProcessId = id,
                .ownerStartTime = process.startTime,
                .registrarProcessId = id,
                .registrarStartTime = process.startTime},
        .linkedSession = qxtest::kNoLinked,
        .coexistence = kRespectAutoCloseBehavior,
        .autoCloseBehavior = behaviour,
        .usageClass = 0,
        .channelMask = 1,
        .channelCount = 1,
        .priority = 0,
        .tokens = {}};
    qxslid::SessionInformationEntry entry(fields, "Foreign", "", own);
    ScopedLock lock(*stack.table, own);
    stack.table->append(entry.bytes(), entry.length(), own);
    EXPECT_EQ(own.code, 0);
  }
  // Counts what is stored, dead records included, so a test can tell a record that was skipped
  // from one that was erased. Tests call it while holding their own lock, so it relies on one
  // thread being able to lock again.
  uint32_t records() {
    qxerr::Status own;
    ScopedLock lock(*stack.table, own);
    uint32_t count = 0;
    for (uint8_t* at = stack.table->begin(); at != stack.table->end(); at = qxslid::SessionInformationTable::next(at)) {
      ++count;
    }
    return count;
  }
  // The session numbers in table order, again without regard to whether their processes still
  // live.
  std::vector<uint64_t> sessions() {
    qxerr::Status own;
    ScopedLock lock(*stack.table, own);
    std::vector<uint64_t> found;
    for (uint8_t* at = stack.table->begin(); at != stack.table->end(); at = qxslid::SessionInformationTable::next(at)) {
      found.push_back(qxslid::tRecordView(at).session());
    }
    return found;
  }

  qxtest::tTableStack stack;
  qxerr::Status status;
  tProcessIdentity me{};
};

// One record exists; a session of this process asks to register beside it.
TEST(ConflictCheck, RulesOfOverlapClosabilityAndPriority) {
  // The record there, and the new session: its class, mask, priority (one
  // below the record's when lower) and coexistence.
  struct tRow {
    // A row that sets nothing describes a conflict: another owner's unclosable record, the same
    // class and channel, equal priority. Each row states its departures from that and, in free and
    // closer, the result.
    const char* what;
    bool sameOwner = false;
    tRecord record = {};
    int32_t newClass = 0;
    // Masks overlap when they share a bit: 3 and 2 share bit 2 and compete, 1 and 2 share none and
    // do not.
    uint64_t newMask = 1;
    bool lowerPriority = false;
    int32_t newCoexistence = kRespectAutoCloseBehavior;
    // The answer expected from both canRegister and checkConflicts. It is true when nothing
    // competes and also when what competes can be closed.
    bool free = false;
    tCloser closer = tCloser::kNone;
  };
  using C = tCloser;
  // clang-format off
  const tRow rows[] = {
      {.what = "other owner, never", .record = {.behaviour = kAutoCloseNever}},
      {.what = "other owner, same process only", .record = {.behaviour = kAutoCloseFromSameProcess}},
      {.what = "other owner, any process", .record = {.behaviour = kAutoCloseFromAnyProcess},
       .free = true, .closer = C::kOtherThread},
      {.what = "same owner, never", .sameOwner = true, .record = {.behaviour = kAutoCloseNever}},
      {.what = "same owner, same process", .sameOwner = true, .record = {.behaviour = kAutoCloseFromSameProcess},
       .free = true, .closer = C::kCallingThread},
      {.what = "same owner, any process", .sameOwner = true, .record = {.behaviour = kAutoCloseFromAnyProcess},
       .free = true, .closer = C::kOtherThread},
      {.what = "other owner, any process, lower priority", .record = {.behaviour = kAutoCloseFromAnyProcess},
       .lowerPriority = true},
      {.what = "same owner, same process, lower priority", .sameOwner = true,
       .record = {.behaviour = kAutoCloseFromSameProcess}, .lowerPriority = true},
      {.what = "classes 0 and 1 do not compete", .record = {.usageClass = 0}, .newClass = 1, .free = true},
      {.what = "class 2 competes with 1", .record = {.usageClass = kUsageClassCompetesWithAll}, .newClass = 1},
      {.what = "class 1 competes with 2", .record = {.usageClass = 1}, .newClass = kUsageClassCompetesWithAll},
      {.what = "masks 1 and 2 do not overlap", .record = {.mask = 1}, .newMask = 2, .free = true},
      {.what = "masks 3 and 2 overlap", .record = {.mask = 3}, .newMask = 2},
      {.what = "same owner, the record allows overlap", .sameOwner = true,
       .record = {.coexistence = kAllowSessionOverlapSameProcess}, .free = true},
      {.what = "same owner, the new session allows overlap", .sameOwner = true,
       .newCoexistence = kAllowSessionOverlapSameProcess, .free = true},
      {.what = "other owner, the record allows overlap", .record = {.coexistence = kAllowSessionOverlapSameProcess}},
      {.what = "other owner, the new session allows overlap", .newCoexistence = kAllowSessionOverlapSameProcess},
  };
  // clang-format on
  qxtest::tLiveProcess other;
  // Gives each row a table name of its own, Conflict1, Conflict2 and so on, so the counts of 0 or
  // 1 record below are not disturbed by another row.
  int index = 0;
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    tFixture f("Conflict" + std::to_string(++index));
    ASSERT_TRUE(f.stack.ok());
    f.add(row.sameOwner ? f.me : other.identity(), 100, row.record);
    // With the record's default of 10 the new session asks with 9 in a lowerPriority row and with
    // 10 otherwise.
    const int32_t priority = row.record.priority - (row.lowerPriority ? 1 : 0);
    qxerr::Status status;
    ScopedLock lock(*f.stack.manager, status);
    // This pass only predicts. For a closable session it must already say yes while the record is
    // still in the table, and it must do so without calling the close function.
    EXPECT_EQ(f.stack.manager->canRegister(lock, kConflictDevice, f.me, row.newClass, row.newMask, priority,
                                           row.newCoexistence, status),
              row.free);
    EXPECT_EQ(gLog.taken().size(), 0u) << "the first pass closed something";
    // The acting pass, given the same arguments, must reach the same answer, this time by really
    // closing what stands in the way.
    EXPECT_EQ(f.stack.manager->checkConflicts(lock, kConflictDevice, f.me, qxtest::kResourceReserved, row.newClass,
                                              row.newMask, priority, row.newCoexistence, status),
              row.free);
    // The code reported is the one the caller handed in.
    EXPECT_EQ(status.code, row.free ? 0 : qxtest::kResourceReserved);
    const auto calls = gLog.taken();
    // Covers refused rows and free rows alike: when nothing competes, as with masks 1 and 2, the
    // old record stays beside the new session.
    if (row.closer == C::kNone) {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(f.records(), 1u);
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].first, 100u);
      EXPECT_EQ(calls[0].second, row.closer);
      // The record is gone because recordingClose removed it, as a session's own close would.
      EXPECT_EQ(f.records(), 0u);
    }
  }
}

TEST(ConflictCheck, TheReservedErrorCarriesItsSourceAndTranslator) {
  qxtest::tLiveProcess other;
  tFixture f("ConflictDetail");
  f.add(other.identity(), 1, {.behaviour = kAutoCloseNever});
  qxerr::Status status;
  ScopedLock lock(*f.stack.manager, status);
  EXPECT_FALSE(f.stack.manager->checkConflictsHere(lock, kConflictDevice, qxtest::kResourceReserved, 0, 1, 0, status));
  // Compares the whole text, so a change to the constant's name, the source name, the line or the
  // key order fails here.
  EXPECT_STREQ(status.detail,
               R"({"error_constant":"errorCodeIfResourceReserved","file":"SessionInformationManager","line":460,)"
               R"("component":"qxdmmPAL","translator":"mxlator_qxDMM","translator_info":{"is_debug":"0",)"
               R"("version":1,"ordered_data":[]}})");
  // Without an error code a conflict is only the result.
  qxerr::Status quiet;
  // An error code of 0 asks for the answer alone: the result is still false, but the status must
  // stay clear.
  EXPECT_FALSE(f.stack.manager->checkConflictsHere(lock, kConflictDevice, 0, 0, 1, 0, quiet));
  EXPECT_EQ(quiet.code, 0);
  // reserveDevice is given no class, mask or priority. The one record blocks its device, while the
  // other device has none and can be reserved.
  EXPECT_FALSE(f.stack.manager->reserveDevice(lock, kConflictDevice, 0, quiet));
  EXPECT_TRUE(f.stack.manager->reserveDevice(lock, kConflictOtherDevice, qxtest::kResourceReserved, quiet));
}

TEST(ConflictCheck, AnEmptyTableHasNoConflictAndNothingToRemove) {
  tFixture f("ConflictEmpty");
  qxerr::Status status;
  ScopedLock lock(*f.stack.manager, status);
  // Asks as broadly as possible, with the class that competes with all others and with all
  // channels, so an empty table is the sole reason for success.
  EXPECT_TRUE(f.stack.manager->checkConflictsHere(lock, kConflictDevice, qxtest::kResourceReserved, 2,
                                                  qxslid::kAllChannels, 0, status));
  // Removing a handle that was never registered is not an error; the one status passed through all
  // these calls is still 0 at the end.
  f.stack.manager->removeSessionOfHandle(lock, 5, status);
  SessionInformationManager::tRecords records;
  f.stack.manager->getSessionsOfDevice(lock, kConflictDevice, records, status);
  EXPECT_EQ(records.size(), 0u);
  EXPECT_FALSE(f.stack.manager->isDeviceOpen(lock, kConflictDevice, status));
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(gLog.taken().empty());
}

// A close function that leaves its record in place is asked once; the
// record still there is then a conflict, not a reason to ask again.
TEST(ConflictCheck, ASessionThatSurvivesItsCloseIsAConflictAfterOneClose) {
  tFixture f("ConflictSurvivor");
  f.add(f.me, 7, {.behaviour = kAutoCloseFromSameProcess});
  // Must follow the fixture's construction, which sets it back to true.
  gLog.removeRecord = false;
  qxerr::Status status;
  ScopedLock lock(*f.stack.manager, status);
  // Priority 10 equals the record's, so the close is permitted and gets called. The refusal
  // therefore comes from the record that is still there afterwards.
  EXPECT_FALSE(f.stack.manager->checkConflictsHere(lock, kConflictDevice, qxtest::kResourceReserved, 0, 1, 10, status));
  EXPECT_EQ(status.code, qxtest::kResourceReserved);
  EXPECT_EQ(gLog.taken().size(), 1u);
  EXPECT_EQ(f.records(), 1u);
}

// While the lock is released for a close, another session registers: the
// acting pass meets it and the check fails.
TEST(ConflictCheck, AConflictFoundWhileClosingFailsTheCheck) {
  qxtest::tLiveProcess other;
  tFixture f("ConflictMeanwhile");
  f.add(f.me, 7, {.behaviour = kAutoCloseFromSameProcess});
  // Runs after session 7 has been removed, in the thread that asked for the check. The new record
  // belongs to a live process and is never closed automatically, so it can be neither erased as
  // dead nor cleared away.
  gLog.meanwhile = [&] { f.add(other.identity(), 8, {.behaviour = kAutoCloseNever, .priority = 50}); };
  qxerr::Status status;
  ScopedLock lock(*f.stack.manager, status);
  EXPECT_FALSE(f.stack.manager->checkConflictsHere(lock, kConflictDevice, qxtest::kResourceReserved, 0, 1, 10, status));
  EXPECT_EQ(status.code, qxtest::kResourceReserved);
  // Session 7 stays closed although the check failed: closes already made are not undone.
  EXPECT_EQ(f.sessions(), std::vector<uint64_t>{8});
}

TEST(SessionInformationManager, DeadRecordsAreErasedAndNeverConflict) {
  // Two different ended processes, so the dead records below do not share an owner.
  const tProcessIdentity ended = qxtest::endedProcess();
  const tProcessIdentity alsoEnded = qxtest::endedProcess();
  qxtest::tLiveProcess other;
  {
    // A dead record before a live one: the walk goes on with the record
    // that moved into its place.
    tFixture f("DeadThenLive");
    f.addForeign(ended, 1, kAutoCloseNever);
    f.addForeign(other.identity(), 2, kAutoCloseNever);
    qxerr::Status status;
    ScopedLock lock(*f.stack.manager, status);
    // The walk erases record 1, and record 2 moves to the same position. A walk that stepped
    // forward after erasing would miss it and report the device as not open.
    EXPECT_TRUE(f.stack.manager->isDeviceOpen(lock, kConflictDevice, status));
    EXPECT_EQ(f.sessions(), std::vector<uint64_t>{2});
  }
  {
    // Two dead records at the start: the purge erases both.
    tFixture f("DeadTwice");
    f.addForeign(ended, 1, kAutoCloseNever);
    f.addForeign(alsoEnded, 2, kAutoCloseFromAnyProcess);
    // A live record on another device: the purge is not tied to one device, yet it must keep what
    // belongs to a running process.
    f.addForeign(other.identity(), 3, kAutoCloseNever, kConflictOtherDevice);
    qxerr::Status status;
    f.stack.manager->purge(status);
    EXPECT_EQ(f.sessions(), std::vector<uint64_t>{3});
  }
  {
    // A dead session of any behaviour never blocks a new one.
    tFixture f("DeadNoConflict");
    f.addForeign(ended, 1, kAutoCloseNever);
    qxerr::Status status;
    ScopedLock lock(*f.stack.manager, status);
    // A live record with kAutoCloseNever would refuse this request; here the record is erased
    // instead, and no close is needed.
    EXPECT_TRUE(f.stack.manager->checkConflictsHere(lock, kConflictDevice, qxtest::kResourceReserved, 0, 1, 0, status));
    EXPECT_EQ(f.records(), 0u);
    // getSessionsOfDevice skips dead records without erasing them.
    f.addForeign(ended, 4, kAutoCloseNever);
    SessionInformationManager::tRecords records;
    f.stack.manager->getSessionsOfDevice(lock, kConflictDevice, records, status);
    EXPECT_EQ(records.size(), 0u);
    EXPECT_EQ(f.records(), 1u);
  }
}

TEST(SessionInformationManager, RemovalClosesTheLinkedSessionDirectly) {
  tFixture f("Linked");
  // Sessions 55 and 56 exist only as links and have no records, so any close of them can come from
  // nowhere but the removal of 20 or 22.
  f.add(f.me, 20, {.mask = 1, .priority = 0, .linked = 55});
  f.add(f.me, 21, {.mask = 2, .priority = 0, .linked = qxtest::kNoLinked});
  f.add(f.me, 22, {.mask = 4, .priority = 0, .linked = 56});
  gLog.removeRecord = false;
  qxerr::Status status;
  ScopedLock lock(*f.stack.manager, status);
  f.stack.manager->removeSessionOfHandle(lock, 20, status);
  f.stack.manager->removeSessionOfHandle(lock, 21, status);
  // Clears the link first, so removing 22 must not close 56. Of the three removals just the first,
  // with its link to 55 intact, may reach the close function.
  f.stack.manager->detachLinkedSession(lock, 22, status);
  f.stack.manager->removeSessionOfHandle(lock, 22, status);
  EXPECT_EQ(status.code, 0);
  const auto calls = gLog.taken();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, 55u);
  EXPECT_EQ(calls[0].second, tCloser::kCallingThread);
  EXPECT_EQ(f.records(), 0u);
  // A removal that closes a linked session must still return with the caller's lock held, since
  // the caller goes on using the table under it.
  EXPECT_TRUE(lock.lockable().isLocked());
}

TEST(SessionInformationManager, ChannelMasksAndOpenWithRules) {
  tFixture f("Masks");
  f.add(f.me, 1, {.behaviour = kAutoCloseNever, .usageClass = 0, .mask = 1});
  f.add(f.me, 2, {.behaviour = kAutoCloseFromSameProcess, .usageClass = 1, .mask = 6});
  qxerr::Status status;
  ScopedLock lock(*f.stack.manager, status);
  SessionInformationManager::tMasks masks;
  f.stack.manager->getChannelMasks(lock, kConflictDevice, masks, status);
  // One mask per record in table order, not merged: 1 and 6, rather than 7.
  EXPECT_EQ(std::vector<uint64_t>(masks.data(), masks.data() + masks.size()), (std::vector<uint64_t>{1, 6}));
  struct tCase {
    int32_t behaviour;
    int32_t usageClass;
    uint64_t mask;
    bool open;
  };
  // For the second record, behaviour 1, class 1 and mask 6: asking with mask 2 shares a bit and is
  // open, asking with mask 1 shares none. The case with behaviour 2 matches no record although its
  // class and mask would fit.
  for (const tCase c : {tCase{0, 0, 1, true}, tCase{0, 1, 1, false}, tCase{1, 1, 2, true}, tCase{1, 1, 1, false},
                        tCase{2, 1, 2, false}}) {
    EXPECT_EQ(f.stack.manager->isDeviceOpenWith(lock, kConflictDevice, c.behaviour, c.usageClass, c.mask, status),
              c.open)
        << c.behaviour << " " << c.usageClass << " " << c.mask;
  }
  EXPECT_FALSE(f.stack.manager->isDeviceOpen(lock, kConflictOtherDevice, status));
}

TEST(SessionRegistration, AnUncommittedRegistrationIsRemovedACommittedOneStays) {
  tFixture f("Registration");
  qxerr::Status status;
  // Declared outside the registrations so that it outlives them: an uncommitted one removes its
  // record in its destructor and works through this lock.
  ScopedLock lock(*f.stack.manager, status);
  // The order matters. The uncommitted round leaves the table empty for the next one, and the
  // committed session 30 is what the refused registration further down runs into.
  for (const bool commit : {false, true}) {
    qxerr::Status own;
    {
      qxslid::SessionRegistration registration(lock, "Dev", nullptr, 30, qxtest::kNoLinked, f.stack.manager,
                                               &recordingClose, qxtest::kResourceReserved, kConflictDevice,
                                               kAutoCloseNever, 0, 1, 1, 0, {}, own);
      EXPECT_EQ(own.code, 0);
      EXPECT_EQ(f.records(), 1u);
      if (commit) registration.commit();
    }
    EXPECT_EQ(f.records(), commit ? 1u : 0u);
  }
  // A second registration of the device fails and removes nothing.
  qxerr::Status refused;
  {
    // Session 30 is registered with kAutoCloseNever, so it cannot be closed to make room and the
    // constructor fails.
    qxslid::SessionRegistration again(lock, "Dev", nullptr, 31, qxtest::kNoLinked, f.stack.manager, &recordingClose,
                                      qxtest::kResourceReserved, kConflictDevice, kAutoCloseNever, 0, 1, 1, 0,
                                      {}, refused);
  }
  EXPECT_EQ(refused.code, qxtest::kResourceReserved);
  // The failed registration added no record, so its destructor must leave the existing one of the
  // same device alone.
  EXPECT_EQ(f.sessions(), std::vector<uint64_t>{30});
}

}  // namespace
