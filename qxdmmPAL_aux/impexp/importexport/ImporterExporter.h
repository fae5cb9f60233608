#pragma once
// The import/export operations of one session, its saved snapshot, and the
// session object the registry holds.

#include <boost/noncopyable.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "impexp/importexport/ImportExportSessionBase.h"
#include "impexp/importexport/SessionInformation.h"
#include "impexp/importexport/attributeModel.h"
#include "impexp/importexport/documentWriter.h"
#include "impexp/importexport/facades.h"
#include "impexp/parser/parsers.h"

namespace impexp {

class ImportExportConfigurationEntityFactoryInterface {
 public:
  virtual ~ImportExportConfigurationEntityFactoryInterface() = default;
  virtual std::string getKey() const = 0;
  virtual std::string getSchema() const = 0;
  virtual boost::shared_ptr<ExportableConfigurationEntityRendererInterface> createRenderer() = 0;
  virtual boost::shared_ptr<ImportableConfigurationEntityParserInterface> createParser() = 0;
};

// The document's attribute list for one operation: its renderer and parser
// move values between the session and the document directly.
class AttributeConfigurationEntityFactory : public ImportExportConfigurationEntityFactoryInterface {
 public:
  explicit AttributeConfigurationEntityFactory(ExportableAttributeInformation* information)
      : _information(information) {}
  std::string getKey() const override { return "attributes"; }
  std::string getSchema() const override { return kAttributesSchema; }
  boost::shared_ptr<ExportableConfigurationEntityRendererInterface> createRenderer() override;
  boost::shared_ptr<ImportableConfigurationEntityParserInterface> createParser() override;

 private:
  ExportableAttributeInformation* _information;
};

class ImporterExporterInterface {
 public:
  virtual ~ImporterExporterInterface() = default;
  virtual void importFromBuffer(int32_t size, const char* text) = 0;
  // The needed size (length + 1) when size is 0, else 0.
  virtual int32_t exportToBuffer(int32_t size, void* buffer) = 0;
  virtual void importFromFile(const char* path) = 0;
  virtual void exportToFile(const char* path) = 0;
  virtual void setValueRetargeter(int32_t id, const StringValueRetargeter& retargeter) = 0;
  // The session's document, rendered once.
  virtual std::string exportToString() = 0;
};

class ImporterExporter : public ImporterExporterInterface {
 public:
  ImporterExporter(const SessionInformation* session, const std::vector<AttributeKey>& ordered,
                   AttributeFacadeFactoryInterface* liveFactory);
  // With the time stamps of `time` instead of the clock's, and with
  // `inquiry` (may be null) saying why an attribute outside the list is not
  // imported.
  ImporterExporter(const SessionInformation* session, const std::vector<AttributeKey>& ordered,
                   AttributeFacadeFactoryInterface* liveFactory, UTCTimeGetterInterface* time,
                   UnlistedAttributeInquiryInterface* inquiry = nullptr);

  void importFromBuffer(int32_t size, const char* text) override;
  int32_t exportToBuffer(int32_t size, void* buffer) override;
  void importFromFile(const char* path) override;
  void exportToFile(const char* path) override;
  void setValueRetargeter(int32_t id, const StringValueRetargeter& retargeter) override;
  std::string exportToString() override;

  const std::string& schemaText() const { return _schemaText; }

 private:
  void importFromText(std::string&& text, AttributeConfigurationEntityFactory& entity);
  json::StringBuffer renderDocument();

  UTCTimeGetter _clock;
  ExportableAttributeInformation _information;
  std::string _schemaText;
  JSONStringParser _stringParser;
  JSONDocumentParser _documentParser;
  ConfigurationBufferRenderer _renderer;
};

class SaverRestorerInterface {
 public:
  virtual ~SaverRestorerInterface() = default;
  virtual void save() = 0;
  virtual void restore() = 0;
};

// One snapshot, replaced only by a save that rendered; a restore before any
// save imports an empty text.
class SaverRestorer : public SaverRestorerInterface {
 public:
  explicit SaverRestorer(ImporterExporterInterface* importerExporter) : _importerExporter(importerExporter) {}
  void save() override;
  void restore() override;

 private:
  ImporterExporterInterface* _importerExporter;
  std::string _snapshot;
};

}  // namespace impexp

namespace impexp_auxTemplate {

class ImportExportSession : public ImportExportSessionBase {
 public:
  // Takes the facade over; `time` (may be null: the clock) stays the caller's.
  ImportExportSession(std::unique_ptr<mwivi::IviWrapperInterface>&& wrapper, int32_t language,
                      const impexp::SessionInformation& information, const std::vector<impexp::AttributeKey>& ordered,
                      impexp::UTCTimeGetterInterface* time = nullptr);

  impexp::ImporterExporterInterface& getImporterExporter() override { return _importerExporter; }
  impexp::SaverRestorerInterface& getSaverRestorer() override { return _saverRestorer; }
  void setDocumentMarks(qxdmmPAL_aux_SetByUserFunction setByUser) noexcept override {
    _factory.setDocumentMarks(setByUser);
  }
  const impexp::SessionInformation& information() const { return _information; }

 private:
  impexp::SessionInformation _information;
  // The session's attributes are read only by its operations, each of which
  // holds the IVI session lock for its whole run (the exports' frame).
  impexp::GetCoercedAttributeHelper _reader{impexp::TextReadLock::kHeldByCaller};
  impexp::AttributeFacadeFactory _factory;
  impexp::ImporterExporter _importerExporter;
  impexp::SaverRestorer _saverRestorer;
};

}  // namespace impexp_auxTemplate
