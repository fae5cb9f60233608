#pragma once
// The family factories. The base holds the capability record and destroys;
// each family makes the classes of its row of the family table.

#include "generator.h"
#include "qxslgen/iScanListGenFactory.h"

namespace nQXSLGEN300 {

class tScanListGenFactory : public iScanListGenFactory {
 public:
  explicit tScanListGenFactory(nQXDMMCAPS000::tDMMCaps* caps) : _caps(caps) {}

  iMeasurementInfo* destroyMeasurementInfo(iMeasurementInfo* info, tStatus2& status) override;
  iScanAcqInfo* createScanAcqInfo(tStatus2& status) override;
  iScanAcqInfo* cloneScanAcqInfo(iScanAcqInfo* source, tStatus2& status) override;
  iScanAcqInfo* destroyScanAcqInfo(iScanAcqInfo* info, tStatus2& status) override;
  iHWScanListEntry* destroyHWScanListEntry(iHWScanListEntry* entry, tStatus2& status) override;
  iScanListEntry* destroyScanListEntry(iScanListEntry* entry, tStatus2& status) override;
  iScanList* destroyScanList(iScanList* list, tStatus2& status) override;
  nQXDMMCAPS000::tDMMCaps* getDMMCaps() override { return _caps; }

 protected:
  nQXDMMCAPS000::tDMMCaps* _caps;
};

// The factory of a family: measurement info MI, hardware entry HW, entry E,
// scan list L.
template <class MI, class HW, class E, class L>
class tFamilyFactory : public tScanListGenFactory {
 public:
  using tScanListGenFactory::tScanListGenFactory;
  iMeasurementInfo* createMeasurementInfo(tStatus2& status) override;
  iMeasurementInfo* cloneMeasurementInfo(iMeasurementInfo* source, tStatus2& status) override;
  iHWScanListEntry* createHWScanListEntry(iScanListEntry* owner, tStatus2& status) override;
  iScanListEntry* createScanListEntry(iMeasurementInfo* source, tStatus2& status) override;
  iScanList* createScanList(tStatus2& status) override;
};

class tMeasurementInfoV31A;
class tMeasurementInfoV31C;
class tMeasurementInfoV22A;
class tHWScanListEntryV31A;
class tHWScanListEntryV31C;
class tHWScanListEntryV22A;
class tScanListEntryV31A;
class tScanListEntryV31C;
class tScanListEntryV22A;
class tScanListV31A;
class tScanListV22A;

// V31A and V31B.
class tScanListGenFactoryV31A
    : public tFamilyFactory<tMeasurementInfoV31A, tHWScanListEntryV31A, tScanListEntryV31A, tScanListV31A> {
 public:
  using tFamilyFactory::tFamilyFactory;
};

// V31C: its own info, entry and hardware entry, the V31A scan list.
class tScanListGenFactoryV31C
    : public tFamilyFactory<tMeasurementInfoV31C, tHWScanListEntryV31C, tScanListEntryV31C, tScanListV31A> {
 public:
  using tFamilyFactory::tFamilyFactory;
};

// V22A on every bus; USB devices get the USB hardware entry.
class tScanListGenFactoryV22A
    : public tFamilyFactory<tMeasurementInfoV22A, tHWScanListEntryV22A, tScanListEntryV22A, tScanListV22A> {
 public:
  using tFamilyFactory::tFamilyFactory;
  iHWScanListEntry* createHWScanListEntry(iScanListEntry* owner, tStatus2& status) override;
};

// The family factory of a record; null (0xFFFC9514) for a null record, null
// without a code for an unknown family.
iScanListGenFactory* createFactoryFor(nQXDMMCAPS000::tDMMCaps* caps, tStatus2& status);

}  // namespace nQXSLGEN300
