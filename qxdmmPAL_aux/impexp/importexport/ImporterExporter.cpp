/*
 * Turns a session's attributes into a JSON document and back, through a caller's buffer, a file or
 * an in-memory snapshot. The exports meet in renderDocument, which renders anew on each call; the
 * imports meet in importFromText, where a parser built from the attribute schema reads the text
 * before the document parser takes the result. Both directions work on the same _information,
 * filled once at construction. The snapshot code only calls the public export and import, and the
 * session object at the end owns all these parts and joins them by pointers.
 */
#include "impexp/importexport/ImporterExporter.h"

#include <cstring>
#include <utility>

#include "impexp/file/TextFile.h"
#include "impexp/importexport/errors.h"

namespace impexp {

namespace {
constexpr char kImporterExporterUnit[] = "impexp/importexport/ImporterExporter";
// The translator's term of a restore with no saved configuration.
constexpr char kNothingSaved[] = "kImpexpNothingSaved";

[[noreturn]] void invalidParameter(const char* name, uint32_t line) {
  raise(kErrInvalidValue, {kImporterExporterUnit, line},
        [&](tElaborationWriter& items) { addUsageItem(items, kUsageParameterName, name); });
}

// Runs inside the constructor's initializer list, so it may use nothing of the object but
// _information, which is built before _schemaText.
std::string buildAttributeSchemaText(ExportableAttributeInformation* information) {
  AttributeConfigurationEntityFactory entity(information);
  JSONSchemaGenerator generator;
  generator.addSchema(entity.getKey(), entity.getSchema(), true);
  return generator.serialize();
}
}  // namespace

// The returned pointer owns the renderer only; the information stays with whoever made the
// factory.
boost::shared_ptr<ExportableConfigurationEntityRendererInterface> AttributeConfigurationEntityFactory::createRenderer() {
  return boost::shared_ptr<ExportableConfigurationEntityRendererInterface>(new AttributeJSONRenderer(_information));
}

boost::shared_ptr<ImportableConfigurationEntityParserInterface> AttributeConfigurationEntityFactory::createParser() {
  return boost::shared_ptr<ImportableConfigurationEntityParserInterface>(new AttributeJSONParser(_information));
}

ImporterExporter::ImporterExporter(const SessionInformation* session, const std::vector<AttributeKey>& ordered,
                                   AttributeFacadeFactoryInterface* liveFactory)
    : ImporterExporter(session, ordered, liveFactory, nullptr) {}

// The iterators are used up while _information is built, and it keeps the attributes they yield.
// The later initializers depend on the member order in the class: _clock and _information first,
// then _schemaText, which _stringParser takes.
ImporterExporter::ImporterExporter(const SessionInformation* session, const std::vector<AttributeKey>& ordered,
                                   AttributeFacadeFactoryInterface* liveFactory, UTCTimeGetterInterface* time,
                                   UnlistedAttributeInquiryInterface* inquiry)
    : _information(AttributeFacadeIterator(&ordered, liveFactory, 0),
                   AttributeFacadeIterator(&ordered, liveFactory, ordered.size()), inquiry),
      _schemaText(buildAttributeSchemaText(&_information)),
      _stringParser(_schemaText),
      _documentParser(session),
      _renderer(session, time != nullptr ? time : &_clock) {}

json::StringBuffer ImporterExporter::renderDocument() {
  AttributeConfigurationEntityFactory entity(&_information);
  return _renderer.renderBuffer(EntityRenderers{entity.createRenderer()});
}

std::string ImporterExporter::exportToString() {
  json::StringBuffer text = renderDocument();
  return std::string(text.GetString(), text.GetSize());
}

// A size of 0 asks for the needed size. For a document of 10 bytes, size 0 returns 11, size 10
// raises with 11 as the minimum, and size 11 copies 11 bytes and returns 0. Rendering comes first,
// so a failing render is reported before a bad argument.
int32_t ImporterExporter::exportToBuffer(int32_t size, void* buffer) {
  json::StringBuffer text = renderDocument();
  // Terminated before any check, as its last allocation.
  const char* terminated = text.GetString();
  if (size < 0) invalidParameter("size", 62);
  uint64_t needed = static_cast<uint64_t>(text.GetSize()) + 1;
  if (size == 0) {
    // The needed size must fit the int32_t result; a larger one would come back as a wrong number.
    if (needed > static_cast<uint64_t>(INT32_MAX)) {
      raise(kErrBufferTooSmall, {kImporterExporterUnit, 66}, [&](tElaborationWriter& items) {
        addUsageItem(items, kUsageInvalidValue, size);
        addUsageItem(items, kUsageMinValue, needed);
      });
    }
    return static_cast<int32_t>(needed);
  }
  if (buffer == nullptr) invalidParameter("configuration", 73);
  if (static_cast<uint64_t>(size) < needed) {
    raise(kErrBufferTooSmall, {kImporterExporterUnit, 75}, [&](tElaborationWriter& items) {
      addUsageItem(items, kUsageInvalidValue, size);
      addUsageItem(items, kUsageMinValue, needed);
    });
  }
  // `needed` counts the terminator, so the caller's buffer ends up NUL-terminated.
  std::memcpy(buffer, terminated, needed);
  return 0;
}

void ImporterExporter::exportToFile(const char* path) {
  if (path == nullptr) invalidParameter("path", 85);
  // Rendered first: a failing render leaves the file alone.
  json::StringBuffer text = renderDocument();
  TextFileWriter(path).write(text.GetString(), text.GetSize());
}

void ImporterExporter::importFromText(std::string&& text, AttributeConfigurationEntityFactory& entity) {
  ParsedDocument document = _stringParser.parse(std::move(text));
  _documentParser.parse(document, EntityParsers{entity.createParser()});
}

void ImporterExporter::importFromBuffer(int32_t size, const char* text) {
  AttributeConfigurationEntityFactory entity(&_information);
  if (size < 0) invalidParameter("size", 98);
  // Checked before the copy, because constructing a std::string from a null pointer is undefined.
  // A size of 0 with a valid pointer goes on as an empty text.
  if (text == nullptr) invalidParameter("configuration", 99);
  // Exactly `size` bytes; the parser stops at the first NUL of the copy.
  std::string copy(text, static_cast<size_t>(size));
  importFromText(std::move(copy), entity);
}

void ImporterExporter::importFromFile(const char* path) {
  AttributeConfigurationEntityFactory entity(&_information);
  if (path == nullptr) invalidParameter("path", 107);
  std::string content;
  {
    // The block ends the reader's life before the first value goes to the session.
    TextFileReader reader(path);
    content = reader.readAll();
  }
  importFromText(std::move(content), entity);
}

// Reaches the imports only, since no export uses the document parser.
void ImporterExporter::setValueRetargeter(int32_t id, const StringValueRetargeter& retargeter) {
  _documentParser.setValueRetargeter(id, retargeter);
}

void SaverRestorer::save() {
  // Rendered into a local and swapped in last, so a save that throws keeps the previous snapshot.
  // The added NUL makes each saved snapshot non-empty, which is how restore tells "never saved"
  // from "saved".
  std::string text = _importerExporter->exportToString();
  text.push_back('\0');
  _snapshot.swap(text);
}

void SaverRestorer::restore() {
  // Before any save there is no document: the text says so, not that one is damaged.
  if (_snapshot.empty()) {
    raise(kErrCorruptedFormat, {kImporterExporterUnit, 126},
          [](tElaborationWriter& items) { items.addUsageElaboration(kNothingSaved); });
  }
  // The size, with the NUL counted, is narrowed to int32_t below; beyond INT32_MAX it would turn
  // negative.
  if (_snapshot.size() > static_cast<size_t>(INT32_MAX)) invalidParameter("size", 127);
  _importerExporter->importFromBuffer(static_cast<int32_t>(_snapshot.size()), _snapshot.c_str());
}

}  // namespace impexp

namespace impexp_auxTemplate {

// The importer/exporter gets the address of the member copy, not of the caller's `information`,
// which may go away afterwards. _factory is passed twice: it creates the live attributes and also
// answers the inquiry about unlisted ones.
ImportExportSession::ImportExportSession(std::unique_ptr<mwivi::IviWrapperInterface>&& wrapper, int32_t language,
                                         const impexp::SessionInformation& information,
                                         const std::vector<impexp::AttributeKey>& ordered,
                                         impexp::UTCTimeGetterInterface* time)
    : ImportExportSessionBase(wrapper.release(), language, 0),
      _information(information),
      _factory(this->wrapper(), &_reader),
      _importerExporter(&_information, ordered, &_factory, time, &_factory),
      _saverRestorer(&_importerExporter) {}

}  // namespace impexp_auxTemplate
