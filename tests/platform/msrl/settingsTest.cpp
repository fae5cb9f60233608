// The DMA and buffer-stream settings: their serialized forms as the driver
// framework's supervisors decode them, copies and the configuration block.
#include <gtest/gtest.h>

#include <cstring>

#include "orbTestSupport.h"
#include "qxmrl/changeList.h"
#include "qxmrl/codes.h"
#include "qxmrl/runtime.h"
#include "qxmrl/testing.h"
#include "qxmsrl/bufferInputStreamSettings.h"
#include "qxmsrl/codes.h"
#include "qxmsrl/dmaSettings.h"
#include "qxorb/tMemoryStreams.h"
#include "qxpalu/testing.h"

namespace {

using nQXMDBG100::tStatus2;
using qxtest::guidOf;

// Deploys the settings into a fresh runtime and returns what the supervisor
// decoded.
qxmrl_test::tDeployedSettings deploy(nQXMRL100::tPrimitiveSettings& settings) {
  // Clears earlier deployments first, so that the record fetched below can only stem from this
  // call.
  qxmrl_test::reset();
  tStatus2 status;
  nQXMRL110::iRuntime* runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
  auto* changes = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  uint32_t id = runtime->allocateRuntimePrimitiveID(status);
  // Writes the new ID into the caller's object, which is why the parameter is not const; a later
  // round trip of the same settings includes that ID.
  settings.setRuntimePrimitiveID(id, status);
  nQXMRL100::tEnvironmentID environment(2, "", status);
  changes->addPrimitiveSettings(settings, settings.getSupervisorClassName(status), environment, status);
  runtime->applyChangeList(*changes, status);
  EXPECT_EQ(status.code, 0);
  // Taken before the runtime is destroyed. If nothing was decoded, value_or supplies an empty
  // record, so the test fails on its expectations instead of reading an empty optional.
  std::optional<qxmrl_test::tDeployedSettings> deployed = qxmrl_test::deployedSettings(id);
  nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
  nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
  EXPECT_TRUE(deployed.has_value());
  EXPECT_EQ(deployed.value_or(qxmrl_test::tDeployedSettings()).runtimePrimitiveID, id);
  return deployed.value_or(qxmrl_test::tDeployedSettings());
}

// writeExternal, then readExternal into a fresh object: the same bytes again.
template <class T>
void expectRoundTrip(const T& settings) {
  // Works on serialized bytes, so T needs no comparison operator, only a default constructor,
  // writeExternal, readExternal and clone. A field missing from both directions would still give
  // equal bytes, so a new field also needs a check on the deployed settings.
  int32_t code = 0;
  nQXORB100::tMemoryWriter first;
  settings.writeExternal(first, code);
  T copy;
  nQXORB100::tMemoryReader reader(first.data(), first.size());
  copy.readExternal(reader, code);
  nQXORB100::tMemoryWriter second;
  copy.writeExternal(second, code);
  ASSERT_EQ(code, 0);
  // The sizes must agree before memcmp, which reads first.size() bytes from both buffers. A failed
  // ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);
  // The clone belongs to the caller and is deleted through the interface pointer below. For it
  // only the length of the serialized form is compared, not the bytes.
  nQXORB100::iCloneable* clone = settings.clone(code);
  ASSERT_NE(clone, nullptr);
  nQXORB100::tMemoryWriter third;
  static_cast<T*>(clone)->writeExternal(third, code);
  EXPECT_EQ(third.size(), first.size());
  delete clone;
}

TEST(BufferStreamSettings, DeployWithEveryFieldAndRoundTrip) {
  tStatus2 status;
  nQXMSRL100::tBufferInputStreamKernelModeSettings kernel;
  kernel.setAccessorDeployment(2);
  kernel.setBufferUpdaterDispatcherName("{0011}", status);
  qxmrl_test::tDeployedSettings k = deploy(kernel);
  EXPECT_EQ(k.kind, qxmrl_test::tSettingsKind::kernelModeStream);
  EXPECT_EQ(k.supervisor, "nQXMSRL100::tBufferInputStreamKernelModeSupervisor");
  EXPECT_EQ(k.accessorDeployment, 2u);
  EXPECT_EQ(k.dispatcherName, "{0011}");
  expectRoundTrip(kernel);

  nQXMSRL100::tBufferInputStreamUserModeSettings user;
  // The kernel primitive ID reads as all bits set until one is assigned.
  EXPECT_EQ(user.getKernelPrimitiveID(), 0xFFFFFFFFu);
  user.setKernelPrimitiveID(9);
  user.setErrorMessagesEnabled(1);
  user.setPreReferenceTriggerAggregates(3);
  user.setMirrorBufferSize(4);
  user.setBehavior(3);
  user.setSleepTime(1);
  user.setOverwriteInMainBufferAllowed(1);
  user.setSampleAggregateSize(4);
  // The fraction would be lost if the rate passed through an integer on its way, and 1234.5 has an
  // exact binary form.
  user.setSampleAggregatesPerSecond(1234.5);
  user.setMainBufferSize(1000);
  user.setContinuous(1);
  // This is 2 to the power 32, the first value beyond 32 bits; cut to uint32_t it would arrive as
  // 0.
  user.setTotalAggregatesToAcquire(0x100000000);
  user.setAccessorDeployment(2);
  user.setBufferUpdaterDispatcherName("{0022}", status);
  qxmrl_test::tDeployedSettings u = deploy(user);
  EXPECT_EQ(u.kind, qxmrl_test::tSettingsKind::userModeStream);
  EXPECT_EQ(u.kernelPrimitiveID, 9u);
  // Never set above, so this checks the default that is sent along.
  EXPECT_EQ(u.eventMessaging, 0u);
  EXPECT_EQ(u.errorMessages, 1u);
  EXPECT_EQ(u.preReferenceTriggerAggregates, 3u);
  EXPECT_EQ(u.mirrorBufferSize, 4u);
  EXPECT_EQ(u.behavior, 3u);
  EXPECT_EQ(u.sleepTime, 1u);
  EXPECT_EQ(u.overwriteAllowed, 1u);
  EXPECT_EQ(u.sampleAggregateSize, 4u);
  EXPECT_DOUBLE_EQ(u.aggregatesPerSecond, 1234.5);
  EXPECT_EQ(u.mainBufferSize, 1000u);
  EXPECT_EQ(u.continuous, 1u);
  EXPECT_EQ(u.totalAggregates, 0x100000000u);
  EXPECT_EQ(u.dispatcherName, "{0022}");
  expectRoundTrip(user);
}

TEST(BufferStreamSettings, ANameThatCannotBeCopiedKeepsTheOldOne) {
  tStatus2 status;
  nQXMSRL100::tBufferInputStreamUserModeSettings user;
  user.setBufferUpdaterDispatcherName("first", status);
  // Makes the next allocation fail, which is the one for the longer name. The setter must
  // therefore get its new copy before it gives up the old one, or "first" would be lost.
  qxpalu_test::failAllocation(1);
  user.setBufferUpdaterDispatcherName("a much longer second name", status);
  // Disarmed at once, so that the failure cannot strike an allocation made by the checks.
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, nQXMSDR100::kMemoryFull);
  EXPECT_STREQ(user.getBufferUpdaterDispatcherName(), "first");
  // Nothing on an error status.
  user.setBufferUpdaterDispatcherName("third", status);
  EXPECT_STREQ(user.getBufferUpdaterDispatcherName(), "first");
}

