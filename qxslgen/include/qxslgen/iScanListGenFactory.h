#pragma once
// The family factory: the one place that knows which concrete generator
// classes belong to a device family. Every operation but getDMMCaps does
// nothing when the status holds an error: creators return null, destroyers
// hand the object back. Objects made by a factory must not outlive it.

#include <cstdint>

#include "qxmdbg/tStatus2.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXSLGEN300 {

class iMeasurementInfo;
class iScanAcqInfo;
class iHWScanListEntry;
class iScanListEntry;
class iScanList;

class iScanListGenFactory {
 public:
  virtual ~iScanListGenFactory() = default;
  virtual iMeasurementInfo* createMeasurementInfo(nQXMDBG100::tStatus2& status) = 0;
  virtual iMeasurementInfo* cloneMeasurementInfo(iMeasurementInfo* source, nQXMDBG100::tStatus2& status) = 0;
  virtual iMeasurementInfo* destroyMeasurementInfo(iMeasurementInfo* info, nQXMDBG100::tStatus2& status) = 0;
  virtual iScanAcqInfo* createScanAcqInfo(nQXMDBG100::tStatus2& status) = 0;
  virtual iScanAcqInfo* cloneScanAcqInfo(iScanAcqInfo* source, nQXMDBG100::tStatus2& status) = 0;
  virtual iScanAcqInfo* destroyScanAcqInfo(iScanAcqInfo* info, nQXMDBG100::tStatus2& status) = 0;
  virtual iHWScanListEntry* createHWScanListEntry(iScanListEntry* owner, nQXMDBG100::tStatus2& status) = 0;
  virtual iHWScanListEntry* destroyHWScanListEntry(iHWScanListEntry* entry, nQXMDBG100::tStatus2& status) = 0;
  virtual iScanListEntry* createScanListEntry(iMeasurementInfo* source, nQXMDBG100::tStatus2& status) = 0;
  virtual iScanListEntry* destroyScanListEntry(iScanListEntry* entry, nQXMDBG100::tStatus2& status) = 0;
  virtual iScanList* createScanList(nQXMDBG100::tStatus2& status) = 0;
  virtual iScanList* destroyScanList(iScanList* list, nQXMDBG100::tStatus2& status) = 0;
  virtual nQXDMMCAPS000::tDMMCaps* getDMMCaps() = 0;
};

// The factory of the device family of a product number; null and 0xFFFC9514
// for an unknown product number.
iScanListGenFactory* createScanListGenFactory(int32_t deviceId, nQXMDBG100::tStatus2& status);
// Deletes the factory and returns null; hands it back on an error status.
iScanListGenFactory* destroyScanListGenFactory(iScanListGenFactory* factory, nQXMDBG100::tStatus2& status);

}  // namespace nQXSLGEN300
