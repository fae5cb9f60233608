/*
 * Stores the facade, language and flag, and deletes the facade with the session.
 */
#include "mwivi/session/Session.h"

namespace mwivi {

Session::Session(IviWrapperInterface* facade, int32_t language, uint8_t flag) noexcept
    : _facade(facade), _language(language), _flag(flag) {}

Session::~Session() {
  delete _facade;
  _facade = nullptr;
}

}  // namespace mwivi
