/*
 * Turns plain specification structs into generator attributes, drives the factory objects of one
 * device with them and reads back what came out. A test hands its specifications to a tGenerator
 * through add() and generate(), then looks at the four entry lists or at the words from write().
 * The order matters: generate() passes on the measurements added so far, and write() sizes its
 * buffer from the list's element count. One status runs through the generator's steps, while the
 * small readers use their own, so looking at an entry leaves it untouched.
 */
#pragma once
// What the generator tests share: a generator set-up on a real capability
// record, measurement and acquisition specifications with the values the
// device engine gives, and readers of the generated lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ScanList/tScanList.h"
#include "qxmdbg/tStatus2.h"
#include "qxslgen/attributeIds.h"
#include "qxslgen/iMeasurementInfo.h"
#include "qxslgen/iScanAcqInfo.h"
#include "qxslgen/iScanList.h"
#include "qxslgen/iScanListEntry.h"
#include "qxslgen/iScanListGenFactory.h"

namespace slgenTest {

using namespace nQXSLGEN300;
using nQXMDBG100::tStatus2;

inline constexpr int32_t kPXIV31A = 0x2DD0;
inline constexpr int32_t kPCIV31A = 0x2DC0;
inline constexpr int32_t kPXIV31B = 0x710A;
inline constexpr int32_t kPXIV31C = 0x70D6;
inline constexpr int32_t kPXIV22A = 0x7357;
inline constexpr int32_t kPCIV22A = 0x24A0;
inline constexpr int32_t kPCIeV22A = 0x72A4;
inline constexpr int32_t kUSBV22A = 0x7334;

// The V31x sequencer clock in Hz, in which hardware entries count times.
inline constexpr double kClock = 2.88e7;
// What the runtime's allocation failure leaves in a qxerr::Status.
inline constexpr int32_t kAllocatorCode = -52000;
// Codes the generator records itself.
inline constexpr int32_t kGeneratorMemoryFull = -50352;
inline constexpr int32_t kGeneratorOutOfRange = -50150;

// One measurement as the device engine fills it; times -1 are automatic.
struct tMeasurementSpec {
  int32_t mode = 0;
  int32_t range = 4;
  // The code depends on the model: the traces show 10 megohm as 2 on the V31A but as 3 on the
  // V22A.
  int32_t inputZ = 2;
  int32_t autoZero = 0;
  int32_t ohmsOffset = 0;
  int32_t vmc = 1;
  int32_t sa = 0;
  int32_t adcCal = 0;
  int32_t repeat = 1;
  int32_t returnAZ = 0;
  int32_t decimationType = kDecimationFull;
  int32_t decimationRate = 0;
  int32_t interleaveCount = 1;
  int32_t hostAverages = 1;
  int32_t windowType = 0;
  int32_t transferWidth = 0;
  int32_t hostMode = 0;
  int32_t calcMode = 0;
  int32_t adcSamples = 1;
  int32_t ltcRatio = 0;
  double switchTime = -1;
  double settleTime = -1;
  double measureTime = -1;
  double resolution = 5.5;
  double powerline = 60;
  double acMinFrequency = 0;
  double interleaveTime = 0;
};

struct tAcquisitionSpec {
  int32_t triggers = 1;
  int32_t samples = 1;
  int32_t firstSampleSA = 0;
  int32_t scanning = 0;
  double delay = 0;
  double firstSampleDelay = 0;
};

// Copies the specification attribute by attribute. A new field in tMeasurementSpec has no effect
// until it gets a line here.
inline void fill(iMeasurementInfo& m, const tMeasurementSpec& s, tStatus2& st) {
  m.setI32(kMIMode, s.mode, st);
  m.setI32(kMIRange, s.range, st);
  m.setI32(kMIInputZ, s.inputZ, st);
  m.setI32(kMIAutoZero, s.autoZero, st);
  m.setI32(kMIOhmsOffset, s.ohmsOffset, st);
  m.setI32(kMIVMC, s.vmc, st);
  m.setI32(kMISA, s.sa, st);
  m.setI32(kMIADCCal, s.adcCal, st);
  m.setI32(kMIRepeatCount, s.repeat, st);
  m.setI32(kMIReturnAZMeasurement, s.returnAZ, st);
  m.setI32(kMIDecimationType, s.decimationType, st);
  m.setI32(kMIDecimationRate, s.decimationRate, st);
  m.setI32(kMIInterleaveCount, s.interleaveCount, st);
  m.setI32(kMINumHostAverages, s.hostAverages, st);
  m.setI32(kMIWindowType, s.windowType, st);
  m.setI32(kMIDataTransferWidth, s.transferWidth, st);
  m.setI32(kMIHostMode, s.hostMode, st);
  m.setI32(kMICalcMode, s.calcMode, st);
  m.setI32(kMIADCSamples, s.adcSamples, st);
  m.setI32(kMIltcAD2440Ratio, s.ltcRatio, st);
  m.setF64(kMISwitchTime, s.switchTime, st);
  // The two times from a switch have no field in the specification and are fixed at 0, so the
  // switching and settling times come from the measurement alone.
  m.setF64(kMISwitchTimeFromSwitch, 0.0, st);
  m.setF64(kMISettleTime, s.settleTime, st);
  m.setF64(kMISettleTimeFromSwitch, 0.0, st);
  m.setF64(kMIMeasureTime, s.measureTime, st);
  m.setF64(kMIResolution, s.resolution, st);
  m.setF64(kMIPowerlineFreq, s.powerline, st);
  m.setF64(kMIACMinFreq, s.acMinFrequency, st);
  m.setF64(kMIInterleaveTime, s.interleaveTime, st);
}

inline void fill(iScanAcqInfo& a, const tAcquisitionSpec& s, tStatus2& st) {
  a.setI32(kSAITriggerCount, s.triggers, st);
  a.setI32(kSAISampleCount, s.samples, st);
  // The record count is fixed at 1; tests vary only triggers and samples.
  a.setI32(kSAIRecordCount, 1, st);
  a.setI32(kSAIFirstSampleSA, s.firstSampleSA, st);
  a.setI32(kSAIScanning, s.scanning, st);
  a.setF64(kSAIDelay, s.delay, st);
  a.setF64(kSAIFirstSampleDelay, s.firstSampleDelay, st);
}

// The generator objects of one device, driven as the device engine drives
// them, all destroyed at the end.
class tGenerator {
 public:
  explicit tGenerator(int32_t deviceId) {
    factory = createScanListGenFactory(deviceId, status);
    // Without a factory the other pointers keep their null initialisers, ready() returns false and
    // the destructor has nothing to do.
    if (factory == nullptr) return;
    acquisition = factory->createScanAcqInfo(status);
    list = factory->createScanList(status);
  }
  ~tGenerator() {
    if (factory == nullptr) return;
    // A status of its own, so that an error the test has left in `status` is not carried into the
    // clean-up.
    tStatus2 clean;
    for (size_t i = 0; i < infos.size(); ++i) factory->destroyMeasurementInfo(infos[i], clean);
    factory->destroyScanList(list, clean);
    factory->destroyScanAcqInfo(acquisition, clean);
    // The factory goes last because the calls above need it to destroy what it created.
    destroyScanListGenFactory(factory, clean);
  }
  // A copy would hold the same pointers, and both destructors would destroy them.
  tGenerator(const tGenerator&) = delete;
  tGenerator& operator=(const tGenerator&) = delete;

