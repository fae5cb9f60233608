#pragma once
// The four route topographies, created by name by the route services:
//
//   "nQXV31xPXITopography::tTopography"     V31x devices on PXI
//   "nQXV31xPCITopography::tTopography"     the V31x device on PCI
//   "nQXV22APXITopography::tTopography"     the V22A device on PXI
//   "nQXV22ANoSYNQTopography::tTopography"  V22A devices without SYNQ bus
//
// The classes differ only in their name, identity and blob: an object holds
// nothing of its own and forwards to its class's share (tTopographyShare).
// Each casts to its own identity, then as a
// nQXMRU230::iReferenceCountingTopography. The externalization slots do
// nothing.

#include <cstdint>

#include "qxcommon/classRegistry.h"
#include "qxmru/iTopography.h"
#include "topography/tTopographyShare.h"

namespace nQXSLD110 {

// The operations of a topography class `Self`, which names its share.
template <class Self>
class tTopographyOperations : public nQXMRU230::iReferenceCountingTopography {
 public:
  // A new object of the class; null on an error status or when memory is
  // short (the allocator's code then in the status).
  nQXORB100::iCloneable* clone(int32_t& status) const override {
    if (status < 0) return nullptr;
    return new (status) Self();
  }
  const nQXMRU210::tTopographyInformation* getTopographyInformation() const override {
    return Self::share().getInformation();
  }
  void addReference(int32_t& status) override { Self::share().addReference(status); }
  void releaseReference(int32_t& status) override { Self::share().releaseReference(status); }
  void readExternal(nQXORB100::iObjectReader&, int32_t&) override {}
  void writeExternal(nQXORB100::iObjectWriter&, int32_t&) const override {}
};

}  // namespace nQXSLD110

namespace nQXV31xPXITopography {
class tTopography final : public nQXSLD110::tTopographyOperations<tTopography> {
  QX_REGISTERED_CLASS(tTopography)
 public:
  static nQXSLD110::tTopographyShare& share() noexcept;
};
}  // namespace nQXV31xPXITopography

namespace nQXV31xPCITopography {
class tTopography final : public nQXSLD110::tTopographyOperations<tTopography> {
  QX_REGISTERED_CLASS(tTopography)
 public:
  static nQXSLD110::tTopographyShare& share() noexcept;
};
}  // namespace nQXV31xPCITopography

namespace nQXV22APXITopography {
class tTopography final : public nQXSLD110::tTopographyOperations<tTopography> {
  QX_REGISTERED_CLASS(tTopography)
 public:
  static nQXSLD110::tTopographyShare& share() noexcept;
};
}  // namespace nQXV22APXITopography

namespace nQXV22ANoSYNQTopography {
class tTopography final : public nQXSLD110::tTopographyOperations<tTopography> {
  QX_REGISTERED_CLASS(tTopography)
 public:
  static nQXSLD110::tTopographyShare& share() noexcept;
};
}  // namespace nQXV22ANoSYNQTopography
