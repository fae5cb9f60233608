// The translator manager stand-in. A session loads the providers on first
// need, in order, with RTLD_LOCAL (both export the same accessor), asks each
// for its registration list through the accessor, and closes them only after
// every translator they made has been destroyed. A provider, once loaded,
// stays loaded for the life of the process (RTLD_NODELETE): a later
// session's close leaves it in place, so the next translation loads nothing
// and runs no library's initializers again.
//
// The caller's status crosses three libraries: it is written only through the
// plain status record of the interface, whose detail grows through the
// record's own resize callback. The manager's own records live on malloc, so
// injected allocation failures reach only the translators it creates.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "qxpalu/library.h"
#include "qxpalu/standin.h"
#include "qxxlatormgr/manager.h"

namespace {

constexpr char kUnit[] = "qxxlatormgr/manager";
constexpr char kComponent[] = "qxxlator";
constexpr uint32_t kUnknownLine = 128;
constexpr int32_t kResourceNotFound = -52006;
constexpr char kResourceNotFoundConstant[] = "qxapalerr_resourceNotFound";
constexpr int32_t kMemoryFull = -52000;

// Providers in the order they are asked: the V22A driver carries all six
// term dictionaries.
constexpr const char* kProviders[] = {"libqxdmm25.so", "libqxdmm20.so"};
constexpr size_t kProviderCount = std::size(kProviders);

struct tManagerSession {
  void* providers[kProviderCount] = {};
  bool tried[kProviderCount] = {};
  qxpalu_standin::tVector<tXlatorInterface*> translators;  // made and not yet destroyed
};

// A JSON string: quotes and backslashes escaped, the short escapes for
// \b \t \n \f \r, "\u00xx" for the other control bytes and 0x7F.
void appendJsonString(qxpalu_standin::tText& out, const char* text) {
  out += '"';
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escape[7];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          out += escape;
        } else {
          out += *c;
        }
    }
  }
  out += '"';
}

// Takes `code` under the merge rule and, when taken, replaces the detail with
// `text`. When the detail cannot grow the code stays taken and the detail
// holds "{}".
void writeStatus(qxerr::Status* status, int32_t code, const char* text) noexcept {
  auto& record = *reinterpret_cast<tXlatorStatusRecord*>(status);
  const bool taken = (record.code == 0 && code != 0) || (code < 0 && record.code > 0);
  if (!taken) return;
  record.code = code;
  const size_t needed = std::strlen(text) + 2;
  const bool room = needed <= 0x7FFFFFFFu &&
                    (record.detailCapacity >= needed || record.resize(*status, static_cast<uint32_t>(needed)));
  const char* written = room ? text : "{}";
  if (record.detail == nullptr || record.detailCapacity < std::strlen(written) + 2) return;
  const size_t length = std::strlen(written);
  std::memcpy(record.detail, written, length);
  std::memset(record.detail + length, 0, record.detailCapacity - 1 - length);
  record.detail[record.detailCapacity - 1] = 'J';
}

// The detail is "{}" when memory is too short to write it.
void failUnknown(qxerr::Status* status, const char* name) noexcept {
  qxpalu_standin::tText text;
  const bool whole = !qxpalu_standin::ranShort([&] {
    text = "{\"error_constant\":\"";
    text += kResourceNotFoundConstant;
    text += "\",\"file\":\"";
    text += kUnit;
    text += "\",\"line\":" + std::to_string(kUnknownLine);
    text += ",\"component\":\"";
    text += kComponent;
    text += "\",\"qxxlatormgr_debug\":{\"debug\":\"unknown translator\",\"xlatorName\":";
    appendJsonString(text, name);
    text += "}}";
  });
  writeStatus(status, kResourceNotFound, whole ? text.c_str() : "{}");
}

