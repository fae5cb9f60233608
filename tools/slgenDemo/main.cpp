// slgen_demo [product-id]: creates the generator of a model (default
// 0x2DD0, PXI-V31A), fills one DC-volts 10 V measurement with auto zero once
// per measurement (where the model takes it) and a 1 x 1 acquisition, generates and writes the scan
// list, and prints the word count, the words (one entry per line), both
// measurement periods and the scan list's trace. On failure it prints the
// status and exits with 1.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/testing.h"
#include "qxrt/codes.h"
#include "qxrt/unitStatus.h"
#include "qxslgen/attributeIds.h"
#include "qxslgen/iMeasurementInfo.h"
#include "qxslgen/iScanAcqInfo.h"
#include "qxslgen/iScanList.h"
#include "qxslgen/iScanListGenFactory.h"

namespace {

using namespace nQXSLGEN300;
using nQXMDBG100::tStatus2;

// Returns the exit status, so main can report and leave with "return fail(status)". The code
// appears in decimal and as its 32-bit pattern.
int fail(const tStatus2& status) {
  std::fprintf(stderr, "slgen_demo: code %" PRId32 " (0x%08" PRIX32 "), component %s, file %s, line %" PRId32 "\n",
               status.code, static_cast<uint32_t>(status.code), status.getComponent(), status.getFile(),
               status.getLine());
  return 1;
}

// Owns what the factory creates, so each return from main after its declaration releases it.
struct tObjects {
  iScanListGenFactory* factory = nullptr;
  iScanAcqInfo* acquisition = nullptr;
  iScanList* list = nullptr;
  tMeasurementInfoArray infos;

  ~tObjects() {
    // Without a factory nothing else was created, and the destroy calls below need one.
    if (factory == nullptr) return;
    // A status of its own keeps an earlier failure of the run out of the cleanup calls.
    tStatus2 clean;
    for (size_t i = 0; i < infos.size(); ++i) factory->destroyMeasurementInfo(infos[i], clean);
    factory->destroyScanList(list, clean);
    factory->destroyScanAcqInfo(acquisition, clean);
    // The factory goes last because it destroys the others.
    destroyScanListGenFactory(factory, clean);
  }
};

// Fills every field through one shared status, which main checks only after the list is generated.
void fillMeasurement(iMeasurementInfo& m, const nQXDMMCAPS000::tDMMCaps& caps, tStatus2& status) {
  namespace modePos = nQXDMMCAPS000::modePosition;
  namespace rangePos = nQXDMMCAPS000::rangePosition;
  namespace impedancePos = nQXDMMCAPS000::impedancePosition;
  // Positions index the model's capability tables, and the constants found there go into the
  // record; the positions themselves are not the values it takes.
  m.setI32(kMIMode, caps.modeConstants[modePos::kModeDCVoltage], status);
  m.setI32(kMIRange, caps.rangeConstants[rangePos::kRange10], status);
  m.setI32(kMIInputZ, caps.impedanceConstants[impedancePos::kImpedance10M], status);
  // Auto zero once per measurement as requested, in the setting the record
  // accepts for this measurement (the V22A records take none), as the device
  // engine fills it.
  const int32_t range = caps.rangeConstants[rangePos::kRange10];
  m.setI32(kMIAutoZero,
           caps.getAutoZero(static_cast<uint32_t>(caps.modeConstants[modePos::kModeDCVoltage]),
                            static_cast<uint32_t>(range), kAZOOTypeOncePerMeasurement, 0, 0, 5.5, -1.0),
           status);
  m.setI32(kMIVMC, 1, status);
  m.setI32(kMIRepeatCount, 1, status);
  m.setI32(kMIDecimationType, kDecimationFull, status);
  m.setI32(kMIInterleaveCount, 1, status);
  m.setI32(kMINumHostAverages, 1, status);
  m.setI32(kMIADCSamples, 1, status);
  m.setF64(kMISwitchTime, -1.0, status);
  m.setF64(kMISettleTime, -1.0, status);
  m.setF64(kMIMeasureTime, -1.0, status);
  m.setF64(kMIResolution, 5.5, status);
  m.setF64(kMIPowerlineFreq, 60.0, status);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t deviceId = 0x2DD0;
  if (argc > 1) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(argv[1], &end, 0);
    // Base 0 makes "0x2DD0" and "11728" the same product. The range test must come before the
    // cast, because long can be wider than int32_t.
    if (errno != 0 || end == argv[1] || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
      std::fprintf(stderr, "usage: slgen_demo [product-id]\n");
      return 2;
    }
    deviceId = static_cast<int32_t>(value);
  }

