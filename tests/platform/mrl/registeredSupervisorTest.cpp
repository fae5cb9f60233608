// Supervisors registered by name: the runtime makes them by their name, hands
// them settings made again from their external form, runs their operations
// and deletes them, and calls none of their code while it holds its lock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "mrlTestSupport.h"
#include "qxmrl/codes.h"
#include "qxmrl/primitiveSupervisor.h"
#include "qxmrl/runtime.h"
#include "qxmrl/testing.h"
#include "qxorb/tClass.h"
#include "qxorb/testing.h"
#include "recordingOff.h"

namespace {

using mrltest::tOperation;
using nQXMDBG100::tStatus2;

// What the probes saw: their calls in order, and whether any ran under the
// framework's lock.
struct tProbeLog {
  // The order matters as much as the content: the tests compare the whole list, so a new note()
  // anywhere changes what they must expect.
  std::vector<std::string> calls;
  bool underLock = false;
  void note(const std::string& call) {
    calls.push_back(call);
    // The flag is only ever raised here, so one call under the lock stays visible until TearDown
    // checks it.
    underLock = underLock || qxmrl_test::lockHeldByThisThread();
  }
};
// Global because the probes are made by name through the class registry, which gives them no
// pointer to the fixture. SetUp replaces it with an empty log.
tProbeLog gProbe;

// Settings with one word besides the base part; `extra` writes a byte their
// reading leaves behind.
class tProbeSettings final : public nQXMRL100::tPrimitiveSettings {
 public:
  static void* ___classID;
  static void* ___CPPKRLCast(tProbeSettings* object, nQXORB100::tClassID id) {
    return nQXORB100::castChain<tProbeSettings, nQXMRL100::tPrimitiveSettings>(object, id);
  }
  void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) override { return ___CPPKRLCast(this, id); }
  const void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) const override {
    return ___CPPKRLCast(const_cast<tProbeSettings*>(this), id);
  }
  nQXORB100::tClass getClass(int32_t& status) const override;

  // Null is enough for these tests: the runtime gets its own settings object from the registered
  // create function and readExternal, not from a clone.
  nQXORB100::iCloneable* clone(int32_t&) const override { return nullptr; }
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override {
    gProbe.note("readExternal");
    // The base part is read first and the word second, the order writeExternal uses. Changing one
    // side alone would put the wrong bytes into word.
    nQXMRL100::tPrimitiveSettings::readExternal(reader, status);
    word = reader.readU32(status);
  }
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override {
    nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(word, status);
    // The extra byte has no counterpart in readExternal, so it is left over after the settings are
    // rebuilt and the runtime answers kMalformedSettings.
    if (extra) writer.writeU8(0, status);
  }
  const char* getSupervisorClassName(nQXMDBG100::tStatus2&) const override { return "mrltest::tProbeSupervisor"; }

  uint32_t word = 0;
  bool extra = false;
};
void* tProbeSettings::___classID = nullptr;

