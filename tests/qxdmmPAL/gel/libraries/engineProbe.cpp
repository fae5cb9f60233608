// A test library that carries the device engine as a family driver does,
// built twice from this source (components qxdmm20 and qxdmm25). Its C
// exports drive the library's own engine and read its own seam.
#include <cstring>

#include "gel/tQXGEL.h"
#include "qxrt/component.h"
#include "qxslgen/attributeIds.h"
#include "testSeam.h"

#define QXGELPROBE_API extern "C" __attribute__((visibility("default")))

QXGELPROBE_API const char* qxgelprobe_component() { return qxrt::kComponent; }

// Control code 6 on a fresh engine of the session: its code, and the
// component its status names.
QXGELPROBE_API int32_t qxgelprobe_unknownControl(uint32_t vi, char* component, size_t size) {
  nQXMDBG100::tStatus2 status;
  nQXDMM220::tQXGEL engine(vi, status);
  engine.control(static_cast<nQXDMM220::tQXGEL::_tControlCode>(6), status);
  std::strncpy(component, status.getComponent(), size - 1);
  component[size - 1] = '\0';
  return status.code;
}

// The scan-acquisition timing with the automatic settle time this library's
// seam answers: the code and the first-sample delay.
QXGELPROBE_API int32_t qxgelprobe_fillTiming(uint32_t vi, double settle, double* delay) {
  geltest::scriptTimeRead(0, settle);
  nQXMDBG100::tStatus2 status;
  nQXDMM220::tQXGEL engine(vi, status);
  engine.createDevice(status);
  engine.fillScanAcqTiming(status);
  nQXMDBG100::tStatus2 read;
  nQXSLGEN300::iScanAcqInfo* acq = engine.getScanAcqInfoPtr(read);
  *delay = acq != nullptr ? acq->getF64(nQXSLGEN300::kSAIFirstSampleDelay, read) : 0.0;
  nQXMDBG100::tStatus2 teardown;
  engine.destroyDevice(teardown);
  return status.code;
}

QXGELPROBE_API size_t qxgelprobe_seamReads() { return geltest::timeReads().size(); }
