/*
 * Creates, copies and deletes the generator objects of a device family, so that callers can work
 * through the interfaces alone. createScanListGenFactory finds the capability record of a product
 * number, and createFactoryFor turns the record's family code into a factory, which hands the
 * record or itself on to the information objects, entries and lists it makes. The family-specific
 * makers are one template filled in with four classes; the acquisition information and the
 * deletion are common to the families. Objects whose constructors take the status are checked
 * again once built.
 */
#include "Factory/tScanListGenFactory.h"

#include "HWScanListEntry/tHWScanListEntry.h"
#include "MeasurementInfo/tMeasurementInfo.h"
#include "ScanAcqInfo/tScanAcqInfo.h"
#include "ScanList/tScanListV22A.h"
#include "ScanList/tScanListV31A.h"
#include "ScanListEntry/tScanListEntry.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXSLGEN300 {

namespace {

constexpr qxrt::tUnitStatus setCode = unitStatus("qxslgen/source/Factory/tScanListGenFactory");
// The positions given to setCode tell apart errors that share a code: kUnknownDevice comes with 51
// when a product number has no record, and with 64 when createFactoryFor is handed a null record.
constexpr int32_t kLineUnknownDevice = 51;
constexpr int32_t kLineNoRecord = 64;
constexpr int32_t kLineNullSource = 80;

// An object whose construction left an error in the status is deleted.
template <class T>
T* keepIfMade(T* object, tStatus2& status) {
  // The callers have already left on an earlier error, so an error found here comes from the
  // construction itself. A half-built object therefore does not reach them.
  if (object != nullptr && failed(status)) {
    delete object;
    return nullptr;
  }
  return object;
}

// A new T of the record, holding every value of `source`.
template <class T, class Interface>
T* copyOf(Interface* source, nQXDMMCAPS000::tDMMCaps* caps, tStatus2& status) {
  if (failed(status)) return nullptr;
  if (source == nullptr) {
    setCode(status, kValueOutOfRange, kLineNullSource);
    return nullptr;
  }
  T* copy = keepIfMade(make<T>(status, caps, status), status);
  if (copy != nullptr) copy->copyFrom(*source, status);
  return copy;
}

// Callers keep the result in place of their pointer: null means the object is gone, the same
// pointer means an error stopped the deletion and they still own it. A null object is accepted and
// comes back as null.
template <class T>
T* destroy(T* object, tStatus2& status) {
  if (failed(status) || object == nullptr) return object;
  delete object;
  return nullptr;
}

}  // namespace

// ---- base

iMeasurementInfo* tScanListGenFactory::destroyMeasurementInfo(iMeasurementInfo* info, tStatus2& status) {
  return destroy(info, status);
}

iScanAcqInfo* tScanListGenFactory::createScanAcqInfo(tStatus2& status) {
  if (failed(status)) return nullptr;
  return keepIfMade(make<tScanAcqInfo>(status, _caps, status), status);
}

iScanAcqInfo* tScanListGenFactory::cloneScanAcqInfo(iScanAcqInfo* source, tStatus2& status) {
  return copyOf<tScanAcqInfo>(source, _caps, status);
}

iScanAcqInfo* tScanListGenFactory::destroyScanAcqInfo(iScanAcqInfo* info, tStatus2& status) {
  return destroy(info, status);
}

iHWScanListEntry* tScanListGenFactory::destroyHWScanListEntry(iHWScanListEntry* entry, tStatus2& status) {
  return destroy(entry, status);
}

iScanListEntry* tScanListGenFactory::destroyScanListEntry(iScanListEntry* entry, tStatus2& status) {
  return destroy(entry, status);
}

iScanList* tScanListGenFactory::destroyScanList(iScanList* list, tStatus2& status) { return destroy(list, status); }

// ---- families

template <class MI, class HW, class E, class L>
iMeasurementInfo* tFamilyFactory<MI, HW, E, L>::createMeasurementInfo(tStatus2& status) {
  if (failed(status)) return nullptr;
  return keepIfMade(make<MI>(status, _caps, status), status);
}

