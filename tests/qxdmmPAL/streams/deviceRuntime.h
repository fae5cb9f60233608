/*
 * Builds a complete runtime for a test and takes it down again, and on top of it a fixture that
 * binds a word reader to it. The constructor gathers the settings of three primitives in one
 * change list, applies it and reserves the runtime; tests then script replies, use the reader and
 * look at the recorded actions. Scripts and events are reached through free functions rather than
 * through the object, so two of these runtimes should not be alive at once.
 */
#pragma once
// A reserved runtime of the driver framework's stand-in with a FIFO, a
// scan-list controller and a user-mode buffer-stream primitive deployed for
// one device, whose replies the tests script by supervisor and operation
// (the buffer stream's through qxmsrl/testing.h).

#include <gtest/gtest.h>

#include "qxmrl/changeList.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/runtime.h"
#include "qxmrl/testing.h"
#include "qxmsrl/bufferInputStreamSettings.h"
#include "qxmsrl/testing.h"
#include "orbTestSupport.h"
#include "qxorb/tGUID.h"
#include "qxsld/tFIFOPrimitiveSettings.h"
#include "qxsld/tScanListControllerPrimitiveSettings.h"

namespace qxtest {

class tDeviceRuntime {
 public:
  // The same class names serve for deploying and for scripting, so a scripted reply meets the
  // primitive deployed here.
  static constexpr const char* kFIFO = nQXSLD110::tFIFOPrimitiveSettings::kSupervisorClassName;
  static constexpr const char* kScanListController =
      nQXSLD110::tScanListControllerPrimitiveSettings::kSupervisorClassName;

  tDeviceRuntime() {
    qxmrl_test::reset();
    // One status runs through the whole set-up and is checked once at the end.
    nQXMDBG100::tStatus2 status;
    runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
    auto* changes = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    nQXMRL100::tEnvironmentID environment(2, "", status);

    nQXSLD110::tFIFOPrimitiveSettings fifo;
    fifoID = runtime->allocateRuntimePrimitiveID(status);
    fifo.setRuntimePrimitiveID(fifoID, status);
    fifo.setDeviceGUID(device, status);
    fifo.setTransferMode(nQXSLD110::tFIFOPrimitiveSettings::kTransferProgrammedIO, status);
    fifo.setIdentifier(nQXMRL100::tGeneralIdentifier(device, "nQXSLD110::tV31AFIFOPrimitive", 1), status);
    changes->addPrimitiveSettings(fifo, kFIFO, environment, status);

    nQXSLD110::tScanListControllerPrimitiveSettings controller;
    controllerID = runtime->allocateRuntimePrimitiveID(status);
    controller.setRuntimePrimitiveID(controllerID, status);
    controller.setDeviceGUID(device, status);
    controller.setIdentifier(
        nQXMRL100::tGeneralIdentifier(device, "nQXSLD110::tV31AScanListControllerPrimitive", 1), status);
    changes->addPrimitiveSettings(controller, kScanListController, environment, status);

    // Unlike the other two, the stream gets no device GUID or identifier and goes into its own
    // environment.
    nQXMSRL100::tBufferInputStreamUserModeSettings stream;
    streamID = runtime->allocateRuntimePrimitiveID(status);
    stream.setRuntimePrimitiveID(streamID, status);
    nQXMRL100::tEnvironmentID userMode(1, "", status);
    changes->addPrimitiveSettings(stream, nQXMSRL100::tBufferInputStreamUserModeSettings::kSupervisorClassName,
                                  userMode, status);

    runtime->applyChangeList(*changes, status);
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    runtime->prepareReserve(status);
    runtime->reserve(status);
    // A fatal assertion cannot be used in a constructor, so a failed set-up is reported and the
    // test goes on.
    EXPECT_EQ(status.code, 0) << "runtime set-up";
    // Drops what the set-up recorded, so actions() starts empty for the test.
    qxmrl_test::clearEvents();
    qxmsrl_test::resetStreams();
  }
  ~tDeviceRuntime() {
    qxmsrl_test::resetStreams();
    nQXMDBG100::tStatus2 status;
    nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
    qxmrl_test::reset();
  }
  // A copy would destroy the same runtime a second time.
  tDeviceRuntime(const tDeviceRuntime&) = delete;
  tDeviceRuntime& operator=(const tDeviceRuntime&) = delete;

  void scriptFIFO(const qxmrl_test::tReply& reply) { qxmrl_test::scriptPrimitive(device, kFIFO, 256, reply); }
  void scriptStatus(const qxmrl_test::tReply& reply) {
    qxmrl_test::scriptPrimitive(device, kScanListController, 256, reply);
  }

  // The primitive actions sent, in order.
  std::vector<qxmrl_test::tEvent> actions() const {
    std::vector<qxmrl_test::tEvent> result;
    for (const auto& e : qxmrl_test::events()) {
      if (e.kind == qxmrl_test::tEventKind::primitiveControl) result.push_back(e);
    }
    return result;
  }

  nQXORB100::tGUID device = qxtest::guidOf(0xA0);
  nQXMRL110::iRuntime* runtime = nullptr;
  uint32_t fifoID = 0;
  uint32_t controllerID = 0;
  uint32_t streamID = 0;
};

// A word reader on the device's runtime, bound as the pipeline binds it: its
// data source by `bindData` to the device's `dataID`, the acquisition status
// to the scan-list controller.
template <class tReader, void (tReader::*bindData)(uint32_t, nQXMDBG100::tStatus2&),
          uint32_t tDeviceRuntime::*dataID>
class tBoundReaderTest : public ::testing::Test {
 protected:
  // The template arguments are pointers to members, so one fixture serves readers with different
  // binding calls and picks the matching ID, such as fifoID or streamID.
  tBoundReaderTest() : reader(2, device.runtime) {
    nQXMDBG100::tStatus2 status;
    (reader.*bindData)(device.*dataID, status);
    reader.setAcqStatusPrimitiveID(device.controllerID, status);
  }
  // Must stay declared before the reader: members are built in this order and destroyed in
  // reverse, so the runtime outlives the reader that uses it.
  tDeviceRuntime device;
  tReader reader;
};

}  // namespace qxtest
