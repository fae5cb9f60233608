#pragma once
// A translator session: finds translators by registration name among those
// it already made, then among this library's registrations, then through the
// translator manager library, and destroys each exactly once at the end.
// Sessions are not shared between threads.

#include <cstddef>
#include <cstdint>

#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxxlatormgr/manager.h"

namespace qxxlator {

struct Session;

class DestroyXlator {
 public:
  virtual ~DestroyXlator() = default;
  virtual void destroy(tXlatorInterface* translator) noexcept = 0;
};

// A registered translator of this library: through its own destroy.
class DestroyLocalXlator final : public DestroyXlator {
 public:
  void destroy(tXlatorInterface* translator) noexcept override;
};

// A translator of the manager: through qxxlatormgr_destroyXlator.
class DestroyExportedXlator final : public DestroyXlator {
 public:
  explicit DestroyExportedXlator(Session& session) noexcept : _session(session) {}
  void destroy(tXlatorInterface* translator) noexcept override;

 private:
  Session& _session;
};

struct tXlatorTableEntry {
  qxhtl::String name;
  tXlatorInterface* translator;
  DestroyXlator* destroyer;
};

struct Session {
  Session() noexcept : exportedDestroyer(*this) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void* library = nullptr;
  qxerr::Status loadStatus;  // a failed load of the manager, kept for the session
  tXlatorMgrCreateSession createSession = nullptr;
  tXlatorMgrDestroySession destroySession = nullptr;
  tXlatorMgrCreateXlator createXlator = nullptr;
  tXlatorMgrDestroyXlator destroyXlator = nullptr;
  void* managerSession = nullptr;
  DestroyLocalXlator localDestroyer;
  DestroyExportedXlator exportedDestroyer;
  tXlatorTableEntry* translators = nullptr;
  size_t count = 0;
  size_t capacity = 0;
};

inline constexpr size_t kInitialXlatorTable = 4;

// Null and -52000 when it cannot be built.
Session* createSession(qxerr::Status& status) noexcept;
// Accepts null.
void destroySession(Session* session) noexcept;

// Null with the reason in the status when no translator of that name can be had.
tXlatorInterface* findTranslator(Session& session, const char* name, qxerr::Status& status) noexcept;

// The static description of `code` by the translator `name`.
char* sessionGetStaticDesc(Session& session, int32_t code, const char* name, int32_t language, tXlatorAllocate allocate,
                           void* user, qxerr::Status& status) noexcept;
// The dynamic description of a status JSON by the translator it names.
char* sessionGetDynamicDesc(Session& session, const char* statusJson, int32_t language, const char* format,
                            tXlatorAllocate allocate, void* user, qxerr::Status& status) noexcept;

// The allocator handed to translators: size 0 frees; otherwise realloc, with
// -52000 when that fails. Null, and nothing allocated, when the status
// already holds an error.
void* xlatorRealloc(void* pointer, size_t size, void* user, qxerr::Status* status) noexcept;

}  // namespace qxxlator
