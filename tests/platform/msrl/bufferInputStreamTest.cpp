// The buffer input stream behind the user-mode buffer-stream primitive: the
// runtime's supervisor object, the scripted stream and the array writer.
#include <gtest/gtest.h>

#include "qxmrl/changeList.h"
#include "qxmrl/codes.h"
#include "qxmrl/runtime.h"
#include "qxmrl/testing.h"
#include "qxmsrl/bufferInputStream.h"
#include "qxmsrl/bufferInputStreamSettings.h"
#include "qxmsrl/testing.h"

namespace {

using nQXMDBG100::tStatus2;

// The array is 12 bytes long. The first pair takes 8; the second needs 8 where 4 remain and is
// refused whole, so written() stays at 8 and bytes[2] at 0. The single word then fits exactly and
// is stored although the status still holds kWritePastEnd.
TEST(ArrayWriter, WritesUntilItsEndAndNotPastIt) {
  uint32_t bytes[3] = {0, 0, 0};
  nQXMSRL100::tArrayWriter2 writer(bytes, sizeof bytes);
  const uint32_t two[2] = {7, 8};
  tStatus2 status;
  writer.writeU32s(two, 2, status);
  EXPECT_EQ(status.code, 0);
  writer.writeU32s(two, 2, status);
  EXPECT_EQ(status.code, nQXMSRL100::kWritePastEnd);
  EXPECT_EQ(writer.written(), 8u);
  EXPECT_EQ(bytes[2], 0u) << "nothing of a write past the end";
  writer.writeU32s(two, 1, status);
  EXPECT_EQ(bytes[2], 7u) << "a warning does not stop later writes";
}

// Deploys one user-mode and one kernel-mode stream into a new runtime for each test, and keeps
// their IDs because the supervisors are looked up by them.
class BufferStreamSupervisor : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmrl_test::reset();
    qxmsrl_test::resetStreams();
    tStatus2 status;
    runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
    auto* changes = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    nQXMSRL100::tBufferInputStreamUserModeSettings stream;
    // The runtime hands out the ID, and the settings must carry it before they join the change
    // list.
    streamID = runtime->allocateRuntimePrimitiveID(status);
    stream.setRuntimePrimitiveID(streamID, status);
    nQXMSRL100::tBufferInputStreamKernelModeSettings kernel;
    kernelID = runtime->allocateRuntimePrimitiveID(status);
    kernel.setRuntimePrimitiveID(kernelID, status);
    nQXMRL100::tEnvironmentID userMode(1, "", status);
    nQXMRL100::tEnvironmentID kernelMode(2, "", status);
    changes->addPrimitiveSettings(stream, nQXMSRL100::tBufferInputStreamUserModeSettings::kSupervisorClassName,
                                  userMode, status);
    changes->addPrimitiveSettings(kernel, nQXMSRL100::tBufferInputStreamKernelModeSettings::kSupervisorClassName,
                                  kernelMode, status);
    runtime->applyChangeList(*changes, status);
    // The list can go as soon as it is applied; the tests use the runtime without it.
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    ASSERT_EQ(status.code, 0);
  }
  void TearDown() override {
    tStatus2 status;
    nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
    // Counted after destroyRuntime and before resetStreams, so the zero is the runtime's own doing
    // and not the reset's.
    EXPECT_EQ(qxmsrl_test::liveSupervisors(), 0) << "the runtime destroys its supervisor objects";
    qxmsrl_test::resetStreams();
  }

  // Asks the supervisor object for its interface by class ID and then for the stream. Null means
  // that one of these steps gave nothing, so callers assert on the result first.
  nQXMSRL100::iBufferInputStream* stream(tStatus2& status) {
    nQXORB100::tObject* object = runtime->getSupervisor(streamID, status);
    if (object == nullptr) return nullptr;
    auto* supervisor = static_cast<nQXMSRL100::iBufferInputStreamPrimitiveSupervisor*>(
        object->___CPPKRLDynamicCast(&nQXMSRL100::iBufferInputStreamPrimitiveSupervisor::___classID));
    return supervisor == nullptr ? nullptr : supervisor->getBufferInputStream(status);
  }

  nQXMRL110::iRuntime* runtime = nullptr;
  uint32_t streamID = 0;
  uint32_t kernelID = 0;
};

TEST_F(BufferStreamSupervisor, TheRuntimeKeepsOneSupervisorObjectPerPrimitive) {
  tStatus2 status;
  nQXORB100::tObject* first = runtime->getSupervisor(streamID, status);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(runtime->getSupervisor(streamID, status), first);
  EXPECT_EQ(qxmsrl_test::liveSupervisors(), 1);
  // A known primitive without a supervisor object gives null and leaves the status at 0, whereas
  // an unknown ID sets an error.
  EXPECT_EQ(runtime->getSupervisor(kernelID, status), nullptr) << "no object for an unregistered supervisor";
  EXPECT_EQ(status.code, 0);
  runtime->getSupervisor(0xFFFFFFFE, status);
  EXPECT_EQ(status.code, nQXMRL100::kUnknownPrimitive);
}

TEST_F(BufferStreamSupervisor, TheStreamAnswersFromTheScript) {
  tStatus2 status;
  nQXMSRL100::iBufferInputStream* s = stream(status);
  ASSERT_NE(s, nullptr);
  // Until a figure is set, the available count is the sum of the scripted replies: 3 + 1 = 4.
  qxmsrl_test::scriptStreamRead({{1, 2, 3}, 0});
  qxmsrl_test::scriptStreamRead({{4}, nQXMSRL100::kStreamTimeout});
  EXPECT_EQ(s->getAvailable(status), 4u);
  qxmsrl_test::setStreamAvailable(9);
  EXPECT_EQ(s->getAvailable(status), 9u);

  uint32_t words[4] = {};
  nQXMSRL100::tArrayWriter2 writer(words, sizeof words);
  // A reply shorter than the 4 requested is no error by itself. The two replies, 3 and 1 words,
  // fill the 16-byte writer exactly.
  EXPECT_EQ(s->read(4, 100, writer, status), 3u);
  EXPECT_EQ(words[2], 3u);
  // A timeout still delivers the word that came with it.
  EXPECT_EQ(s->read(4, 100, writer, status), 1u);
  EXPECT_EQ(status.code, nQXMSRL100::kStreamTimeout);
  // The old status holds the timeout, so the third read gets a new one. It returns nothing but is
  // still recorded, hence three reads.
  tStatus2 clean;
  EXPECT_EQ(s->read(4, 100, writer, clean), 0u) << "no reply left";
  EXPECT_EQ(qxmsrl_test::streamReads().size(), 3u);
}

}  // namespace
