// Registers the error handlers by name while the library that links this
// unit is loaded. The classes find their registration through the pointer
// each registration publishes.
#include "qxorb/tClass.h"
#include "qxsecm/errorHandlers.h"

namespace {

using nQXORB100::tClassImplementation;

// Ties a published pointer to the lifetime of the registration it points to. The constructor
// builds the registration first and then stores its address through the reference; the destructor
// body sets the pointer to null before the member itself is destroyed.
class tPublishedRegistration {
 public:
  tPublishedRegistration(const char* name, nQXORB100::tCreateFunction create, nQXORB100::tDeleteFunction destroy,
                         nQXORB100::tClassID id, tClassImplementation*& published) noexcept
      : _registration(name, create, destroy, id), _published(published) {
    _published = &_registration;
  }
  ~tPublishedRegistration() { _published = nullptr; }
  // The published address lies inside this object, and destroying a copy would clear the pointer
  // while the original still lives.
  tPublishedRegistration(const tPublishedRegistration&) = delete;
  tPublishedRegistration& operator=(const tPublishedRegistration&) = delete;

 private:
  tClassImplementation _registration;
  // Refers to the class's own static pointer, so assigning to it changes what the class sees.
  tClassImplementation*& _published;
};

using namespace nQXSECM100;

// Objects in one unit are built in order of definition and destroyed in reverse, so the interface
// is registered before its handlers and outlives them. Being abstract, it uses the shared abstract
// create and delete functions.
const tPublishedRegistration gInterface("nQXSECM100::iErrorHandler", &tClassImplementation::createAbstract,
                                        &tClassImplementation::deleteAbstract, &iErrorHandler::___classID,
                                        iErrorHandler::___registration);
const tPublishedRegistration gNull("nQXSECM100::tNullErrorHandler", &tNullErrorHandler::create,
                                   &tNullErrorHandler::destroy, &tNullErrorHandler::___classID,
                                   tNullErrorHandler::___registration);
const tPublishedRegistration gGeneric("nQXSECM100::tGenericErrorHandler", &tGenericErrorHandler::create,
                                      &tGenericErrorHandler::destroy, &tGenericErrorHandler::___classID,
                                      tGenericErrorHandler::___registration);
const tPublishedRegistration gNotRegistered("nQXSECM100::tErrorNotRegisteredHandler",
                                            &tErrorNotRegisteredHandler::create, &tErrorNotRegisteredHandler::destroy,
                                            &tErrorNotRegisteredHandler::___classID,
                                            tErrorNotRegisteredHandler::___registration);

}  // namespace
