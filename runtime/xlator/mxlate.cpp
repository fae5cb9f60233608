#include "qxxlator/mxlate.h"

#include "qxjson/json.h"
#include "qxrt/component.h"
#include "qxrt/runtimeProfile.h"
#include "qxrt/textScan.h"
#include "qxxlator/json1.h"

namespace qxxlator {

namespace {

constexpr char kUnit[] = "qxxlator/mxlate";
constexpr uint32_t kBareStatusLine = 58;

void resetOwn(qxerr::Status& own, qxhtl::String& scratch) {
  own.code = 0;
  if (own.detail != nullptr) own.resetDetail(nullptr);
  scratch.clear();
}

}  // namespace

void trimLineBreaks(qxhtl::String& text) noexcept {
  char* first = text.data();
  if (first == nullptr) return;
  char* end = first + text.size();
  if (qxrt::kRuntimeProfile.lineBreakTrim == qxrt::tLineBreakTrim::kAllBreaks) {
    auto lineBreak = [](char c) { return c == '\r' || c == '\n'; };
    char* last = qxrt::findLastNotMatching(first, end, lineBreak);
    text.erase(last, end);
    text.erase(first, qxrt::findFirstNotMatching(first, last, lineBreak));
    return;
  }
  // Only whole breaks: "\n", or "\r\n"; a '\r' without its '\n' is text.
  char* last = end;
  while (last != first && last[-1] == '\n') {
    --last;
    if (last != first && last[-1] == '\r') --last;
  }
  char* start = first;
  for (;;) {
    if (start != last && *start == '\n') {
      ++start;
    } else if (last - start >= 2 && start[0] == '\r' && start[1] == '\n') {
      start += 2;
    } else {
      break;
    }
  }
  text.erase(last, end);
  text.erase(first, start);
}

void mxlate(Session& session, const qxerr::Status& status, int32_t language, uint32_t flags,
            tTranslateFunction translate, qxhtl::String& out, qxerr::Status& own) noexcept {
  if (status.code == 0 || own.isError()) return;
  qxhtl::String scratch;
  translate(session, status, language, flags, scratch, own);
  if (own.isError() && (flags & json1::kNestedStatuses)) {
    resetOwn(own, scratch);
    translate(session, status, language, flags & ~json1::kNestedStatuses, scratch, own);
  }
  if (own.isError() && (flags & json1::kStaticText)) {
    resetOwn(own, scratch);
    translate(session, status, language, json1::kStaticText, scratch, own);
    if (own.isError()) {
      resetOwn(own, scratch);
      // The code alone names no translator, so the default one answers.
      qxerr::Status bare;
      bare.setError(status.code, {kUnit, kBareStatusLine, qxrt::kComponent, "statusin.code"}, nullptr);
      translate(session, bare, language, json1::kStaticText, scratch, own);
    }
  }

  // Own may hold the failure, so the text is built under a status of its own.
  // A translation that failed gives what it translated and no more: neither
  // the status's record nor own's (file, line, translator data) is words for
  // a reader. Both stay with the caller, which has the failure in own.
  qxerr::Status textStatus;
  out.assign(scratch, textStatus);
  own.mergeFrom(textStatus, nullptr);
}

void mxlateStatusToText(const qxerr::Status& status, int32_t language, uint32_t flags, qxhtl::String& out,
                        qxerr::Status& own) noexcept {
  if (status.code == 0 || own.isError()) return;
  Session* session = createSession(own);
  if (session == nullptr) return;
  mxlate(*session, status, language, flags, json1::translateErrStatusToRawText, out, own);
  destroySession(session);
}

void translateItems(const qxerr::Status& status, int32_t language, qxhtl::String& out) noexcept {
  out.clear();
  if (status.detail == nullptr || jsonFindMember(status.detail, "translator") == nullptr) return;
  qxerr::Status own;
  mxlateStatusToText(status, language, kTranslateStatus, out, own);
  if (own.isError()) out.clear();
}

}  // namespace qxxlator
