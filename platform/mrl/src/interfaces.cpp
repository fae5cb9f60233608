/*
 * Defines the destructors of the driver interfaces and passes each interface, with its qualified
 * name and a base, to the class definition macro.
 */
#include "qxmrl/driverInterfaces.h"
#include "qxmrl/primitiveSettings.h"
#include "qxmrl/primitiveSupervisor.h"

namespace nQXMRL120 {
// These need definitions even for abstract classes, because the destructor of a derived class
// calls them.
iDriverClient::~iDriverClient() = default;
iDriverFinalizer::~iDriverFinalizer() = default;
}  // namespace nQXMRL120

namespace nQXMRL100 {
iDriverClient::~iDriverClient() = default;
iDriverClientCompatibilityAdapter::~iDriverClientCompatibilityAdapter() = default;
iDriverInitializer::~iDriverInitializer() = default;
iPrimitiveSupervisor::~iPrimitiveSupervisor() = default;
}  // namespace nQXMRL100

// iDriverClient exists in two namespaces, so the qualified string keeps the two apart. The broker
// casts through the class ID of the nQXMRL120 one. Most entries name tObject as base;
// tPrimitiveSettings instead names iPrimitiveSettings.
QXORB_DEFINE_INTERFACE(nQXMRL120::iDriverClient, "nQXMRL120::iDriverClient", nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXMRL120::iDriverFinalizer, "nQXMRL120::iDriverFinalizer", nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXMRL100::iDriverClient, "nQXMRL100::iDriverClient", nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXMRL100::iDriverClientCompatibilityAdapter, "nQXMRL100::iDriverClientCompatibilityAdapter",
                       nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXMRL100::iDriverInitializer, "nQXMRL100::iDriverInitializer", nQXORB100::tObject)
QXORB_DEFINE_INTERFACE(nQXMRL100::iPrimitiveSettings, "nQXMRL100::iPrimitiveSettings",
                       nQXORB100::iCloneableExternalizable)
QXORB_DEFINE_INTERFACE(nQXMRL100::tPrimitiveSettings, "nQXMRL100::tPrimitiveSettings", nQXMRL100::iPrimitiveSettings)
QXORB_DEFINE_INTERFACE(nQXMRL100::iPrimitiveSupervisor, "nQXMRL100::iPrimitiveSupervisor", nQXORB100::tObject)
