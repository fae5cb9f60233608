#include "qxdmm20/moduleHooks.h"

#include <iterator>

namespace nQXDMM220 {

namespace {

// By self-test index: PXI-V31A, PCI-V31A, V31B, V31C. Filled while the
// library loads, read-only afterwards.
tAnalogSelfTest gAnalogSelfTests[4] = {};

constexpr int32_t kEventLoad = 0;

}  // namespace

tAnalogSelfTest analogSelfTestRoutine(ViInt32 index) noexcept {
  if (index < 0 || index >= static_cast<ViInt32>(std::size(gAnalogSelfTests))) return nullptr;
  return gAnalogSelfTests[index];
}

void fillAnalogSelfTestTable() noexcept {
  gAnalogSelfTests[0] = runV31AAnalogSelfTest;
  gAnalogSelfTests[1] = runV31AAnalogSelfTest;
  gAnalogSelfTests[2] = runV31BAnalogSelfTest;
  gAnalogSelfTests[3] = runV31AAnalogSelfTest;
}

}  // namespace nQXDMM220

int32_t initAnalogSelfTestTable(int32_t event) noexcept {
  if (event == nQXDMM220::kEventLoad) nQXDMM220::fillAnalogSelfTestTable();
  return 0;
}
