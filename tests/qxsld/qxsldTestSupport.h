#pragma once
// Fixtures shared by the scan-list device library's tests.

#include <cstdint>
#include <string>
#include <vector>

#include "orbTestSupport.h"
#include "qxmdbg/tStatus2.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/testing.h"
#include "qxorb/tGUID.h"
#include "qxorb/tMemoryStreams.h"
#include "qxorb/tObject.h"

namespace qxsldtest {

using qxtest::castTo;
using qxtest::guidOf;
using tBytes = qxtest::tWireBytes;

template <class T>
std::vector<uint8_t> serialize(const T& object, int32_t& status) {
  nQXORB100::tMemoryWriter writer;
  object.writeExternal(writer, status);
  return std::vector<uint8_t>(writer.data(), writer.data() + writer.size());
}

// A device in the hardware configuration, with the framework's simulated
// device reset.
inline void addDevice(const nQXORB100::tGUID& guid, const std::string& name, uint32_t productNumber, bool simulated) {
  qxmhwcf_test::addDevice({guid, name, productNumber, simulated});
}

inline void resetFramework() {
  qxmrl_test::reset();
  qxmhwcf_test::clearDevices();
}

}  // namespace qxsldtest
