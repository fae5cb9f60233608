#pragma once
// nQXDMM220::tQXGEL: the device engine of one IVI session. It owns what
// touches the device: the driver client, the runtime with its change list,
// the scan-list generator objects, the eight primitive settings, the routes
// and the terminal operation, and, inside reservation brackets, the EEPROM
// controller. The family driver creates it at initialization, calls
// createDevice, drives it with control and deletes it at close.
//
// The class is the one thing a family driver exports of the engine; each
// driver binds its own copy (they are linked with -Bsymbolic). The virtual
// slots are in the order below (the first ten come from the primitive-
// settings manager interface); the family variant overrides some of them.
//
// Every operation that takes a status does nothing, or answers as stated,
// when the status already holds an error on entry. Statuses name the
// building library's component and "source/gel/tQXGEL". The engine has no
// lock: it runs under the IVI session lock of the driver call.

#include <cstdint>

#include "gel/iAuxiliaryStream.h"
#include "gel/tExtCalValueQueue.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/changeList.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/runtime.h"
#include "qxmru/iPrimitiveSettingsManager.h"
#include "qxmru/routing.h"
#include "qxmsrl/bufferInputStreamSettings.h"
#include "qxmsrl/dmaSettings.h"
#include "qxorb/tGUID.h"
#include "qxorb/tString.h"
#include "qxslgen/iMeasurementInfo.h"
#include "qxslgen/iScanAcqInfo.h"
#include "qxslgen/iScanList.h"
#include "qxslgen/iScanListGenFactory.h"
#include "qxstd/String.h"
#include "qxsld/tAIControlPrimitiveSettings.h"
#include "qxsld/tFIFOPrimitiveSettings.h"
#include "qxsld/tScanListControllerPrimitiveSettings.h"
#include "qxsld/tTriggerPrimitiveSettings.h"

namespace nQXDMXS100 {
class tCaseInsensitiveWString;
}  // namespace nQXDMXS100
namespace nQXSLD110 {
class tDMMDriverClient;
class tEEPROMController;
enum tFirmwareType : uint32_t;
}  // namespace nQXSLD110

#define QXGEL_API __attribute__((visibility("default")))
// A member the class's library keeps to itself.
#define QXGEL_LOCAL __attribute__((visibility("hidden")))

namespace nQXDMM220 {

class QXGEL_API tQXGEL : public nQXMRU220::iPrimitiveSettingsManager {
 public:
  // What control is asked to do; a family driver's session state machine
  // names its actions by these codes.
  enum _tControlCode : uint32_t {
    kControlReserve = 0,
    kControlCommit = 1,
    kControlStart = 2,
    kControlStop = 3,
    kControlUncommit = 4,
    kControlUnreserve = 5,
  };
  // How far the runtime has been taken; a session's state and previous
  // state attributes hold these values too.
  enum _tRuntimeState : uint32_t {
    kRuntimeUnreserved = 0,
    kRuntimeReserved = 1,
    kRuntimeCommitted = 2,
    kRuntimeRunning = 3,
  };
  enum _tPrimitiveSettingsState : uint32_t {
    kSettingsNotDeployed = 0,
    kSettingsDeployed = 1,
  };
  // How far the DMA tap and coordinator, and the user-mode buffer stream,
  // have been taken through the runtime.
  enum _tStage : uint32_t {
    kStageNone = 0,
    kStageReserved = 1,
    kStageCommitted = 2,
    kStageStarted = 3,
  };
  using tTransferMode = nQXSLD110::tFIFOPrimitiveSettings::tTransferMode;
  using tMeasurementInfo = nQXSLGEN300::iMeasurementInfo;
  using tStatus2 = nQXMDBG100::tStatus2;

  static constexpr uint32_t kNoID = 0xFFFFFFFF;

  // Sets every member to its initial value; the status is not used.
  tQXGEL(ViSession session, tStatus2& status) noexcept;
  // Runs destroyDevice with a status of its own.
  ~tQXGEL() override;
  tQXGEL(const tQXGEL&) = delete;
  tQXGEL& operator=(const tQXGEL&) = delete;

