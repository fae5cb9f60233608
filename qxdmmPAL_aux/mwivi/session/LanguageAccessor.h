#pragma once
// The language of the library's messages for a facade's session: the
// language of the session registered under its handle, else the default. The
// library's registry of mwivi::Session stays empty, so its messages always
// come in the default language: the host's, read when the process-wide
// accessor is built (getLanguageAccessor), whatever a session was given.

#include <cstdint>

#include "mwivi/iviwrapper/IviWrapperInterface.h"
#include "mwivi/session/SessionRegistry.h"

namespace mwivi {

class LanguageAccessorInterface {
 public:
  virtual ~LanguageAccessorInterface() = default;
  virtual int32_t getLanguage(IviWrapperInterface& wrapper) = 0;
  virtual void setDefaultLanguage(int32_t language) = 0;
};

template <class T>
class LanguageAccessor : public LanguageAccessorInterface {
 public:
  // `registry` is not owned. The lock's creation failures go into
  // `lockStatus`; an accessor whose lock failed must not be used.
  LanguageAccessor(SessionRegistry<T>* registry, int32_t defaultLanguage, tFixedStatus& lockStatus) noexcept
      : _registry(registry), _defaultLanguage(defaultLanguage), _lock(lockStatus) {}

  // Handle 0 is never looked up: it always gets the default.
  int32_t getLanguage(IviWrapperInterface& wrapper) override {
    ViSession handle = wrapper.getSession();
    if (handle != 0) {
      qxhtl::SharedPtr<T> session = _registry->find(handle);
      if (session) return session->language();
    }
    tReaderHold hold(_lock);
    return _defaultLanguage;
  }

  void setDefaultLanguage(int32_t language) override {
    tWriterHold hold(_lock);
    _defaultLanguage = language;
  }

  // Around a fork (tReadersWriterLock): no read or change of the default is
  // under way while it is made, and the child finds the lock free.
  void beforeFork() noexcept { _lock.beforeFork(); }
  bool tryBeforeFork() noexcept { return _lock.tryBeforeFork(); }
  void afterForkInParent() noexcept { _lock.afterForkInParent(); }
  void afterForkInChild() noexcept { _lock.afterForkInChild(); }

 private:
  SessionRegistry<T>* _registry;
  int32_t _defaultLanguage;
  tReadersWriterLock _lock;
};

}  // namespace mwivi
