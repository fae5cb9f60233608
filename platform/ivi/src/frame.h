#pragma once
// The frame of every export: find and lock the session, run the body,
// translate whatever escapes into a status.

#include <memory>

#include "session.h"

namespace qxivi {

// Call inside a catch handler.
ViStatus currentExceptionStatus() noexcept;

// Holds a session found by handle, locked and counted as one engine call in
// progress, for the lifetime of the object.
class SessionAccess {
 public:
  explicit SessionAccess(ViSession vi);
  ~SessionAccess();
  SessionAccess(const SessionAccess&) = delete;
  SessionAccess& operator=(const SessionAccess&) = delete;

  Session* session() const { return _locked ? _session.get() : nullptr; }

 private:
  std::shared_ptr<Session> _session;
  bool _locked = false;
};

template <class Body>
ViStatus withSession(ViSession vi, Body&& body) noexcept {
  try {
    SessionAccess access(vi);
    Session* s = access.session();
    if (s == nullptr) return IVI_ERROR_INVALID_SESSION_HANDLE;
    return body(*s);
  } catch (...) {
    return currentExceptionStatus();
  }
}

// For the pass-through functions: `fallback` on any failure.
template <class Result, class Body>
Result withSessionOr(ViSession vi, Result fallback, Body&& body) noexcept {
  try {
    SessionAccess access(vi);
    Session* s = access.session();
    if (s == nullptr) return fallback;
    return body(*s);
  } catch (...) {
    return fallback;
  }
}

template <class Body>
ViStatus guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return currentExceptionStatus();
  }
}

// The first warning of a sequence is the one reported.
inline void keepWarning(ViStatus& warning, ViStatus status) {
  if (warning == 0 && status > 0) warning = status;
}

}  // namespace qxivi
