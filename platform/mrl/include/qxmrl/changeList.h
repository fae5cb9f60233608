#pragma once
// Runtime specification change lists: the primitives to add to, update in or
// remove from a runtime, applied by iRuntime::applyChangeList in the order
// they were entered.
//
// Entering settings serializes them at once (writeExternal); the list keeps
// those bytes with the supervisor name, the environment and the runtime
// primitive ID, so later changes to the settings object do not reach the
// list. Failures of writeExternal reach the status; memory shortage gives
// kMemoryFull and enters nothing. Every operation does nothing on an error
// status, and each one is recorded (qxmrl/testing.h).
//
// Lists are made and freed by tRuntimeSpecificationChangeListFactory.
// createChangeList returns null on an error status, and null without touching
// the status when memory is short or a test made it fail (the caller
// reports). destroyChangeList frees the list on any status (null accepted).

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/export.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/primitiveSettings.h"

namespace nQXMRL100 {

class QXMRL_API iRuntimeSpecificationChangeList {
 public:
  virtual ~iRuntimeSpecificationChangeList();

  virtual void addPrimitiveSettings(const iPrimitiveSettings& settings, const char* supervisorClassName,
                                    const tEnvironmentID& environment, nQXMDBG100::tStatus2& status) = 0;
  virtual void removePrimitiveSettings(const iPrimitiveSettings& settings, nQXMDBG100::tStatus2& status) = 0;
  // `flag` is passed to the supervisor with the new settings.
  virtual void updatePrimitiveSettings(const iPrimitiveSettings& settings, const tEnvironmentID& environment,
                                       uint32_t flag, nQXMDBG100::tStatus2& status) = 0;
  // Forgets every entry.
  virtual void clear(nQXMDBG100::tStatus2& status) = 0;
  // The step that follows a deployment into a runtime; recorded, it changes
  // nothing in the list.
  virtual void runPostDeploymentStep(nQXMDBG100::tStatus2& status) = 0;
  // Entries not yet cleared.
  virtual uint32_t getEntryCount() const noexcept = 0;

 protected:
  iRuntimeSpecificationChangeList() noexcept = default;
};

class QXMRL_API tRuntimeSpecificationChangeListFactory {
 public:
  static iRuntimeSpecificationChangeList* createChangeList(nQXMDBG100::tStatus2& status) noexcept;
  static void destroyChangeList(iRuntimeSpecificationChangeList* changeList, nQXMDBG100::tStatus2& status) noexcept;
};

}  // namespace nQXMRL100
