#pragma once
// This library's translator registrations. Static registrars link their
// records at load and unlink them at unload; the list is read without a lock.

#include "qxxlatormgr/xlatorInterface.h"

// The head of this library's list.
tXlatorRegistration& xlatorRegistrationList() noexcept;

// Appends at the tail; a record already linked is left where it is.
void xlatorRegister(tXlatorRegistration& registration) noexcept;
// Unlinks; the record then points to itself.
void xlatorUnregister(tXlatorRegistration& registration) noexcept;

// The first record whose name equals `name` exactly; null when none.
const tXlatorRegistration* findXlatorRegistration(const char* name) noexcept;

class tXlatorRegistrar {
 public:
  explicit tXlatorRegistrar(tXlatorRegistration& registration) noexcept : _registration(registration) {
    xlatorRegister(_registration);
  }
  ~tXlatorRegistrar() { xlatorUnregister(_registration); }
  tXlatorRegistrar(const tXlatorRegistrar&) = delete;
  tXlatorRegistrar& operator=(const tXlatorRegistrar&) = delete;

 private:
  tXlatorRegistration& _registration;
};
