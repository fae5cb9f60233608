#pragma once
// The import/export session as the library's session registry holds it: a
// mwivi::Session with its importer/exporter and its saver/restorer.

#include "mwivi/session/Session.h"
#include "qxdmmPAL_aux.h"

namespace impexp {
class ImporterExporterInterface;
class SaverRestorerInterface;
}  // namespace impexp

namespace impexp_auxTemplate {

class ImportExportSessionBase : public mwivi::Session {
 public:
  using mwivi::Session::Session;

  virtual impexp::ImporterExporterInterface& getImporterExporter() = 0;
  virtual impexp::SaverRestorerInterface& getSaverRestorer() = 0;
  // The session's own answer to whether a document carries an attribute;
  // null: the engine's mark.
  virtual void setDocumentMarks(qxdmmPAL_aux_SetByUserFunction setByUser) noexcept = 0;
};

}  // namespace impexp_auxTemplate