// Keeps the word of the settings it was last given and answers operations from it, so a test can
// tell from a reply which settings are in force. Its calls go to gProbe, apart from the
// reservation and state steps, which do nothing and are not noted.
class tProbeSupervisor final : public nQXMRL100::iPrimitiveSupervisor {
 public:
  static void* ___classID;
  static void* ___CPPKRLCast(tProbeSupervisor* object, nQXORB100::tClassID id) {
    return nQXORB100::castChain<tProbeSupervisor, nQXMRL100::iPrimitiveSupervisor>(object, id);
  }
  void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) override { return ___CPPKRLCast(this, id); }
  const void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) const override {
    return ___CPPKRLCast(const_cast<tProbeSupervisor*>(this), id);
  }

  tProbeSupervisor() { gProbe.note("create"); }
  ~tProbeSupervisor() override { gProbe.note("delete"); }

  void bindSettings(const nQXMRL100::iPrimitiveSettings* settings, tStatus2& status) override {
    gProbe.note("bind " + std::to_string(wordOf(settings)));
    word = wordOf(settings);
    // The word 666 makes the bind fail after the call was noted and the word stored, which leaves
    // the runtime with a supervisor it has already created and must delete again.
    if (word == kRefusedWord) status.setCode(kRefusal, "test", "probe", __LINE__);
  }
  void updateSettings(const nQXMRL100::iPrimitiveSettings* settings, tStatus2&) override {
    gProbe.note("update " + std::to_string(wordOf(settings)));
    word = wordOf(settings);
  }
  void prepareReserve(tStatus2&) override {}
  void reserve(tStatus2&) override {}
  void commit(tStatus2&) override {}
  void start(tStatus2&) override {}
  void stop(tStatus2&) override {}
  void uncommit(tStatus2&) override {}
  // Answers U32 word + input U32 and fails operation 13.
  void control(uint32_t operation, nQXMRL100::iControlParameterBlock* input,
               nQXMRL100::iControlParameterBlock* output, tStatus2& status) override {
    gProbe.note("control " + std::to_string(operation));
    uint32_t added = 0;
    // The casts are unchecked, so whoever sends an operation must pass blocks of this type or
    // null. A null input counts as 0, and a null output drops the answer.
    if (input != nullptr) added = static_cast<nQXMRL100::tDelegatingControlParameterBlock*>(input)->readU32(status);
    if (output != nullptr) static_cast<nQXMRL100::tDelegatingControlParameterBlock*>(output)->writeU32(word + added, status);
    // The refusal is set after the output was written: operation 13 both answers and fails.
    if (operation == 13) status.setCode(kRefusal, "test", "probe", __LINE__);
  }
  void prepareUnreserve(tStatus2&) override {}
  void unreserve(tStatus2&) override {}

  static constexpr uint32_t kRefusedWord = 666;
  static constexpr int32_t kRefusal = -4711;
  uint32_t word = 0;

 private:
  static uint32_t wordOf(const nQXMRL100::iPrimitiveSettings* settings) {
    // The cast compares class IDs by address and gives null for settings of another class, which
    // then count as word 0. The settings pointer itself must not be null.
    auto* probe = static_cast<const tProbeSettings*>(settings->___CPPKRLDynamicCast(&tProbeSettings::___classID));
    return probe != nullptr ? probe->word : 0;
  }
};
void* tProbeSupervisor::___classID = nullptr;

// A built-in supervisor's name with an object of its own, as the buffer
// streams register theirs.
class tProbeRouteSupervisor final : public virtual nQXORB100::tObject {
 public:
  // This class has no bindSettings or control to call. Creation and deletion are the only events
  // it can leave in the log.
  tProbeRouteSupervisor() { gProbe.note("create route"); }
  ~tProbeRouteSupervisor() override { gProbe.note("delete route"); }
};

template <class T>
nQXORB100::tObject* createProbe(int32_t& status) {
  // Noted before the status is looked at, so a call on a failed status shows in the log even
  // though it makes nothing. On success the constructor's own note follows this one.
  gProbe.note("create function");
  return status < 0 ? nullptr : new (status) T();
}
void deleteProbe(nQXORB100::tObject* object, int32_t& status) {
  gProbe.note("delete function");
  // Deletes through the base pointer and its virtual destructor, so "delete function" comes before
  // "delete" in the log. On an error status the object stays alive.
  if (status >= 0) delete object;
}

// These objects are built at namespace scope, so their names can be looked up before the first
// test runs. The settings class is registered as well, since the runtime makes settings objects by
// name when it rebuilds them.
nQXORB100::tClassImplementation gProbeSettingsClass("mrltest::tProbeSettings", &createProbe<tProbeSettings>,
                                                    &deleteProbe, &tProbeSettings::___classID);
nQXORB100::tClassImplementation gProbeSupervisorClass("mrltest::tProbeSupervisor", &createProbe<tProbeSupervisor>,
                                                      &deleteProbe, &tProbeSupervisor::___classID);
void* gRouteClassID = nullptr;
// Takes the name of a supervisor whose settings the runtime decodes itself; only the object that
// getSupervisor hands out comes from here.
nQXORB100::tClassImplementation gProbeRouteClass("nQXMRU220::tRoutePrimitiveSupervisor",
                                                 &createProbe<tProbeRouteSupervisor>, &deleteProbe, &gRouteClassID);

nQXORB100::tClass tProbeSettings::getClass(int32_t& status) const {
  nQXORB100::tClass& record = getTObjectClass();
  // The implementation is attached on first need. The check keeps a record that already has one
  // from being set again, and a failed status leaves the record as it is.
  if (!record.hasImplementation() && status >= 0) record.setImplementation(&gProbeSettingsClass);
  return record;
}