  tStatus2 status;
  tObjects o;
  o.factory = createScanListGenFactory(deviceId, status);
  if (o.factory == nullptr) {
    // A null factory with code 0 means that the model has no generator. That case gets its own
    // message, since the status has nothing to print.
    if (status.code == 0) std::fprintf(stderr, "slgen_demo: no generator for 0x%" PRIX32 "\n", deviceId);
    return status.code != 0 ? fail(status) : 1;
  }
  o.acquisition = o.factory->createScanAcqInfo(status);
  o.list = o.factory->createScanList(status);
  iMeasurementInfo* info = o.factory->createMeasurementInfo(status);
  // Once appended, the record is released by the destructor of o. If the append fails, o does not
  // know it, so it is destroyed here and the memory-full code is recorded for the check below.
  if (info != nullptr && !o.infos.append(info)) {
    o.factory->destroyMeasurementInfo(info, status);
    qxrt::tUnitStatus{"main", "slgen_demo"}(status, qxrt::kStatus2MemoryFull, 105);
  }
  if (status.code < 0) return fail(status);

  fillMeasurement(*info, *o.factory->getDMMCaps(), status);
  o.acquisition->setI32(kSAITriggerCount, 1, status);
  o.acquisition->setI32(kSAISampleCount, 1, status);
  o.acquisition->setI32(kSAIRecordCount, 1, status);
  // The order matters: inputs first, then generation, then the element count, which sizes the
  // buffer for the write.
  o.list->setInputs(o.infos, o.acquisition, status);
  o.list->generate(status);
  const int32_t n = o.list->getI32(kSLNumScanListElements, status);
  // Checked before n is used: a negative n would become a huge size in the cast below.
  if (status.code < 0) return fail(status);

  std::vector<uint16_t> words(static_cast<size_t>(n));
  o.list->writeHWScanList(words.data(), n, status);
  if (status.code < 0) return fail(status);

  const size_t entrySize = o.factory->getDMMCaps()->deviceInfo->wordsPerHardwareEntry;
  std::printf("kSLNumScanListElements = %" PRId32 "\n", n);
  // Groups the words by the model's entry size. With 10 words and 4 per entry, entries 0 and 1
  // print four words and entry 2, starting at word 8, prints two; the second bound on k stops it
  // at the end.
  for (size_t e = 0; e * entrySize < words.size(); ++e) {
    std::printf("entry %zu:", e);
    for (size_t k = e * entrySize; k < (e + 1) * entrySize && k < words.size(); ++k) std::printf(" 0x%04X", words[k]);
    std::printf("\n");
  }
  std::printf("kSLFirstMeasurementPeriod = %.9f\n", o.list->getF64(kSLFirstMeasurementPeriod, status));
  std::printf("kSLNthMeasurementPeriod = %.9f\n", o.list->getF64(kSLNthMeasurementPeriod, status));
  // Sends the buffered lines out first, so that the trace follows them even if its sink does not
  // share the printf buffer.
  std::fflush(stdout);

  nQXMDBG100::tTrace stream(nQXMDBG100::testing::stdoutSink, nullptr);
  // The list is still alive here; o releases it when main returns.
  stream.put(*o.list).endl();
  return 0;
}
