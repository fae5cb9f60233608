#pragma once
// The base of every session object of the library: it owns the session's
// facade and keeps the language the session was given and a flag. Messages
// of the library use the host's language whatever a session was given.

#include <cstdint>

#include "mwivi/iviwrapper/IviWrapperInterface.h"
#include "qx/noncopyable.h"

namespace mwivi {

class SessionInterface {
 public:
  virtual ~SessionInterface() = default;
  virtual int32_t language() const noexcept = 0;
  virtual uint8_t flag() const noexcept = 0;
  virtual IviWrapperInterface* wrapper() const noexcept = 0;
};

class Session : public SessionInterface, private qx::no_adl::noncopyable {
 public:
  // Takes ownership of `facade`.
  Session(IviWrapperInterface* facade, int32_t language, uint8_t flag) noexcept;
  // Deletes the facade (never the IVI session it names).
  ~Session() override;

  // 0 English, 1 French, 2 German, 3 Japanese, 4 Korean, 5 ChineseS.
  int32_t language() const noexcept override { return _language; }
  uint8_t flag() const noexcept override { return _flag; }
  // The facade stays the session's.
  IviWrapperInterface* wrapper() const noexcept override { return _facade; }

 private:
  IviWrapperInterface* _facade;
  int32_t _language;
  uint8_t _flag;
};

}  // namespace mwivi
