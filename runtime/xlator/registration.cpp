/*
 * Keeps a circular doubly linked list of translator registrations, searched by name, whose nodes
 * are the callers' own objects, so a registration must outlive its time in the list.
 */
#include "qxxlator/registration.h"

#include <cstring>

namespace {

// Constant initialization makes the empty list, a head pointing to itself, ready before any
// dynamic initializer registers.
constinit tXlatorRegistration gHead{&gHead, &gHead, nullptr, nullptr, nullptr};

// A null or self-pointing next means unlinked, which makes repeated calls harmless.
bool linked(const tXlatorRegistration& registration) {
  return registration.next != nullptr && registration.next != &registration;
}

}  // namespace

tXlatorRegistration& xlatorRegistrationList() noexcept { return gHead; }

void xlatorRegister(tXlatorRegistration& registration) noexcept {
  if (linked(registration)) return;
  registration.previous = gHead.previous;
  registration.next = &gHead;
  gHead.previous->next = &registration;
  gHead.previous = &registration;
}

void xlatorUnregister(tXlatorRegistration& registration) noexcept {
  if (!linked(registration)) return;
  registration.previous->next = registration.next;
  registration.next->previous = registration.previous;
  registration.next = &registration;
  registration.previous = &registration;
}

const tXlatorRegistration* findXlatorRegistration(const char* name) noexcept {
  if (name == nullptr) return nullptr;
  for (const tXlatorRegistration* r = gHead.next; r != &gHead; r = r->next) {
    if (r->name != nullptr && std::strcmp(r->name, name) == 0) return r;
  }
  return nullptr;
}