class RegisteredSupervisor : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmrl_test::reset();
    gProbe = tProbeLog();
    tStatus2 status;
    runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
    changes = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(changes, nullptr);
  }
  void TearDown() override {
    tStatus2 status;
    // May be null here, because some tests destroy the runtime themselves and clear the pointer.
    // Destruction comes before the checks below, so that supervisors still deployed at the end of
    // a test are deleted, and their deletion is covered by the lock check.
    nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSupervisor"), 0);
    EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSettings"), 0);
    EXPECT_FALSE(gProbe.underLock) << "client code ran under the framework's lock";
    qxmrl_test::reset();
  }

  // Adds (or updates) settings with the word and applies the list.
  void enter(uint32_t id, uint32_t word, const char* supervisor, tStatus2& status, bool update = false,
             bool extra = false) {
    // The settings live only for this call. The runtime works from their external form, so nothing
    // deployed points back to this object.
    tProbeSettings settings;
    settings.word = word;
    settings.extra = extra;
    settings.setRuntimePrimitiveID(id, status);
    nQXMRL100::tEnvironmentID environment(1, "", status);
    if (update) {
      changes->updatePrimitiveSettings(settings, environment, 0, status);
    } else {
      changes->addPrimitiveSettings(settings, supervisor, environment, status);
    }
    runtime->applyChangeList(*changes, status);
    // The list is cleared with a status of its own: clearing on a failed status does nothing, and
    // a refused entry would then be applied again by the next call.
    tStatus2 cleared;
    changes->clear(cleared);
  }
  // Gives back the ID even when deployment fails; the caller has to look at the status.
  uint32_t deploy(uint32_t word, tStatus2& status) {
    uint32_t id = runtime->allocateRuntimePrimitiveID(status);
    enter(id, word, "mrltest::tProbeSupervisor", status);
    return id;
  }
  int32_t operate(uint32_t id, uint32_t operation, uint32_t added, uint32_t& answer) {
    tStatus2 status;
    tOperation op(id, operation);
    nQXMRL100::tFixedSizeControlParameterBlock input(4, status);
    nQXMRL100::tFixedSizeControlParameterBlock output(4, status);
    input.writeU32(added, status);
    runtime->control(op.block, &input, &output, status);
    // The answer is read under a separate status, so the code returned is that of the operation
    // and not of the read.
    tStatus2 read;
    answer = output.readU32(read);
    return status.code;
  }

  nQXMRL110::iRuntime* runtime = nullptr;
  nQXMRL100::iRuntimeSpecificationChangeList* changes = nullptr;
};

