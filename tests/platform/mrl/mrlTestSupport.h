#pragma once
// Fixtures shared by the driver-framework tests.

#include <cstdint>
#include <string>
#include <vector>

#include "orbTestSupport.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/primitiveSettings.h"
#include "qxorb/tGUID.h"

namespace mrltest {

using qxtest::guidOf;
// Big-endian payloads in the wire formats the supervisors read.
using tPayload = qxtest::tWireBytes;

// Settings that write the base part and then a prepared payload, so the tests
// can give each supervisor exactly the bytes they want.
class tRawSettings final : public nQXMRL100::tPrimitiveSettings {
 public:
  static void* ___classID;
  static void* ___CPPKRLCast(tRawSettings* object, nQXORB100::tClassID id) {
    return nQXORB100::castChain<tRawSettings, nQXMRL100::tPrimitiveSettings>(object, id);
  }
  void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) override { return ___CPPKRLCast(this, id); }
  const void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) const override {
    return ___CPPKRLCast(const_cast<tRawSettings*>(this), id);
  }

  tRawSettings(std::string supervisor, std::vector<uint8_t> payload)
      : _supervisor(std::move(supervisor)), _payload(std::move(payload)) {}
  tRawSettings(const tRawSettings& other)
      : nQXORB100::tObject(other),
        nQXMRL100::tPrimitiveSettings(other),
        _supervisor(other._supervisor),
        _payload(other._payload) {}

  void setPayload(std::vector<uint8_t> payload) { _payload = std::move(payload); }

  nQXORB100::iCloneable* clone(int32_t& status) const override {
    return status < 0 ? nullptr : new (status) tRawSettings(*this);
  }
  void readExternal(nQXORB100::iObjectReader&, int32_t&) override {}
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override {
    nQXMRL100::tPrimitiveSettings::writeExternal(writer, status);
    for (uint8_t b : _payload) writer.writeU8(b, status);
  }
  const char* getSupervisorClassName(nQXMDBG100::tStatus2&) const override { return _supervisor.c_str(); }

 private:
  std::string _supervisor;
  std::vector<uint8_t> _payload;
};

inline void* tRawSettings::___classID = nullptr;

inline const char* const kNVSupervisor = "nQXSLD110::tNonVolatileStoragePrimitiveSupervisor";
inline const char* const kFIFOSupervisor = "nQXSLD110::tFIFOPrimitiveSupervisor";

// The payload of non-volatile-storage settings for a device.
inline std::vector<uint8_t> storagePayload(const nQXORB100::tGUID& device) {
  return tPayload().guid(device).identifier(device, "nQXSLD110::tV31AEEPROMPrimitive", 1).bytes();
}

// {U32 ID, U32 operation} in the block encoding.
struct tOperation {
  tOperation(uint32_t id, uint32_t operation) {
    nQXMDBG100::tStatus2 status;
    block.writeU32(id, status);
    block.writeU32(operation, status);
  }
  uint8_t bytes[8] = {};
  nQXMRL100::tFixedSizeControlParameterBlock block{bytes, 8};
};

}  // namespace mrltest