template <class MI, class HW, class E, class L>
iMeasurementInfo* tFamilyFactory<MI, HW, E, L>::cloneMeasurementInfo(iMeasurementInfo* source, tStatus2& status) {
  return copyOf<MI>(source, _caps, status);
}

template <class MI, class HW, class E, class L>
iHWScanListEntry* tFamilyFactory<MI, HW, E, L>::createHWScanListEntry(iScanListEntry* owner, tStatus2& status) {
  if (failed(status)) return nullptr;
  // The hardware entry's constructor takes no status, so there is no construction error for
  // keepIfMade to look for.
  return make<HW>(status, owner);
}

template <class MI, class HW, class E, class L>
iScanListEntry* tFamilyFactory<MI, HW, E, L>::createScanListEntry(iMeasurementInfo* source, tStatus2& status) {
  if (failed(status)) return nullptr;
  return keepIfMade(make<E>(status, source, this, status), status);
}

template <class MI, class HW, class E, class L>
iScanList* tFamilyFactory<MI, HW, E, L>::createScanList(tStatus2& status) {
  if (failed(status)) return nullptr;
  return keepIfMade(make<L>(status, this, status), status);
}

iHWScanListEntry* tScanListGenFactoryV22A::createHWScanListEntry(iScanListEntry* owner, tStatus2& status) {
  if (failed(status)) return nullptr;
  // The bus decides within the V22A family. A null record counts as not USB and gives the plain
  // entry instead of being dereferenced.
  if (_caps != nullptr && _caps->deviceInfo->busKind == nQXDMMCAPS000::kBusUSB)
    return make<tHWScanListEntryUSBV22A>(status, owner);
  return make<tHWScanListEntryV22A>(status, owner);
}

// The template's members are defined here, where the product classes are complete, so the class
// combinations are instantiated here as well. A family with a different combination needs its own
// row.
template class tFamilyFactory<tMeasurementInfoV31A, tHWScanListEntryV31A, tScanListEntryV31A, tScanListV31A>;
template class tFamilyFactory<tMeasurementInfoV31C, tHWScanListEntryV31C, tScanListEntryV31C, tScanListV31A>;
template class tFamilyFactory<tMeasurementInfoV22A, tHWScanListEntryV22A, tScanListEntryV22A, tScanListV22A>;

// ---- creation by product number

iScanListGenFactory* createFactoryFor(nQXDMMCAPS000::tDMMCaps* caps, tStatus2& status) {
  if (failed(status)) return nullptr;
  if (caps == nullptr) {
    setCode(status, kUnknownDevice, kLineNoRecord);
    return nullptr;
  }
  switch (caps->deviceInfo->familyCode) {
    case nQXDMMCAPS000::kFamilyV22A:
      return make<tScanListGenFactoryV22A>(status, caps);
    case nQXDMMCAPS000::kFamilyV31A:
    case nQXDMMCAPS000::kFamilyV31B:
      return make<tScanListGenFactoryV31A>(status, caps);
    case nQXDMMCAPS000::kFamilyV31C:
      return make<tScanListGenFactoryV31C>(status, caps);
    default:
      // The status stays untouched for an unlisted family, so callers have to test the returned
      // pointer and not just the status.
      return nullptr;
  }
}

iScanListGenFactory* createScanListGenFactory(int32_t deviceId, tStatus2& status) {
  if (failed(status)) return nullptr;
  nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(deviceId);
  if (failed(status)) return nullptr;
  if (caps == nullptr) {
    setCode(status, kUnknownDevice, kLineUnknownDevice);
    return nullptr;
  }
  return createFactoryFor(caps, status);
}

iScanListGenFactory* destroyScanListGenFactory(iScanListGenFactory* factory, tStatus2& status) {
  return destroy(factory, status);
}

}  // namespace nQXSLGEN300
