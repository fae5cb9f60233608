/*
 * Carries a status along when an exception is copied or moved, and gives its detail as text.
 */
#include "atat/translateException/Exception.h"

namespace qxerr {

ExceptionBase::ExceptionBase(const ExceptionBase& other) noexcept {
  if (!status.assign(other.status)) status.code = other.status.code;
}

ExceptionBase::ExceptionBase(ExceptionBase&& other) noexcept { status.mergeFromMove(other.status, nullptr); }

const char* ExceptionBase::detailText() const noexcept { return status.detail != nullptr ? status.detail : ""; }

// Goes through the virtual detailText, so an override there changes this text too.
const char* Exception::what() const noexcept { return detailText(); }

}  // namespace qxerr
