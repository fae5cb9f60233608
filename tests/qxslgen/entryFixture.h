#pragma once
// One scan-list entry of a real record, made by its family factory for one
// measurement.

#include <gtest/gtest.h>

#include "slgenTest.h"

namespace slgenTest {

class tEntryFixture {
 public:
  explicit tEntryFixture(int32_t deviceId, const tMeasurementSpec& spec = tMeasurementSpec{}) {
    factory = createScanListGenFactory(deviceId, status);
    info = factory->createMeasurementInfo(status);
    fill(*info, spec, status);
    entry = factory->createScanListEntry(info, status);
  }
  ~tEntryFixture() {
    tStatus2 clean;
    factory->destroyScanListEntry(entry, clean);
    factory->destroyMeasurementInfo(info, clean);
    destroyScanListGenFactory(factory, clean);
  }
  tEntryFixture(const tEntryFixture&) = delete;
  tEntryFixture& operator=(const tEntryFixture&) = delete;

  // Calculates every attribute in id order, which settles the cascades.
  void calculateAll() {
    for (int32_t id = 0; id < kSLEI32LastAttribute; ++id) entry->calculateI32(id, status);
    for (int32_t id = kSLEI32LastAttribute; id < kSLEAttributeCount; ++id) entry->calculateF64(id, status);
  }
  int32_t get(int32_t id) { return entry->getI32(id, status); }
  double getF(int32_t id) { return entry->getF64(id, status); }
  void set(int32_t id, int32_t v) { entry->setI32(id, v, status); }
  void setF(int32_t id, double v) { entry->setF64(id, v, status); }

  tStatus2 status;
  iScanListGenFactory* factory = nullptr;
  iMeasurementInfo* info = nullptr;
  iScanListEntry* entry = nullptr;
};

}  // namespace slgenTest
