#pragma once
// The import/export session as the library's session registry holds it: a
// mwivi::Session with its importer/exporter and its saver/restorer.

#include "mwivi/session/Session.h"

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
};

}  // namespace impexp_auxTemplate
