/*
 * Looks up the static description of a status code in the explanation files under the errors
 * directory. The registration's factory hands out one static interface object, whose description
 * function tries the language from the flags and then language 0. The text found is copied into
 * memory from the caller's allocator, and the caller has to release it.
 */
#include "qxxlator/defaultTranslator.h"

#include <cstring>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/stdpath.h"
#include "qxxlator/explanationFiles.h"
#include "xlatorFailure.h"

namespace {

constexpr char kUnit[] = "qxxlator/defaultTranslator";
constexpr uint32_t kNotFoundLine = 62;
constexpr uint32_t kAllocateLine = 52;

// Copies the text into memory from the caller's allocator. A null answer
// without an error is recorded, so it never passes for "no description".
char* copyOut(const qxhtl::String& text, tXlatorAllocate allocate, void* user, qxerr::Status& status) {
  auto* out = static_cast<char*>(allocate(nullptr, text.size() + 1, user, &status));
  if (out == nullptr) {
    qxxlator::beginXlatorDebug(status, qxrt::kMemoryFull, qxrt::kMemoryFullConstant, kUnit, kAllocateLine)
        .addString("qxxlator_defaultTranslator", "allocate failed")
        .endObject();
    return nullptr;
  }
  // The allocator can return a block and still record an error. The block is then given back with
  // a call for size 0, so the caller does not get text and an error together.
  if (status.isError()) {
    allocate(out, 0, user, &status);
    return nullptr;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

char* defaultGetStaticDesc(tXlatorInterface*, int32_t code, int32_t flags, tXlatorAllocate allocate, void* user,
                           qxerr::Status* status) {
  if (status == nullptr || status->isError() || allocate == nullptr) return nullptr;
  qxhtl::String errorsDir;
  errorsDirectory(errorsDir, *status);
  if (status->isError()) return nullptr;

  int32_t language = xlatorLanguage(flags);
  for (;;) {
    // Each attempt has its own status, so a failure in the wanted language does not block the
    // retry. Starting with language 7, only a lookup error from the second pass, for language 0,
    // reaches the caller.
    qxerr::Status local;
    qxhtl::String text;
    findDescriptionInErrorsDir(errorsDir.c_str(), code, language, text, local);
    if (!local.isError() && !text.empty()) return copyOut(text, allocate, user, *status);
    if (language != 0) {
      language = 0;
      continue;
    }
    // Reached only after language 0. A lookup error is passed on as it is, while an empty text
    // without an error becomes kResourceNotFound.
    if (local.isError()) {
      status->mergeFrom(local, nullptr);
      return nullptr;
    }
    qxxlator::beginXlatorDebug(*status, qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, kUnit, kNotFoundLine)
        .addString("qxxlator_defaultTranslator", "couldn't find description for code")
        .addInt32("code", code)
        .addInt32("lang", 0)
        .addInt32("ade", xlatorEnvironment(flags))
        .endObject();
    return nullptr;
  }
}

// Nothing to release: gDefaultXlator has static storage and is shared by all callers of
// createDefaultXlator.
void defaultDestroy(tXlatorInterface*) {}

tXlatorInterface gDefaultXlator{kXlatorInterfaceSize, defaultDestroy, defaultGetStaticDesc, nullptr, nullptr};

tXlatorInterface* createDefaultXlator(const char*, const char*, qxerr::Status* status) {
  if (status != nullptr && status->isError()) return nullptr;
  return &gDefaultXlator;
}

// constinit guarantees constant initialisation, so the registration is usable before dynamic
// initialisers run.
constinit tXlatorRegistration gDefaultRegistration{nullptr, nullptr, kDefaultXlatorName, "{}", createDefaultXlator};

}  // namespace

tXlatorRegistration& defaultXlatorRegistration() noexcept { return gDefaultRegistration; }