TEST(DMASettings, TheTapCarriesItsConfigurationBlock) {
  tStatus2 status;
  // The block keeps two separate lists: attributes found by their ID, and 32-bit words placed by
  // index. Attribute 0 and word 0 therefore do not collide.
  nQXMSDR100::tDMAConfigParamBlock block;
  block.setAttribute(0x10003, 0x1000C, status);
  block.setAttribute(0x10022, 0x1000C, status);
  block.setAttribute(0x10001, 0x10005, status);
  block.set32BitAttribute(0, 1, status);
  block.set32BitAttribute(1, 4, status);
  block.setAttribute(0, 1, status);
  // A repeated ID changes the value where it stands: 0x10001 stays third in the list with 0x10006,
  // and the block ends with four attributes instead of five.
  block.setAttribute(0x10001, 0x10006, status);  // replaces
  ASSERT_EQ(status.code, 0);
  uint32_t value = 0;
  EXPECT_TRUE(block.getAttribute(0x10001, value));
  EXPECT_EQ(value, 0x10006u);
  // Absence is reported by the return value, so value must not be relied on after a false result.
  EXPECT_FALSE(block.getAttribute(0x10002, value));

  nQXMSDR100::tDMATapPrimitiveSettings tap;
  tap.setDeviceGUID(guidOf(3));
  tap.setConfiguration(block);
  qxmrl_test::tDeployedSettings t = deploy(tap);
  EXPECT_EQ(t.kind, qxmrl_test::tSettingsKind::dmaTap);
  EXPECT_EQ(t.deviceGUID, guidOf(3));
  // The attributes are expected in the order in which their IDs were first set, so the comparison
  // covers order as well as content.
  EXPECT_EQ(t.dmaAttributes,
            (std::vector<std::pair<uint32_t, uint32_t>>{{0x10003, 0x1000C}, {0x10022, 0x1000C}, {0x10001, 0x10006}, {0, 1}}));
  EXPECT_EQ(t.dmaWords, (std::vector<uint32_t>{1, 4}));
  expectRoundTrip(tap);
}