  bool ready() const { return factory != nullptr && acquisition != nullptr && list != nullptr; }

  // Needs a factory, since it is used unchecked. An appended info belongs to the generator, so
  // callers may read or trace the returned pointer but must not destroy it, nor use it after the
  // generator is gone.
  iMeasurementInfo* add(const tMeasurementSpec& spec) {
    iMeasurementInfo* m = factory->createMeasurementInfo(status);
    if (m == nullptr) return nullptr;
    fill(*m, spec, status);
    if (!infos.append(m)) factory->destroyMeasurementInfo(m, status);
    return m;
  }

  // setInputs and generate.
  void generate(const tAcquisitionSpec& spec) {
    // The acquisition is filled before setInputs so that the list is given the finished values
    // together with the infos added up to now.
    fill(*acquisition, spec, status);
    list->setInputs(infos, acquisition, status);
    list->generate(status);
  }

  // writeHWScanList into a buffer of kSLNumScanListElements words.
  std::vector<uint16_t> write() {
    const int32_t n = list->getI32(kSLNumScanListElements, status);
    // A count of 0 or less gives an empty buffer; converting a negative count to size_t would ask
    // for an enormous one. The fixed prefill makes words that were not written recognisable.
    std::vector<uint16_t> words(n > 0 ? static_cast<size_t>(n) : 0u, 0xA5A5);
    list->writeHWScanList(words.data(), n, status);
    return words;
  }

