#pragma once
// Base of every reader and head that has an upstream word reader: owns it,
// destroys it, and passes the three runtime primitive IDs on to it (nothing
// on an error status). Adds no virtual operation, so the slot order of the
// interface stays.

#include "streams/iStreamReader.h"
#include "streams/iStreamWordReader.h"

namespace nQXDMM220 {

template <class tInterface>
class tUpstreamOwner : public tInterface {
 public:
  tUpstreamOwner(const tUpstreamOwner&) = delete;
  tUpstreamOwner& operator=(const tUpstreamOwner&) = delete;

  void setDataPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) override {
    if (status.isNotFatal() && _upstream != nullptr) _upstream->setDataPrimitiveID(id, status);
  }
  void setAcqStatusPrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) override {
    if (status.isNotFatal() && _upstream != nullptr) _upstream->setAcqStatusPrimitiveID(id, status);
  }
  void setBufferStreamID(uint32_t id, nQXMDBG100::tStatus2& status) override {
    if (status.isNotFatal() && _upstream != nullptr) _upstream->setBufferStreamID(id, status);
  }

  iStreamWordReader* upstream() const noexcept { return _upstream; }

 protected:
  explicit tUpstreamOwner(iStreamWordReader* upstream) noexcept : _upstream(upstream) {}
  ~tUpstreamOwner() override { delete _upstream; }

  iStreamWordReader* _upstream;
};

}  // namespace nQXDMM220
