/*
 * Expands the engine's function table three times: into an enum, a matching name table and one C
 * function per entry. Each generated function hands its arguments to recordArguments, which keeps
 * those of a single function, then calls scripted, which logs the call and answers the stored
 * number. The logs and results sit in one state object behind a mutex, and the test-side functions
 * change or copy them under that lock. Scripting comes after reset, since reset zeroes the results
 * too.
 */
#include "fakeIvi.h"

#include <iterator>
#include <mutex>
#include <type_traits>

#include "qxpalu/standin.h"

namespace {

using qxpalu_standin::tText;
using qxpalu_standin::tVector;

// Each enumerator indexes both results and kNames, so enum and names must be expanded from the
// same table in the same order.
enum tFunction : uint32_t {
#define FAKE_INDEX(name, kind, use, result, params) kFunction_##name,
  QXIVI_FUNCTIONS(FAKE_INDEX)
#undef FAKE_INDEX
      kFunctionCount
};

constexpr const char* kNames[] = {
#define FAKE_NAME(name, kind, use, result, params) #name,
    QXIVI_FUNCTIONS(FAKE_NAME)
#undef FAKE_NAME
};
static_assert(std::size(kNames) == kFunctionCount);

struct tRecordedCall {
  tFunction function;
  bool withSession;
  ViSession session;
};

struct tRecordedErrorInfo {
  ViSession session;
  ViBoolean overwrite;
  ViStatus primary;
  ViStatus secondary;
  bool withText;
  // Holds an empty text when the caller passed null; withText tells that apart from a real empty
  // string.
  tText text;
};

struct tState {
  std::mutex mutex;
  int64_t results[kFunctionCount] = {};
  tVector<tRecordedCall> calls;
  tVector<tRecordedErrorInfo> errorInfo;
};

tState& state() {
  static tState* s = qxpalu_standin::createImmortal<tState>();
  return *s;
}

template <class Result>
Result scripted(tFunction function, bool withSession, ViSession session) {
  tState& s = state();
  // This is a separate locking from the one in recordArguments, so with several threads calling,
  // the two logs may list calls in different orders.
  std::lock_guard<std::mutex> lock(s.mutex);
  s.calls.push_back({function, withSession, session});
  int64_t result = s.results[function];
  // A scripted 16 comes back as address 0x10 from a function returning a pointer, and as the
  // number 16 from one returning an integer.
  if constexpr (std::is_pointer_v<Result>) {
    return reinterpret_cast<Result>(static_cast<intptr_t>(result));
  } else {
    return static_cast<Result>(result);
  }
}

}  // namespace

namespace qxtest::fakeIvi {

void reset() {
  tState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (int64_t& r : s.results) r = 0;
  s.calls.clear();
  s.errorInfo.clear();
}

void setResult(const std::string& function, int64_t result) {
  tState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (uint32_t i = 0; i < kFunctionCount; ++i) {
    if (function == kNames[i]) {
      s.results[i] = result;
      return;
    }
  }
  // Reached only when no table name equals `function`; no result has changed by then.
  qxpalu_standin::tText message("fake engine: no function ");
  message += function.c_str();
  ssHalt(message.c_str());
}

std::vector<tCall> calls() {
  tState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<tCall> out;
  for (const tRecordedCall& c : s.calls) out.push_back({kNames[c.function], c.withSession, c.session});
  return out;
}

std::vector<tErrorInfo> errorInfoCalls() {
  tState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<tErrorInfo> out;
  for (const tRecordedErrorInfo& e : s.errorInfo) {
    out.push_back({e.session, e.overwrite, e.primary, e.secondary, e.withText, std::string(e.text.c_str())});
  }
  return out;
}

}  // namespace qxtest::fakeIvi

namespace {

// Gives every enumerator a type of its own, so overload resolution picks the non-template
// recordArguments for Ivi_SetErrorInfo and the empty template for the others.
template <tFunction F>
using tFunctionTag = std::integral_constant<tFunction, F>;

// Arguments are recorded for Ivi_SetErrorInfo only.
template <class Tag, class... Arguments>
void recordArguments(Tag, Arguments...) {}

void recordArguments(tFunctionTag<kFunction_Ivi_SetErrorInfo>, ViSession vi, ViBoolean overwrite, ViStatus primary,
                     ViStatus secondary, ViConstString elaboration) {
  tState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.errorInfo.push_back(
      {vi, overwrite, primary, secondary, elaboration != nullptr, tText(elaboration != nullptr ? elaboration : "")});
}

}  // namespace

extern "C" {

#define FAKE_PARAMETERS_kIviSession(params) ViSession vi QXIVI_JOIN(QXIVI_PARAM_DECL, params)
// The joined declarations begin with a comma, which a function without a session has nothing to
// put before; the ~ fills that place and QXIVI_TAIL drops it.
#define FAKE_PARAMETERS_kIviNoSession(params) QXIVI_TAIL(~QXIVI_JOIN(QXIVI_PARAM_DECL, params))
#define FAKE_ARGUMENTS_kIviSession(params) , vi QXIVI_JOIN(QXIVI_PARAM_NAME, params)
#define FAKE_ARGUMENTS_kIviNoSession(params) QXIVI_JOIN(QXIVI_PARAM_NAME, params)
#define FAKE_SESSION_kIviSession true, vi
#define FAKE_SESSION_kIviNoSession false, 0
#define FAKE_DEFINE(name, kind, use, result, params)                                \
  result name(FAKE_PARAMETERS_##use(params)) {                                      \
    recordArguments(tFunctionTag<kFunction_##name>() FAKE_ARGUMENTS_##use(params)); \
    return scripted<result>(kFunction_##name, FAKE_SESSION_##use);                  \
  }
QXIVI_FUNCTIONS(FAKE_DEFINE)
#undef FAKE_DEFINE
}