TEST(DMASettings, AFullBlockRefusesMoreAndChangesNothing) {
  tStatus2 status;
  nQXMSDR100::tDMAConfigParamBlock block;
  // The IDs have to differ, because a repeated one would replace an entry and never fill the
  // block.
  for (uint32_t id = 1; id <= nQXMSDR100::tDMAConfigParamBlock::kCapacity; ++id) block.setAttribute(id, id, status);
  ASSERT_EQ(status.code, 0);
  // 99 must not be among the stored IDs; otherwise this would be a replacement, which needs no
  // free place.
  block.setAttribute(99, 1, status);
  EXPECT_EQ(status.code, nQXMSDR100::kConfigBlockFull);
  EXPECT_EQ(block.getAttributeCount(), nQXMSDR100::tDMAConfigParamBlock::kCapacity);
  tStatus2 other;
  // Valid word indexes end at kCapacity - 1, so this is the first one outside. It gets a status of
  // its own because the other already holds the same code, which would prove nothing.
  block.set32BitAttribute(nQXMSDR100::tDMAConfigParamBlock::kCapacity, 1, other);
  EXPECT_EQ(other.code, nQXMSDR100::kConfigBlockFull);
  EXPECT_EQ(block.get32BitAttributeCount(), 0u);
}

TEST(DMASettings, TheCoordinatorDeploysEveryField) {
  nQXMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx coordinator;
  // Only the coordinator is deployed, so tap 5 and stream 6 are plain numbers to be carried
  // across; applying the list does not require primitives behind them.
  coordinator.setDMATapID(5);
  coordinator.setKernelModeStreamID(6);
  coordinator.setDeviceGUID(guidOf(4));
  coordinator.setFIFOTransferRequestCondition(7);
  coordinator.setObserveTransferredAggregatesEvents(1);
  coordinator.setObserveTransferCompleteEvents(1);
  coordinator.setObserveErrorEvents(1);
  coordinator.setObservePauseEvents(1);
  coordinator.setBufferCoordinatorKind(2);
  coordinator.setOverTransferInPageLockedBufferAllowed(1);
  coordinator.setSampleAggregateSize(4);
  coordinator.setThreshold(8);
  coordinator.setPageLockedBufferSize(1000);
  coordinator.setContinuous(1);
  // Needs 33 bits: a total cut to 32 would arrive as 0xFFFFFFFF and fail the check below.
  coordinator.setTotalAggregatesToTransfer(0x1FFFFFFFF);
  qxmrl_test::tDeployedSettings c = deploy(coordinator);
  EXPECT_EQ(c.kind, qxmrl_test::tSettingsKind::dmaCoordinator);
  EXPECT_EQ(c.tapID, 5u);
  EXPECT_EQ(c.kernelStreamID, 6u);
  EXPECT_EQ(c.deviceGUID, guidOf(4));
  EXPECT_EQ(c.fifoRequestCondition, 7u);
  // The four flags are added up, so the sum reaches 4 only when every one of them arrives as 1.
  EXPECT_EQ(c.observeTransferred + c.observeComplete + c.observeError + c.observePause, 4u);
  EXPECT_EQ(c.coordinatorKind, 2u);
  EXPECT_EQ(c.overTransferAllowed, 1u);
  EXPECT_EQ(c.sampleAggregateSize, 4u);
  EXPECT_EQ(c.threshold, 8u);
  EXPECT_EQ(c.pageLockedBufferSize, 1000u);
  EXPECT_EQ(c.continuous, 1u);
  EXPECT_EQ(c.totalAggregates, 0x1FFFFFFFFu);
  expectRoundTrip(coordinator);
}

}  // namespace
