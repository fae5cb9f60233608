#pragma once
// Topography interfaces of the route services. Each is registered as abstract
// under its full name.
//
// Slots after the registry members and destructors:
//   nQXMRU210::iTopography: clone (iCloneable), getTopographyInformation
//   nQXMRU230::iReferenceCountingTopography: addReference, releaseReference,
//     readExternal, writeExternal (iExternalizable)
// Statuses are int32 codes.

#include <cstdint>

#include "qxmru/export.h"
#include "qxmru/tTopographyInformation.h"
#include "qxorb/iCloneableExternalizable.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tObject.h"

namespace nQXMRU210 {

class QXMRU_API iTopography : public virtual nQXORB100::iCloneable {
  QXORB_INTERFACE_MEMBERS(iTopography)
 public:
  ~iTopography() override;
  // The expanded topography, or null; valid only while the caller holds a
  // reference.
  virtual const tTopographyInformation* getTopographyInformation() const = 0;
};

}  // namespace nQXMRU210

namespace nQXMRU230 {

// A topography expanded for its first user and freed after its last.
class QXMRU_API iReferenceCountingTopography : public nQXMRU210::iTopography,
                                               public virtual nQXORB100::iExternalizable {
  QXORB_INTERFACE_MEMBERS(iReferenceCountingTopography)
 public:
  ~iReferenceCountingTopography() override;
  virtual void addReference(int32_t& status) = 0;
  virtual void releaseReference(int32_t& status) = 0;
};

}  // namespace nQXMRU230
