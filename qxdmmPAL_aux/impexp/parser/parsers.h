#pragma once
// Reading a configuration document: the string parser (JSON and schema), the
// document parser (checks against the session), the retargeting maps and the
// attribute array parser.

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "impexp/importexport/SessionInformation.h"
#include "impexp/importexport/attributeModel.h"
#include "impexp/parser/rapidjson.h"

namespace impexp {

using ParsedDocument = boost::shared_ptr<json::Document>;
using AliasList = std::vector<std::string>;

// ---------------------------------------------------------------- retargeting

template <class T>
class AttributeValueRetargeterInterface {
 public:
  virtual ~AttributeValueRetargeterInterface() = default;
  virtual T retarget(AliasList::const_iterator documentBegin, AliasList::const_iterator documentEnd,
                     AliasList::const_iterator sessionBegin, const std::string& channel, const T& value) const = 0;
};

template <class T>
class NullAttributeValueRetargeter : public AttributeValueRetargeterInterface<T> {
 public:
  T retarget(AliasList::const_iterator, AliasList::const_iterator, AliasList::const_iterator, const std::string&,
             const T& value) const override {
    return value;
  }
};

using StringValueRetargeter = boost::shared_ptr<AttributeValueRetargeterInterface<std::string>>;

class AttributeValueRetargeterMap {
 public:
  virtual ~AttributeValueRetargeterMap() = default;
  // Keeps a retargeter already registered for the id.
  virtual void setRetargeter(int32_t id, const StringValueRetargeter& retargeter);
  // The id's retargeter, else the identity.
  virtual const AttributeValueRetargeterInterface<std::string>& getRetargeter(int32_t id) const;

 private:
  std::map<int32_t, StringValueRetargeter> _retargeters;
  NullAttributeValueRetargeter<std::string> _identity;
};

struct CaselessLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

using ChannelMap = std::map<std::string, std::string>;

struct RetargetingMaps {
  ChannelMap channels;
  std::map<std::string, std::string, CaselessLess> devices;

  // Lets the device map replace the alias lists; an empty map keeps them.
  void listEngineRetargets(AliasList& documentAliases, AliasList& sessionAliases) const;
};

// Maps stay empty unless both channel lists have text; this library's
// sessions have none.
RetargetingMaps buildChannelRetargetingMaps(const std::string& documentChannels, const std::string& sessionChannels,
                                            const AliasList& documentAliases, const AliasList& sessionAliases);

// ---------------------------------------------------------------- parsers

class JSONStringParserInterface {
 public:
  virtual ~JSONStringParserInterface() = default;
  virtual ParsedDocument parse(const char* text) = 0;
};

// Parses a NUL-terminated text and validates it against the schema.
class JSONStringParser : public JSONStringParserInterface {
 public:
  explicit JSONStringParser(const std::string& schemaText);
  ~JSONStringParser() override;
  ParsedDocument parse(const char* text) override;
  // The same on a text the document takes over and parses in place (up to
  // its first NUL).
  ParsedDocument parse(std::string&& text);

 private:
  std::string _schemaText;
  // Built once from the schema text; the schema's storage is in the pool.
  json::Document _schemaJson;
  json::PoolAllocator _schemaPool;
  std::unique_ptr<json::SchemaDocument> _schema;
};

class ImportableConfigurationEntityParserInterface {
 public:
  virtual ~ImportableConfigurationEntityParserInterface() = default;
  virtual void parse(const ParsedDocument& document, ChannelMap channels, AttributeValueRetargeterMap* retargeters,
                     AliasList::const_iterator documentAliasesBegin, AliasList::const_iterator documentAliasesEnd,
                     AliasList::const_iterator sessionAliasesBegin) = 0;
};

using EntityParsers = std::vector<boost::shared_ptr<ImportableConfigurationEntityParserInterface>>;

class JSONDocumentParserInterface {
 public:
  virtual ~JSONDocumentParserInterface() = default;
  virtual void parse(const ParsedDocument& document, const EntityParsers& parsers) = 0;
  virtual void setValueRetargeter(int32_t id, const StringValueRetargeter& retargeter) = 0;
};

class JSONDocumentParser : public JSONDocumentParserInterface, private boost::noncopyable {
 public:
  explicit JSONDocumentParser(const SessionInformation* session) : _session(session) {}
  void parse(const ParsedDocument& document, const EntityParsers& parsers) override;
  void setValueRetargeter(int32_t id, const StringValueRetargeter& retargeter) override;

 private:
  RetargetingMaps runImportChecks(const json::Document& document, AliasList documentAliases,
                                  AliasList sessionAliases);

  const SessionInformation* _session;
  AttributeValueRetargeterMap _retargeters;
};

// Reads and checks "attributes" whole, then writes its values into the
// session (AttributeImport).
class AttributeJSONParser : public ImportableConfigurationEntityParserInterface, private boost::noncopyable {
 public:
  explicit AttributeJSONParser(const ExportableAttributeInformation* information) : _information(information) {}
  void parse(const ParsedDocument& document, ChannelMap channels, AttributeValueRetargeterMap* retargeters,
             AliasList::const_iterator documentAliasesBegin, AliasList::const_iterator documentAliasesEnd,
             AliasList::const_iterator sessionAliasesBegin) override;

 private:
  const ExportableAttributeInformation* _information;
};

// ---------------------------------------------------------------- version text

struct BoundedDecimal {
  uint32_t value = 0;
  bool valid = false;
  std::size_t next = 0;
};

// A number at `position`: "0" alone or a digit 1-9 and more digits, failing as
// soon as the value exceeds `limit`.
BoundedDecimal readBoundedDecimal(const std::string& text, std::size_t position, uint32_t limit);

// major(<=255).minor(<=15).update(<=15) phase(a|b|d|f) build(<=16383), then
// anything.
bool isValidGeneratorVersion(const std::string& text);

}  // namespace impexp
