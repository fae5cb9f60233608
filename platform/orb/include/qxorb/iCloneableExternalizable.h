#pragma once
// Cloneable and externalizable objects. Each interface is registered as
// abstract under "nQXORB100::" and its name.
//
// Slots after the registry members and destructors: iCloneable: clone;
// iExternalizable: readExternal, writeExternal. Statuses are int32 codes.

#include <cstdint>

#include "qxorb/export.h"
#include "qxorb/iObjectWriter.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tObject.h"

namespace nQXORB100 {

class QXORB_API iCloneable : public virtual tObject {
  QXORB_INTERFACE_MEMBERS(iCloneable)
 public:
  ~iCloneable() override;
  // A new copy allocated through the platform allocator; null when the status
  // holds an error or memory is short.
  virtual iCloneable* clone(int32_t& status) const = 0;
};

class QXORB_API iExternalizable : public virtual tObject {
  QXORB_INTERFACE_MEMBERS(iExternalizable)
 public:
  ~iExternalizable() override;
  virtual void readExternal(iObjectReader& reader, int32_t& status) = 0;
  virtual void writeExternal(iObjectWriter& writer, int32_t& status) const = 0;
};

class QXORB_API iCloneableExternalizable : public iCloneable, public iExternalizable {
  QXORB_INTERFACE_MEMBERS(iCloneableExternalizable)
 public:
  ~iCloneableExternalizable() override;
};

}  // namespace nQXORB100
