#pragma once
// Helpers of the auxiliary library's tests.

#include <stdexcept>
#include <string>

#include "mwivi/iviwrapper/MxlWrapper.h"

namespace qxtest {

// The failure the tests raise: a driver-range error with a text of its own.
inline constexpr int32_t kAuxFailure = static_cast<int32_t>(0xBFFA4011u);

// A translator wrapper whose text and outcome a test sets; it keeps what it
// was asked.
class tScriptedMxl : public mwivi::MxlWrapper {
 public:
  enum class tOutcome { kText, kFailure, kThrow };

  explicit tScriptedMxl(std::string text = "", tOutcome outcome = tOutcome::kText)
      : text(std::move(text)), outcome(outcome) {}

  void translate(const qxerr::Status& status, int32_t language, uint32_t flags, qxhtl::String& out,
                 qxerr::Status& own) override {
    ++translations;
    seenCode = status.code;
    seenLanguage = language;
    seenFlags = flags;
    if (outcome == tOutcome::kThrow) throw std::runtime_error("translation");
    out.assign(text.c_str(), text.size(), own);
    if (outcome == tOutcome::kFailure) own.mergeCode(-52006);
  }

  std::string text;
  tOutcome outcome;
  int translations = 0;
  int32_t seenCode = 0;
  int32_t seenLanguage = -1;
  uint32_t seenFlags = 0;
};

}  // namespace qxtest

#include <cstdlib>

#include "impexp/importexport/ImportExportSessionBase.h"
#include "mwivi/iviwrapper/IviWrapper.h"

namespace qxtest {

// An import/export session that counts its destructions; its importer and
// saver are never asked for.
class tCountedSession : public impexp_auxTemplate::ImportExportSessionBase {
 public:
  tCountedSession(ViSession vi, int* destroyed, int32_t language = 0)
      : ImportExportSessionBase(new mwivi::IviWrapper(vi), language, 0), _destroyed(destroyed) {}
  ~tCountedSession() override {
    if (_destroyed != nullptr) ++*_destroyed;
  }
  impexp::ImporterExporterInterface& getImporterExporter() override { std::abort(); }
  impexp::SaverRestorerInterface& getSaverRestorer() override { std::abort(); }
  void setDocumentMarks(qxdmmPAL_aux_SetByUserFunction) noexcept override { std::abort(); }

 private:
  int* _destroyed;
};

}  // namespace qxtest
