#pragma once
// The owner of the primitive settings that route and terminal-operation
// specifiers deploy: it hands out runtime primitive IDs and takes the
// specifiers' settings into its change list.
//
// Slots, in order: the two registry casts (defined here; an implementation
// keeps them), the destructors, managerQuery, managerNameQuery,
// allocateRuntimePrimitiveID, releaseRuntimePrimitiveID,
// addPrimitiveSettings, removePrimitiveSettings, updatePrimitiveSettings.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/primitiveSettings.h"
#include "qxmru/export.h"
#include "qxorb/tClass.h"
#include "qxorb/tString.h"

namespace nQXMRU220 {

class QXMRU_API iPrimitiveSettingsManager {
 public:
  static void* ___classID;
  static void* ___CPPKRLCast(iPrimitiveSettingsManager* object, nQXORB100::tClassID id) noexcept;
  static const void* ___CPPKRLCast(const iPrimitiveSettingsManager* object, nQXORB100::tClassID id) noexcept;

  virtual void* ___CPPKRLDynamicCast(nQXORB100::tClassID id);
  virtual const void* ___CPPKRLDynamicCast(nQXORB100::tClassID id) const;
  virtual ~iPrimitiveSettingsManager();

  virtual void* managerQuery(nQXMDBG100::tStatus2& status) = 0;
  virtual void managerNameQuery(nQXORB100::tWString& name, nQXMDBG100::tStatus2& status) = 0;
  virtual uint32_t allocateRuntimePrimitiveID(nQXMDBG100::tStatus2& status) = 0;
  virtual void releaseRuntimePrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual void addPrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, const char* supervisorClassName,
                                    const nQXMRL100::tEnvironmentID& environment, nQXMDBG100::tStatus2& status) = 0;
  virtual void removePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings,
                                       nQXMDBG100::tStatus2& status) = 0;
  virtual void updatePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings,
                                       const nQXMRL100::tEnvironmentID& environment, uint32_t flag,
                                       nQXMDBG100::tStatus2& status) = 0;

 protected:
  iPrimitiveSettingsManager() noexcept = default;
  iPrimitiveSettingsManager(const iPrimitiveSettingsManager&) noexcept = default;
  iPrimitiveSettingsManager& operator=(const iPrimitiveSettingsManager&) noexcept = default;
};

}  // namespace nQXMRU220