  // An unchecked downcast: it holds only as long as the factory's lists are tScanList objects. It
  // reaches the entry lists behind the interface.
  tScanList& scanList() { return *static_cast<tScanList*>(list); }
  const tEntryList& entries(int32_t listIndex) { return scanList().list(listIndex); }

  tStatus2 status;
  iScanListGenFactory* factory = nullptr;
  iScanAcqInfo* acquisition = nullptr;
  iScanList* list = nullptr;
  // Holds plain pointers; the destructor hands each one back to the factory.
  tMeasurementInfoArray infos;
};

// Indexes for tGenerator::entries(). The enumeration is unscoped so that its values convert to
// int32_t without a cast. The scan list's trace numbers its entries through the lists in this same
// order.
enum tListIndex : int32_t { kAcq = 0, kRecord = 1, kMeasure = 2, kEnd = 3 };

// The (code, line) pairs that runs of an allocation sweep recorded. It never
// allocates, so it does not count as a leak of the run that adds to it.
class tFailureLog {
 public:
  // Keeps each pair once: the same code from two different lines makes two pairs, the same code
  // and line a second time adds nothing.
  void add(const tStatus2& status) {
    const std::pair<int32_t, int32_t> p{status.code, status.getLine()};
    for (size_t k = 0; k < _count; ++k)
      if (_pairs[k] == p) return;
    // Once 64 distinct pairs are held, further ones are dropped without notice, and has() then
    // returns false for them.
    if (_count < kCapacity) _pairs[_count++] = p;
  }
  bool has(int32_t code, int32_t line) const {
    for (size_t k = 0; k < _count; ++k)
      if (_pairs[k] == std::pair<int32_t, int32_t>{code, line}) return true;
    return false;
  }

 private:
  static constexpr size_t kCapacity = 64;
  std::pair<int32_t, int32_t> _pairs[kCapacity];
  size_t _count = 0;
};

// The entry types of a list.
inline std::vector<int32_t> typesOf(const tEntryList& entries) {
  // Types come in list order, so a test can compare the whole sequence at once.
  std::vector<int32_t> types;
  tStatus2 st;
  for (size_t i = 0; i < entries.size(); ++i) types.push_back(entries[i]->getI32(kSLEEntryType, st));
  return types;
}

// The status is local and then discarded: a failed read shows only in the value returned, never in
// the generator's status.
inline int32_t i32(iScanListEntry* e, int32_t id) {
  tStatus2 st;
  return e->getI32(id, st);
}
inline double f64(iScanListEntry* e, int32_t id) {
  tStatus2 st;
  return e->getF64(id, st);
}

// Entry-type shorthands for expected lists.
inline constexpr int32_t M = kEntryTypeMeasure;
inline constexpr int32_t AZ = kEntryTypeAZ;
inline constexpr int32_t ADCAZ = kEntryTypeADCAZ;
inline constexpr int32_t OCO = kEntryTypeOffsetCompensatedOhms;
inline constexpr int32_t ADCM = kEntryTypeADCMeasure;
inline constexpr int32_t Q = kEntryTypeQuit;
inline constexpr int32_t RL = kEntryTypeRecordLoop;
inline constexpr int32_t CA = kEntryTypeClearAccumulator;
inline constexpr int32_t AR = kEntryTypeAutoRange;
inline constexpr int32_t WFT = kEntryTypeWaitForTrigger;
inline constexpr int32_t ADCW = kEntryTypeADCCalWait;
inline constexpr int32_t WFS = kEntryTypeWaitForStart;

}  // namespace slgenTest
