#pragma once
// The route services' facade: connects and disconnects a route between two
// terminals named "/<device>/<terminal>" right away, outside any runtime.
// Both calls do nothing on an error status and are recorded
// (qxmru/testing.h). The singleton lives as long as the process.

#include <cstdint>

#include "qxdcl/tCaseInsensitiveWString.h"
#include "qxmdbg/tStatus2.h"
#include "qxmru/export.h"

namespace nQXMRU220 {

class QXMRU_API iMRUFacade {
 public:
  static iMRUFacade* getSingleton() noexcept;

  virtual ~iMRUFacade();
  virtual void connect(const nQXDMXS100::tCaseInsensitiveWString& source,
                       const nQXDMXS100::tCaseInsensitiveWString& destination, uint32_t signalModifiers,
                       nQXMDBG100::tStatus2& status) = 0;
  virtual void disconnect(const nQXDMXS100::tCaseInsensitiveWString& source,
                          const nQXDMXS100::tCaseInsensitiveWString& destination, nQXMDBG100::tStatus2& status) = 0;

 protected:
  iMRUFacade() noexcept = default;
};

}  // namespace nQXMRU220
