#pragma once
// Object-broker helpers shared by the framework and the device-library tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qxorb/tGUID.h"
#include "qxorb/tObject.h"

namespace qxtest {

// A GUID of the bytes b, b+1, ... b+15.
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
class tWireBytes {
 public:
  tWireBytes& u16(uint16_t v) { return put(v, 2); }
  tWireBytes& u32(uint32_t v) { return put(v, 4); }
  tWireBytes& u64(uint64_t v) { return put(v, 8); }
  tWireBytes& f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return put(bits, 8);
  }
  // U32 length, then the bytes.
  tWireBytes& text(const std::string& t) {
    u32(static_cast<uint32_t>(t.size()));
    _bytes.insert(_bytes.end(), t.begin(), t.end());
    return *this;
  }
  tWireBytes& guid(const nQXORB100::tGUID& g) {
    _bytes.insert(_bytes.end(), g.getBytes(), g.getBytes() + nQXORB100::tGUID::kSize);
    return *this;
  }
  tWireBytes& identifier(const nQXORB100::tGUID& g, const std::string& name, uint32_t instance) {
    guid(g).u32(static_cast<uint32_t>(name.size()));
    _bytes.insert(_bytes.end(), name.begin(), name.end());
    return u32(instance);
  }
  std::vector<uint8_t> bytes() const { return _bytes; }

 private:
  tWireBytes& put(uint64_t v, int width) {
    for (int i = width - 1; i >= 0; --i) _bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<uint8_t> _bytes;
};

}  // namespace qxtest
