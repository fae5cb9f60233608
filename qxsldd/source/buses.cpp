// Buses: the base's defaults, for most of them the bus integer, and the class
// GUIDs. Buses create no children.
#include "children.h"
#include "persistentClasses.h"

namespace {

enum class tBusInteger : bool { kLeft, kSetToOne };

template <class Self, tBusInteger integer>
int initializeBus(CNeoPersist* object, int flag, long tagCount, const long* tags) {
  // Normalizes the arguments before the base sees them: a count of -5 reaches it as -1 with a null
  // list.
  const qxsldd::tTagList list(tagCount, tags);
  Self::tBase::InitializeInstance(object, flag, list.count(), list.tags());
  auto& bus = *static_cast<Self*>(object);
  // Runs after the base's initializer, so that the base's defaults cannot overwrite the 1. Buses
  // marked kLeft keep whatever the base put there.
  if (integer == tBusInteger::kSetToOne) bus.first = 1;
  // Also after the base, so the object ends up with the GUIDs of Self.
  qxsldd::setClassGuids<Self>(bus);
  return 0;
}

}  // namespace

#define QXSL_BUS(name, integer)                                                                  \
  int name::InitializeInstance(CNeoPersist* object, int flag, long tagCount, const long* tags) { \
    return initializeBus<name, tBusInteger::integer>(object, flag, tagCount, tags);              \
  }

QXSL_BUS(CQXSLDMMPCIBus, kSetToOne)
QXSL_BUS(CQXSLDMMV22ABus, kLeft)
QXSL_BUS(CQXSLDMMPCIeBus, kSetToOne)
QXSL_BUS(CQXSLDMMPXIBus, kSetToOne)
QXSL_BUS(CQXSLGuardCardPXIBus, kSetToOne)
QXSL_BUS(CQXSLDMMUSBBus, kLeft)

#undef QXSL_BUS
