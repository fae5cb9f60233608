#pragma once
// Fixtures shared by the scan-list device library's tests.

#include <cstdint>
#include <string>
#include <vector>

#include "qxmdbg/tStatus2.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/testing.h"
#include "qxorb/tGUID.h"
#include "qxorb/tMemoryStreams.h"
#include "qxorb/tObject.h"

namespace qxsldtest {

inline nQXORB100::tGUID guidOf(uint8_t b) {
  uint8_t bytes[16] = {};
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(b + i);
  return nQXORB100::tGUID(bytes);
}

template <class T>
T* castTo(nQXORB100::tObject* object) {
  return static_cast<T*>(object->___CPPKRLDynamicCast(&T::___classID));
}

// Big-endian bytes as the object streams write them.
class tBytes {
 public:
  tBytes& u16(uint16_t v) { return put(v, 2); }
  tBytes& u32(uint32_t v) { return put(v, 4); }
  tBytes& guid(const nQXORB100::tGUID& g) {
    _bytes.insert(_bytes.end(), g.getBytes(), g.getBytes() + nQXORB100::tGUID::kSize);
    return *this;
  }
  tBytes& identifier(const nQXORB100::tGUID& g, const std::string& name, uint32_t instance) {
    guid(g).u32(static_cast<uint32_t>(name.size()));
    _bytes.insert(_bytes.end(), name.begin(), name.end());
    return u32(instance);
  }
  std::vector<uint8_t> bytes() const { return _bytes; }

 private:
  tBytes& put(uint32_t v, int width) {
    for (int i = width - 1; i >= 0; --i) _bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> _bytes;
};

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
