#pragma once
// Identifiers of a runtime's primitives and environments.
//
// tGeneralIdentifier {device identity, primitive class name, instance}:
// default-constructed it is {nil, "", 0}. The name is held inline (up to
// kMaxClassNameLength bytes), so copies never allocate. A null or longer name
// makes an invalid identifier, whose writeExternal reports kInvalidIdentifier.
// Serialized form: the identity (tGUID's form), the name as a block (U32
// length, bytes), U32 instance. A read name longer than the limit gives
// kInvalidIdentifier and leaves the identifier invalid.
//
// tEnvironmentID {kind, name}: the environment a primitive is deployed in.
// The name is copied on the platform allocator; when that fails the
// constructor reports -50352 (component "qxmrlu", file "tEnvironmentID", line
// 68) and the name reads as "".

#include <cstddef>
#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/export.h"
#include "qxorb/iDataReader.h"
#include "qxorb/iDataWriter.h"
#include "qxorb/tGUID.h"

namespace nQXMRL100 {

class QXMRL_API tGeneralIdentifier {
 public:
  static constexpr size_t kMaxClassNameLength = 255;

  tGeneralIdentifier() noexcept;
  tGeneralIdentifier(const nQXORB100::tGUID& device, const char* className, uint32_t instance) noexcept;

  const nQXORB100::tGUID& getDeviceGUID() const noexcept { return _device; }
  const char* getClassName() const noexcept { return _className; }
  uint32_t getInstance() const noexcept { return _instance; }
  bool isValid() const noexcept { return _valid; }

  // Nothing on an error status.
  void writeExternal(nQXORB100::iDataWriter& writer, int32_t& status) const;
  void readExternal(nQXORB100::iDataReader& reader, int32_t& status);

  bool operator==(const tGeneralIdentifier& other) const noexcept;

 private:
  nQXORB100::tGUID _device;
  char _className[kMaxClassNameLength + 1];
  uint32_t _instance;
  bool _valid;
};

class QXMRL_API tEnvironmentID {
 public:
  // Nothing is copied on an error status.
  tEnvironmentID(uint32_t kind, const char* name, nQXMDBG100::tStatus2& status) noexcept;
  ~tEnvironmentID();
  tEnvironmentID(const tEnvironmentID&) = delete;
  tEnvironmentID& operator=(const tEnvironmentID&) = delete;

  uint32_t getKind() const noexcept { return _kind; }
  const char* getName() const noexcept { return _name != nullptr ? _name : ""; }

 private:
  uint32_t _kind;
  char* _name = nullptr;
};

}  // namespace nQXMRL100
