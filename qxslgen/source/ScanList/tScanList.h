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

// How far a scan list has come; its trace says so.
enum class tGenerationState : int32_t {
  kEmpty = 0,       // no inputs yet
  kInputsOnly = 1,  // measurement infos copied, no lists
  kGenerated = 2,   // the four lists built
  kWritten = 3,     // the hardware words written and the periods summed
};

// The time resolveAutoTime fills in for an entry left on the default time.
enum class tAutoTime : int32_t {
  kSwitch = 0,   // from the record's settling between the entry and the one before
  kSettle = 1,   // the entry's automatic settling time
  kMeasure = 2,  // the entry's automatic measurement time
};

class tScanList : public iScanList {
 public:
  static constexpr int32_t kSharedSlots = 1000;
  static constexpr int32_t kNoSharedEntry = 0xFFFF;

  tScanList(iScanListGenFactory* factory, const tFamilyTraits& traits, tStatus2& status);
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
  void writeHWScanList(uint16_t* words, int32_t length, tStatus2& status) override;
  const char* getI32AttributeName(int32_t id, tStatus2& status) override;
  const char* getF64AttributeName(int32_t id, tStatus2& status) override;
  iScanAcqInfo* getScanAcqInfo(tStatus2& status) override;

  // Family steps that differ beyond the traits: the end of generation and
  // the V22A front-end registers of an entry (nothing on V31x).
  virtual void finishGeneration(tStatus2& status) = 0;
  virtual void computeFrontEnd(iScanListEntry* entry, iScanListEntry* previous, tStatus2& status);

  double resolveAutoTime(iScanListEntry* entry, iScanListEntry* other, tAutoTime time, tStatus2& status);
  bool isAutoRange(int32_t range, tStatus2& status);
  bool isAutoRangeOnce(int32_t range, tStatus2& status);
  bool skipsAutoRangeEntry(int32_t mode, tStatus2& status);
  void appendADCCalibration(tEntryList& list, tStatus2& status, double measureTime);
  void appendPowerVoltageLoop(tEntryList& list, tStatus2& status);

  tGenerationState generationState() const { return _generationState; }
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

  // The switch, settle and measurement times of every entry left on the
  // default time.
  void timingPass(tStatus2& status);

  const tFamilyTraits& traits() const { return _traits; }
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
  // The four lists emptied (the inputs kept); the inputs and the lists.
  void discardLists();
  void discardInputs();
  int32_t countOf(size_t n, tStatus2& status);
  void copyInputs(const tMeasurementInfoArray& infos, iScanAcqInfo* acquisition, tStatus2& status);
  void copyEachInput(const tMeasurementInfoArray& infos, iScanAcqInfo* acquisition, tStatus2& status);
  void buildLists(tStatus2& status);
  void resetPeriods(tStatus2& status);
  // Completes one entry and writes its words at `output`.
  void completeAndWrite(iScanListEntry& entry, uint16_t* output, uint32_t& points, tStatus2& status);
  void sumPeriod(const tEntryList& list, double& period, tStatus2& status);

  tEntryList _oncePerMeasureData;
  tEntryList _oncePerAcqData;
  tEntryList _oncePerRecordData;
  tEntryList _endData;
  double _currentDelay = 0.0;
  int32_t _holdRange = 0;
  tGenerationState _generationState = tGenerationState::kEmpty;
  int32_t _sharedAutoZeroIndex[kSharedSlots];
  int32_t _currentMeasurement = 0;
  tListAttribute* _attributes[kSLF64InvalidAttribute] = {};
  tMeasurementInfoArray _infos;
  iScanAcqInfo* _acquisition = nullptr;
  nQXDMMCAPS000::tDMMCaps* _caps;
  iScanListGenFactory* _factory;
  const tFamilyTraits& _traits;
  // Summing state of writeHWScanList: the period up to the first reading,
  // then the one up to the next.
  enum class tPeriodState : int32_t { kSummingFirst = 0, kSummingNth = 1, kDone = 2 };
  tPeriodState _periodState = tPeriodState::kSummingFirst;
  double _firstMeasurementPeriod = 0.0;
  double _nthMeasurementPeriod = 0.0;
};

}  // namespace nQXSLGEN300
