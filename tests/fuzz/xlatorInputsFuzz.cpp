// The translators' inputs. Byte 0 picks the target:
//   0: the Lua translator's getDynamicDesc, 1: its getStaticDesc (one state,
//      reused across inputs, as a session reuses it);
//   2: the raw-text formatter on a status detail, whose translator "fuzz"
//      answers with the second half of the input.
// Bytes 1-2 are the flags, 3-6 the code, 7 the format; the rest is the text.
// Built against the auxiliary library's runtime set (QX_TEST_AUX_RUNTIME),
// which carries no Lua, it runs the formatter only, whose trim keeps a lone
// CR at either end there.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxxlator/json1.h"
#include "qxxlator/registration.h"
#include "qxxlator/session.h"
#ifndef QX_TEST_AUX_RUNTIME
#include <lua5.1/lua.hpp>

#include "qxxlatorlua/embeddedScripts.h"
#include "qxxlatorlua/luaXlator.h"
#endif

namespace {

void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "translator inputs fuzz: %s\n", what);
  std::abort();
}

#ifndef QX_TEST_AUX_RUNTIME
tXlatorInterface* luaTranslator() {
  static tXlatorInterface* translator = [] {
    qxerr::Status status;
    tXlatorInterface* created = createLuaXlator(kLuaXlatorName, kLuaXlatorSettings, v22aPreloads(), &status);
    check(created != nullptr, "the translator could not be created");
    return created;
  }();
  return translator;
}

#endif

// The answer of the translator "fuzz" for the current input.
std::string gAnswer;

char* answer(tXlatorAllocate allocate, void* user, qxerr::Status* status) {
  auto* out = static_cast<char*>(allocate(nullptr, gAnswer.size() + 1, user, status));
  if (out != nullptr) std::memcpy(out, gAnswer.c_str(), gAnswer.size() + 1);
  return out;
}

char* fuzzStatic(tXlatorInterface*, int32_t, int32_t, tXlatorAllocate allocate, void* user, qxerr::Status* status) {
  return answer(allocate, user, status);
}

char* fuzzDynamic(tXlatorInterface*, const char*, int32_t, const char*, tXlatorAllocate allocate, void* user,
                  qxerr::Status* status) {
  return answer(allocate, user, status);
}

void fuzzDestroy(tXlatorInterface*) {}

tXlatorInterface gFuzzXlator{kXlatorInterfaceSize, fuzzDestroy, fuzzStatic, fuzzDynamic, nullptr};

tXlatorInterface* createFuzzXlator(const char*, const char*, qxerr::Status*) { return &gFuzzXlator; }

tXlatorRegistration gFuzzRegistration{nullptr, nullptr, "fuzz", "{}", createFuzzXlator};
const tXlatorRegistrar gFuzzRegistrar(gFuzzRegistration);

#ifndef QX_TEST_AUX_RUNTIME
void describe(uint8_t target, int32_t flags, int32_t code, const char* format, const std::string& text) {
  qxerr::Status status;
  tXlatorInterface* translator = luaTranslator();
  char* result = target == 0
                     ? translator->getDynamicDesc(translator, text.c_str(), flags, format, qxxlator::xlatorRealloc,
                                                  nullptr, &status)
                     : translator->getStaticDesc(translator, code, flags, qxxlator::xlatorRealloc, nullptr, &status);
  check(result == nullptr || !status.isError(), "a text together with an error");
  qxxlator::xlatorRealloc(result, 0, nullptr, nullptr);
  // Collected now, the state's garbage does not read as a leak of this input,
  // which would make libFuzzer run its leak check after every input.
  lua_gc(static_cast<lua_State*>(translator->state), LUA_GCCOLLECT, 0);
}

bool isBreak(char c) { return c == '\n' || c == '\r'; }
#endif

void format(uint32_t flags, int32_t code, const std::string& text) {
  size_t half = text.size() / 2;
  std::string detail = text.substr(0, half);
  gAnswer = text.substr(half);
  qxerr::Status status;
  status.mergeCode(code != 0 ? code : -1);
  status.resetDetail(detail.c_str());
  qxerr::Status own;
  qxxlator::Session* session = qxxlator::createSession(own);
  check(session != nullptr, "no session");
  // Other names would try to load the manager on every input; the session
  // takes it as missing, as after a failed load.
  session->loadStatus.mergeCode(qxrt::kInvalidParameter);
  qxhtl::String out;
  qxxlator::json1::translateErrStatusToRawText(*session, status, 0, flags, out, own);
  qxxlator::destroySession(session);
  const std::string trimmed(out.c_str(), out.size());
#ifdef QX_TEST_AUX_RUNTIME
  check(trimmed.rfind('\n', 0) != 0 && trimmed.rfind("\r\n", 0) != 0, "a line break at the start");
  check(trimmed.empty() || trimmed.back() != '\n', "a line break at the end");
#else
  check(trimmed.empty() || !isBreak(trimmed.front()), "a line break at the start");
  check(trimmed.empty() || !isBreak(trimmed.back()), "a line break at the end");
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint8_t target = data[0] % 3;
  int32_t flags = data[1] | (data[2] << 8);
  int32_t code = 0;
  std::memcpy(&code, data + 3, sizeof code);
  const char* formats[] = {"json1", "xml", nullptr};
  [[maybe_unused]] const char* format = formats[data[7] % 3];
  // Texts cross the interfaces NUL-terminated.
  std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  if (target == 2) {
    ::format(static_cast<uint32_t>(flags), code, text);
  } else {
#ifndef QX_TEST_AUX_RUNTIME
    describe(target, flags, code, format, text);
#endif
  }
  return 0;
}
