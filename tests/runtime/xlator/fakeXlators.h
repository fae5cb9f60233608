/*
 * A test builds one tFakeXlators from a list of behaviours; the constructor makes it the current
 * instance and registers one entry for each. The create and destroy callbacks get no pointer to
 * that object, so they reach the entries and counts through instance(). Answers take their text
 * from the behaviour and are copied into memory from the caller's allocator, or become an error
 * when the text is empty.
 */
#pragma once
// Translators registered by a test, whose answers come from a table, and
// which count how often each is created and destroyed.

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxxlator/registration.h"

namespace qxtest {

struct tFakeBehaviour {
  std::string name;
  // With "code %d" the code 5 gives "code 5"; the result is cut at 511 characters.
  std::string staticFormat;  // printf format with the code; "" fails with staticCode
  int32_t staticCode = qxrt::kResourceNotFound;
  std::string report;  // the getDynamicDesc answer; "" fails with reportCode
  int32_t reportCode = qxrt::kSoftwareFault;
  // False leaves the getDynamicDesc pointer null, unlike an empty report, where the function is
  // there and fails.
  bool withDynamic = true;
};

struct tFakeCounts {
  int creates = 0;
  int destroys = 0;
};

class tFakeXlators {
 public:
  explicit tFakeXlators(std::vector<tFakeBehaviour> behaviours) {
    instance() = this;
    for (tFakeBehaviour& b : behaviours) {
      // Held by pointer so that its address stays put as the vector grows: the registration and
      // the fakes point into it.
      auto entry = std::make_unique<tEntry>();
      entry->behaviour = std::move(b);
      // Taken after the move above, since the name must point at the string's final place.
      entry->registration = {nullptr, nullptr, entry->behaviour.name.c_str(), "{}", create};
      entry->registrar = std::make_unique<tXlatorRegistrar>(entry->registration);
      // Counted from the start, so counting allocates nothing during a test.
      _counts[entry->behaviour.name] = {};
      _entries.push_back(std::move(entry));
    }
  }
  // Fakes have to be destroyed before this, because destroy counts through instance().
  ~tFakeXlators() { instance() = nullptr; }

  // An unknown name is added with zero counts, so a misspelt one reads as never created.
  const tFakeCounts& counts(const std::string& name) { return _counts[name]; }

 private:
  // Members are destroyed in reverse order, so the registrar goes before the registration and the
  // name it was given.
  struct tEntry {
    tFakeBehaviour behaviour;
    tXlatorRegistration registration;
    std::unique_ptr<tXlatorRegistrar> registrar;
  };
  struct tFake : tXlatorInterface {
    const tFakeBehaviour* behaviour;
  };

  static tFakeXlators*& instance() {
    static tFakeXlators* current = nullptr;
    return current;
  }

  static char* answer(const std::string& text, int32_t code, tXlatorAllocate allocate, void* user,
                      qxerr::Status* status) {
    if (text.empty()) {
      status->setError(code, {"fake", 1, "test", nullptr}, nullptr);
      return nullptr;
    }
    auto* out = static_cast<char*>(allocate(nullptr, text.size() + 1, user, status));
    if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  }

  static char* getStatic(tXlatorInterface* t, int32_t code, int32_t, tXlatorAllocate allocate, void* user,
                         qxerr::Status* status) {
    const tFakeBehaviour& b = *static_cast<tFake*>(t)->behaviour;
    std::string text;
    if (!b.staticFormat.empty()) {
      char buffer[512];
      std::snprintf(buffer, sizeof buffer, b.staticFormat.c_str(), code);
      text = buffer;
    }
    return answer(text, b.staticCode, allocate, user, status);
  }

  static char* getDynamic(tXlatorInterface* t, const char*, int32_t, const char*, tXlatorAllocate allocate, void* user,
                          qxerr::Status* status) {
    const tFakeBehaviour& b = *static_cast<tFake*>(t)->behaviour;
    return answer(b.report, b.reportCode, allocate, user, status);
  }

  static void destroy(tXlatorInterface* t) {
    auto* fake = static_cast<tFake*>(t);
    // Counted before the delete, as the name is reached through the fake.
    ++instance()->_counts[fake->behaviour->name].destroys;
    delete fake;
  }

  static tXlatorInterface* create(const char* name, const char*, qxerr::Status* status) {
    for (auto& entry : instance()->_entries) {
      if (entry->behaviour.name != name) continue;
      auto* fake = new tFake;
      if (fake == nullptr) {
        status->mergeCode(qxrt::kMemoryFull);
        return nullptr;
      }
      *static_cast<tXlatorInterface*>(fake) = {kXlatorInterfaceSize, destroy, getStatic,
                                               entry->behaviour.withDynamic ? getDynamic : nullptr, nullptr};
      // The assignment above fills the interface part alone, so this pointer is set separately.
      fake->behaviour = &entry->behaviour;
      ++instance()->_counts[name].creates;
      return fake;
    }
    status->mergeCode(qxrt::kResourceNotFound);
    return nullptr;
  }

  std::vector<std::unique_ptr<tEntry>> _entries;
  std::map<std::string, tFakeCounts> _counts;
};

}  // namespace qxtest