  // ---- primitive-settings manager: how the routes reach the runtime
  void* managerQuery(tStatus2& status) override;
  void managerNameQuery(nQXORB100::tWString& name, tStatus2& status) override;
  uint32_t allocateRuntimePrimitiveID(tStatus2& status) override;
  void releaseRuntimePrimitiveID(uint32_t id, tStatus2& status) override;
  void addPrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, const char* supervisorClassName,
                            const nQXMRL100::tEnvironmentID& environment, tStatus2& status) override;
  void removePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, tStatus2& status) override;
  void updatePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings,
                               const nQXMRL100::tEnvironmentID& environment, uint32_t flag,
                               tStatus2& status) override;

  // ---- the device
  virtual void createDevice(tStatus2& status);
  virtual void setDataTransferMode(tTransferMode mode, tStatus2& status);
  virtual void setEEPROMModeWord(uint32_t value, tStatus2& status);
  virtual uint32_t getEEPROMModeWord(tStatus2& status);
  virtual void setOptimizeSwitchingDirty(uint32_t value, tStatus2& status);
  virtual uint32_t getOptimizeSwitchingDirty(tStatus2& status);
  virtual void updateScanListSettings(tStatus2& status);

  // ---- actual values for the scan-list generator
  virtual void fillMeasurementInfo(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualMode(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualRange(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualInputZ(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual uint32_t getEnableTriggerLatching(tStatus2& status);
  virtual uint32_t getOptimizeSwitchingTime(tStatus2& status);
  virtual void actualAutoZero(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualOhmsOffset(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualSwitchTime(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualSettleTime(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualMeasureTime(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualSA(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualADCCal(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualResolution(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualPowerlineFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualAveraging(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualNumHostAverages(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualWindowType(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualDataTransferWidth(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualPowerVoltageRange(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualHostMode(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualACMaxFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void actualACMinFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  virtual void fillScanAcqTiming(tStatus2& status);

  // ---- creation and teardown
  // Releases what createDevice created, each step on a fresh status merged
  // into the caller's; never stops the runtime. A second call finds nothing.
  void destroyDevice(tStatus2& status);

  // ---- accessors
  void getGUID(nQXORB100::tGUID& guid, tStatus2& status) const;
  nQXSLGEN300::iScanListGenFactory* getScanListGenFactory(tStatus2& status) const;
  nQXSLGEN300::iScanAcqInfo* getScanAcqInfoPtr(tStatus2& status) const;
  // Brings the vector to exactly one measurement info first.
  nQXSLGEN300::tMeasurementInfoArray& getMeasurementInfoVtrRef(tStatus2& status);
  nQXMRL110::iRuntime* getRuntime(tStatus2& status) const;
  uint32_t getIsSimulated(tStatus2& status) const;
  tTransferMode getDataTransferMode(tStatus2& status) const;
  void getRuntimeState(_tRuntimeState& state, tStatus2& status) const;
  void getPrimitiveSettingsState(_tPrimitiveSettingsState& state, tStatus2& status) const;
  // The values an external calibration forces on the measurement.
  tExtCalValueQueue& getExtCalValueQueue() noexcept { return _extCalValues; }
  // The object the engine owns beside its device; null unless one was set.
  iAuxiliaryStream* getAuxiliaryStream() const noexcept { return _auxiliaryStream; }

  // ---- setters that mark the dependent groups dirty when the value changes
  void setAcqSize(uint32_t size, tStatus2& status);
  void setStreamBufferSize(uint32_t bytes, tStatus2& status);
  void setIsContinuous(uint32_t continuous, tStatus2& status);
  void setEffectiveRate(double rate, tStatus2& status);
  void setTimeout(uint32_t timeout, tStatus2& status);
  void setRunningSelfCal(uint32_t running, uint32_t sampleCount, tStatus2& status);

  // ---- the device through the client
  int32_t driverControl(uint32_t code, nQXMRL100::iControlParameterBlock* input,
                        nQXMRL100::iControlParameterBlock* output, tStatus2& status);
  void reset(tStatus2& status);
  // Runs the device's self test; `result` is the usage type that names the
  // failed test (0 for none). With QX_DMM_ATTR_SELFTEST_VERBOSE set,
  // `message` (256 bytes) receives its text, NUL-terminated.
  void selfTest(int16_t& result, char* message, tStatus2& status);

  // ---- runtime control
  void control(_tControlCode code, tStatus2& status);
  void reserveRuntime(tStatus2& status);
  void commitRuntime(tStatus2& status);
  void startRuntime(tStatus2& status);
  void stopRuntime(tStatus2& status);
  void uncommitRuntime(tStatus2& status);
  void unreserveRuntime(tStatus2& status);
  void verify(tStatus2& status);
  void populatePrimitiveSettings(tStatus2& status);
  void deployPrimitiveSettings(tStatus2& status);
  void getIsVerified(uint32_t& verified, tStatus2& status);
  void getAcqStatus(int16_t& state, uint32_t& count, tStatus2& status);
  void getMeasurementPeriod(double& first, double& nth, tStatus2& status);
  void sendSoftwareTrigger(tStatus2& status);

  // ---- deployment
  void buildPrimitiveSettings(tStatus2& status);
  void generateScanList(tStatus2& status);
  void resizeMeasurementInfos(uint32_t count, tStatus2& status);
  void commitRoutes(tStatus2& status);
  void uncommitRoutes(tStatus2& status);
  // The wide source "Voltmeter Complete", the destination text and the signal
  // modifiers of the measurement-complete route.
  void buildMeasurementCompleteRoute(qxstd::wstring& source, qxstd::wstring& destination, uint32_t& modifiers,
                                     tStatus2& status);
  // The measurement-complete route from "/<device>/Voltmeter Complete" to
  // "/<device>/<destination>", made and taken down right away through the
  // route services' facade, outside the runtime; nothing without a
  // destination. The connection does nothing on an error status; the
  // disconnection runs whatever the status holds, its own failure merged.
  void connectRoutes(tStatus2& status);
  void disconnectRoutes(tStatus2& status);
  // The device name of the session's resource descriptor, in wide form.
  void getResourceDeviceName(qxstd::wstring& name, tStatus2& status);

  // ---- EEPROM, versions, firmware
  void reserveEEPROM(tStatus2& status);
  void releaseEEPROM(tStatus2& status);
  void reloadEEPROM(tStatus2& status);
  void flushEEPROM(tStatus2& status);
  void reloadSharcCalCoeffs(tStatus2& status);
  uint32_t calculateEEPROMAddr(uint32_t area, uint32_t constant, uint32_t function, uint32_t range,
                               uint32_t input, tStatus2& status);
  void setEEPROMMajorVersion(uint32_t version, tStatus2& status);
  void getEEPROMU32(uint16_t address, uint32_t* value, tStatus2& status);
  void getEEPROMU32(uint16_t address, uint32_t count, uint32_t* values, tStatus2& status);
  void getEEPROMI32(uint16_t address, int32_t* value, tStatus2& status);
  void getEEPROMI32(uint16_t address, uint32_t count, int32_t* values, tStatus2& status);
  void getEEPROMF32(uint16_t address, float* value, tStatus2& status);
  void getEEPROMF32(uint16_t address, uint32_t count, float* values, tStatus2& status);
  void getEEPROMU8(uint16_t address, uint8_t* value, tStatus2& status);
  void getEEPROMU8(uint16_t address, uint32_t count, uint8_t* values, tStatus2& status);
  void setEEPROMU32(uint16_t address, uint32_t value, tStatus2& status);
  void setEEPROMU32(uint16_t address, uint32_t count, const uint32_t* values, tStatus2& status);
  void setEEPROMI32(uint16_t address, int32_t value, tStatus2& status);
  void setEEPROMI32(uint16_t address, uint32_t count, const int32_t* values, tStatus2& status);
  void setEEPROMF32(uint16_t address, float value, tStatus2& status);
  void setEEPROMF32(uint16_t address, uint32_t count, const float* values, tStatus2& status);
  void setEEPROMU8(uint16_t address, uint8_t value, tStatus2& status);
  void setEEPROMU8(uint16_t address, uint32_t count, const uint8_t* values, tStatus2& status);
  void writeEEPROMU32(uint16_t address, uint32_t value, tStatus2& status);
  void writeEEPROMU32(uint16_t address, uint32_t count, const uint32_t* values, tStatus2& status);
  void writeEEPROMI32(uint16_t address, int32_t value, tStatus2& status);
  void writeEEPROMI32(uint16_t address, uint32_t count, const int32_t* values, tStatus2& status);
  void writeEEPROMF32(uint16_t address, float value, tStatus2& status);
  void writeEEPROMF32(uint16_t address, uint32_t count, const float* values, tStatus2& status);
  void writeEEPROMU8(uint16_t address, uint8_t value, tStatus2& status);
  void writeEEPROMU8(uint16_t address, uint32_t count, const uint8_t* values, tStatus2& status);
  void getEEPROMMap(uint32_t area, uint32_t count, uint8_t* bytes, tStatus2& status);
  void setEEPROMMap(uint32_t area, uint32_t count, const uint8_t* bytes, tStatus2& status);
  void writeEEPROMMap(uint32_t area, uint32_t count, const uint8_t* bytes, tStatus2& status);
  void getVersions(int32_t& eeprom, int32_t& firstFPGA, int32_t& secondFPGA, tStatus2& status);
  void loadSharcProgram(nQXSLD110::tFirmwareType type, tStatus2& status);
  void loadSharcProgram(const char* path, tStatus2& status);

  // ---- actual-value helpers
  void getApertureTimeInSeconds(uint32_t mode, uint32_t range, double& seconds, uint32_t& inputCode,
                                uint32_t& ticks, tStatus2& status);
  void applyLCSettings(tMeasurementInfo* info, ViConstString channel, tStatus2& status);
  void fillScanAcqInfo(tStatus2& status);

 protected:
  // What the family variant shares with the base's operations.
  // The FIFO, both buffer streams, the DMA tap and coordinator need a new
  // build (a change of the transfer mode).
  QXGEL_LOCAL void markTransferGroupsDirty() noexcept;
  // The mode of a temperature measurement by its transducer; false (nothing
  // recorded) for a transducer without one.
  QXGEL_LOCAL bool temperatureMode(ViConstString channel, int32_t& mode, tStatus2& status);
  // The input code of a temperature measurement by its transducer; false
  // (nothing recorded) for a transducer without one.
  QXGEL_LOCAL bool temperatureInputCode(ViConstString channel, int32_t& input, tStatus2& status);
  // The range code of a temperature measurement: the command value of
  // QXDMM_ATTR_RANGE_TEMPERATURE in the transducer's range table. A value
  // outside the table, or a negative one, records 0xBFFA0010 with the error
  // information that names the range and its limit.
  QXGEL_LOCAL void temperatureRangeCode(ViConstString channel, int32_t& range, tStatus2& status);
  // The function is one the present operation mode's table holds: a mode set
  // after the function installs the other mode's table, which lacks it. Else
  // 0xBFFA0010, recorded with the function and the mode.
  QXGEL_LOCAL void checkFunctionOfMode(tStatus2& status);
  // Records `code` naming the caller's `count` of averages, its largest value
  // 1 and the setting that forbids more (its value as the session holds it).
  QXGEL_LOCAL void recordAveragesRefusal(ViConstString channel, ViStatus code, int32_t count, ViAttr conflicting);

  // One runtime primitive with its settings. A group starts dirty: one that
  // a failed build never reached keeps the engine unverified.
  template <class T>
  struct tPrimitiveGroup {
    uint32_t id = kNoID;
    T settings;
    uint32_t added = 0;
    uint32_t dirty = 1;
  };

  ViSession _session;
  nQXORB100::tGUID _deviceGUID;
  nQXSLD110::tDMMDriverClient* _driverClient = nullptr;
  nQXMRL110::iRuntime* _runtime = nullptr;
  nQXSLD110::tEEPROMController* _eepromController = nullptr;
  int32_t _eepromReserveCount = 0;
  nQXMRL100::iRuntimeSpecificationChangeList* _changeList = nullptr;
  tPrimitiveGroup<nQXSLD110::tAIControlPrimitiveSettings> _aiControl;
  tPrimitiveGroup<nQXSLD110::tFIFOPrimitiveSettings> _fifo;
  tPrimitiveGroup<nQXSLD110::tScanListControllerPrimitiveSettings> _scanListController;
  tPrimitiveGroup<nQXSLD110::tTriggerPrimitiveSettings> _trigger;
  tPrimitiveGroup<nQXMSRL100::tBufferInputStreamUserModeSettings> _userModeStream;
  tPrimitiveGroup<nQXMSRL100::tBufferInputStreamKernelModeSettings> _kernelModeStream;
  tPrimitiveGroup<nQXMSDR100::tDMATapPrimitiveSettings> _dmaTap;
  tPrimitiveGroup<nQXMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx> _dmaCoordinator;
  tTransferMode _dataTransferMode = nQXSLD110::tFIFOPrimitiveSettings::kTransferUnset;
  uint32_t _timeout = 0;
  uint32_t _acqSize = 0;
  double _effectiveRate = 0.0;
  uint32_t _isContinuous = 0;
  int32_t _isSimulated = 0;
  uint32_t _streamBufferSize = 0;
  nQXSLGEN300::iScanListGenFactory* _scanListGenFactory = nullptr;
  nQXSLGEN300::tMeasurementInfoArray _measurementInfos;
  nQXSLGEN300::iScanList* _scanList = nullptr;
  nQXSLGEN300::iScanAcqInfo* _scanAcqInfo = nullptr;
  _tPrimitiveSettingsState _primitiveSettingsState = kSettingsNotDeployed;
  _tRuntimeState _runtimeState = kRuntimeUnreserved;
  _tRuntimeState _stateBeforeStart = kRuntimeUnreserved;
  _tRuntimeState _stateBeforeCommit = kRuntimeUnreserved;
  nQXDMMCAPS000::tDMMCaps* _caps = nullptr;
  nQXORB100::tString _dispatcherName;
  _tStage _dmaStage = kStageNone;
  _tStage _bufferStreamStage = kStageNone;
  nQXMRU220::tRouteSpecifier* _triggerRoute = nullptr;
  nQXMRU220::tRouteSpecifier* _measurementCompleteRoute = nullptr;
  nQXMRU230::tTerminalOperationSpecifier* _terminalOperation = nullptr;
  uint32_t _measurementCompleteIsExternal = 0;
  iAuxiliaryStream* _auxiliaryStream = nullptr;
  uint32_t _runningSelfCal = 0;
  uint32_t _selfCalSampleCount = 0xFFFFFFFF;
  tExtCalValueQueue _extCalValues;
  // A deployment failed: the runtime may hold a part of the change list.
  uint32_t _deploymentFailed = 0;

 private:
  // Putting a group into the change list: add once, update afterwards.
  template <class T>
  void enterGroup(tPrimitiveGroup<T>& group, const char* supervisor, const nQXMRL100::tEnvironmentID& environment,
                  uint32_t updateFlag, tStatus2& status);
  // A runtime ID for a group without one; true when one was allocated.
  template <class T>
  bool allocateGroupID(tPrimitiveGroup<T>& group, tStatus2& status);
  // After a failed deployment: every group gives its primitive back and
  // starts again as never built.
  QXGEL_LOCAL void startGroupsAnew(tStatus2& status);
  // The steps of buildPrimitiveSettings, one per group.
  struct tBuild;
  QXGEL_LOCAL void buildScanListController(const tBuild& build, tStatus2& status);
  QXGEL_LOCAL void buildFIFO(const tBuild& build, tStatus2& status);
  QXGEL_LOCAL void buildKernelModeStream(const tBuild& build, tStatus2& status);
  QXGEL_LOCAL void buildUserModeStream(const tBuild& build, tStatus2& status);
  QXGEL_LOCAL void buildDMATap(const tBuild& build, tStatus2& status);
  QXGEL_LOCAL void buildDMACoordinator(const tBuild& build, tStatus2& status);
  QXGEL_LOCAL void buildTrigger(const tBuild& build, tStatus2& status);
  QXGEL_LOCAL void buildAIControl(const tBuild& build, tStatus2& status);
  // {ID, operation} through the runtime's primitive control.
  void primitiveControl(uint32_t id, uint32_t operation, tStatus2& status);
  // The runtime's recovery on a fresh status, state 0 and both stages 0.
  void recover(tStatus2& status);
  void configureRoutes(tStatus2& status);
  // The two terminals and the modifiers of the measurement-complete route
  // for the route services; false when there is no destination, or on a
  // failure.
  QXGEL_LOCAL bool measurementCompleteTerminals(nQXDMXS100::tCaseInsensitiveWString& source,
                                                nQXDMXS100::tCaseInsensitiveWString& destination,
                                                uint32_t& modifiers, tStatus2& status);
  void controlRoutes(bool commit, tStatus2& status);
  void markStreamGroupsDirty() noexcept;
  void destroySpecifiers(tStatus2& status);
};

// Session helpers of both drivers: the objects the private ViAddr
// attributes hold (null when unset or unreadable).
tQXGEL* getSessionQXGEL(ViSession vi) noexcept;
nQXDMMCAPS000::tDMMCaps* getCapsPtr(ViSession vi) noexcept;
uint8_t* getChangedMapImage(ViSession vi) noexcept;
void* getPrivateAttributeAddr(ViSession vi, ViAttr attribute) noexcept;

}  // namespace nQXDMM220