// The manager's own records could not grow (line 129 of its unit).
void failMemoryFull(qxerr::Status* status) noexcept {
  writeStatus(status, kMemoryFull,
              "{\"error_constant\":\"qxapalerr_memoryFull\",\"file\":\"qxxlatormgr/manager\",\"line\":129,"
              "\"component\":\"qxxlator\"}");
}

const tXlatorRegistration* findIn(void* provider, const char* name) {
  auto accessor = reinterpret_cast<tXlatorRegistrationsAccessor>(dlsym(provider, kXlatorRegistrationsAccessorName));
  if (accessor == nullptr) return nullptr;
  const tXlatorRegistration* head = accessor();
  for (const tXlatorRegistration* r = head->next; r != head; r = r->next) {
    if (r->name != nullptr && std::strcmp(r->name, name) == 0) return r;
  }
  return nullptr;
}

// The registration of `name` in the first provider that has it; a provider
// that cannot be loaded is passed over.
const tXlatorRegistration* findRegistration(tManagerSession& session, const char* name) {
  for (size_t i = 0; i < kProviderCount; ++i) {
    if (!session.tried[i]) {
      session.tried[i] = true;
      libLockLoads();
      session.providers[i] = dlopen(kProviders[i], RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
      libUnlockLoads();
    }
    if (session.providers[i] == nullptr) continue;
    if (const tXlatorRegistration* registration = findIn(session.providers[i], name)) return registration;
  }
  return nullptr;
}

void destroyTranslator(tXlatorInterface* translator) {
  if (translator != nullptr && translator->destroy != nullptr) translator->destroy(translator);
}

bool isError(const qxerr::Status* status) {
  return reinterpret_cast<const tXlatorStatusRecord*>(status)->code < 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* qxxlatormgr_createSession(qxerr::Status* status) {
  if (status != nullptr && isError(status)) return nullptr;
  void* block = qxpalu_standin::bookkeepingAllocate(sizeof(tManagerSession));
  if (block == nullptr) {
    if (status != nullptr) failMemoryFull(status);
    return nullptr;
  }
  return new (block) tManagerSession();
}

extern "C" __attribute__((visibility("default"))) void qxxlatormgr_destroySession(void* handle) {
  auto* session = static_cast<tManagerSession*>(handle);
  if (session == nullptr) return;
  for (tXlatorInterface* translator : session->translators) destroyTranslator(translator);
  libLockLoads();
  for (size_t i = kProviderCount; i-- > 0;) {
    if (session->providers[i] != nullptr) dlclose(session->providers[i]);
  }
  libUnlockLoads();
  session->~tManagerSession();
  std::free(session);
}

extern "C" __attribute__((visibility("default"))) tXlatorInterface* qxxlatormgr_createXlator(void* handle,
                                                                                             const char* name,
                                                                                             qxerr::Status* status,
                                                                                             uint32_t) {
  auto* session = static_cast<tManagerSession*>(handle);
  if (status == nullptr || isError(status)) return nullptr;
  const tXlatorRegistration* registration =
      session != nullptr && name != nullptr ? findRegistration(*session, name) : nullptr;
  if (registration == nullptr) {
    failUnknown(status, name != nullptr ? name : "");
    return nullptr;
  }
  // Room to keep the translator first, so one that is made is always kept.
  if (qxpalu_standin::ranShort([&] { session->translators.reserve(session->translators.size() + 1); })) {
    failMemoryFull(status);
    return nullptr;
  }
  tXlatorInterface* translator = registration->create(name, registration->settings, status);
  if (translator != nullptr) session->translators.push_back(translator);
  return translator;
}

extern "C" __attribute__((visibility("default"))) void qxxlatormgr_destroyXlator(void* handle,
                                                                                 tXlatorInterface* translator) {
  auto* session = static_cast<tManagerSession*>(handle);
  if (session == nullptr || translator == nullptr) return;
  auto& made = session->translators;
  for (auto it = made.begin(); it != made.end(); ++it) {
    if (*it != translator) continue;
    made.erase(it);
    destroyTranslator(translator);
    return;
  }
}
