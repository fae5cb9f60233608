#pragma once
// The scan list: its attributes, the inputs it copies, and the generation of
// the four entry lists. The family classes supply the device-specific steps
// (auto-range tests, ADC calibration, timing, hardware words).

#include <cstdint>
#include <memory>

#include "ScanList/tEntryList.h"
#include "ScanListEntry/tAttribute.h"
#include "qxslgen/iScanList.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXSLGEN300 {

class iScanListGenFactory;

using tEntryPtr = std::unique_ptr<iScanListEntry>;

// What differs between the families in the shared steps.
struct tFamilyTraits {
  const char* statusSource;
  int32_t bufferTooShortLines[4];  // one per list, in run order
  int32_t decimationLine;
  int32_t adcCalibrationLines[3];  // ADCAZ, ADCMeasure, ADC Cal Wait
  int32_t powerVoltageLines[3];
  bool v22a;  // entry overhead, start addresses, ghost minimum for every ghost
};

class tScanList : public iScanList {
 public:
  static constexpr int32_t kSharedSlots = 1000;
  static constexpr int32_t kNoSharedEntry = 0xFFFF;

  tScanList(iScanListGenFactory* factory, tStatus2& status);
  tScanList(const tScanList&) = delete;
  tScanList& operator=(const tScanList&) = delete;
  ~tScanList() override;

  void trace(tTrace& stream) override;
  void generate(tStatus2& status) override;
  int32_t getI32(int32_t id, tStatus2& status) override;
  double getF64(int32_t id, tStatus2& status) override;
  void setI32(int32_t id, int32_t value, tStatus2& status) override;
  void setF64(int32_t id, double value, tStatus2& status) override;
  void setInputs(const tMeasurementInfoArray& infos, iScanAcqInfo* acquisition, tStatus2& status) override;
  const char* getI32AttributeName(int32_t id, tStatus2& status) override;
  const char* getF64AttributeName(int32_t id, tStatus2& status) override;
  iScanAcqInfo* getScanAcqInfo(tStatus2& status) override;

  // Family operations.
  virtual double resolveAutoTime(iScanListEntry* entry, iScanListEntry* other, int32_t kind, tStatus2& status) = 0;
  virtual bool isAutoRange(int32_t range, tStatus2& status) = 0;
  virtual bool isAutoRangeOnce(int32_t range, tStatus2& status) = 0;
  virtual bool skipsAutoRangeEntry(int32_t mode, tStatus2& status) = 0;
  virtual void appendADCCalibration(tEntryList& list, tStatus2& status, double measureTime) = 0;
  virtual void appendPowerVoltageLoop(tEntryList& list, tStatus2& status) = 0;
  virtual void finishGeneration(tStatus2& status) = 0;
  // The V22A front-end registers of an entry; nothing on V31x.
  virtual void computeFrontEnd(iScanListEntry* entry, iScanListEntry* previous, tStatus2& status);

  int32_t generationState() const { return _generationState; }
  // The four lists in run order: once per acquisition, once per record, per
  // sample, end.
  const tEntryList& list(int32_t index) const;

 protected:
  // ---- entry makers (measurement info of the current measurement)
  tEntryPtr createMeasureEntry(tStatus2& status);
  tEntryPtr createAutoZeroEntry(tStatus2& status);
  // A ghost measure entry of the minimum times that touches no calibration
  // constant, no trigger and no delay: the base of the record loop and quit.
  tEntryPtr createControlEntry(tStatus2& status);
  // Appends and hands the entry to the list; a failed append deletes it and
  // records -50352 with `line`.
  bool appendTo(tEntryList& list, tEntryPtr& entry, int32_t line, tStatus2& status);

  // ---- shared family steps
  double resolveAutoTimeCommon(iScanListEntry* entry, iScanListEntry* other, int32_t kind, tStatus2& status);
  bool isAutoRangeCommon(int32_t range, tStatus2& status);
  bool isAutoRangeOnceCommon(int32_t range, tStatus2& status);
  bool skipsAutoRangeEntryCommon(int32_t mode, tStatus2& status);
  void appendADCCalibrationCommon(tEntryList& list, tStatus2& status, double measureTime, const tFamilyTraits& traits);
  void appendPowerVoltageLoopCommon(tEntryList& list, tStatus2& status, const tFamilyTraits& traits);
  void timingPass(tStatus2& status, const tFamilyTraits& traits);
  void writeHWScanListCommon(uint16_t* words, int32_t length, tStatus2& status, const tFamilyTraits& traits);
  void resetPeriods(tStatus2& status);

  iMeasurementInfo* currentInfo();
  nQXDMMCAPS000::tDMMCaps* caps() { return _caps; }
  tEntryList& oncePerAcqData() { return _oncePerAcqData; }
  tEntryList& oncePerRecordData() { return _oncePerRecordData; }
  tEntryList& oncePerMeasureData() { return _oncePerMeasureData; }
  tEntryList& endData() { return _endData; }

 private:
  // The attribute of an id, null outside the table or where none was made.
  tListAttribute* attributeOf(int32_t id);
  iScanListEntry* newEntry(int32_t line, tStatus2& status);
  void calculateEntryAttributes(iScanListEntry& entry, tStatus2& status);
  bool appendBlock(tEntryList& list, tEntryList& block, int32_t line, tStatus2& status);
  bool appendShared(tEntryList& list, tEntryPtr& entry, int64_t slot, int32_t line, tStatus2& status);
  void buildMeasurementEntries(tEntryList& block, bool firstSample, tStatus2& status);
  void buildHostAveraging(tEntryList& block, tEntryPtr& entry, tStatus2& status);
  void buildInterleavedAutoZero(tEntryList& block, tEntryPtr& autoZero, tEntryPtr& entry, tStatus2& status);
  void addFirstSampleCopies(size_t blockSize, tStatus2& status);
  void discardInputs();
  int32_t countOf(size_t n, tStatus2& status);
  // Completes one entry and writes its words at `output`.
  void completeAndWrite(iScanListEntry& entry, uint16_t* output, uint32_t& points, tStatus2& status,
                        const tFamilyTraits& traits);
  void sumPeriod(const tEntryList& list, double& period, const tFamilyTraits& traits, tStatus2& status);

  tEntryList _oncePerMeasureData;
  tEntryList _oncePerAcqData;
  tEntryList _oncePerRecordData;
  tEntryList _endData;
  double _currentDelay = 0.0;
  int32_t _holdRange = 0;
  int32_t _generationState = 0;
  int32_t _sharedAutoZeroIndex[kSharedSlots];
  int32_t _currentMeasurement = 0;
  tListAttribute* _attributes[kSLF64InvalidAttribute] = {};
  tMeasurementInfoArray _infos;
  iScanAcqInfo* _acquisition = nullptr;
  nQXDMMCAPS000::tDMMCaps* _caps;
  iScanListGenFactory* _factory;
  // Summing state of writeHWScanList.
  int32_t _periodState = 0;
  double _firstMeasurementPeriod = 0.0;
  double _nthMeasurementPeriod = 0.0;
};

}  // namespace nQXSLGEN300