TEST_F(RegisteredSupervisor, IsMadeByNameBoundRunUpdatedAndDeleted) {
  tStatus2 status;
  const uint32_t id = deploy(40, status);
  ASSERT_EQ(status.code, 0);
  // The supervisor is made before the settings are rebuilt. The second "create function" is for
  // the settings, whose constructor notes nothing, and the closing "delete function" removes them
  // once they are bound.
  EXPECT_EQ(gProbe.calls, (std::vector<std::string>{"create function", "create", "create function", "readExternal",
                                                    "bind 40", "delete function"}));
  EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSupervisor"), 1);
  EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSettings"), 0) << "the rebuilt settings are deleted";
  nQXORB100::tString name;
  runtime->getSupervisorClassName(id, name, status);
  EXPECT_STREQ(name.data(), "mrltest::tProbeSupervisor");
  EXPECT_NE(runtime->getSupervisor(id, status)->___CPPKRLDynamicCast(&tProbeSupervisor::___classID), nullptr);
  const std::optional<qxmrl_test::tDeployedSettings> deployed = qxmrl_test::deployedSettings(id);
  ASSERT_TRUE(deployed.has_value());
  EXPECT_EQ(deployed->kind, qxmrl_test::tSettingsKind::registered);
  // Four bytes of primitive ID from the base part and four for the word.
  EXPECT_EQ(deployed->bytes.size(), 8u);

  uint32_t answer = 0;
  EXPECT_EQ(operate(id, 300, 2, answer), nQXMRL100::kRuntimeState) << "only a reserved runtime runs operations";
  runtime->prepareReserve(status);
  runtime->reserve(status);
  // Refused operations are recorded too, so the events are dropped here to leave just the next
  // two.
  qxmrl_test::clearEvents();
  EXPECT_EQ(operate(id, 300, 2, answer), 0);
  // The bound word plus the input: 40 + 2.
  EXPECT_EQ(answer, 42u);
  EXPECT_EQ(operate(id, 13, 0, answer), tProbeSupervisor::kRefusal);
  EXPECT_EQ(qxmrl_test::controlEntries(),
            (std::vector<std::string>{"op300 mrltest::tProbeSupervisor",
                                      "op13 mrltest::tProbeSupervisor !" + std::to_string(tProbeSupervisor::kRefusal)}));
  const std::vector<qxmrl_test::tEvent> events = qxmrl_test::events();
  ASSERT_EQ(events.size(), 2u);
  // The U32 input 2 in the block's little-endian byte order.
  EXPECT_EQ(events[0].input, (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(events[0].outputSize, 4u);

  // A scripted reply answers first.
  qxmrl_test::scriptPrimitive(nQXORB100::tGUID(), "mrltest::tProbeSupervisor", 300,
                              qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().u32(7).bytes(), 1});
  // An empty log afterwards shows that the script replaced the supervisor's call: the supervisor
  // itself would have answered 42, not 7.
  gProbe.calls.clear();
  EXPECT_EQ(operate(id, 300, 2, answer), 0);
  EXPECT_EQ(answer, 7u);
  EXPECT_TRUE(gProbe.calls.empty());

  // The update branch of enter ignores the supervisor name, hence null: the primitive keeps the
  // supervisor it has. The script was used up by one call, so the next operation reaches the
  // supervisor again and answers 50 + 0.
  enter(id, 50, nullptr, status, true);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(operate(id, 300, 0, answer), 0);
  EXPECT_EQ(answer, 50u);

  gProbe.calls.clear();
  runtime->releaseRuntimePrimitiveID(id, status);
  EXPECT_EQ(status.code, 0);
  // Releasing an ID that is still deployed takes the supervisor with it, without a removal entry
  // in a change list.
  EXPECT_EQ(gProbe.calls, (std::vector<std::string>{"delete function", "delete"}));
}

TEST_F(RegisteredSupervisor, TheRuntimeAndARemovalDeleteTheirSupervisors) {
  tStatus2 status;
  const uint32_t removed = deploy(1, status);
  deploy(2, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSupervisor"), 2);
  // The removal finds its primitive by ID; the word is left at 0 and does not have to match the
  // deployed one.
  tProbeSettings settings;
  settings.setRuntimePrimitiveID(removed, status);
  changes->removePrimitiveSettings(settings, status);
  runtime->applyChangeList(*changes, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSupervisor"), 1);
  nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
  // Cleared so that TearDown does not destroy the same runtime twice.
  runtime = nullptr;
  EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSupervisor"), 0);
}

// A list of two removals applied while the stand-in's own memory runs short,
// each of its allocations refused in turn (recordings off, as a host runs):
// it fails with both primitives deployed, or removes both with their
// supervisors.
TEST_F(RegisteredSupervisor, RemovalsThatRunShortOfMemoryRemoveAllOrNothing) {
  qxtest::tRecordingOff off;
  qxtest::tStandInBookkeepingSweeps bookkeeping;
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) -> int32_t {
        tStatus2 status;
        // Both deployments and the list entries are made before the fail point is armed, so only
        // applyChangeList meets the refused allocation.
        const uint32_t ids[2] = {deploy(1, status), deploy(2, status)};
        for (uint32_t id : ids) {
          tProbeSettings settings;
          settings.setRuntimePrimitiveID(id, status);
          changes->removePrimitiveSettings(settings, status);
        }
        EXPECT_EQ(status.code, 0) << fail.nth();
        tStatus2 applied;
        fail.arm();
        runtime->applyChangeList(*changes, applied);
        fail.disarm();
        int64_t deployed = 0;
        for (uint32_t id : ids) {
          // The lookup's status is the test for deployment: a code of 0 means the runtime still
          // knows a supervisor for this ID.
          tStatus2 lookup;
          runtime->getSupervisor(id, lookup);
          deployed += lookup.code == 0 ? 1 : 0;
        }
        // Only 0 and 2 are allowed. A count of 1 would mean the first removal was carried out
        // before the second one failed.
        EXPECT_EQ(deployed, applied.code == 0 ? 0 : 2) << fail.nth();
        EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSupervisor"), deployed) << fail.nth();
        tStatus2 cleared;
        changes->clear(cleared);
        // Releasing the IDs also removes the primitives that a failed run left deployed, so the
        // next run starts from the same state.
        for (uint32_t id : ids) runtime->releaseRuntimePrimitiveID(id, cleared);
        EXPECT_EQ(cleared.code, 0) << fail.nth();
        return applied.code;
      },
      {nQXMRL100::kMemoryFull});
  // Without a single failed run the sweep would have proved nothing about memory shortage.
  EXPECT_GT(result.failedRuns, 0u);
}

TEST_F(RegisteredSupervisor, FailuresLeaveNoSupervisor) {
  struct tCase {
    const char* what;
    const char* supervisor;
    uint32_t word;
    bool extra;
    int32_t expected;
  };
  // The cases fail at successive stages: finding the class, using it as a supervisor, rebuilding
  // the settings, binding them. The later the failure, the more objects there are to delete again.
  const tCase cases[] = {
      {"a name nobody registered", "mrltest::tNobody", 1, false, nQXMRL100::kUnknownSupervisor},
      {"a registered class that supervises nothing", "mrltest::tProbeSettings", 1, false,
       nQXMRL100::kUnknownSupervisor},
      {"settings with bytes they do not read back", "mrltest::tProbeSupervisor", 1, true,
       nQXMRL100::kMalformedSettings},
      {"a bind that fails", "mrltest::tProbeSupervisor", tProbeSupervisor::kRefusedWord, false,
       tProbeSupervisor::kRefusal},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    const uint32_t id = runtime->allocateRuntimePrimitiveID(status);
    enter(id, c.word, c.supervisor, status, false, c.extra);
    EXPECT_EQ(status.code, c.expected) << c.what;
    EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSupervisor"), 0) << c.what;
    EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSettings"), 0) << c.what;
    // A separate status, because the first still holds the failure the case expected.
    tStatus2 lookup;
    runtime->getSupervisor(id, lookup);
    EXPECT_EQ(lookup.code, nQXMRL100::kUnknownPrimitive) << c.what << ": nothing deployed";
  }
  // An ID this runtime did not give out, and one already deployed.
  tStatus2 status;
  enter(0xFFFFFFFE, 1, "mrltest::tProbeSupervisor", status);
  EXPECT_EQ(status.code, nQXMRL100::kUnknownPrimitive);
  tStatus2 twice;
  const uint32_t id = deploy(1, twice);
  enter(id, 1, "mrltest::tProbeSupervisor", twice);
  EXPECT_EQ(twice.code, nQXMRL100::kAlreadyDeployed);
  // The refused second add leaves the first supervisor in place, so the count is 1 and not 0 or 2.
  EXPECT_EQ(qxorb_test::liveInstanceCount("mrltest::tProbeSupervisor"), 1);
}

// The object of a built-in supervisor registered by name is made on its
// first lookup and deleted with its primitive, both without the lock.
TEST_F(RegisteredSupervisor, ABuiltInSupervisorsObjectIsMadeAndDeletedWithoutTheLock) {
  // Round 0 ends the primitive by releasing its ID, round 1 by destroying the runtime. The order
  // is fixed, since no runtime is left after round 1.
  for (int release = 0; release < 2; ++release) {
    tStatus2 status;
    mrltest::tRawSettings settings("nQXMRU220::tRoutePrimitiveSupervisor",
                                   mrltest::tPayload().guid(mrltest::guidOf(0x20)).bytes());
    const uint32_t id = runtime->allocateRuntimePrimitiveID(status);
    settings.setRuntimePrimitiveID(id, status);
    nQXMRL100::tEnvironmentID environment(1, "", status);
    changes->addPrimitiveSettings(settings, "nQXMRU220::tRoutePrimitiveSupervisor", environment, status);
    runtime->applyChangeList(*changes, status);
    changes->clear(status);
    ASSERT_EQ(status.code, 0);
    nQXORB100::tObject* object = runtime->getSupervisor(id, status);
    ASSERT_NE(object, nullptr);
    // The second lookup must return the same object; a new one would also raise the live count
    // checked next.
    EXPECT_EQ(runtime->getSupervisor(id, status), object);
    EXPECT_EQ(qxorb_test::liveInstanceCount("nQXMRU220::tRoutePrimitiveSupervisor"), 1);
    if (release == 0) {
      runtime->releaseRuntimePrimitiveID(id, status);
    } else {
      nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
      runtime = nullptr;
    }
    EXPECT_EQ(qxorb_test::liveInstanceCount("nQXMRU220::tRoutePrimitiveSupervisor"), 0);
  }
  // Four entries a round. A second create within a round would mean that the object was made
  // twice.
  EXPECT_EQ(gProbe.calls, (std::vector<std::string>{"create function", "create route", "delete function",
                                                    "delete route", "create function", "create route",
                                                    "delete function", "delete route"}));
}

}  // namespace
