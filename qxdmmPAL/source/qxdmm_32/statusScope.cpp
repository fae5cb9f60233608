/*
 * Moves codes between the exports' tStatus2 and the shared classes' qxerr::Status. A scope copies
 * its target in when constructed, and its destructor hands the result to mergeBack;
 * wideToNarrowForSession has no scope and calls mergeBack itself with a local status made from the
 * conversion's fixed one. A scope keeps only a pointer, so the target must outlive it.
 */
#include "statusScope.h"

#include "processLanguage.h"
#include "qxerr/detailText.h"
#include "qxerr/tFixedStatus.h"
#include "qxjson/json.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/nString.h"

namespace qxdmmPAL {

namespace {

// Longest component and file texts a tStatus2 keeps.
constexpr size_t kComponentLimit = 23;
constexpr size_t kFileLimit = 100;

// The local status into the target under the merge rule, with its source
// from the detail.
void mergeBack(const qxerr::Status& local, nQXMDBG100::tStatus2& target) {
  if (local.code == 0) return;
  // With a target of 5, a local -10 goes in, while a local 7 or the unchanged 5 does not; a target
  // of -3 stays whatever the local holds.
  if (!(target.code == 0 || (target.code > 0 && local.code < 0))) return;
  // A code without detail reads as an empty JSON object, which takes the path with empty texts.
  const char* detail = local.detail != nullptr ? local.detail : "{}";
  char component[kComponentLimit + 1];
  char file[kFileLimit + 1];
  bool named = jsonFindMember(detail, "component") != nullptr && jsonFindMember(detail, "file") != nullptr;
  int32_t line = 0;
  if (named) {
    readDetailText(detail, "component", kComponentLimit, true, component, sizeof component);
    readDetailText(detail, "file", kFileLimit, true, file, sizeof file);
    line = jsonGetInt32(jsonFindMember(detail, "line"), 0, nullptr);
  } else {
    component[0] = '\0';
    file[0] = '\0';
  }
  target.setCode(local.code, component, file, line);
}

}  // namespace

tStatus2Scope::tStatus2Scope(nQXMDBG100::tStatus2& target) noexcept : _target(&target) {
  if (target.code == 0) return;
  _local.setCodeAt(target.code,
                   tApalSourceLocation{target.getFile(), static_cast<uint32_t>(target.getLine()),
                                       target.getComponent(), nullptr},
                   nullptr);
}

tStatus2Scope::~tStatus2Scope() { mergeBack(_local, *_target); }

int32_t wideToNarrowForSession(ViSession session, const qxstd::wstring& text, qxstd::string& out,
                               nQXMDBG100::tStatus2& status) noexcept {
  int32_t language = 0;
  if (getSessionLanguage(session, language) < 0) language = processLanguageIndex();
  tFixedStatus fixed = tFixedStatus::make();
  nString::wideToNarrowChecked(text, out, codePageForLanguage(language), fixed);
  if (fixed.code != 0) {
    qxerr::Status local;
    fixedStatusToStatus(fixed, local);
    mergeBack(local, status);
  }
  // The status may hold an error from before the call, so a negative return does not prove that
  // this conversion failed.
  return status.code;
}

}  // namespace qxdmmPAL
